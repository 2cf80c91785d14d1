// Tests of documents made in a working copy of their template.
#include "fileio/working_copy.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "fileio/test_support.h"

using lynxvale_testing::readFile;
using lynxvale_testing::Screen;
using lynxvale_testing::screenIs;
using lynxvale_testing::ScreenToStderr;
using lynxvale_testing::TempFolder;
using lynxvale_testing::writeFile;

namespace {
void change(WorkingCopy& copy, const char* from, const char* to) {
  auto* at = static_cast<unsigned char*>(
      memmem(copy.bytes.buffer, copy.bytes.size, from, std::strlen(from)));
  ASSERT_NE(at, nullptr);
  std::memcpy(at, to, std::strlen(to));
}
}  // namespace

TEST(WorkingCopy, IsChangedInPlaceAndTakesTheDocumentsNameOnlyWhenSaved) {
  TempFolder folder;
  std::string bytes("a\0#N#\r\n\x1a z", 11);
  writeFile("t.doc", bytes);
  writeFile("out.doc", "older");
  WorkingCopy copy = openWorkingCopy("t.doc", "out.doc");
  ASSERT_GE(copy.descriptor, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(copy.bytes.buffer), copy.bytes.size), bytes);
  change(copy, "#N#", "Kit");
  EXPECT_EQ(readFile("out.doc"), "older");
  saveWorkingCopy(copy, 9, "out.doc");
  EXPECT_EQ(readFile("out.doc"), std::string("a\0Kit\r\n\x1a ", 9));
  EXPECT_EQ(readFile("t.doc"), bytes);
  EXPECT_EQ(folder.listing(), "out.doc t.doc");
}

TEST(WorkingCopy, KeepsThePermissionsOfTheDocumentItReplaces) {
  TempFolder folder;
  writeFile("t.txt", "text");
  writeFile("out.txt", "older");
  chmod("out.txt", 0640);
  WorkingCopy copy = openWorkingCopy("t.txt", "out.txt");
  saveWorkingCopy(copy, 4, "out.txt");
  struct stat status;
  ASSERT_EQ(stat("out.txt", &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(WorkingCopy, TemplateMayBecomeItsOwnDocument) {
  TempFolder folder;
  writeFile("t.txt", "[#N#]");
  WorkingCopy copy = openWorkingCopy("t.txt", "t.txt");
  change(copy, "#N#", "Tom");
  saveWorkingCopy(copy, 5, "t.txt");
  EXPECT_EQ(readFile("t.txt"), "[Tom]");
  EXPECT_EQ(folder.listing(), "t.txt");
}

TEST(WorkingCopy, WritesThroughALinkOrASecondNameAsAPlainSaveWould) {
  TempFolder folder;
  writeFile("t.txt", "new");
  writeFile("target.txt", "old");
  ASSERT_EQ(symlink("target.txt", "link.txt"), 0);
  ASSERT_EQ(link("target.txt", "second.txt"), 0);
  for (const char* document : {"link.txt", "second.txt"}) {
    writeFile("target.txt", "old");
    WorkingCopy copy = openWorkingCopy("t.txt", document);
    EXPECT_EQ(copy.descriptor, -1) << document;
    saveWorkingCopy(copy, 3, document);
    EXPECT_EQ(readFile("target.txt"), "new") << document;
  }
  EXPECT_EQ(folder.listing(), "link.txt second.txt t.txt target.txt");
}

TEST(WorkingCopy, DocumentThatCannotBeCreatedIsWarnedAbout) {
  TempFolder folder;
  writeFile("t.txt", "text");
  Screen screen;
  WorkingCopy copy = openWorkingCopy("t.txt", "missing/out.txt");
  saveWorkingCopy(copy, 4, "missing/out.txt");
  EXPECT_EQ(screen.text(), "\nCan't Open missing/out.txt\n");
  EXPECT_EQ(folder.listing(), "t.txt");
}

TEST(WorkingCopy, DiscardLeavesNothingBehind) {
  TempFolder folder;
  writeFile("t.txt", "text");
  WorkingCopy copy = openWorkingCopy("t.txt", "out.txt");
  ASSERT_GE(copy.descriptor, 0);
  discardWorkingCopy();
  EXPECT_EQ(folder.listing(), "t.txt");
}

TEST(WorkingCopy, SignalDuringTheExpansionLeavesNothingBehind) {
  TempFolder folder;
  writeFile("t.txt", "text");
  int signal = lynxvale_testing::signalEndingChild([] {
    WorkingCopy copy = openWorkingCopy("t.txt", "out.txt");
    if (copy.descriptor >= 0) raise(SIGTERM);
  });
  EXPECT_EQ(signal, SIGTERM);
  EXPECT_EQ(folder.listing(), "t.txt");
}

// A plain save opens the document for writing, which fails for a file that is not ours to
// write and, for one that is, keeps its owner; renaming a new file over it would do neither.
TEST(WorkingCopy, DocumentNotOursIsSavedAsAPlainSaveWould) {
  TempFolder folder;
  writeFile("t.txt", "new");
  writeFile("out.txt", "old");
  if (geteuid() == 0) {
    ASSERT_EQ(chown("out.txt", 65534, 65534), 0);
    WorkingCopy copy = openWorkingCopy("t.txt", "out.txt");
    EXPECT_EQ(copy.descriptor, -1);
    saveWorkingCopy(copy, 3, "out.txt");
    struct stat status;
    ASSERT_EQ(stat("out.txt", &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(readFile("out.txt"), "new");
  } else {
    chmod("out.txt", 0444);
    Screen screen;
    WorkingCopy copy = openWorkingCopy("t.txt", "out.txt");
    saveWorkingCopy(copy, 3, "out.txt");
    EXPECT_EQ(screen.text(), "\nCan't Open out.txt\n");
    EXPECT_EQ(readFile("out.txt"), "old");
  }
  EXPECT_EQ(folder.listing(), "out.txt t.txt");
}

TEST(WorkingCopyDeathTest, NoRoomForTheCopyEndsTheRunAndKeepsTheOlderDocument) {
  TempFolder folder;
  writeFile("t.txt", std::string(100000, 'x'));
  writeFile("out.txt", "older");
  EXPECT_EXIT(
      {
        ScreenToStderr screen({'i'});
        // A file size limit fails the writes as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 65536;
        setrlimit(RLIMIT_FSIZE, &limit);
        openWorkingCopy("t.txt", "out.txt");
      },
      testing::ExitedWithCode(1),
      screenIs("\nFile write failed after 65536 bytes: File too large\n\n Pause number 1"));
  EXPECT_EQ(readFile("out.txt"), "older");
  EXPECT_EQ(folder.listing(), "out.txt t.txt");
}

TEST(WorkingCopyDeathTest, FolderAsTemplateCannotBeOpenedWhateverTheDocument) {
  TempFolder folder;
  mkdir("t.doc", 0777);
  writeFile("target.doc", "older");
  ASSERT_EQ(symlink("target.doc", "link.doc"), 0);
  for (const char* document : {"out.doc", "link.doc"}) {
    EXPECT_EXIT(
        {
          ScreenToStderr screen({'i'});
          openWorkingCopy("t.doc", document);
        },
        testing::ExitedWithCode(1), screenIs("\nCan't open file t.doc\n"))
        << document;
  }
  EXPECT_EQ(readFile("target.doc"), "older");
  EXPECT_EQ(folder.listing(), "link.doc t.doc target.doc");
}
