// Tests of the data-file reader: keyword words, values, every keyword's effect and message.
#include "pedigree/data_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "myio/test_support.h"
#include "pedigree/database.h"

namespace {

// Writes `data` into a file of a fresh temporary folder, reads it into a fresh database with
// `quiet`, and gives what the reader printed.
std::string readData(const std::string& data, bool quiet = false) {
  char folder[] = "/tmp/lynxvale-reader-XXXXXX";
  EXPECT_NE(mkdtemp(folder), nullptr);
  std::string path = std::string(folder) + "/peddata";
  std::FILE* file = std::fopen(path.c_str(), "w");
  std::fwrite(data.data(), 1, data.size(), file);
  std::fclose(file);
  initDatabase();
  lynxvale_testing::Screen screen;
  readPedigreeFile(path.c_str(), quiet);
  std::remove(path.c_str());
  rmdir(folder);
  return screen.text();
}

const char kSireDam[] = "\nSire: Unknown Sire\nDam:  Unknown Dam";

}  // namespace

TEST(LookupWord, KeywordsByAbbreviationInTableOrder) {
  static const char* const keywords[] = {
      "CAT", "MALE",    "FEMALE", "SHOW", "BREED", "COLOUR", "PREFIX",  "REG",   "REF", "SIRE",
      "DAM", "SIBLING", "UPDATE", "DOB",  "NEW",   "MERITS", "WEBSITE", "IMAGE", ""};
  static const struct {
    const char* written;
    int position;
  } cases[] = {
      {"c", 0},   {"co", 5},        {"m", 1},       {"me", 15},     {"f", 2},     {"s", 3},
      {"si", 9},  {"sib", 11},      {"d", 10},      {"do", 12 + 1}, {"r", 7},     {"re", 7},
      {"ref", 8}, {"n", 14},        {"u", 12},      {"w", 16},      {"i", 17},    {"p", 6},
      {"b", 4},   {"cAt Tom", 0},   {"MALE\tx", 1}, {"", 0},        {"CATS", -1}, {"CAT_Tom", -1},
      {"x", -1},  {"sibling2", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lookupWord(c.written, keywords), c.position) << "'" << c.written << "'";
  }
  EXPECT_EQ(lookupWord("27a Burmese", kBreedCodes), 1);
  EXPECT_EQ(lookupWord("7", kBreedCodes), 11);
  EXPECT_EQ(lookupWord("28", kBreedCodes), -1);
  EXPECT_TRUE(matchesAbbreviation("fred_b", "FRED BLOGGS"));
}

TEST(LookupWord, AgreesWithAWalkOfTheTable) {
  static const char* const keywords[] = {
      "CAT", "MALE",    "FEMALE", "SHOW", "BREED", "COLOUR", "PREFIX",  "REG",   "REF", "SIRE",
      "DAM", "SIBLING", "UPDATE", "DOB",  "NEW",   "MERITS", "WEBSITE", "IMAGE", ""};
  std::vector<std::string> words = {"", " CAT", "\tx", "x", "CATS", "CAT_Tom", "re f", "\xe9"};
  for (const char* const* keyword = keywords; **keyword != '\0'; ++keyword) {
    for (size_t length = 1; length <= std::strlen(*keyword); ++length) {
      std::string word(*keyword, length);
      for (std::string written : {word, word + "x", word + " value", word + "\tv"}) {
        words.push_back(written);
        for (char& c : written) c = static_cast<char>(std::tolower(c));
        words.push_back(written);
      }
    }
  }
  std::mt19937 random(7);
  for (int count = 0; count < 2000; ++count) {
    std::string written(random() % 5, ' ');
    for (char& c : written) c = "SIBREDOMCAT_ sibx\x01"[random() % 18];
    words.push_back(written);
  }
  for (const std::string& written : words) {
    int walked = -1;
    for (int at = 0; walked < 0 && keywords[at][0] != '\0'; ++at) {
      if (matchesAbbreviation(written.c_str(), keywords[at])) walked = at;
    }
    EXPECT_EQ(lookupKeyword(written.c_str()), walked) << "'" << written << "'";
    EXPECT_EQ(lookupWord(written.c_str(), keywords), walked) << "'" << written << "'";
  }
}

TEST(FindValue, StartsAfterTheKeywordWordAndItsBlanks) {
  static const struct {
    const char* statement;
    int keywordStart;
    int value;
  } cases[] = {
      {"DOB", 0, -1},         {"DOB ", 0, 4},        {"  CAT Tom ", 2, 6},
      {"MALE\tfemale", 0, 5}, {"REG \t 12 3", 0, 6}, {"", 0, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findValue(c.statement, c.keywordStart), c.value) << "'" << c.statement << "'";
  }
}

