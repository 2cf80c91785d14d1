// Tests of the data check: each kind of finding at the statement it is about, what is not a
// finding, and the order and count of the report.
#include "pedigree/data_check.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fileio/test_support.h"
#include "myio/test_support.h"
#include "pedigree/data_reader.h"
#include "pedigree/database.h"
#include "pedigree/origins.h"

namespace {

constexpr CalendarDate kToday{2026, 3, 1};

// Reads the files, each (name, data), into a fresh database that keeps origins, in a fresh
// folder, and gives what the check printed after what the reader printed.
std::string check(const std::vector<std::pair<std::string, std::string>>& files,
                  CalendarDate today = kToday, uint32_t* count = nullptr) {
  lynxvale_testing::TempFolder folder;
  for (const auto& [name, data] : files) lynxvale_testing::writeFile(name, data);
  initDatabase();
  keepOrigins(true);
  {
    lynxvale_testing::Screen reading;
    for (const auto& file : files) readPedigreeFile(file.first.c_str(), true);
  }
  lynxvale_testing::Screen screen;
  uint32_t found = checkPedigree(today);
  if (count != nullptr) *count = found;
  keepOrigins(false);
  return screen.text();
}

std::string check(const std::string& data) { return check({{"cats.txt", data}}); }

}  // namespace

// One small file for each kind of finding and for what must not be one; the lines of the
// report without the count.
TEST(CheckPedigree, FindsEachKindAtItsStatement) {
  static const struct {
    const char* data;
    const char* findings;
  } cases[] = {
      // Abbreviated names that several cats' names begin with.
      {"CAT Fred, MALE\nCAT Frank, MALE\nCAT Kit\nSIRE Fr",
       "\ncats.txt:4: SIRE Fr of Kit begins the names of several cats: Frank was taken; the others "
       "are Fred"},
      {"CAT Fay, FEMALE\nCAT Flo, FEMALE\nCAT Fi, FEMALE\nCAT Kit, DAM F",
       "\ncats.txt:4: DAM F of Kit begins the names of several cats: Fi was taken; the others are "
       "Flo and Fay"},
      {"CAT Fred\nCAT Frank\nUPDATE Fr, MALE",
       "\ncats.txt:3: UPDATE Fr begins the names of several cats: Frank was taken; the others are "
       "Fred"},
      // An exact name, a name only one cat begins with, the cat itself: no choice was made.
      {"CAT Fred, MALE\nCAT Freddie, MALE\nCAT Kit, SIRE Fred", ""},
      {"CAT Fred, MALE\nCAT Kit, SIRE Fr", ""},
      {"CAT Fred, MALE\nCAT Fritz, SIRE Fr", ""},
      // A later link in place of the ambiguous one makes it moot.
      {"CAT Fred, MALE\nCAT Frank, MALE\nCAT Kit, SIRE Fr\nSIRE Fred", ""},
      // A second declaration in the same file.
      {"CAT Tom, MALE\nCAT Sue\nCAT tom",
       "\ncats.txt:3: tom is declared a second time in this file; first at line 1"},
      // Parents not known, of the wrong sex, or of none.
      {"CAT Kit, SIRE Bob, DAM Ann",
       "\ncats.txt:1: sire Bob of Kit is not a known cat: Unknown Sire was linked"
       "\ncats.txt:1: dam Ann of Kit is not a known cat: Unknown Dam was linked"},
      {"CAT Kit, SIRE Bob\nCAT Bob, MALE\nUPDATE Kit, SIRE Bob", ""},
      {"CAT Sue, FEMALE\nCAT Tom, MALE\nCAT Kit, SIRE Sue, DAM Tom",
       "\ncats.txt:3: sire Sue of Kit is female\ncats.txt:3: dam Tom of Kit is male"},
      {"CAT Pat\nCAT Kit, SIRE Pat\nCAT Kat, DAM Pat",
       "\ncats.txt:2: sire Pat of Kit has no sex and is also the dam of Kat (cats.txt:3)"
       "\ncats.txt:3: dam Pat of Kat has no sex and is also the sire of Kit (cats.txt:2)"},
      {"CAT Pat\nCAT Kit, SIRE Pat", "\ncats.txt:2: sire Pat of Kit has no sex"},
      {"CAT Kit, SIRE Unknown",
       "\ncats.txt:1: SIRE Unknown of Kit begins the names of several cats: Unknown Dam was taken; "
       "the others are Unknown Sire\ncats.txt:1: sire Unknown Dam of Kit is female"},
      // A loop, at the statement that closed it, and only there.
      {"CAT Tom, MALE\nCAT Max, MALE, SIRE Tom\nCAT Kit, MALE, SIRE Max\nUPDATE Tom\nSIRE Kit",
       "\ncats.txt:5: Tom is its own ancestor: Tom -sire-> Kit -sire-> Max -sire-> Tom"},
      {"CAT Mia, FEMALE\nCAT Leo, MALE, DAM Mia\nUPDATE Mia, SIRE Leo\nCAT Kit, SIRE Leo",
       "\ncats.txt:3: Mia is its own ancestor: Mia -sire-> Leo -dam-> Mia"},
      {"CAT Tom, MALE\nCAT Kit, SIRE Tom\nUPDATE Tom, SIBLING",
       "\ncats.txt:3: Tom is its own ancestor: Tom -sire-> Tom"},
      // Dates: before a parent, within six months of its birth, in the future, not understood.
      {"CAT Sue, FEMALE, DOB 1May2020\nCAT Kit, DAM Sue, DOB 30Apr2020",
       "\ncats.txt:2: Kit is born 30Apr2020, before its dam Sue, born 1May2020"},
      {"CAT Sue, FEMALE, DOB 1May2020\nCAT Kit, DAM Sue, DOB 31Oct2020",
       "\ncats.txt:2: Kit is born 31Oct2020, less than six months after its dam Sue, born "
       "1May2020"},
      {"CAT Sue, FEMALE, DOB May 2020\nCAT Kit, DAM Sue, DOB 31Oct2020",
       "\ncats.txt:2: Kit is born 31Oct2020, less than six months after its dam Sue, born May "
       "2020"},
      {"CAT Kit, DOB 2Mar2026", "\ncats.txt:1: date of birth of Kit is in the future: 2Mar2026"},
      {"CAT Kit, DOB 31Feb2020", "\ncats.txt:1: date of birth of Kit is not understood: 31Feb2020"},
      // Exactly six months on, dates that agree as far as both go, no date given: all well.
      {"CAT Sue, FEMALE, DOB 1May2020\nCAT Kit, DAM Sue, DOB 1Nov2020", ""},
      {"CAT Sue, FEMALE, DOB 1May2020\nCAT Kit, DAM Sue, DOB 2020", ""},
      {"CAT Sue, FEMALE, DOB 2020\nCAT Kit, DAM Sue, DOB 1Jan2020", ""},
      {"CAT Sue, FEMALE, DOB 1May2020\nCAT Kit, DAM Sue, DOB Unknown", ""},
      {"CAT Kit, DOB 1Mar2026", ""},
      // The same registration, without regard to case and blanks, at the later one.
      {"CAT Tom, REG GCCF 12\nCAT Sue, REG gccf12\nCAT Kit, REG GCCF 13",
       "\ncats.txt:2: registration gccf12 of Sue is also that of Tom (cats.txt:1)"},
      {"CAT Tom, REG None\nCAT Sue, REG none\nCAT Kit, REG", ""},
  };
  for (const auto& c : cases) {
    std::string report = check(c.data);
    EXPECT_EQ(report.substr(0, report.rfind('\n')), c.findings) << c.data;
  }
}

