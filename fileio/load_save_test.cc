// Tests of whole-file load and save and the checked transfers, in a real temporary folder.
#include "fileio/load_save.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/test_support.h"

using lynxvale_testing::readFile;
using lynxvale_testing::Screen;
using lynxvale_testing::screenIs;
using lynxvale_testing::ScreenToStderr;
using lynxvale_testing::TempFolder;
using lynxvale_testing::writeFile;

namespace {

std::string allByteValues() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  return bytes;
}

// A file of `size` bytes that takes no room on the disk.
void makeSparseFile(const char* name, off_t size) {
  writeFile(name, "");
  ASSERT_EQ(truncate(name, size), 0);
}

}  // namespace

TEST(TransferItemSize, FourByteItemsOnlyForMultiplesOfFour) {
  static const struct {
    uint32_t bytes;
    uint32_t itemSize;
  } cases[] = {{12, 4}, {10, 1}, {4, 4}, {0, 4}, {1, 1}, {1001, 1}, {0xFFFFFFFC, 4}};
  for (const auto& test : cases) {
    EXPECT_EQ(transferItemSize(test.bytes), test.itemSize) << test.bytes << " bytes";
  }
}

TEST(LoadSave, RoundTripKeepsEveryByte) {
  TempFolder folder;
  static const std::string cases[] = {
      std::string("\0", 1), "CAT Tom\r\n\x1a\x1a", std::string("a\0b\r\n\x1a\xff", 7),
      "twelve bytes",       allByteValues(),
  };
  for (const std::string& bytes : cases) {
    saveWholeFile(bytes.data(), static_cast<uint32_t>(bytes.size()), "pedout.doc");
    EXPECT_EQ(readFile("pedout.doc"), bytes);
    LoadedFile loaded = loadWholeFile("pedout.doc");
    ASSERT_EQ(loaded.size, bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(loaded.buffer), loaded.size), bytes);
    delete[] loaded.buffer;
  }
}

TEST(LoadSave, SaveOfNothingLeavesAnEmptyFileAndEmptiesAnOlderOne) {
  TempFolder folder;
  writeFile("pedout.doc", "older content");
  saveWholeFile(nullptr, 0, "pedout.doc");
  struct stat status;
  ASSERT_EQ(stat("pedout.doc", &status), 0);
  EXPECT_EQ(status.st_size, 0);
}

TEST(LoadSave, SaveThatCannotOpenWarnsAndReturns) {
  TempFolder folder;
  mkdir("afolder", 0777);
  Screen screen;
  saveWholeFile("abcd", 4, "no-folder/pedout.doc");
  saveWholeFile("abcd", 4, "afolder");
  EXPECT_EQ(screen.text(), "\nCan't Open no-folder/pedout.doc\n\nCan't Open afolder\n");
  EXPECT_EQ(folder.listing(), "afolder");
}

TEST(LoadIntoArea, AreaAsLargeAsTheFileIsEnough) {
  TempFolder folder;
  writeFile("big.bin", std::string(1000, '\x1a'));
  std::vector<unsigned char> area(1002, '*');
  EXPECT_EQ(loadIntoArea("big.bin", area.data(), 1000), 1000u);
  EXPECT_EQ(area[999], 0x1a);
  EXPECT_EQ(area[1000], '*');
  EXPECT_EQ(loadIntoArea("big.bin", area.data(), 1002), 1000u);
}