// Each file ends with SHOW (or prints a message), so the screen shows what it did.
TEST(ReadPedigreeFile, StatementsAndMessages) {
  static const struct {
    const char* data;
    bool quiet;
    std::string screen;
  } cases[] = {
      {"CAT Tom\nMALE\nBREED 27b Burmese\nDOB 1.2.2001\nREG GCCF 12\nPREFIX Bella\nSHOW\n", false,
       std::string("\n\nCat Bella Tom (GCCF 12)\nBreed 27b Burmese Colour: Chocolate\nMale") +
           kSireDam + "\nDOB:  1.2.2001"},
      {"c tom, f, b 2, co Cream, do x, s", false,
       std::string("\n\nCat  tom (None)\nBreed 2 Colour: Cream\nFemale") + kSireDam + "\nDOB:  x"},
      // Before the first cat, statements act on the sentinel sire.
      {"BREED 27\nSHOW", false,
       std::string("\n\nCat  Unknown Sire (------)\nBreed 27 Colour: Brown\nMale") + kSireDam +
           "\nDOB:  "},
      {"SIBLING\nCAT Kit\nSIBLING\nSHOW", false,
       std::string("\n\nCat  Kit (None)\nBreed NA Colour: ") + kSireDam + "\nDOB:  "},
      {"CAT Tom, MALE\nCAT Sue, FEMALE\nCAT Kit, SIRE Tom, DAM Sue, DOB 2020\n"
       "CAT Kat, SIBLING, SHOW",
       false, "\n\nCat  Kat (None)\nBreed NA Colour: \nSire: Tom\nDam:  Sue\nDOB:  2020"},
      {"CAT Kit\nDOB\nSHOW\nDOB ,SHOW", false,
       std::string("\n\nCat  Kit (None)\nBreed NA Colour: ") + kSireDam + "\nDOB:  Unknown" +
           "\n\nCat  Kit (None)\nBreed NA Colour: " + kSireDam + "\nDOB:  "},
      {"CAT Kit\nBREED 27b\nBREED 27\nSHOW\nCOLOUR Cream\nBREED 27a\nSHOW", false,
       std::string("\n\nCat  Kit (None)\nBreed 27 Colour: Chocolate") + kSireDam +
           "\nDOB:  Unknown\n\nCat  Kit (None)\nBreed 27a Colour: Cream" + kSireDam +
           "\nDOB:  Unknown"},
      {"CAT Kit\nBREED 27i\nSHOW", false,
       std::string("\n\nCat  Kit (None)\nBreed 27i Colour: 27i???") + kSireDam + "\nDOB:  Unknown"},
      {"CAT Kit, BREED , SHOW", false,
       std::string("\n\nCat  Kit (None)\nBreed  Colour: Brown") + kSireDam + "\nDOB:  Unknown"},
      {"CAT Kit\nMALE female\nSHOW", false,
       std::string("\n\nCat  Kit (None)\nBreed NA Colour: \nMale") + kSireDam + "\nDOB:  Unknown"},
      {"CATS Kit\nCAT_Kit\nFROG\nSHOW", false,
       std::string("\n\nCat  Unknown Sire (------)\nBreed  Colour: \nMale") + kSireDam +
           "\nDOB:  "},
      // A second declaration of the same name, folded, renames the cat as written.
      {"CAT Fred_Bloggs, MALE\nCAT FRED BLOGGS\nSHOW", false,
       std::string("\nSecond declaration of cat FRED BLOGGS\n\nCat  FRED BLOGGS (None)\nBreed NA "
                   "Colour: \nMale") +
           kSireDam + "\nDOB:  Unknown"},
      {"CAT Fred\nCAT fred", true, ""},
      {"CAT Kit\nSIRE Bob\nDAM Ann", false,
       "\nUnrecognised Sire (Bob) for Kit\n\nUnrecognised Dam (Ann) for Kit\n"},
      {"CAT Kit\nSIRE Bob\nDAM Ann", true, ""},
      {"CAT Sue, FEMALE\nCAT Tom, MALE\nCAT Kit, SIRE Sue,  DAM Tom", true,
       "\n\nSire ( SIRE Sue) for Kit has wrong sex\n\n\nDam (  DAM Tom) for Kit has wrong sex\n"},
      // The blank before a comma is part of the name looked up.
      {"CAT Tom, MALE\nCAT Kit, SIRE Tom , SHOW", false,
       std::string("\nUnrecognised Sire (Tom ) for Kit\n\n\nCat  Kit (None)\nBreed NA Colour: ") +
           kSireDam + "\nDOB:  Unknown"},
      {"CAT Kit\nSIRE Unknown\nSHOW", false,
       "\n\nSire (SIRE Unknown) for Kit has wrong sex\n\n\nCat  Kit (None)\nBreed NA Colour: "
       "\nSire: Unknown Dam\nDam:  Unknown Dam\nDOB:  Unknown"},
      // A cat is never its own parent.
      {"CAT Tom\nDAM Tom", false, "\nUnrecognised Dam (Tom) for Tom\n"},
      // After an update of an unknown cat, nothing is changed until the next declaration.
      {"CAT Tom\nUPDATE Bob\nMALE, BREED 72, SIRE Tom, SHOW\nUPDATE tom\nSHOW", true,
       std::string(
           "\n\nAttempt to update unknown cat Bob\n\n\nCat  Tom (None)\nBreed NA Colour: ") +
           kSireDam + "\nDOB:  Unknown"},
      {"CAT Tom, MALE\nCAT Kit\nUPDATE Tom\nCAT Kat, SIBLING, SHOW", true,
       std::string("\n\nCat  Kat (None)\nBreed NA Colour: ") + kSireDam + "\nDOB:  Unknown"},
      {"CAT Tom, DOB 1999\nUPDATE Bob\nCAT Kat, SIBLING, SHOW", true,
       std::string(
           "\n\nAttempt to update unknown cat Bob\n\n\nCat  Kat (None)\nBreed NA Colour: ") +
           kSireDam + "\nDOB:  Unknown"},
      // Names missing or empty name no cat.
      {"CAT Tom,,MALE, ,SHOW,", false,
       std::string("\n\nCat  Tom (None)\nBreed NA Colour: \nMale") + kSireDam + "\nDOB:  Unknown"},
      {"CAT Tom\nCAT\nMALE\nSHOW\nCAT Kit, SIBLING\nUPDATE Tom\nSHOW", true,
       std::string("\n\nNo name for the cat in CAT\n\n\nCat  Tom (None)\nBreed NA Colour: ") +
           kSireDam + "\nDOB:  Unknown"},
      {"CAT Tom\nNEW ,MALE\nUPDATE\nUPDATE ,SHOW", true,
       "\n\nNo name for the cat in NEW \n\n\nAttempt to update unknown cat \n\n\nAttempt to update "
       "unknown cat \n"},
      {"CAT Tom, SIRE, DAM , SHOW", false,
       std::string("\n\nCat  Tom (None)\nBreed NA Colour: ") + kSireDam + "\nDOB:  Unknown"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readData(c.data, c.quiet), c.screen) << c.data << (c.quiet ? "\n(quiet)" : "");
  }
}

