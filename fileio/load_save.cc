// Whole-file load and save, and the checked transfers beneath them.
#include "fileio/load_save.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "myio/fatal_exit.h"
#include "myio/keyboard.h"
#include "myio/output.h"

namespace {

const char* errorText(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

// `keptName`: the file that a failed write left as it was, said before the pause.
[[noreturn]] void pauseAndEnd(const char* keptName = nullptr) {
  if (keptName != nullptr) {
    pf("The file %s is left as it was", keptName);
    pf("\n");
  }
  pauseForKey(1);
  errorExit(kExitFatal);
}

[[noreturn]] void endWithMessage(const char* text, const char* name) {
  pf("\n");
  pf(text, name);
  pf("\n");
  errorExit(kExitFatal);
}

// Opens the file for binary reading or ends the run.
std::FILE* openForLoad(const char* name) {
  std::FILE* stream = openFileToRead(name, "rb");
  if (stream == nullptr) endWithMessage("Can't open file %s", name);
  return stream;
}

void readWhole(void* area, uint32_t size, std::FILE* stream) {
  uint32_t itemSize = transferItemSize(size);
  myfread(area, itemSize, size / itemSize, stream);
  std::fclose(stream);
}

}  // namespace

std::FILE* openFileToRead(const char* name, const char* mode) {
  std::FILE* stream = std::fopen(name, mode);
  struct stat status;
  if (stream != nullptr && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(stream);
    stream = nullptr;
  }
  return stream;
}

uint32_t loadableSize(const char* name) {
  struct stat status;
  if (stat(name, &status) != 0) endWithMessage("\nCanni find file %s \n", name);
  // A folder has a size but no bytes to read; it is refused before anything reads or copies it.
  if (S_ISDIR(status.st_mode)) endWithMessage("Can't open file %s", name);
  if (status.st_size == 0) endWithMessage("\nFile %s has size 0", name);
  // A larger file would wrap the 32-bit size of a loaded file.
  if (static_cast<uint64_t>(status.st_size) > UINT32_MAX) {
    pf("\n");
    pf("\nFile %s is too large to load (%s bytes)", name, std::to_string(status.st_size));
    pf("\n");
    errorExit(kExitFatal);
  }
  return static_cast<uint32_t>(status.st_size);
}

uint32_t transferItemSize(uint32_t byteCount) { return byteCount % 4 == 0 ? 4 : 1; }

LoadedFile loadWholeFile(const char* name) {
  uint32_t size = loadableSize(name);
  auto* buffer = new (std::nothrow) unsigned char[size];
  if (buffer == nullptr) {
    assertReport("FILEIO", 121);
    pf("No room for %lX bytes to load file %s", size, name);
    pauseForKey(124);
    errorExit(kExitFatal);
  }
  readWhole(buffer, size, openForLoad(name));
  return LoadedFile{buffer, size};
}

uint32_t loadIntoArea(const char* name, void* area, uint32_t areaSize) {
  uint32_t size = loadableSize(name);
  if (areaSize < size) {
    pf("\n");
    pf("\nFile %s has size %x , supplied load area is (%x)", name, size, areaSize);
    pf("\n");
    errorExit(kExitFatal);
  }
  readWhole(area, size, openForLoad(name));
  return size;
}

bool saveWholeFile(const void* bytes, uint32_t count, const char* name) {
  std::FILE* stream = std::fopen(name, "wb");
  if (stream == nullptr) {
    pf("\n");
    pf("Can't Open %s", name);
    pf("\n");
    return false;
  }
  uint32_t itemSize = transferItemSize(count);
  myfwrite(bytes, itemSize, count / itemSize, stream);
  int error = closeWritten(stream);
  if (error != 0) endWithWriteFailure(name, error);
  return true;
}

int closeWritten(std::FILE* stream) {
  // The bytes may still wait in the stream's buffer: only a good flush and close store them.
  errno = 0;
  bool stored = std::fflush(stream) == 0;
  int error = errno;
  if (std::fclose(stream) != 0 && stored) {
    stored = false;
    error = errno;
  }
  if (stored) return 0;
  return error != 0 ? error : EIO;
}

uint32_t myfwrite(const void* bytes, uint32_t itemSize, uint32_t itemCount, std::FILE* stream) {
  if (itemCount == 0) return 0;
  errno = 0;
  size_t written = std::fwrite(bytes, itemSize, itemCount, stream);
  if (written < itemCount) endWithShortWrite(static_cast<uint32_t>(written) * itemSize, errno);
  return itemCount;
}

uint32_t myfread(void* area, uint32_t itemSize, uint32_t itemCount, std::FILE* stream) {
  if (itemCount == 0) return 0;
  errno = 0;
  size_t read = std::fread(area, itemSize, itemCount, stream);
  if (read < itemCount) {
    int error = errno;
    endWithShortRead(static_cast<uint32_t>(read) * itemSize,
                     std::ferror(stream) ? errorText(error) : "end of file");
  }
  return itemCount;
}

int putByteChecked(int byte, std::FILE* stream) {
  errno = 0;
  int written = std::fputc(byte, stream);
  if (written == EOF) {
    pf("File output error %i", errno);
    pauseAndEnd();
  }
  return written;
}

int getByteChecked(std::FILE* stream) {
  errno = 0;
  int byte = std::fgetc(stream);
  if (byte == EOF) {
    pf("File input error %i", errno);
    pauseAndEnd();
  }
  return byte;
}

void writeInt32(int32_t value, std::FILE* stream) {
  auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) putByteChecked((bits >> shift) & 0xFFu, stream);
}