TEST(LoadSaveDeathTest, LoadFailuresEndTheRunWithTheirMessage) {
  TempFolder folder;
  writeFile("empty.doc", "");
  writeFile("big.bin", std::string(1000, 'x'));
  mkdir("afolder", 0777);
  makeSparseFile("huge.doc", 0x100000000LL);
  char area[1000];
  static const struct {
    const char* name;
    uint32_t areaSize;  // 0: loadWholeFile
    const char* screen;
  } cases[] = {
      {"missing.doc", 0, "\n\nCanni find file missing.doc \n\n"},
      {"missing.doc", 1000, "\n\nCanni find file missing.doc \n\n"},
      {"empty.doc", 0, "\n\nFile empty.doc has size 0\n"},
      {"empty.doc", 1000, "\n\nFile empty.doc has size 0\n"},
      {"afolder", 0, "\nCan't open file afolder\n"},
      {"big.bin", 999, "\n\nFile big.bin has size 3e8 , supplied load area is (3e7)\n"},
      {"huge.doc", 0, "\n\nFile huge.doc is too large to load (4294967296 bytes)\n"},
  };
  for (const auto& test : cases) {
    EXPECT_EXIT(
        {
          ScreenToStderr screen;
          if (test.areaSize == 0) {
            loadWholeFile(test.name);
          } else {
            loadIntoArea(test.name, area, test.areaSize);
          }
        },
        testing::ExitedWithCode(1), screenIs(test.screen))
        << test.name << " area " << test.areaSize;
  }
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(LoadSaveDeathTest, NoRoomForTheFileEndsTheRunAfterTwoPauses) {
  TempFolder folder;
  makeSparseFile("large.doc", 0x80000000LL);
  EXPECT_EXIT(
      {
        ScreenToStderr screen({'x', 'i'});
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 1LL << 30;
        setrlimit(RLIMIT_AS, &limit);
        loadWholeFile("large.doc");
      },
      testing::ExitedWithCode(1),
      screenIs("\nAssertion failure: FILEIO, line 121 "
               "No room for 80000000 bytes to load file large.doc\n Pause number 124"));
}
#endif

TEST(LoadSaveDeathTest, SaveThatLosesDataEndsTheRunWithTheWriteFailure) {
  // Small data waits in the stream's buffer until the close; large data fails in the write.
  EXPECT_EXIT(
      {
        ScreenToStderr screen({'i'});
        saveWholeFile("abcd", 4, "/dev/full");
      },
      testing::ExitedWithCode(1),
      screenIs("\nFile write failed at closing /dev/full: No space left on device\n"
               "\n Pause number 1"));
  static const std::string large(1 << 20, 'x');
  EXPECT_EXIT(
      {
        ScreenToStderr screen({'i'});
        saveWholeFile(large.data(), static_cast<uint32_t>(large.size()), "/dev/full");
      },
      testing::ExitedWithCode(1),
      testing::ContainsRegex("^\nFile write failed after [0-9]+ bytes: No space left on device\n"
                             "\n Pause number 1$"));
  EXPECT_EXIT(
      {
        ScreenToStderr screen({'q'});
        saveWholeFile("abcd", 4, "/dev/full");
      },
      testing::ExitedWithCode(123), "");
}

TEST(LoadSaveDeathTest, ShortReadReportsTheBytesReadBeforeIt) {
  EXPECT_EXIT(
      {
        ScreenToStderr screen;
        char bytes[10] = {};
        std::FILE* stream = fmemopen(bytes, sizeof bytes, "rb");
        char area[12];
        myfread(area, 4, 3, stream);
      },
      testing::ExitedWithCode(1), screenIs("\nFile read failed after 8 bytes: end of file\n"));
}

TEST(Int32, FourBytesLeastSignificantFirst) {
  TempFolder folder;
  std::FILE* out = std::fopen("int.bin", "wb");
  writeInt32(0x04030201, out);
  writeInt32(-2, out);
  std::fclose(out);
  EXPECT_EQ(readFile("int.bin"), "\x01\x02\x03\x04\xfe\xff\xff\xff");
  std::FILE* in = std::fopen("int.bin", "rb");
  EXPECT_EQ(readInt32(in), 0x04030201);
  EXPECT_EQ(readInt32(in), -2);
  std::fclose(in);
}

TEST(LoadSaveDeathTest, ByteTransfersThatFailEndTheRun) {
  TempFolder folder;
  writeFile("three.bin", "\x01\x02\x03");
  EXPECT_EXIT(
      {
        ScreenToStderr screen({'i'});
        std::FILE* in = std::fopen("three.bin", "rb");
        readInt32(in);
      },
      testing::ExitedWithCode(1), screenIs("File input error 0\n Pause number 1"));
  EXPECT_EXIT(
      {
        ScreenToStderr screen;
        std::FILE* readOnly = std::fopen("three.bin", "rb");
        putByteChecked('x', readOnly);
      },
      testing::ExitedWithCode(1), screenIs("File output error " + std::to_string(EBADF)));
}

TEST(FileTime, TimeOfLastChangeOrZero) {
  TempFolder folder;
  writeFile("peddata", "CAT Tom\n");
  utimbuf times = {1000000000, 1000000000};
  ASSERT_EQ(utime("peddata", &times), 0);
  EXPECT_EQ(fileTime("peddata"), 1000000000);
  EXPECT_EQ(fileTime("missing"), 0);
}

TEST(SameFile, ByDeviceAndInodeThroughLinks) {
  TempFolder folder;
  writeFile("fam.txt", "CAT Tom\n");
  writeFile("copy.txt", "CAT Tom\n");
  ASSERT_EQ(link("fam.txt", "hard.txt"), 0);
  ASSERT_EQ(symlink("fam.txt", "soft.txt"), 0);
  ASSERT_EQ(symlink("missing.txt", "dangling.txt"), 0);
  mkdir("sub", 0777);
  static const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"fam.txt", "fam.txt", true},
      {"fam.txt", "./sub/../fam.txt", true},
      {"fam.txt", "hard.txt", true},
      {"soft.txt", "fam.txt", true},
      {"hard.txt", "soft.txt", true},
      {"fam.txt", "copy.txt", false},
      {"missing.txt", "missing.txt", false},
      {"dangling.txt", "missing.txt", false},
      {"sub", "fam.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(sameFile(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(ReadFileWhole, GivesTheBytesOrTheErrorWithoutEndingTheRun) {
  TempFolder folder;
  writeFile("photo", allByteValues());
  writeFile("unreadable", "x");
  chmod("unreadable", 0);
  mkdir("folder", 0777);
  static const struct {
    const char* name;
    uint64_t limit;
    int error;
  } cases[] = {
      {"photo", 256, 0},
      {"photo", 255, EFBIG},
      {"missing", 256, ENOENT},
      {"folder", 256, EISDIR},
      // Root reads any file whatever its permissions.
      {"unreadable", 256, geteuid() == 0 ? 0 : EACCES},
  };
  for (const auto& c : cases) {
    std::string bytes = "left over";
    EXPECT_EQ(readFileWhole(c.name, c.limit, &bytes), c.error) << c.name;
    EXPECT_EQ(bytes, c.error != 0 ? "" : readFile(c.name)) << c.name;
    // The start of a file fails alike, or gives its first bytes and its size.
    uint64_t size = 1;
    EXPECT_EQ(readFileStart(c.name, c.limit, 10, &bytes, &size), c.error) << c.name;
    EXPECT_EQ(bytes, c.error != 0 ? "" : readFile(c.name).substr(0, 10)) << c.name;
    EXPECT_EQ(size, c.error != 0 ? 0 : readFile(c.name).size()) << c.name;
  }
  EXPECT_TRUE(fileExists("folder"));
  EXPECT_TRUE(fileExists("photo"));
  EXPECT_FALSE(fileExists("missing"));
}
