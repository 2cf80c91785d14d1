// Tests of the cat database: lookup by name, defaults, the print-out and probabilities.
#include "pedigree/database.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "myio/test_support.h"

namespace {

CatRecord* declare(const char* name) {
  CatRecord* cat = newCat();
  renameCat(cat, name);
  return cat;
}

std::string nameOf(const CatRecord* cat) { return cat == nullptr ? "(none)" : cat->name(); }

}  // namespace

TEST(FindCat, FoldsAbbreviatesAndPrefersTheExactNameThenTheNewest) {
  static const struct {
    const char* declared[3];  // oldest first
    const char* text;
    const char* found;  // "(none)" when nothing is found
  } cases[] = {
      {{}, "unknown_s", "Unknown Sire"},
      {{}, "Unknown", "Unknown Dam"},
      {{}, "", "Unknown Dam"},
      {{}, "Unknown Dam2", "(none)"},
      // A cat of exactly the name comes before newer cats whose names only begin with it.
      {{"Fred", "Freddie"}, "Fred", "Fred"},
      {{"Fred", "Freddie"}, "fre", "Freddie"},
      {{"Fred", "Freddie"}, "freddie", "Freddie"},
      {{"Fred", "Freddie"}, "Freddie2", "(none)"},
      {{"Freddie", "Fred"}, "Fred", "Fred"},
      {{"Freddie", "Fred"}, "Fre", "Fred"},
      {{"Fred Bloggs", "fred_bloggs jr"}, "FRED_BLOGGS", "Fred Bloggs"},
      {{"Unknown"}, "Unknown", "Unknown"},
      {{"Fred Bloggs"}, "fred_bloggs", "Fred Bloggs"},
      {{"fred_bloggs"}, "FRED BLOGGS", "fred_bloggs"},
      {{"Tom", "Sue"}, "", "Sue"},
      {{"Tom", "Sue"}, "t", "Tom"},
      {{"Tom ", "Sue"}, "Tom", "Tom "},
      {{"Tom"}, "Tom ", "(none)"},
  };
  for (const auto& c : cases) {
    initDatabase();
    for (const char* name : c.declared) {
      if (name != nullptr) declare(name);
    }
    EXPECT_EQ(nameOf(findCat(c.text)), c.found) << "text '" << c.text << "'";
  }
}

TEST(FindCat, FollowsRenames) {
  initDatabase();
  CatRecord* fred = declare("Fred");
  CatRecord* freddie = declare("Freddie");
  renameCat(freddie, "Alf");
  EXPECT_EQ(findCat("Fred"), fred);
  EXPECT_EQ(findCat("al"), freddie);
  EXPECT_EQ(findCat("Freddie"), nullptr);
  CatRecord* twin = declare("fred");
  EXPECT_EQ(findCat("FRED"), twin);
  renameCat(fred, std::string(200, 'x').c_str());
  EXPECT_EQ(std::string(fred->name()), std::string(127, 'x'));
  EXPECT_EQ(findCat(std::string(127, 'X').c_str()), fred);
  // A text is cut to the name field before it is compared, as the stored name was.
  EXPECT_EQ(findCat(std::string(128, 'x').c_str()), fred);
  EXPECT_EQ(findCat((std::string(127, 'x') + "y").c_str()), fred);
  EXPECT_EQ(findCat((std::string(126, 'x') + "yx").c_str()), nullptr);
}

TEST(InitDatabase, StartsAfreshWithTheSentinels) {
  initDatabase();
  declare("Tom");
  initDatabase();
  EXPECT_EQ(findCat("Tom"), nullptr);
  const CatDatabase& db = catDatabase;
  EXPECT_EQ(db.head, db.UnknownDam);
  EXPECT_EQ(db.UnknownDam->next, db.UnknownSire);
  EXPECT_EQ(db.UnknownSire->next, nullptr);
  EXPECT_EQ(db.selectedCat, nullptr);
  for (const CatRecord* sentinel : {db.UnknownSire, db.UnknownDam}) {
    EXPECT_EQ(sentinel->sire, db.UnknownSire);
    EXPECT_EQ(sentinel->dam, db.UnknownDam);
    EXPECT_STREQ(sentinel->registration(), "------");
    EXPECT_STREQ(sentinel->dateOfBirth(), "");
  }
  EXPECT_EQ(db.UnknownSire->sex, kCertain);
  EXPECT_EQ(db.UnknownDam->sex, 0);
}

TEST(NewCat, HasTheDefaultsOfAFreshDeclaration) {
  initDatabase();
  CatRecord* cat = newCat();
  EXPECT_EQ(catDatabase.head, cat);
  EXPECT_EQ(cat->next, catDatabase.UnknownDam);
  EXPECT_EQ(cat->sire, catDatabase.UnknownSire);
  EXPECT_EQ(cat->dam, catDatabase.UnknownDam);
  EXPECT_EQ(cat->sex, kNotStated);
  EXPECT_EQ(cat->merits, 0);
  EXPECT_STREQ(cat->dateOfBirth(), "Unknown");
  EXPECT_STREQ(cat->breed(), "NA");
  EXPECT_STREQ(cat->name(), "Unnamed");
  EXPECT_STREQ(cat->registration(), "None");
  EXPECT_STREQ(cat->colour(), "");
  EXPECT_EQ(findCat("unnamed"), cat);
}