// Which cat each name finds: the cat of exactly that name before newer cats whose names only
// begin with it, a declaration takes over only the cat of its very name, and a parent is never
// the cat being described.
TEST(ReadPedigreeFile, NamesFindTheRightCat) {
  static const struct {
    const char* data;
    const char* cat;
    const char* sire;  // the name of the cat's sire
    const char* screen;
  } cases[] = {
      {"CAT Fred, MALE\nCAT Freddie, MALE\nCAT Kit, SIRE Fred", "Kit", "Fred", ""},
      {"CAT Freddie, MALE\nCAT Fred, MALE\nCAT Kit, SIRE Fred", "Kit", "Fred", ""},
      {"CAT Freddie, MALE\nCAT Fred, MALE\nCAT Kit, SIRE freddie", "Kit", "Freddie", ""},
      // Without a cat of that very name, the newest whose name begins with it.
      {"CAT Fred, MALE\nCAT Freddie, MALE\nCAT Kit, SIRE Fre", "Kit", "Freddie", ""},
      // UPDATE takes the exact name too.
      {"CAT Fred, MALE\nCAT Freddie, MALE\nCAT Bob, MALE\nCAT Kit\nUPDATE Fred, SIRE Bob", "Fred",
       "Bob", ""},
      // A declaration beside a longer name is a cat of its own, and so is the longer one.
      {"CAT Margaret Saw, FEMALE\nCAT Max, MALE\nCAT Margaret, SIRE Max", "Margaret", "Max", ""},
      {"CAT Fred, MALE\nCAT Max, MALE\nCAT Freddie, SIRE Max", "Freddie", "Max", ""},
      {"CAT Freddie, MALE\nCAT Max, MALE\nCAT Fred, SIRE Max", "Freddie", "Unknown Sire", ""},
      // III begins with the text written; the newest other match is II.
      {"CAT William Darwin II, MALE\nCAT William Darwin III, SIRE William Darwin I",
       "William Darwin III", "William Darwin II", ""},
      {"CAT Tom, MALE\nSIRE Tom", "Tom", "Unknown Sire", "\nUnrecognised Sire (Tom) for Tom\n"},
      {"CAT Tom, MALE\nCAT Tommy, MALE\nUPDATE Tom\nSIRE Tom", "Tom", "Tommy", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readData(c.data), c.screen) << c.data;
    CatRecord* cat = findCatNamed(c.cat);
    ASSERT_NE(cat, nullptr) << c.data;
    EXPECT_STREQ(cat->sire->name(), c.sire) << c.data;
  }
  // Both Margarets stay, each found by its own name.
  readData("CAT Margaret Saw, FEMALE\nCAT Margaret, MALE");
  EXPECT_EQ(findCat("Margaret")->sex, kCertain);
  EXPECT_EQ(findCat("Margaret Saw")->sex, 0);
}

