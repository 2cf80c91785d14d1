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

// Reads the whole template of a streamed copy in pieces of `piece` bytes.
std::string readAll(WorkingCopy& copy, uint32_t piece) {
  std::string bytes;
  std::string area(piece, '\0');
  for (uint32_t got;
       (got = readTemplate(copy, reinterpret_cast<unsigned char*>(area.data()), piece)) > 0;) {
    bytes.append(area, 0, got);
  }
  return bytes;
}

void write(WorkingCopy& copy, const std::string& bytes) {
  writeDocument(copy, reinterpret_cast<const unsigned char*>(bytes.data()),
                static_cast<uint32_t>(bytes.size()));
}

}  // namespace

TEST(WorkingCopy, IsWrittenAsTheTemplateIsReadAndTakesTheDocumentsNameOnlyWhenSaved) {
  TempFolder folder;
  std::string bytes("a\0#N#\r\n\x1a z", 11);
  writeFile("t.doc", bytes);
  writeFile("out.doc", "older");
  WorkingCopy copy = openWorkingCopy("t.doc", "out.doc");
  ASSERT_TRUE(isStreamed(copy));
  EXPECT_EQ(readAll(copy, 4), bytes);
  write(copy, std::string("a\0Kit", 5));
  write(copy, "\r\n\x1a ");
  EXPECT_EQ(readFile("out.doc"), "older");
  saveWorkingCopy(copy, 9, "out.doc");
  EXPECT_EQ(readFile("out.doc"), std::string("a\0Kit\r\n\x1a ", 9));
  EXPECT_EQ(readFile("t.doc"), bytes);
  EXPECT_EQ(folder.listing(), "out.doc t.doc");
}

// The formats read by their text take the template whole and may make other bytes of it; the
// document still comes into being in the working file.
TEST(WorkingCopy, TemplateLoadedWholeOrOtherBytesAreSavedThroughTheWorkingFile) {
  TempFolder folder;
  writeFile("t.odt", "PK\x03\x04 template");
  writeFile("out.odt", "older");
  WorkingCopy copy = openWorkingCopy("t.odt", "out.odt");
  ASSERT_TRUE(isStreamed(copy));
  unsigned char beginning[4];
  EXPECT_EQ(peekTemplate(copy, beginning, 4), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(beginning), 4), "PK\x03\x04");
  EXPECT_EQ(readAll(copy, 3), "PK\x03\x04 template");  // a peek does not move the reading on
  copy.bytes = loadWholeFile("t.odt");
  EXPECT_EQ(readFile("out.odt"), "older");
  EXPECT_TRUE(saveWorkingCopy(copy, copy.bytes.size, "out.odt"));
  EXPECT_EQ(readFile("out.odt"), "PK\x03\x04 template");

  copy = openWorkingCopy("t.odt", "out.odt");
  std::string other = "other bytes, longer than the template";
  EXPECT_TRUE(saveOtherBytes(copy, other.data(), static_cast<uint32_t>(other.size()), "out.odt"));
  EXPECT_EQ(readFile("out.odt"), other);
  EXPECT_EQ(folder.listing(), "out.odt t.odt");
}

