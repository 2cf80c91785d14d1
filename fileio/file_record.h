// File records: files opened for reading or for writing (through a working file or directly),
// and the reader of significant lines of text data files.
#ifndef LYNXVALE_FILEIO_FILE_RECORD_H_
#define LYNXVALE_FILEIO_FILE_RECORD_H_

#include <cstdint>
#include <cstdio>

constexpr int32_t DirectWrite = 1;

enum : uint8_t { kNotOpen = 0, kOpenForReading = 1, kOpenForWriting = 2 };

constexpr int kFileNameSize = 128;
constexpr int kDataLineSize = 512;

// One open file. Every open returns its record, also when the open failed (then `mode` is 0
// and `stream` none). Closing leaves `stream` and `mode` as they were.
struct FileRecord {
  std::FILE* stream = nullptr;
  uint8_t mode = kNotOpen;
  int8_t binary = 0;
  int32_t options = 0;
  char finalName[kFileNameSize] = {};
  char workingName[kFileNameSize] = {};
};

// Opens `finalName` for writing: through a fresh working file in the current directory that
// takes the final name at `closeWrite`, or directly when `options` has `DirectWrite`. With
// `storage` none a new record is allocated; it is never freed. On failure prints
// "\n Can't open a temp file" and returns the record not open.
FileRecord* openForWrite(FileRecord* storage, const char* finalName, int binary,
                         int32_t options = 0);

// Opens `name` for reading; prints nothing. The record's `mode` is 1 when open.
FileRecord* tryOpenForRead(FileRecord* storage, const char* name, int binary);

// As `tryOpenForRead`, with two warnings when the file cannot be opened.
FileRecord* openForRead(FileRecord* storage, const char* name, int binary);

// Closes a record of either kind; nothing for one without a stream.
void closeFile(FileRecord* record);
void closeRead(FileRecord* record);
void closeWrite(FileRecord* record);

// REQUIRES: `buffer` holds at least kDataLineSize characters.
// Reads the next significant line: comment and blank lines are skipped, the line is cut at
// its first ';' or control character after its first non-blank, and trailing blanks are
// removed. Returns the index of the line's first non-blank character, or -1 at the end of the
// data, on a read error and for a record that is not open.
int readDataLine(char* buffer, FileRecord* record);

#endif  // LYNXVALE_FILEIO_FILE_RECORD_H_
