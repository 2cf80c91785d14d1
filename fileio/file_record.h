// File records: files opened for reading or for writing (through a working file or directly),
// and the reader of significant lines of text data files.
#ifndef LYNXVALE_FILEIO_FILE_RECORD_H_
#define LYNXVALE_FILEIO_FILE_RECORD_H_

#include <cstdint>
#include <cstdio>
#include <string>

constexpr int32_t DirectWrite = 1;

enum : uint8_t { kNotOpen = 0, kOpenForReading = 1, kOpenForWriting = 2 };

constexpr int kFileNameSize = 128;
constexpr int kDataLineSize = 512;
// The bytes a record open for reading takes from its file at a time.
constexpr int kReadAheadSize = 32 << 10;

// One open file. Every open returns its record, also when the open failed (then `mode` is 0
// and `stream` none). Closing leaves `mode` as it was and sets `stream` to none, so that a
// second close or a read after the close finds nothing to act on.
//
// `finalName` and `workingName` are display copies, cut to 127 characters; the files are
// always opened, renamed and removed by the whole names in `finalPath` and `workingPath`.
struct FileRecord {
  std::FILE* stream = nullptr;
  uint8_t mode = kNotOpen;
  int8_t binary = 0;
  int32_t options = 0;
  char finalName[kFileNameSize] = {};
  char workingName[kFileNameSize] = {};
  std::string finalPath;
  std::string workingPath;
  // Bytes of a record open for reading taken from the file and not yet delivered: those from
  // `readAt` to `readEnd` of `readAhead`. `readEnded` is set once the file had no more to give.
  int readAt = 0;
  int readEnd = 0;
  bool readEnded = false;
  // The line of the file, counted from 1, that the piece last delivered by `readDataLine` lies
  // in: each piece of a long line has the number of that line. `atLineStart` tells whether the
  // next byte taken begins a line.
  uint32_t lineNumber = 0;
  bool atLineStart = true;
  char readAhead[kReadAheadSize];
};

// The permissions a plain create gives a new file: read and write for all, less the umask. A
// file made under another name first takes them before it becomes the final file.
unsigned newFilePermissions();

// Opens `finalName` for writing: through a fresh working file created in the current directory
// that takes the final name at `closeWrite`, or directly when `options` has `DirectWrite`.
// With `storage` none a new record is allocated; it lives for the whole run. A record that
// cannot be allocated ends the run (exit code 1) after the assertion report. On failure to
// open prints "\n Can't open a temp file" and returns the record not open.
FileRecord* openForWrite(FileRecord* storage, const char* finalName, int binary,
                         int32_t options = 0);

// Opens `name` for reading; prints nothing. The record's `mode` is 1 when open. Allocation as
// for `openForWrite`.
FileRecord* tryOpenForRead(FileRecord* storage, const char* name, int binary);

// As `tryOpenForRead`, with two warnings when the file cannot be opened.
FileRecord* openForRead(FileRecord* storage, const char* name, int binary);

// Closes a record of either kind; nothing for one without a stream (never opened, or closed).
void closeFile(FileRecord* record);
void closeRead(FileRecord* record);

// Closes a write record. A flush or close that fails (a full disk) ends the run with the
// write-failure report, pause number 1 and exit code 1; a working file is then removed and the
// file of the final name left as it was. Otherwise the working file replaces the file of the
// final name in one rename; a failed rename leaves both as they were and is not reported.
void closeWrite(FileRecord* record);

// REQUIRES: `buffer` holds at least kDataLineSize characters.
// Reads the next significant line: comment and blank lines are skipped, the line is cut at
// its first ';' or control character after its first non-blank, and trailing blanks are
// removed. Lines longer than 511 characters come in pieces of 511, except that the rest of a
// line after a ';' (a comment) is skipped whole, however long. A text-mode record reads
// a carriage return before the line feed as part of the line end. Returns the index of the
// line's first non-blank character, or -1 at the end of the data, on a read error and for a
// record that is not open.
int readDataLine(char* buffer, FileRecord* record);

// Whether the record reads from a terminal, where each line is typed when it is wanted.
bool readsFromTerminal(const FileRecord* record);

// Tests only: makes the next record allocations fail while `fail` holds.
void failRecordAllocations(bool fail);

#endif  // LYNXVALE_FILEIO_FILE_RECORD_H_