// A litter entered with SIBLING takes its parents and date of birth from the first kitten: a
// mistake there is one finding, at the line that made it.
TEST(CheckPedigree, ALitterShowsAMistakeOnce) {
  EXPECT_EQ(check("CAT Sue, FEMALE, DOB 1May2020\nCAT Molly, FEMALE\n"
                  "CAT Kit, SIRE Molly, DAM Sue, DOB 1Mar2020\nCAT Kat, SIBLING\nCAT Kot, SIBLING\n"
                  "CAT Kim, SIBLING, DOB 1Jun2019"),
            "\ncats.txt:3: sire Molly of Kit is female"
            "\ncats.txt:3: Kit is born 1Mar2020, before its dam Sue, born 1May2020"
            "\ncats.txt:6: Kim is born 1Jun2019, before its dam Sue, born 1May2020"
            "\n3 findings in 1 file");
  EXPECT_EQ(check("CAT Kit, DOB sometime\nCAT Kat, SIBLING"),
            "\ncats.txt:1: date of birth of Kit is not understood: sometime\n1 finding in 1 file");
}

// A line longer than the reader's pieces keeps its statements in order: the SIRE of the line's
// second piece is later than the first piece's, in the same place within its piece.
TEST(CheckPedigree, AStatementOfALongLineIsLaterThanThoseBeforeIt) {
  std::string first = "CAT Kit, SIRE Nobody, COLOUR ";
  first += std::string(510 - first.size(), 'x') + ",";
  ASSERT_EQ(first.size(), 511u);
  EXPECT_EQ(check("CAT Tom, MALE\n" + first + "MERITS 1, SIRE Tom"),
            "\nNo findings");
}

