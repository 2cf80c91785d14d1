// Whole-file load and save, and the checked transfers beneath them: a short transfer ends the
// run rather than losing data.
#ifndef LYNXVALE_FILEIO_LOAD_SAVE_H_
#define LYNXVALE_FILEIO_LOAD_SAVE_H_

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

// A whole file in one block of exactly `size` bytes, no terminator. The caller owns the block
// (allocated with operator new[]) and may change it in place.
struct LoadedFile {
  unsigned char* buffer = nullptr;
  uint32_t size = 0;
};

// Loads the named file whole. A file that is missing, empty, of 4 GiB or more, or unreadable
// ends the run with exit code 1 after its message; this never returns a failure.
LoadedFile loadWholeFile(const char* name);

// Loads the named file into the caller's area of `areaSize` bytes and returns the file's size.
// Ends the run as `loadWholeFile` does, and also when the area is too small.
uint32_t loadIntoArea(const char* name, void* area, uint32_t areaSize);

// Writes `count` bytes as the whole file `name`, creating or emptying it. When the file
// cannot be opened prints "Can't Open %s" and returns false; a write, flush or close that
// fails ends the run with exit code 1, so true means every byte is stored.
bool saveWholeFile(const void* bytes, uint32_t count, const char* name);

// Flushes and closes a written stream. Returns 0 when every byte reached the file, else the
// error number of the failure.
int closeWritten(std::FILE* stream);

// The item size in which `byteCount` bytes move: 4 when the count is a multiple of 4, else 1.
uint32_t transferItemSize(uint32_t byteCount);

// The size of a file that can be loaded whole; a file that is missing, a folder, empty or too
// large for 32 bits ends the run with its message.
uint32_t loadableSize(const char* name);

// Opens the file `name` for reading with the fopen `mode`. A folder opens on this platform but
// holds no bytes, so it counts as a file that cannot be opened: none is given for it.
std::FILE* openFileToRead(const char* name, const char* mode);

// Checked block transfers: return `itemCount` or end the run (pause number 1, exit code 1)
// after reporting how many bytes moved before the shortfall.
uint32_t myfwrite(const void* bytes, uint32_t itemSize, uint32_t itemCount, std::FILE* stream);
uint32_t myfread(void* area, uint32_t itemSize, uint32_t itemCount, std::FILE* stream);

// Checked one-byte transfers: return the byte or end the run.
int putByteChecked(int byte, std::FILE* stream);
int getByteChecked(std::FILE* stream);

// 32-bit integers as four bytes, least significant first.
void writeInt32(int32_t value, std::FILE* stream);
int32_t readInt32(std::FILE* stream);

// Reads the named file whole into `bytes`, for a file whose absence or damage does not end the
// run. Returns 0, or the error number of the failure: EISDIR for a folder, EFBIG for a file
// of more than `limit` bytes (nothing is read of it then), EIO for one that ended sooner than
// its size said.
int readFileWhole(const char* name, uint64_t limit, std::string* bytes);

// Reads the first `count` bytes of the named file (all of a shorter one) into `bytes`, and sets
// `size` to the file's size. Fails as readFileWhole does, EFBIG too: for a file of more than
// `limit` bytes, however few are asked for.
int readFileStart(const char* name, uint64_t limit, uint64_t count, std::string* bytes,
                  uint64_t* size);

// Whether the named file or folder exists (its status can be read).
bool fileExists(const char* name);

// The file's time of last change, or 0 when its status cannot be read.
std::time_t fileTime(const char* name);

// True when both names lead to one file, through links too (the same device and inode); false
// when either has no status (a file that does not exist is no other file).
bool sameFile(const char* a, const char* b);

// The report of a transfer that stopped after `written` bytes with `error`, and, when
// `keptName` is given, that the file of that name is left as it was: pause number 1, then the
// end of the run with exit code 1.
[[noreturn]] void endWithShortWrite(uint32_t written, int error, const char* keptName = nullptr);

// The report of a read that stopped after `read` bytes for `reason` (the error's text, or "end
// of file"): pause number 1, then the end of the run with exit code 1.
[[noreturn]] void endWithShortRead(uint32_t read, const char* reason);

// The report of written data that did not reach the file `name` (its flush or close failed
// with `error`), and of the file `keptName` left as it was, as above: pause number 1, then the
// end of the run with exit code 1.
[[noreturn]] void endWithWriteFailure(const char* name, int error, const char* keptName = nullptr);

#endif  // LYNXVALE_FILEIO_LOAD_SAVE_H_
