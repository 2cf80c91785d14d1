// Tests of the run control's pieces that the end-to-end runs cannot reach.
#include "app/run.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/zip/test_zip.h"
#include "fileio/module_hook.h"
#include "fileio/output_file.h"
#include "fileio/test_support.h"
#include "myio/output.h"
#include "pedigree/origins.h"

namespace {
int calls[3];
int countingHook(int phase, int userValue) {
  calls[phase] += 1;
  return phase + userValue * 0;
}
}  // namespace

TEST(StartModule, CallsTheHookWithTheStartPhase) {
  EXPECT_EQ(startModule(countingHook, 99), kPhaseStart);
  EXPECT_EQ(calls[kPhaseStart], 1);
  EXPECT_EQ(fileioModuleHook(0, 5), 0);
  EXPECT_EQ(myioModuleHook(3, 0), 3);
}

namespace {
// Runs the command line in this process, its screen output dropped.
int runWords(std::initializer_list<const char*> words) {
  std::FILE* screen = std::fopen("/dev/null", "w");
  std::FILE* previous = setScreenStream(screen);
  std::vector<const char*> list(words);
  int code = runLynxvale(static_cast<int>(list.size()), list.data());
  setScreenStream(previous);
  std::fclose(screen);
  return code;
}
}  // namespace

TEST(RunLynxvale, SettingsFollowTheWordsFromLeftToRight) {
  std::string longName(300, 'n');
  EXPECT_EQ(runWords({"o", longName.c_str(), "print", "Quiet", "zebra", "-o"}), 0);
  EXPECT_EQ(outputName, longName);  // whole: a name is never cut
  EXPECT_TRUE(compressOutput);
  EXPECT_TRUE(quietMode);

  EXPECT_EQ(runWords({"o", "report.txt"}), 0);  // every run starts loud and uncompressed
  EXPECT_EQ(outputName, "report.txt");
  EXPECT_FALSE(compressOutput);
  EXPECT_FALSE(quietMode);
}

// A hard link is found by its inode like the file itself; the end-to-end case has the rest.
TEST(RunLynxvale, DocumentOverATemplateOrDataFileIsRefusedAndTheRunFails) {
  lynxvale_testing::TempFolder folder;
  using lynxvale_testing::readFile;
  lynxvale_testing::writeFile("fam.txt", "CAT Kit\n");
  lynxvale_testing::writeFile("pedout.txt", "[#N#]");
  ASSERT_EQ(link("fam.txt", "hard.txt"), 0);
  // The default name completed with the template's extension is the template itself.
  EXPECT_EQ(runWords({"d", "fam.txt", "c", "Kit", "o", "pedout", "i", "pedout.txt", "o", "hard.txt",
                      "i", "pedout.txt", "o", "kit", "i", "pedout.txt"}),
            1);
  EXPECT_EQ(readFile("fam.txt"), "CAT Kit\n");
  EXPECT_EQ(readFile("pedout.txt"), "[#N#]");
  EXPECT_EQ(readFile("kit.txt"), "[Ki ]");
  EXPECT_EQ(folder.listing(), "fam.txt hard.txt kit.txt pedout.txt");
  // The usage text at the end does not hide the failure.
  EXPECT_EQ(runWords({"d", "fam.txt", "c", "Kit", "o", "fam.txt", "i", "pedout.txt", "h"}), 1);
  EXPECT_EQ(runWords({"d", "fam.txt", "c", "Kit", "o", "kit", "i", "pedout.txt", "h"}), 0);
  // A document that cannot be created fails the run too.
  EXPECT_EQ(runWords({"d", "fam.txt", "c", "Kit", "o", "missing/kit", "i", "pedout.txt"}), 1);
}

// Messages that stop reaching their reader (a pipe whose reader went away, a full disk) end the
// run as any failed write does, before its document is written.
TEST(RunLynxvaleDeathTest, LostScreenEndsTheRunAndLeavesTheOlderDocument) {
  lynxvale_testing::TempFolder folder;
  lynxvale_testing::writeFile("fam.txt", "CAT Kit\n");
  lynxvale_testing::writeFile("t.txt", "[#N#]");
  lynxvale_testing::writeFile("pedout.txt", "older");
  auto run = [] {
    // Room for the banner and "Working with Kit", not for the template's name after them.
    static char area[100];
    setScreenStream(fmemopen(area, sizeof area, "w"));
    static const char* const words[] = {"d", "fam.txt", "c", "Kit", "i", "t.txt"};
    runLynxvale(std::size(words), words);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1),
              testing::ContainsRegex("^lynxvale: cannot write to standard output: "));
  EXPECT_EQ(lynxvale_testing::readFile("pedout.txt"), "older");
  EXPECT_EQ(folder.listing(), "fam.txt pedout.txt t.txt");
}