int32_t readInt32(std::FILE* stream) {
  uint32_t bits = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    bits |= static_cast<uint32_t>(getByteChecked(stream)) << shift;
  }
  return static_cast<int32_t>(bits);
}

int readFileWhole(const char* name, uint64_t limit, std::string* bytes) {
  uint64_t size = 0;
  return readFileStart(name, limit, UINT64_MAX, bytes, &size);
}

int readFileStart(const char* name, uint64_t limit, uint64_t count, std::string* bytes,
                  uint64_t* size) {
  bytes->clear();
  *size = 0;
  std::FILE* stream = std::fopen(name, "rb");
  if (stream == nullptr) return errno;
  struct stat status;
  int error = 0;
  if (fstat(fileno(stream), &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  } else if (static_cast<uint64_t>(status.st_size) > limit) {
    error = EFBIG;
  } else {
    *size = static_cast<uint64_t>(status.st_size);
    bytes->resize(static_cast<size_t>(std::min(*size, count)));
    size_t got = std::fread(bytes->data(), 1, bytes->size(), stream);
    if (std::ferror(stream)) {
      error = errno != 0 ? errno : EIO;
    } else if (got != bytes->size()) {
      error = EIO;
    }
  }
  std::fclose(stream);
  if (error != 0) bytes->clear();
  return error;
}

bool fileExists(const char* name) {
  struct stat status;
  return stat(name, &status) == 0;
}

std::time_t fileTime(const char* name) {
  struct stat status;
  if (stat(name, &status) != 0) return 0;
  return status.st_mtime;
}

bool sameFile(const char* a, const char* b) {
  struct stat first;
  struct stat second;
  if (stat(a, &first) != 0 || stat(b, &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void endWithShortWrite(uint32_t written, int error, const char* keptName) {
  pf("\n");
  pf("File write failed after %u bytes: %s", written, errorText(error));
  pf("\n");
  pauseAndEnd(keptName);
}

void endWithShortRead(uint32_t read, const char* reason) {
  pf("\n");
  pf("File read failed after %u bytes: %s", read, reason);
  pf("\n");
  pauseAndEnd();
}

void endWithWriteFailure(const char* name, int error, const char* keptName) {
  pf("\n");
  pf("File write failed at closing %s: %s", name, errorText(error));
  pf("\n");
  pauseAndEnd(keptName);
}
