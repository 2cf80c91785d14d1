// File records and the data-line reader.
#include "fileio/file_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "fileio/load_save.h"
#include "myio/chars.h"
#include "myio/fatal_exit.h"
#include "myio/keyboard.h"
#include "myio/output.h"

namespace {

bool allocationsFail = false;

// Records the library allocates live for the whole run; this list keeps them reachable.
std::vector<FileRecord*>& allocatedRecords() {
  static auto* records = new std::vector<FileRecord*>;
  return *records;
}

// The caller's storage, or a new record. Without a record the open cannot go on, so a failed
// allocation ends the run after the report.
FileRecord* recordFor(FileRecord* storage, unsigned reportLine) {
  if (storage != nullptr) return storage;
  FileRecord* record = allocationsFail ? nullptr : new (std::nothrow) FileRecord;
  if (record == nullptr) {
    assertReport("FILEIO", reportLine);
    errorExit(kExitFatal);
  }
  allocatedRecords().push_back(record);
  return record;
}

void forgetReadAhead(FileRecord* record) {
  record->readAt = 0;
  record->readEnd = 0;
  record->readEnded = false;
  record->lineNumber = 0;
  record->atLineStart = true;
}

void setNames(FileRecord* record, const char* finalName, const std::string& workingPath) {
  record->finalPath = finalName;
  record->workingPath = workingPath;
  std::snprintf(record->finalName, kFileNameSize, "%s", finalName);
  std::snprintf(record->workingName, kFileNameSize, "%s", workingPath.c_str());
}

// Creates a fresh working file in the current directory. The name is reserved by creating the
// file, so no other process can take it between choosing and opening.
std::FILE* createWorkingFile(std::string& path, const char* mode) {
  char name[] = "lynxvale-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return nullptr;
  // The working file becomes the final file: give it the permissions a plain create would.
  fchmod(fd, newFilePermissions());
  std::FILE* stream = fdopen(fd, mode);
  if (stream == nullptr) {
    close(fd);
    std::remove(name);
    return nullptr;
  }
  path = name;
  return stream;
}

}  // namespace

unsigned newFilePermissions() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void failRecordAllocations(bool fail) { allocationsFail = fail; }

FileRecord* openForWrite(FileRecord* storage, const char* finalName, int binary, int32_t options) {
  FileRecord* record = recordFor(storage, 178);
  record->mode = kNotOpen;
  record->stream = nullptr;
  record->binary = static_cast<int8_t>(binary);
  record->options = options;
  forgetReadAhead(record);
  const char* openMode = binary ? "wb" : "w";
  std::string workingPath;
  if ((options & DirectWrite) != 0) {
    workingPath = finalName;
    record->stream = std::fopen(finalName, openMode);
  } else {
    record->stream = createWorkingFile(workingPath, openMode);
  }
  setNames(record, finalName, workingPath);
  if (record->stream != nullptr) {
    record->mode = kOpenForWriting;
  } else {
    pf("\n");
    pf("\n Can't open a temp file");
    pf("\n");
  }
  return record;
}

FileRecord* tryOpenForRead(FileRecord* storage, const char* name, int binary) {
  FileRecord* record = recordFor(storage, 223);
  record->mode = kNotOpen;
  record->stream = nullptr;
  record->binary = static_cast<int8_t>(binary);
  forgetReadAhead(record);
  setNames(record, name, name);
  record->stream = openFileToRead(name, binary ? "rb" : "r");
  if (record->stream != nullptr) record->mode = kOpenForReading;
  return record;
}

FileRecord* openForRead(FileRecord* storage, const char* name, int binary) {
  FileRecord* record = tryOpenForRead(storage, name, binary);
  if (record->stream == nullptr) {
    pf("\nCan't open %s\n", name);
    pf("\n");
    pf("\n Can't open file %s", name);
    pf("\n");
  }
  return record;
}

void closeFile(FileRecord* record) {
  if (record->stream == nullptr) return;
  if (record->mode == kOpenForReading) {
    closeRead(record);
  } else {
    closeWrite(record);
  }
}

void closeRead(FileRecord* record) {
  if (record->stream == nullptr) return;
  if (record->mode != kOpenForReading) assertReport("FILEIO", 251);
  std::fclose(record->stream);
  record->stream = nullptr;
}

void closeWrite(FileRecord* record) {
  if (record->stream == nullptr) return;
  if (record->mode != kOpenForWriting) assertReport("FILEIO", 206);
  std::FILE* stream = record->stream;
  // Cleared first: the failure report below may reach this record again on the way out.
  record->stream = nullptr;
  int error = closeWritten(stream);
  bool direct = (record->options & DirectWrite) != 0;
  if (error != 0) {
    // An incomplete working file must never replace the older file.
    if (!direct) std::remove(record->workingPath.c_str());
    endWithWriteFailure(record->finalPath.c_str(), error);
  }
  if (direct) return;
  // One rename replaces the older file atomically; removing it first could lose it when the
  // rename then fails.
  std::rename(record->workingPath.c_str(), record->finalPath.c_str());
}