TEST(CheckPedigree, FindingsComeInFileAndLineOrderWithTheirCount) {
  uint32_t count = 0;
  // A later file that declares an earlier file's cat again changes it, as it may.
  EXPECT_EQ(check({{"b.txt", "CAT Tom, MALE, REG 1\nCAT Sue, FEMALE\nCAT Kit, SIRE Bob"},
                   {"a.txt", "CAT Tom, DOB 2030\nCAT Kat, DAM Tom, SIRE Sue, REG 1\nCAT Kat"}},
                  kToday, &count),
            "\nb.txt:3: sire Bob of Kit is not a known cat: Unknown Sire was linked"
            "\na.txt:1: date of birth of Tom is in the future: 2030"
            "\na.txt:2: dam Tom of Kat is male"
            "\na.txt:2: sire Sue of Kat is female"
            "\na.txt:2: registration 1 of Kat is also that of Tom (b.txt:1)"
            "\na.txt:3: Kat is declared a second time in this file; first at line 2"
            "\n6 findings in 2 files");
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(check({{"cats.txt", "CAT Tom, MALE\nCAT Kit, SIRE Tom"}}, kToday, &count),
            "\nNo findings");
  EXPECT_EQ(count, 0u);
  std::string two = check("CAT Kit, SIRE Bob, DAM Ann");
  EXPECT_EQ(two.substr(two.rfind('\n')), "\n2 findings in 1 file");
}

// Two-digit years are the nearest year not after today's, and what is in the future moves with
// today.
TEST(CheckPedigree, TodayDecidesTwoDigitYearsAndTheFuture) {
  const char* data = "CAT Sue, FEMALE, DOB 1Jan27\nCAT Kit, DAM Sue, DOB 1Jan1990";
  EXPECT_EQ(check({{"cats.txt", data}}, {2026, 12, 31}), "\nNo findings");
  EXPECT_EQ(check({{"cats.txt", data}}, {2027, 1, 1}),
            "\ncats.txt:2: Kit is born 1Jan1990, before its dam Sue, born 1Jan27"
            "\n1 finding in 1 file");
  EXPECT_EQ(check({{"cats.txt", "CAT Kit, DOB 2Jan2027"}}, {2027, 1, 1}),
            "\ncats.txt:1: date of birth of Kit is in the future: 2Jan2027\n1 finding in 1 file");
}

// Without origins nothing can be placed; a database with no cats has nothing to find.
TEST(CheckPedigree, NothingReadNothingFound) {
  initDatabase();
  keepOrigins(true);
  lynxvale_testing::Screen screen;
  EXPECT_EQ(checkPedigree(kToday), 0u);
  EXPECT_EQ(screen.text(), "\nNo findings");
  keepOrigins(false);
}

// Links tangled into one loop of loops: each statement that closed a loop is found; in a tangle
// beyond what any breeder writes, the last, so that the check does not wait on it.
TEST(CheckPedigree, TanglesOfLoops) {
  for (int cats : {2000, 6000}) {
    std::string data;
    for (int at = 0; at < cats; ++at) data += "CAT C" + std::to_string(at) + ", MALE\n";
    for (int at = 0; at < cats; ++at) {
      data += "UPDATE C" + std::to_string(at) + ", SIRE C" + std::to_string((at + 1) % cats) +
              ", DAM C" + std::to_string((at + cats - 1) % cats) + "\n";
    }
    std::string report = check({{"cats.txt", data}});
    size_t count = 0;
    for (size_t at = 0; (at = report.find(" is its own ancestor", at + 1)) != std::string::npos;) {
      ++count;
    }
    std::string last = "C" + std::to_string(cats - 1);
    std::string lastLoop = "cats.txt:" + std::to_string(2 * cats) + ": " + last +
                           " is its own ancestor: " + last + " -dam-> C" +
                           std::to_string(cats - 2) + " -sire-> " + last + "\n";
    EXPECT_NE(report.find(lastLoop), std::string::npos) << cats;
    if (cats > 4096) {
      EXPECT_EQ(count, 1u);
      continue;
    }
    // Every dam link closes a loop of two with the sire link before it, but the first cat's,
    // whose partner comes last: that closes one too.
    EXPECT_EQ(count, static_cast<size_t>(cats));
    EXPECT_NE(report.find("cats.txt:" + std::to_string(cats + 2) +
                          ": C1 is its own ancestor: C1 -dam-> C0 -sire-> C1\n"),
              std::string::npos);
    EXPECT_NE(
        report.find(": " + last + " is its own ancestor: " + last + " -sire-> C0 -dam-> " + last),
        std::string::npos);
  }
}