TEST(CatRecord, TextsAreCutToTheirFieldsAndStayAsRead) {
  initDatabase();
  CatRecord* cat = newCat();
  const std::string longText(200, 't');
  static const struct {
    void (CatRecord::*set)(const char*);
    const char* (CatRecord::*get)() const;
    size_t kept;
  } fields[] = {
      {&CatRecord::setDateOfBirth, &CatRecord::dateOfBirth, 19},
      {&CatRecord::setBreed, &CatRecord::breed, 29},
      {&CatRecord::setColour, &CatRecord::colour, 127},
      {&CatRecord::setPrefix, &CatRecord::prefix, 127},
      {&CatRecord::setRegistration, &CatRecord::registration, 23},
      {&CatRecord::setWebsite, &CatRecord::website, 127},
      {&CatRecord::setImage, &CatRecord::image, 127},
  };
  for (const auto& field : fields) {
    (cat->*field.set)(longText.c_str());
    const char* read = (cat->*field.get)();
    EXPECT_EQ(std::string(read), longText.substr(0, field.kept));
    (cat->*field.set)("");
    EXPECT_STREQ((cat->*field.get)(), "");
    EXPECT_EQ(std::string(read), longText.substr(0, field.kept)) << "kept " << field.kept;
  }
  renameCat(cat, longText.c_str());
  EXPECT_EQ(std::string(cat->name()), longText.substr(0, 127));
}

TEST(ShowCat, PrintsTheRecordExactly) {
  initDatabase();
  CatRecord* tom = declare("Tom");
  {
    lynxvale_testing::Screen screen;
    showCat(catDatabase.UnknownSire);
    EXPECT_EQ(screen.text(),
              "\n\nCat  Unknown Sire (------)\nBreed  Colour: \nMale\nSire: Unknown Sire"
              "\nDam:  Unknown Dam\nDOB:  ");
  }
  {
    lynxvale_testing::Screen screen;
    showCat(tom);
    EXPECT_EQ(screen.text(),
              "\n\nCat  Tom (None)\nBreed NA Colour: \nSire: Unknown Sire\nDam:  Unknown Dam"
              "\nDOB:  Unknown");
  }
  {
    setCatSex(tom, 0);
    tom->setPrefix("Bellavista");
    lynxvale_testing::Screen screen;
    showCat(tom);
    EXPECT_EQ(screen.text(),
              "\n\nCat Bellavista Tom (None)\nBreed NA Colour: \nFemale\nSire: Unknown Sire"
              "\nDam:  Unknown Dam\nDOB:  Unknown");
  }
}

TEST(Probability, Arithmetic) {
  static const struct {
    bool add;
    Probability a, b, result;
    const char* screen;
  } cases[] = {
      {true, 10000, 8000, 16384, "\nBad probability add\n"},
      {true, 8192, 8192, 16384, ""},
      {true, -1, 5, -1, ""},
      {true, 0, 7, 7, ""},
      {false, 5, -1, -1, ""},
      {false, 8192, 8192, 4096, ""},
      {false, 16384, 1234, 1234, ""},
      {false, 3, 3, 0, ""},
  };
  for (const auto& c : cases) {
    lynxvale_testing::Screen screen;
    Probability result = c.add ? addProbability(c.a, c.b) : multiplyProbability(c.a, c.b);
    EXPECT_EQ(result, c.result) << (c.add ? "add " : "multiply ") << c.a << ", " << c.b;
    EXPECT_EQ(screen.text(), c.screen) << c.a << ", " << c.b;
  }
}

TEST(CopyTrimmed, CutsThenRemovesTrailingBlanks) {
  static const struct {
    const char* source;
    int capacity;
    const char* result;
  } cases[] = {
      {"Tom \t\n", 20, "Tom"},   {"", 20, ""},   {"Tom Kit", 5, "Tom"},
      {"Tom Kit", 8, "Tom Kit"}, {"  ", 20, ""}, {"a b", 2, "a"},
  };
  for (const auto& c : cases) {
    char destination[20] = "garbage";
    copyTrimmed(destination, c.source, c.capacity);
    EXPECT_STREQ(destination, c.result) << "'" << c.source << "' in " << c.capacity;
  }
}

TEST(BreedColourTable, CodesAndColoursInOrder) {
  static const char* const codes[] = {"27",  "27a", "27b", "27c", "27d", "27e",
                                      "27f", "27g", "27h", "27i", "27j", "72"};
  static const char* const colours[] = {
      "Brown", "Blue",        "Chocolate",        "Lilac",  "Red",          "Brown Tortie",
      "Cream", "Blue Tortie", "Chocolate Tortie", "27i???", "Lilac Tortie", "Black"};
  for (int at = 0; at < 12; ++at) {
    EXPECT_STREQ(kBreedCodes[at], codes[at]) << at;
    EXPECT_STREQ(kBreedColours[at], colours[at]) << at;
  }
  EXPECT_STREQ(kBreedCodes[12], "");
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(DatabaseDeathTest, NoStorageLeftForACatEndsTheRunAfterTheReport) {
  initDatabase();
  EXPECT_EXIT(
      {
        lynxvale_testing::ScreenToStderr screen;
        // Room for a few hundred thousand cats more than the test has now.
        long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) std::exit(2);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = pages * sysconf(_SC_PAGESIZE) + (256L << 20);
        setrlimit(RLIMIT_AS, &limit);
        char name[32];
        for (unsigned number = 0;; ++number) {
          std::snprintf(name, sizeof name, "Cat %u", number);
          newCatNamed(name);
        }
      },
      testing::ExitedWithCode(1),
      lynxvale_testing::screenIs("\nAssertion failure: LYNXVALE, line 180 "));
}
#endif
