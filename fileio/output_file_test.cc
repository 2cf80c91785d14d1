// Tests of output files: through links, in place, refused, and on a disk without room.
#include "fileio/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "fileio/test_support.h"

using lynxvale_testing::readFile;
using lynxvale_testing::Screen;
using lynxvale_testing::screenIs;
using lynxvale_testing::ScreenToStderr;
using lynxvale_testing::TempFolder;
using lynxvale_testing::writeFile;

namespace {

bool save(const std::string& bytes, const char* name) {
  return saveOutputFile(bytes.data(), static_cast<uint32_t>(bytes.size()), name);
}

std::string linkText(const char* name) {
  char text[4096];
  ssize_t length = readlink(name, text, sizeof text);
  return length < 0 ? "(no link)" : std::string(text, static_cast<size_t>(length));
}

// A file size limit fails writes and reservations as a full disk does, without a disk to fill.
void limitFileSize(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit;
  limit.rlim_cur = limit.rlim_max = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

// The links stay links and lead to the new document; the working file is made beside the final
// target, so that it can be renamed over it, and nothing else is left anywhere.
TEST(OutputFile, ThroughSymbolicLinksTheFinalTargetIsReplacedAndTheLinksStay) {
  TempFolder folder;
  mkdir("sub", 0777);
  writeFile("sub/target.txt", "older document");
  chmod("sub/target.txt", 0640);
  ASSERT_EQ(symlink("target.txt", "sub/near.txt"), 0);
  ASSERT_EQ(symlink("sub/near.txt", "out.txt"), 0);
  ASSERT_EQ(symlink((folder.path() + "/sub/target.txt").c_str(), "absolute.txt"), 0);
  ASSERT_EQ(symlink("sub/new.txt", "dangling.txt"), 0);
  EXPECT_TRUE(save("new", "out.txt"));
  EXPECT_EQ(readFile("sub/target.txt"), "new");
  EXPECT_EQ(linkText("out.txt"), "sub/near.txt");
  EXPECT_EQ(linkText("sub/near.txt"), "target.txt");
  EXPECT_TRUE(save("newer", "absolute.txt"));
  EXPECT_EQ(readFile("sub/target.txt"), "newer");
  struct stat status;
  ASSERT_EQ(stat("sub/target.txt", &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  // A link that leads nowhere yet makes its target.
  EXPECT_TRUE(save("made", "dangling.txt"));
  EXPECT_EQ(readFile("sub/new.txt"), "made");
  EXPECT_EQ(linkText("dangling.txt"), "sub/new.txt");
  EXPECT_EQ(folder.listing(), "absolute.txt dangling.txt out.txt sub");
  EXPECT_EQ(TempFolder::listingOf("sub"), "near.txt new.txt target.txt");
}

TEST(OutputFile, SecondNameIsWrittenInPlaceWhateverTheLengths) {
  TempFolder folder;
  writeFile("out.txt", "older, longer document");
  ASSERT_EQ(link("out.txt", "second.txt"), 0);
  OutputFile file = openOutputFile("second.txt");
  EXPECT_EQ(file.descriptor, -1);
  for (const char* bytes : {"shorter", "", "a document longer than the older one"}) {
    EXPECT_TRUE(save(bytes, "second.txt")) << bytes;
    EXPECT_EQ(readFile("out.txt"), bytes);
  }
  EXPECT_EQ(folder.listing(), "out.txt second.txt");
}

TEST(OutputFile, WhatIsNoFileIsRefusedWithoutWaiting) {
  TempFolder folder;
  ASSERT_EQ(mkfifo("fifo", 0666), 0);
  ASSERT_EQ(symlink("fifo", "to-fifo"), 0);
  int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "socket");
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::string tooLong = std::string(252, 'n') + ".docx";
  std::string pathTooLong;
  for (int part = 0; part < 20; ++part) pathTooLong += std::string(250, 'p') + "/";
  pathTooLong += "out.txt";
  static const struct {
    std::string name;
    const char* refusal;
  } cases[] = {
      {"fifo", "it is a named pipe, not a file"},
      {"to-fifo", "it is a named pipe, not a file"},
      {"socket", "it is a socket, not a file"},
      {"/dev/full", "it is a device, not a file"},
      {"/dev/zero", "it is a device, not a file"},
      {tooLong, "name too long"},
      {pathTooLong, "name too long"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(outputRefusal(c.name.c_str()), c.refusal) << c.name;
    Screen screen;
    EXPECT_FALSE(save("new", c.name.c_str())) << c.name;
    EXPECT_EQ(screen.text(), "\nCan't Open " + c.name + ": " + c.refusal + "\n");
  }
  close(listening);
  std::string longest(255, 'n');
  for (const char* name : {"/dev/null", "out.txt", "missing/out.txt", longest.c_str()}) {
    EXPECT_EQ(outputRefusal(name), nullptr) << name;
  }
  EXPECT_TRUE(save("nothing", "/dev/null"));
  EXPECT_EQ(folder.listing(), "fifo socket to-fifo");
}

// The working file has no name while it is written, so a run killed even without a chance to
// clean up leaves nothing.
TEST(OutputFile, KilledRunLeavesNoWorkingFile) {
  TempFolder folder;
  writeFile("out.txt", "older");
  OutputFile probe = openOutputFile("out.txt");
  bool unnamed = probe.workingPath.empty();
  discardOutputFile();
  close(probe.descriptor);
  if (!unnamed) GTEST_SKIP() << "this file system makes no unnamed files";
  int signal = lynxvale_testing::signalEndingChild([] {
    OutputFile file = openOutputFile("out.txt");
    writeOutputFile(file, "new", 3);
    raise(SIGKILL);
  });
  EXPECT_EQ(signal, SIGKILL);
  EXPECT_EQ(readFile("out.txt"), "older");
  EXPECT_EQ(folder.listing(), "out.txt");
}

// However the output is written (renamed over its older file, through a link, or in place
// under a second name), no room for it leaves the older file as it was and says so, and no
// working file, with a name or without.
TEST(OutputFileDeathTest, NoRoomLeavesTheOlderFileAsItWas) {
  TempFolder folder;
  static const struct {
    const char* name;
    const char* screen;
  } cases[] = {
      {"out.txt",
       "\nFile write failed after 4096 bytes: File too large\nThe file out.txt is left as it "
       "was\n\n Pause number 1"},
      {"link.txt",
       "\nFile write failed after 4096 bytes: File too large\nThe file link.txt is left as it "
       "was\n\n Pause number 1"},
      {"second.txt",
       "\nFile write failed after 0 bytes: File too large\nThe file second.txt is left as it "
       "was\n\n Pause number 1"},
      {"new.txt", "\nFile write failed after 4096 bytes: File too large\n\n Pause number 1"},
  };
  static const std::string older(3000, 'o');
  writeFile("out.txt", older);
  writeFile("hard.txt", older);
  ASSERT_EQ(symlink("out.txt", "link.txt"), 0);
  ASSERT_EQ(link("hard.txt", "second.txt"), 0);
  for (const auto& c : cases) {
    for (bool named : {false, true}) {
      EXPECT_EXIT(
          {
            ScreenToStderr screen({'i'});
            nameEveryWorkingFile(named);
            limitFileSize(4096);
            save(std::string(10000, 'n'), c.name);
          },
          testing::ExitedWithCode(1), screenIs(c.screen))
          << c.name << (named ? ", named" : "");
    }
    EXPECT_EQ(readFile("out.txt"), older) << c.name;
    EXPECT_EQ(readFile("hard.txt"), older) << c.name;
    EXPECT_EQ(linkText("link.txt"), "out.txt");
    EXPECT_EQ(folder.listing(), "hard.txt link.txt out.txt second.txt") << c.name;
  }
}