TEST(ReadPedigreeFile, ValuesAreCutToTheirFields) {
  std::string longName(200, 'n');
  std::string data = "CAT " + longName + "\nREG " + std::string(30, 'r') + "\nWEBSITE w\nBREED " +
                     std::string(40, 'b') + "\nDOB " + std::string(25, 'd') + "\nCAT Tom , MALE\n";
  readData(data);
  CatRecord* cat = findCat(std::string(127, 'n').c_str());
  ASSERT_NE(cat, nullptr);
  EXPECT_EQ(std::string(cat->name()), std::string(127, 'n'));
  EXPECT_EQ(std::string(cat->registration()), std::string(23, 'r'));
  EXPECT_EQ(std::string(cat->breed()), std::string(29, 'b'));
  EXPECT_EQ(std::string(cat->dateOfBirth()), std::string(19, 'd'));
  EXPECT_STREQ(cat->website(), "w");
  CatRecord* tom = findCat("Tom");
  ASSERT_NE(tom, nullptr);
  EXPECT_STREQ(tom->name(), "Tom ");
  EXPECT_EQ(tom->sex, kCertain);
}

TEST(ReadPedigreeFile, DeclarationNeverTakesOverAnUnknownParent) {
  for (const char* name : {"U", "unknown_d", "Unknown Sire", "Unknown Dam"}) {
    EXPECT_EQ(readData(std::string("CAT ") + name + ", MALE\nCAT Kit"), "") << name;
    CatRecord* declared = catDatabase.head->next;
    EXPECT_STREQ(declared->name(), name);
    EXPECT_EQ(declared->sex, kCertain) << name;
    EXPECT_STREQ(catDatabase.UnknownSire->name(), "Unknown Sire") << name;
    EXPECT_STREQ(catDatabase.UnknownDam->name(), "Unknown Dam") << name;
    EXPECT_EQ(catDatabase.UnknownDam->sex, 0) << name;
    // Lookups keep their rules: the new cat is the newest of that name.
    EXPECT_EQ(findCat(name), declared) << name;
  }
  // A real cat of that very name is declared a second time.
  EXPECT_EQ(readData("CAT Unknown\nCAT unknown"), "\nSecond declaration of cat unknown");
  EXPECT_EQ(catDatabase.head->next, catDatabase.UnknownDam);
}

TEST(ReadPedigreeFile, LongNameFindsTheCatItDeclared) {
  std::string name = "Champion " + std::string(127, 'q');
  EXPECT_EQ(readData("CAT Tom, MALE\nCAT " + name + ", MALE\nCAT Kit, SIRE " + name + "\nUPDATE " +
                     name + ", DOB 2001"),
            "");
  CatRecord* sire = findCat(name.c_str());
  ASSERT_NE(sire, nullptr);
  EXPECT_EQ(findCat("Kit")->sire, sire);
  EXPECT_STREQ(sire->dateOfBirth(), "2001");
}

TEST(ReadPedigreeFile, Merits) {
  static const struct {
    const char* value;
    int32_t merits;
  } cases[] = {
      {"MERITS +12", 12},
      {"MERITS -3", -3},
      {"MERITS 12abc", 12},
      {"MERITS none", 0},
      {"MERITS ,", 0},
      {"ME 2147483647", 2147483647},
      {"MERITS 2147483648", 2147483647},
      {"MERITS -2147483648", INT32_MIN},
      {"MERITS -99999999999999999999", INT32_MIN},
      {"MERITS 99999999999999999999", INT32_MAX},
  };
  for (const auto& c : cases) {
    readData(std::string("CAT Tom, MERITS 5\n") + c.value);
    EXPECT_EQ(findCat("Tom")->merits, c.merits) << c.value;
  }
  readData("CAT Tom, MERITS 5\nMERITS");
  EXPECT_EQ(findCat("Tom")->merits, 5);
}

