// Tests of the list of every cat: its rows byte for byte, what a CSV reader makes of them, and
// the file it is saved as.
#include "document/cat_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fileio/test_support.h"
#include "myio/test_support.h"
#include "pedigree/database.h"
#include "pedigree/inbreeding.h"
#include "pedigree/test_families.h"

namespace {

std::string listText() {
  std::string text;
  writeCatList(figuresOfEveryCat(), [&](std::string_view piece) { text += piece; });
  return text;
}

// Reads CSV as RFC 4180 has it: rows end with CR LF, a quoted field may hold anything, its
// quotes doubled. Gives the rows' fields, or nothing for text that breaks the rules.
std::vector<std::vector<std::string>> readCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  for (size_t at = 0; at < text.size();) {
    std::string& field = rows.back().back();
    if (text[at] == '"' && field.empty()) {
      for (++at;; ++at) {
        if (at >= text.size()) return {};
        if (text[at] == '"' && (at + 1 >= text.size() || text[at + 1] != '"')) break;
        if (text[at] == '"') ++at;
        field.push_back(text[at]);
      }
      ++at;
      if (at < text.size() && text[at] != ',' && text[at] != '\r') return {};
      continue;
    }
    if (text[at] == ',') {
      rows.back().emplace_back();
    } else if (text.compare(at, 2, "\r\n") == 0) {
      rows.emplace_back(1);
      ++at;
    } else if (text[at] == '"' || text[at] == '\r' || text[at] == '\n') {
      return {};
    } else {
      field.push_back(text[at]);
    }
    ++at;
  }
  if (rows.back().size() != 1 || !rows.back()[0].empty()) return {};  // no line end at the end
  rows.pop_back();
  return rows;
}

}  // namespace

TEST(CatList, RowsAsASpreadsheetReadsThem) {
  initDatabase();
  forgetReportedLoops();
  CatRecord* tom = newCatNamed("Tom, \"the Cat\"");
  setCatSex(tom, kCertain);
  tom->setPrefix("Smith & Sons");
  tom->setWebsite("https://a.example/?q=1&r=2");
  tom->merits = -2;
  CatRecord* zoe = newCatNamed("Zo\xC3\xAB");  // UTF-8
  setCatSex(zoe, 0);
  zoe->setColour("Cr\xE8me");  // Windows-1252
  zoe->setBreed("27\tx");
  zoe->setRegistration(
      "A\x01"
      "B");
  zoe->setDateOfBirth("1Jan2020");
  CatRecord* kit = newCatNamed("Kit");
  kit->sire = tom;
  kit->dam = zoe;
  CatRecord* inbred = newCatNamed("In");
  inbred->sire = kit;
  inbred->dam = zoe;
  CatRecord* loop = newCatNamed("Lo\r\nop");
  loop->sire = loop;
  lynxvale_testing::Screen screen;
  EXPECT_EQ(listText(),
            std::string(kCatListHeader) +
                "\r\n"
                "\"Tom, \"\"the Cat\"\"\",Smith & Sons,Male,Unknown,NA,,None,-2,"
                "https://a.example/?q=1&r=2,,,,0.00,0,0,0.00,1\r\n"
                "Zo\xC3\xAB,,Female,1Jan2020,27\tx,Cr\xC3\xA8me,AB,0,,,,,0.00,0,0,0.00,2\r\n"
                "Kit,,,Unknown,NA,,None,0,,,\"Tom, \"\"the Cat\"\"\",Zo\xC3\xAB,0.00,0,1,1.00,1\r\n"
                "In,,,Unknown,NA,,None,0,,,Kit,Zo\xC3\xAB,25.00,0.25,1,1.50,0\r\n"
                "\"Lo\r\nop\",,,Unknown,NA,,None,0,,,\"Lo\r\nop\",,,,,,1\r\n");
  EXPECT_EQ(screen.text(), "\nPedigree loop: Lo\r\nop -sire-> Lo\r\nop\n");
  EXPECT_EQ(std::string(kCatListHeader),
            "Name,Prefix,Sex,Born,Breed,Colour,Registration,Merits,Website,Image,Sire,Dam,COI %,"
            "COI,Complete generations,Equivalent generations,Kittens");
}

// What a CSV reader gives back: the names as written, 17 fields in every row, every cat of a
// large family in its place with its F as the F letter shows it, the list handed over in pieces.
TEST(CatList, AReaderGetsTheValuesBack) {
  static const struct {
    const char* written;
    const char* read;
  } prefixes[] = {
      {"Plain", "Plain"},
      {"Comma, Cat", "Comma, Cat"},
      {"Quote \"Q\"", "Quote \"Q\""},
      {"\"", "\""},
      {",", ","},
      {"Amp & <tag>", "Amp & <tag>"},
      {"Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"Caf\xE9 1252", "Caf\xC3\xA9 1252"},
      {"Line\nBreak", "Line\nBreak"},
      {" spaced ", " spaced "},
      {"=1+2", "=1+2"},
      {"\xE2\x82\xAC uro", "\xE2\x82\xAC uro"},
  };
  std::vector<CatRecord*> breed = lynxvale_testing::closedBreed(10, 500, 20, 60);
  for (size_t at = 0; at < std::size(prefixes); ++at) breed[at]->setPrefix(prefixes[at].written);
  std::vector<std::string> pieces;
  writeCatList(figuresOfEveryCat(), [&](std::string_view piece) { pieces.emplace_back(piece); });
  EXPECT_GT(pieces.size(), 1u);
  std::string text;
  for (const std::string& piece : pieces) text += piece;
  std::vector<std::vector<std::string>> rows = readCsv(text);
  ASSERT_EQ(rows.size(), breed.size() + 1);
  for (const auto& row : rows) ASSERT_EQ(row.size(), 17u) << row[0];
  InbreedingCalculator calculator;
  for (size_t at = 0; at < breed.size(); ++at) {
    EXPECT_EQ(rows[at + 1][0], breed[at]->name());
    // COI % is what the F letter shows, without its '%'.
    char percent[kPercentTextSize];
    formatPercent(*calculator.coefficient(breed[at]), percent);
    EXPECT_EQ(rows[at + 1][12] + "%", percent) << breed[at]->name();
    if (at < std::size(prefixes)) {
      EXPECT_EQ(rows[at + 1][1], prefixes[at].read);
    }
  }
  EXPECT_EQ(rows.back()[10], breed.back()->sire->name());
}

TEST(CatList, SavedAsDocumentsAre) {
  lynxvale_testing::TempFolder folder;
  lynxvale_testing::family("S, D, X S D");
  std::string expected = listText();
  lynxvale_testing::Screen screen;
  EXPECT_TRUE(saveCatList("cats", false));
  EXPECT_TRUE(saveCatList("again.csv", true));
  EXPECT_FALSE(saveCatList("missing/cats.csv", false));
  EXPECT_EQ(screen.text(),
            "\nSaving the list as cats\nSaving the list as missing/cats.csv\n"
            "Can't Open missing/cats.csv\n");
  EXPECT_EQ(lynxvale_testing::readFile("cats"), expected);  // no extension added
  EXPECT_EQ(lynxvale_testing::readFile("again.csv"), expected);
  // Through a link the list is written in place, and the link stays.
  ASSERT_EQ(symlink("again.csv", "link.csv"), 0);
  lynxvale_testing::family("S, D, X S D, Y S D");
  EXPECT_TRUE(saveCatList("link.csv", true));
  EXPECT_EQ(lynxvale_testing::readFile("again.csv"), listText());
  EXPECT_EQ(folder.listing(), "again.csv cats link.csv");
}