namespace {

// The bytes that end a line's significant text: ';' and the control characters.
struct TextEnds {
  bool at[256];
  TextEnds() {
    for (int c = 0; c < 256; ++c) at[c] = c == ';' || isControl(c);
  }
};
const TextEnds kTextEnds;

// Takes more bytes from the file once every byte taken is delivered: gives 1 when there are
// more, 0 at the end of the file and -1 after a read error. After either, the record takes no
// more.
int readMore(FileRecord* record) {
  if (record->readEnded) return 0;
  ssize_t got;
  int descriptor = fileno(record->stream);
  if (descriptor < 0) {
    // A stream without a descriptor of its own (one in memory) is read through the library.
    size_t read = std::fread(record->readAhead, 1, kReadAheadSize, record->stream);
    got = read > 0 ? static_cast<ssize_t>(read) : std::ferror(record->stream) ? -1 : 0;
  } else {
    // The descriptor itself, so that a terminal or a pipe gives what it has without waiting
    // for a whole block.
    do {
      got = read(descriptor, record->readAhead, kReadAheadSize);
    } while (got < 0 && errno == EINTR);
  }
  if (got <= 0) {
    record->readEnded = true;
    return got == 0 ? 0 : -1;
  }
  record->readAt = 0;
  record->readEnd = static_cast<int>(got);
  return 1;
}

// Passes over the rest of the line being read, its line feed included.
void skipRestOfLine(FileRecord* record) {
  for (;;) {
    if (record->readAt == record->readEnd && readMore(record) <= 0) return;
    const char* from = record->readAhead + record->readAt;
    const void* feed = std::memchr(from, '\n', record->readEnd - record->readAt);
    if (feed != nullptr) {
      record->readAt += static_cast<int>(static_cast<const char*>(feed) - from) + 1;
      record->atLineStart = true;
      return;
    }
    record->readAt = record->readEnd;
  }
}

// The next piece of a line, as fgets reads it with the size of a data line: the bytes up to
// and including the next line feed, at most kDataLineSize - 1 of them, terminated. Gives their
// number, or -1 when there is no byte left or a read error stopped the piece (fgets then gives
// none).
int readPiece(char* buffer, FileRecord* record) {
  if (record->atLineStart) ++record->lineNumber;
  record->atLineStart = false;
  int length = 0;
  while (length < kDataLineSize - 1) {
    if (record->readAt == record->readEnd) {
      int more = readMore(record);
      if (more <= 0) {
        buffer[length] = '\0';
        return more == 0 && length > 0 ? length : -1;
      }
    }
    int available = record->readEnd - record->readAt;
    if (available > kDataLineSize - 1 - length) available = kDataLineSize - 1 - length;
    const char* from = record->readAhead + record->readAt;
    const void* feed = std::memchr(from, '\n', available);
    int taken =
        feed == nullptr ? available : static_cast<int>(static_cast<const char*>(feed) - from) + 1;
    std::memcpy(buffer + length, from, taken);
    length += taken;
    record->readAt += taken;
    if (feed != nullptr) {
      record->atLineStart = true;
      break;
    }
  }
  buffer[length] = '\0';
  return length;
}

// The first byte from `at` on that ends the significant text, ';' or a control character;
// the `length` bytes of the piece are followed by its terminator, which is one.
int textEnd(const char* buffer, int at, int length) {
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time: the lowest byte below 32 and the lowest ';' of a word are found
    // exactly. A tab is below 32 but ends nothing, so the scan goes on after it.
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHighBits = 0x8080808080808080;
    while (at + 8 <= length) {
      uint64_t word;
      std::memcpy(&word, buffer + at, sizeof word);
      uint64_t semicolons = word ^ (kOnes * ';');
      uint64_t found = ((word - kOnes * 32) & ~word & kHighBits) |
                       ((semicolons - kOnes) & ~semicolons & kHighBits);
      if (found == 0) {
        at += 8;
        continue;
      }
      at += std::countr_zero(found) / 8;
      if (buffer[at] != '\t') return at;
      ++at;
    }
  }
  while (!kTextEnds.at[static_cast<unsigned char>(buffer[at])]) ++at;
  return at;
}

}  // namespace

int readDataLine(char* buffer, FileRecord* record) {
  if (record == nullptr || record->stream == nullptr || record->mode != kOpenForReading) return -1;
  for (;;) {
    int pieceLength = readPiece(buffer, record);
    if (pieceLength < 0) return -1;
    // A piece fills the whole buffer only when it is part of a longer line, or one that ends
    // just so.
    bool cut = pieceLength == kDataLineSize - 1 && buffer[pieceLength - 1] != '\n';
    if (record->binary == 0) {
      // Text transfer: a carriage return before the line feed belongs to the line end, as the
      // text files of other platforms write it.
      size_t length = std::strlen(buffer);
      if (length >= 2 && buffer[length - 2] == '\r' && buffer[length - 1] == '\n') {
        buffer[length - 2] = '\n';
        buffer[length - 1] = '\0';
      } else if (length >= 1 && buffer[length - 1] == '\r' && record->readEnded) {
        buffer[length - 1] = '\0';
      }
    }
    int start = 0;
    while (isBlank(buffer[start])) ++start;
    // A comment runs to the real end of its line, not to the end of the piece.
    if (cut && std::memchr(buffer + start, ';', kDataLineSize - 1 - start) != nullptr) {
      skipRestOfLine(record);
    }
    if (buffer[start] == ';' || buffer[start] == '\0') continue;
    int end = textEnd(buffer, start + 1, pieceLength);
    buffer[end] = '\0';
    while (isBlank(buffer[end - 1])) buffer[--end] = '\0';
    return start;
  }
}

bool readsFromTerminal(const FileRecord* record) {
  return record->stream != nullptr && isatty(fileno(record->stream)) == 1;
}