namespace {

// The address space the process takes now, in bytes, from the kernel's own count.
uint64_t addressSpace() {
  std::ifstream status("/proc/self/status");
  std::string field;
  uint64_t kib = 0;
  while (status >> field) {
    if (field == "VmSize:") status >> kib;
  }
  return kib << 10;
}

}  // namespace

// Memory that runs out ends the run with a message and exit code 1, and removes the working file
// where it has a name; the older document stays. (The end-to-end case runs the program itself.)
TEST(RunLynxvaleDeathTest, OutOfMemoryEndsTheRunAndRemovesTheWorkingFile) {
  // Memory checkers reserve terabytes of address space up front, and take no limit on it.
  if (addressSpace() > (uint64_t{1} << 40)) GTEST_SKIP() << "the address space cannot be limited";
  lynxvale_testing::TempFolder folder;
  lynxvale_testing::writeFile("fam.txt", "CAT Kit\n");
  lynxvale_testing::writeFile("pedout.docx", "older");
  const char* main =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "officeDocument";
  lynxvale_testing::writeFile(
      "large.docx",
      lynxvale_testing::makeZip(
          {{"[Content_Types].xml",
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
           {"_rels/.rels",
            std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                        "relationships\"><Relationship Id=\"r\" Type=\"") +
                main + "\" Target=\"word/document.xml\"/></Relationships>"},
           {"word/document.xml",
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
            "main\"><w:body><w:p><w:r><w:t>#N# " +
                std::string(size_t{60} << 20, ' ') + "</w:t></w:r></w:p></w:body></w:document>"}}));
  // The store of the cats' texts is made once a process, before the limit.
  ASSERT_EQ(runWords({"d", "fam.txt"}), 0);
  auto run = [] {
    nameEveryWorkingFile(true);
    setScreenStream(stderr);
    // Room for the run, not for the document's 60 MiB.
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = addressSpace() + (uint64_t{40} << 20);
    setrlimit(RLIMIT_AS, &limit);
    static const char* const words[] = {"d", "fam.txt", "c", "Kit",
                                        "o", "pedout",  "i", "large.docx"};
    runLynxvale(std::size(words), words);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), testing::ContainsRegex("\nOut of memory\n"));
  EXPECT_EQ(lynxvale_testing::readFile("pedout.docx"), "older");
  EXPECT_EQ(folder.listing(), "fam.txt large.docx pedout.docx");
}

// A data check that found something ends the run with 2, unless a failure ends it with 1; the
// clock the run asks for today decides what is in the future.
TEST(RunLynxvale, FindingsEndWithTwoAndAFailureOutweighsThem) {
  lynxvale_testing::TempFolder folder;
  lynxvale_testing::writeFile("cats.txt", "CAT Kit, DOB 2030\n");
  lynxvale_testing::writeFile("t.txt", "#N#");
  CalendarDate (*clock)() = todaysDate;
  todaysDate = [] { return CalendarDate{2026, 3, 1}; };
  EXPECT_EQ(runWords({"d", "cats.txt", "v"}), 2);
  EXPECT_TRUE(keepingOrigins());
  EXPECT_EQ(runWords({"v", "d", "cats.txt"}), 0);  // nothing was read when it checked
  EXPECT_EQ(runWords({"d", "cats.txt", "Verify", "h"}), 2);
  EXPECT_EQ(runWords({"d", "cats.txt", "v", "c", "Kit", "o", "missing/kit", "i", "t.txt"}), 1);
  // As the argument of an option, v is a word like any other, and nothing is kept for a check.
  EXPECT_EQ(runWords({"d", "cats.txt", "o", "v"}), 0);
  EXPECT_FALSE(keepingOrigins());
  todaysDate = [] { return CalendarDate{2030, 1, 1}; };
  EXPECT_EQ(runWords({"d", "cats.txt", "v"}), 0);
  todaysDate = clock;
  EXPECT_GE(todaysDate().year, 2026);
}
