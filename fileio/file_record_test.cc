// Tests of file records and the data-line reader, in a real temporary folder.
#include "fileio/file_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fileio/test_support.h"

using lynxvale_testing::readFile;
using lynxvale_testing::Screen;
using lynxvale_testing::screenIs;
using lynxvale_testing::ScreenToStderr;
using lynxvale_testing::ScriptedKeys;
using lynxvale_testing::TempFolder;
using lynxvale_testing::writeFile;

namespace {

// Every significant line of `bytes` as (start, text), then checks that the end stays the end.
std::vector<std::pair<int, std::string>> dataLines(const std::string& bytes, int binary) {
  writeFile("data.txt", bytes);
  FileRecord record;
  tryOpenForRead(&record, "data.txt", binary);
  std::vector<std::pair<int, std::string>> lines;
  char buffer[kDataLineSize];
  for (int start; (start = readDataLine(buffer, &record)) >= 0;) {
    lines.emplace_back(start, std::string(buffer + start));
  }
  EXPECT_EQ(readDataLine(buffer, &record), -1) << "again after the end";
  closeFile(&record);
  return lines;
}

}  // namespace

TEST(ReadDataLine, GivesTheSignificantLines) {
  TempFolder folder;
  using Lines = std::vector<std::pair<int, std::string>>;
  const std::string longLine(600, 'x');
  static const struct {
    std::string bytes;
    int binary;
    Lines expected;
  } cases[] = {
      {"", 0, {}},
      {"   ; a note\n\n \t \n;x\n", 0, {}},
      {"CAT Tom ; the stud\n", 0, {{0, "CAT Tom"}}},
      {"\tBREED 27a\t \n", 0, {{1, "BREED 27a"}}},
      {"SIRE\tBig Tom \t\n", 0, {{0, "SIRE\tBig Tom"}}},
      {"  x;y\nz", 0, {{2, "x"}, {0, "z"}}},  // the last line has no line feed
      {"CAT A\x01"
       "B\n",
       0,
       {{0, "CAT A"}}},
      {"\fCAT\n", 0, {{0, "\fCAT"}}},  // a control character at the head stays
      {"CAT Tom\r\n\r\n  \r\nSEX M\r\nDAM X\r", 0, {{0, "CAT Tom"}, {0, "SEX M"}, {0, "DAM X"}}},
      {"CAT Tom\r\n\r\n", 1, {{0, "CAT Tom"}, {0, "\r"}}},  // binary: no line-end translation
      {longLine + "\n", 0, {{0, std::string(511, 'x')}, {0, std::string(89, 'x')}}},
      // A comment runs to the real end of its line, whichever piece it begins in.
      {";" + longLine + ",CAT Ghost\nCAT Tom", 0, {{0, "CAT Tom"}}},
      {"CAT Tom ;" + longLine + longLine + "\r\nMALE\n", 0, {{0, "CAT Tom"}, {0, "MALE"}}},
      {longLine + " ;" + longLine + "\nMALE",
       1,
       {{0, std::string(511, 'x')}, {0, std::string(89, 'x')}, {0, "MALE"}}},
      {"   " + std::string(506, 'x') + "\f;" + longLine + "\nMALE",
       0,
       {{3, std::string(506, 'x')}, {0, "MALE"}}},
      // A line that ends just where a piece does is whole: the next line is read.
      {std::string(510, 'x') + "\n;\nMALE", 0, {{0, std::string(510, 'x')}, {0, "MALE"}}},
      {";" + std::string(509, 'x') + "\nMALE", 0, {{0, "MALE"}}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(dataLines(test.bytes, test.binary), test.expected)
        << "input \"" << test.bytes << "\" binary " << test.binary;
  }
}

TEST(ReadDataLine, NumbersTheLinesOfTheFile) {
  TempFolder folder;
  const std::string longLine(600, 'x');
  static const struct {
    std::string bytes;
    std::vector<uint32_t> lines;  // the line of each significant line delivered
  } cases[] = {
      {"A\nB\n", {1, 2}},
      {"; note\n\n  \nA\r\n\r\nB", {4, 6}},
      {longLine + "\nB\n", {1, 1, 2}},
      {";" + longLine + "\nB\n", {2}},
      {"A ;" + longLine + longLine + "\nB\n", {1, 2}},
      {std::string(510, 'x') + "\nB", {1, 2}},
      {std::string(510, 'x') + "\r\nB", {1, 2}},
  };
  for (const auto& test : cases) {
    writeFile("data.txt", test.bytes);
    FileRecord record;
    tryOpenForRead(&record, "data.txt", 0);
    std::vector<uint32_t> lines;
    char buffer[kDataLineSize];
    while (readDataLine(buffer, &record) >= 0) lines.push_back(record.lineNumber);
    closeFile(&record);
    EXPECT_EQ(lines, test.lines) << "input \"" << test.bytes << "\"";
  }
}

// The reader as the C library's line reader defines it, to compare with.
std::vector<std::pair<int, std::string>> dataLinesByFgets(const std::string& bytes, int binary) {
  writeFile("reference.txt", bytes);
  std::FILE* stream = std::fopen("reference.txt", "r");
  std::vector<std::pair<int, std::string>> lines;
  char buffer[kDataLineSize];
  for (;;) {
    buffer[kDataLineSize - 1] = 1;
    if (std::fgets(buffer, kDataLineSize, stream) == nullptr) break;
    bool cut = buffer[kDataLineSize - 1] == '\0' && buffer[kDataLineSize - 2] != '\n';
    size_t length = std::strlen(buffer);
    if (binary == 0 && length >= 2 && buffer[length - 2] == '\r' && buffer[length - 1] == '\n') {
      buffer[length - 2] = '\n';
      buffer[length - 1] = '\0';
    } else if (binary == 0 && length >= 1 && buffer[length - 1] == '\r' && std::feof(stream)) {
      buffer[length - 1] = '\0';
    }
    int start = 0;
    while (buffer[start] == ' ' || buffer[start] == '\t' || buffer[start] == '\n') ++start;
    // A comment runs to the real end of its line.
    if (cut && std::memchr(buffer + start, ';', kDataLineSize - 1 - start) != nullptr) {
      for (int c = std::getc(stream); c != EOF && c != '\n'; c = std::getc(stream)) {
      }
    }
    if (buffer[start] == ';' || buffer[start] == '\0') continue;
    int end = start + 1;
    while (buffer[end] != ';' &&
           (static_cast<unsigned char>(buffer[end]) >= 32 || buffer[end] == '\t')) {
      ++end;
    }
    buffer[end] = '\0';
    while (buffer[end - 1] == ' ' || buffer[end - 1] == '\t' || buffer[end - 1] == '\n') {
      buffer[--end] = '\0';
    }
    lines.emplace_back(start, std::string(buffer + start));
  }
  std::fclose(stream);
  return lines;
}

// Lines of every length, far beyond the reader's blocks, with the bytes that matter to it.
TEST(ReadDataLine, AgreesWithTheLibraryLineReader) {
  TempFolder folder;
  std::mt19937 random(511);
  static const char kBytes[] = {'a', 'b', ' ', '\t', '\n', '\r', ';', '\0', '\f', '\xe9', ','};
  for (int round = 0; round < 40; ++round) {
    std::string bytes;
    size_t size = round == 0 ? 1 : random() % (3 * kReadAheadSize);
    while (bytes.size() < size) {
      size_t run = random() % 4 == 0 ? random() % 1200 : random() % 40;
      char c = kBytes[random() % sizeof kBytes];
      bytes.append(c == 'a' ? run : 1, c);
    }
    for (int binary : {0, 1}) {
      EXPECT_EQ(dataLines(bytes, binary), dataLinesByFgets(bytes, binary))
          << "round " << round << " binary " << binary;
    }
  }
}

TEST(ReadDataLine, RecordNotOpenOrClosedGivesNoLines) {
  TempFolder folder;
  Screen screen;
  char buffer[kDataLineSize];
  FileRecord* missing = tryOpenForRead(nullptr, "missing.txt", 0);
  EXPECT_EQ(readDataLine(buffer, missing), -1);
  writeFile("data.txt", "CAT Tom\n");
  FileRecord* record = openForRead(nullptr, "data.txt", 0);
  closeFile(record);
  EXPECT_EQ(readDataLine(buffer, record), -1);
  closeFile(record);  // a second close does nothing
  EXPECT_EQ(record->mode, kOpenForReading);
  EXPECT_EQ(screen.text(), "");
}

TEST(OpenForRead, MissingFileOrFolderWarnsTryOpenIsSilent) {
  TempFolder folder;
  mkdir("folder", 0700);
  for (const char* name : {"missing.txt", "folder"}) {
    Screen screen;
    FileRecord* tried = tryOpenForRead(nullptr, name, 0);
    EXPECT_EQ(tried->mode, kNotOpen) << name;
    EXPECT_EQ(tried->stream, nullptr) << name;
    EXPECT_EQ(screen.text(), "") << name;
    FileRecord storage;
    FileRecord* record = openForRead(&storage, name, 1);
    EXPECT_EQ(record, &storage);
    EXPECT_EQ(record->mode, kNotOpen) << name;
    EXPECT_EQ(screen.text(),
              "\nCan't open " + std::string(name) + "\n\n\n Can't open file " + name + "\n");
  }
}

TEST(OpenForWrite, WorkingFileReplacesTheOlderFileOnlyAtTheClose) {
  TempFolder folder;
  writeFile("pedout.doc", "older");
  FileRecord* record = openForWrite(nullptr, "pedout.doc", 1);
  ASSERT_EQ(record->mode, kOpenForWriting);
  EXPECT_STREQ(record->finalName, "pedout.doc");
  EXPECT_EQ(std::string(record->workingName).substr(0, 9), "lynxvale-");
  std::fputs("newer\r\n\x1a", record->stream);
  std::fflush(record->stream);
  EXPECT_EQ(readFile("pedout.doc"), "older");
  EXPECT_EQ(folder.listing(), std::string(record->workingName) + " pedout.doc");

  closeWrite(record);
  EXPECT_EQ(readFile("pedout.doc"), "newer\r\n\x1a");
  EXPECT_EQ(folder.listing(), "pedout.doc");
  // The working file was created private; the final file has the permissions of a plain create.
  struct stat status;
  ASSERT_EQ(stat("pedout.doc", &status), 0);
  EXPECT_EQ(status.st_mode & 0777, newFilePermissions());
}

TEST(OpenForWrite, WorkingFileNamesAreFresh) {
  TempFolder folder;
  FileRecord first;
  FileRecord second;
  openForWrite(&first, "a.txt", 0);
  openForWrite(&second, "b.txt", 0);
  EXPECT_STRNE(first.workingName, second.workingName);
  closeWrite(&second);
  closeWrite(&first);
  EXPECT_EQ(folder.listing(), "a.txt b.txt");
}

TEST(OpenForWrite, DirectWriteUsesTheFinalNameFromTheStart) {
  TempFolder folder;
  FileRecord* record = openForWrite(nullptr, "PEDnew.txt", 0, DirectWrite);
  ASSERT_EQ(record->mode, kOpenForWriting);
  EXPECT_STREQ(record->workingName, "PEDnew.txt");
  std::fputs("trace", record->stream);
  closeWrite(record);
  EXPECT_EQ(readFile("PEDnew.txt"), "trace");
  EXPECT_EQ(folder.listing(), "PEDnew.txt");
}

TEST(OpenForWrite, FailureWarnsAndLeavesTheRecordNotOpen) {
  TempFolder folder;
  Screen screen;
  FileRecord* record = openForWrite(nullptr, "no-folder/PEDnew.txt", 0, DirectWrite);
  EXPECT_EQ(record->mode, kNotOpen);
  EXPECT_EQ(record->stream, nullptr);
  EXPECT_EQ(screen.text(), "\n\n Can't open a temp file\n");
  closeFile(record);
  EXPECT_EQ(folder.listing(), "");
}

TEST(OpenForWrite, FailedRenameKeepsTheNewContentInTheWorkingFile) {
  TempFolder folder;
  FileRecord* record = openForWrite(nullptr, "no-folder/out.txt", 0);
  ASSERT_EQ(record->mode, kOpenForWriting);
  std::fputs("kept", record->stream);
  closeWrite(record);
  EXPECT_EQ(folder.listing(), record->workingName);
  EXPECT_EQ(readFile(record->workingName), "kept");
}

TEST(FileRecord, LongPathsOpenTheFileThatWasNamed) {
  TempFolder folder;
  std::string path;
  for (int depth = 0; depth < 6; ++depth) {
    path += std::string(30, 'a' + depth);
    mkdir(path.c_str(), 0777);
    path += '/';
  }
  path += "pedigree data.txt";
  ASSERT_GT(path.size(), 200u);
  writeFile(path, "CAT Tom\n");

  FileRecord* reader = tryOpenForRead(nullptr, path.c_str(), 0);
  ASSERT_EQ(reader->mode, kOpenForReading);
  EXPECT_EQ(reader->finalPath, path);
  EXPECT_EQ(std::string(reader->finalName), path.substr(0, kFileNameSize - 1));
  closeFile(reader);

  FileRecord* writer = openForWrite(nullptr, path.c_str(), 0);
  std::fputs("CAT Sue\n", writer->stream);
  closeFile(writer);
  EXPECT_EQ(readFile(path), "CAT Sue\n");
  EXPECT_EQ(folder.listing(), std::string(30, 'a'));
}

TEST(CloseFile, WrongKindGivesTheReportAndClosesAllTheSame) {
  TempFolder folder;
  ScriptedKeys keys({'x', 'y'});
  Screen screen;
  FileRecord* writer = openForWrite(nullptr, "out.txt", 0, DirectWrite);
  closeRead(writer);
  EXPECT_EQ(writer->stream, nullptr);
  writeFile("in.txt", "x");
  FileRecord* reader = openForRead(nullptr, "in.txt", 0);
  closeWrite(reader);
  EXPECT_EQ(reader->stream, nullptr);
  EXPECT_EQ(screen.text(),
            "\nAssertion failure: FILEIO, line 251 \nAssertion failure: FILEIO, line 206 ");
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_EQ(folder.listing(), "in.txt out.txt");
}

TEST(FileRecordDeathTest, RecordThatCannotBeAllocatedEndsTheRun) {
  TempFolder folder;
  writeFile("in.txt", "x");
  EXPECT_EXIT(
      {
        ScreenToStderr screen;
        failRecordAllocations(true);
        openForWrite(nullptr, "out.txt", 0);
      },
      testing::ExitedWithCode(1), screenIs("\nAssertion failure: FILEIO, line 178 "));
  EXPECT_EXIT(
      {
        ScreenToStderr screen;
        failRecordAllocations(true);
        openForRead(nullptr, "in.txt", 0);
      },
      testing::ExitedWithCode(1), screenIs("\nAssertion failure: FILEIO, line 223 "));
  // Storage of the caller's own needs no allocation.
  failRecordAllocations(true);
  FileRecord storage;
  EXPECT_EQ(tryOpenForRead(&storage, "in.txt", 0)->mode, kOpenForReading);
  failRecordAllocations(false);
  closeFile(&storage);
}

TEST(FileRecordDeathTest, CloseThatCannotStoreTheDataEndsTheRun) {
  TempFolder folder;
  EXPECT_EXIT(
      {
        ScreenToStderr screen({'i'});
        FileRecord* record = openForWrite(nullptr, "/dev/full", 0, DirectWrite);
        std::fputs("trace text", record->stream);
        closeWrite(record);
      },
      testing::ExitedWithCode(1),
      screenIs("\nFile write failed at closing /dev/full: No space left on device\n"
               "\n Pause number 1"));
}