TEST(ReadPedigreeFile, LaterFilesChangeEarlierCats) {
  readData("CAT Tom");
  std::string second = "/tmp/lynxvale-reader-second";
  std::FILE* file = std::fopen(second.c_str(), "w");
  std::fputs("CAT Tom, MALE\n", file);
  std::fclose(file);
  CatRecord* tom = findCat("Tom");
  lynxvale_testing::Screen screen;
  readPedigreeFile(second.c_str(), false);
  std::remove(second.c_str());
  EXPECT_EQ(screen.text(), "\nSecond declaration of cat Tom");
  EXPECT_EQ(findCat("Tom"), tom);
  EXPECT_EQ(tom->sex, kCertain);
}

TEST(ReadPedigreeFile, MissingFileIsWarnedAboutAndAddsNothing) {
  initDatabase();
  lynxvale_testing::Screen screen;
  readPedigreeFile("/nonexistent/peddata", false);
  EXPECT_EQ(screen.text(),
            "\nCan't open /nonexistent/peddata\n\n\n Can't open file /nonexistent/peddata\n");
  EXPECT_EQ(catDatabase.head, catDatabase.UnknownDam);
}

// A line holds up to one statement a character when its statements are empty, half as many
// when they are short; the lines read ahead must find room for either after any others. The
// short ones here look names up, so that the names gathered ahead would meet the statements.
TEST(ReadPedigreeFile, StatementsAfterManyEmptyOnesKeepTheirCat) {
  std::string shortStatements;
  for (int at = 0; at < 127; ++at) shortStatements += "u T,";
  shortStatements += "\n";
  for (int emptyOnes : {300, 510}) {
    std::string data = "CAT Tom, MALE\n";
    for (int line = 0; line < 6; ++line) data += shortStatements;
    data += "CAT Kit\n" + std::string(emptyOnes, ',') + "FEMALE\nCAT Zed, MALE\n";
    for (int line = 0; line < 70; ++line) data += std::string(emptyOnes, ',') + "\n";
    data += "CAT Amy, FEMALE\n";
    EXPECT_EQ(readData(data), "") << emptyOnes;
    static const struct {
      const char* name;
      Probability sex;
    } cats[] = {{"Tom", kCertain}, {"Kit", 0}, {"Zed", kCertain}, {"Amy", 0}};
    for (const auto& cat : cats) {
      CatRecord* found = findCat(cat.name);
      ASSERT_NE(found, nullptr) << cat.name << " after " << emptyOnes;
      EXPECT_STREQ(found->name(), cat.name) << emptyOnes;
      EXPECT_EQ(found->sex, cat.sex) << cat.name << " after " << emptyOnes;
    }
  }
}

TEST(ReadPedigreeFile, AnImageKnowsTheDataFileThatNamedIt) {
  char folder[] = "/tmp/lynxvale-reader-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string first = std::string(folder) + "/first";
  std::string second = std::string(folder) + "/second";
  for (const auto& [path, data] :
       {std::pair{first, "CAT Tom, IMAGE tom.jpg\nCAT Mia, IMAGE\nCAT Kit, IMAGE kit.png"},
        std::pair{second, "UPDATE Kit, IMAGE photos/kit.png\nCAT Max"}}) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    std::fputs(data, file);
    std::fclose(file);
  }
  initDatabase();
  readPedigreeFile(first.c_str(), true);
  readPedigreeFile(second.c_str(), true);
  std::remove(first.c_str());
  std::remove(second.c_str());
  rmdir(folder);
  static const struct {
    const char* cat;
    const char* image;
    std::string dataFile;
  } cases[] = {
      {"Tom", "tom.jpg", first},
      {"Mia", "", ""},
      {"Kit", "photos/kit.png", second},
      {"Max", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(findCat(c.cat)->image(), c.image) << c.cat;
    EXPECT_EQ(findCat(c.cat)->imageDataFile(), c.dataFile) << c.cat;
  }
  // An image set in code came from no data file.
  findCat("Max")->setImage("max.gif");
  EXPECT_STREQ(findCat("Max")->imageDataFile(), "");
}
