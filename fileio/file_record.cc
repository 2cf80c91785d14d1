// File records and the data-line reader.
#include "fileio/file_record.h"

#include <cstdio>
#include <cstring>

#include "myio/chars.h"
#include "myio/keyboard.h"
#include "myio/output.h"

namespace {

void copyName(char* field, const char* name) {
  std::strncpy(field, name, kFileNameSize - 1);
  field[kFileNameSize - 1] = '\0';
}

}  // namespace

FileRecord* openForWrite(FileRecord* storage, const char* finalName, int binary,
                         int32_t options) {
  FileRecord* record = storage != nullptr ? storage : new FileRecord;
  record->mode = kNotOpen;
  record->stream = nullptr;
  record->binary = static_cast<int8_t>(binary);
  record->options = options;
  copyName(record->finalName, finalName);
  copyName(record->workingName, finalName);  // TODO: working file
  record->stream = std::fopen(record->workingName, binary ? "wb" : "w");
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
  FileRecord* record = storage != nullptr ? storage : new FileRecord;
  record->mode = kNotOpen;
  record->stream = nullptr;
  record->binary = static_cast<int8_t>(binary);
  copyName(record->finalName, name);
  copyName(record->workingName, name);
  record->stream = std::fopen(name, binary ? "rb" : "r");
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
}

void closeWrite(FileRecord* record) {
  if (record->stream == nullptr) return;
  if (record->mode != kOpenForWriting) assertReport("FILEIO", 206);
  std::fclose(record->stream);
}

int readDataLine(char* buffer, FileRecord* record) {
  if (record == nullptr || record->stream == nullptr || record->mode != kOpenForReading) return -1;
  for (;;) {
    if (std::fgets(buffer, kDataLineSize, record->stream) == nullptr) return -1;
    int start = 0;
    while (isBlank(buffer[start])) ++start;
    if (buffer[start] == ';' || buffer[start] == '\0') continue;
    int end = start + 1;
    while (buffer[end] != ';' && !isControl(buffer[end])) ++end;
    buffer[end] = '\0';
    while (end > start && isBlank(buffer[end - 1])) buffer[--end] = '\0';
    return start;
  }
}