TEST(WorkingCopy, KeepsThePermissionsOfTheDocumentItReplaces) {
  TempFolder folder;
  writeFile("t.txt", "text");
  writeFile("out.txt", "older");
  chmod("out.txt", 0640);
  WorkingCopy copy = openWorkingCopy("t.txt", "out.txt");
  write(copy, readAll(copy, 100));
  saveWorkingCopy(copy, 4, "out.txt");
  struct stat status;
  ASSERT_EQ(stat("out.txt", &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(WorkingCopy, TemplateMayBecomeItsOwnDocument) {
  TempFolder folder;
  writeFile("t.txt", "[#N#]");
  WorkingCopy copy = openWorkingCopy("t.txt", "t.txt");
  EXPECT_EQ(readAll(copy, 2), "[#N#]");
  write(copy, "[Tom]");
  saveWorkingCopy(copy, 5, "t.txt");
  EXPECT_EQ(readFile("t.txt"), "[Tom]");
  EXPECT_EQ(folder.listing(), "t.txt");
}

// A symbolic link is followed to the file that the working file replaces; a second name of a
// file is written in place, from the template loaded whole.
TEST(WorkingCopy, ReplacesTheTargetOfALinkAndWritesASecondNameInPlace) {
  TempFolder folder;
  writeFile("t.txt", "new");
  writeFile("target.txt", "old");
  writeFile("hard.txt", "old");
  ASSERT_EQ(symlink("target.txt", "link.txt"), 0);
  ASSERT_EQ(link("hard.txt", "second.txt"), 0);
  static const struct {
    const char* document;
    const char* changed;
    bool streamed;
  } cases[] = {{"link.txt", "target.txt", true}, {"second.txt", "hard.txt", false}};
  for (const auto& c : cases) {
    WorkingCopy copy = openWorkingCopy("t.txt", c.document);
    ASSERT_EQ(isStreamed(copy), c.streamed) << c.document;
    if (c.streamed) {
      write(copy, readAll(copy, 2));
    } else {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(copy.bytes.buffer), copy.bytes.size), "new");
    }
    EXPECT_EQ(readFile(c.changed), "old") << c.document;
    EXPECT_TRUE(saveWorkingCopy(copy, 3, c.document));
    EXPECT_EQ(readFile(c.changed), "new") << c.document;
  }
  struct stat status;
  ASSERT_EQ(lstat("link.txt", &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(folder.listing(), "hard.txt link.txt second.txt t.txt target.txt");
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

// Where the file system makes no working file without a name, the named one goes as well.
TEST(WorkingCopy, DiscardLeavesNothingBehind) {
  TempFolder folder;
  writeFile("t.txt", "text");
  for (bool named : {false, true}) {
    nameEveryWorkingFile(named);
    WorkingCopy copy = openWorkingCopy("t.txt", "out.txt");
    ASSERT_TRUE(isStreamed(copy));
    write(copy, "te");
    EXPECT_EQ(folder.listing().find("lynxvale-") != std::string::npos, named);
    discardWorkingCopy();
    close(copy.document.descriptor);
    EXPECT_EQ(folder.listing(), "t.txt") << named;
    // And one that is saved keeps no second name.
    copy = openWorkingCopy("t.txt", "out.txt");
    write(copy, "text");
    EXPECT_TRUE(saveWorkingCopy(copy, 0, "out.txt"));
    EXPECT_EQ(folder.listing(), "out.txt t.txt") << named;
    std::remove("out.txt");
  }
  nameEveryWorkingFile(false);
}

TEST(WorkingCopy, SignalDuringTheExpansionLeavesNothingBehind) {
  TempFolder folder;
  writeFile("t.txt", "text");
  for (bool named : {false, true}) {
    int signal = lynxvale_testing::signalEndingChild([named] {
      nameEveryWorkingFile(named);
      WorkingCopy copy = openWorkingCopy("t.txt", "out.txt");
      if (isStreamed(copy)) write(copy, "te");
      raise(SIGTERM);
    });
    EXPECT_EQ(signal, SIGTERM);
    EXPECT_EQ(folder.listing(), "t.txt") << named;
  }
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
    EXPECT_FALSE(isStreamed(copy));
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

TEST(WorkingCopyDeathTest, NoRoomForTheDocumentEndsTheRunAndKeepsTheOlderDocument) {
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
        WorkingCopy copy = openWorkingCopy("t.txt", "out.txt");
        write(copy, readAll(copy, 40000));
      },
      testing::ExitedWithCode(1),
      screenIs("\nFile write failed after 65536 bytes: File too large\n"
               "The file out.txt is left as it was\n\n Pause number 1"));
  EXPECT_EQ(readFile("out.txt"), "older");
  EXPECT_EQ(folder.listing(), "out.txt t.txt");
}

TEST(WorkingCopyDeathTest, TemplateThatEndsSoonerThanItWasEndsTheRun) {
  TempFolder folder;
  writeFile("t.txt", std::string(1000, 'x'));
  writeFile("out.txt", "older");
  EXPECT_EXIT(
      {
        ScreenToStderr screen({'i'});
        WorkingCopy copy = openWorkingCopy("t.txt", "out.txt");
        truncate("t.txt", 600);
        readAll(copy, 256);
      },
      testing::ExitedWithCode(1),
      screenIs("\nFile read failed after 600 bytes: end of file\n\n Pause number 1"));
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
