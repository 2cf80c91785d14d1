// Tests of the text view's scan: room in characters, hidden characters, objects, values in
// Unicode.
#include "document/text/text_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/family_fixture.h"
#include "document/text/unicode.h"

namespace {

// A paragraph from UTF-8 text where '~' stands for a hidden space and '^' for an object.
Paragraph paragraphOf(const std::string& text) {
  Paragraph paragraph;
  std::u32string characters = decodeValue(text.c_str());
  for (uint32_t at = 0; at < characters.size(); ++at) {
    char32_t c = characters[at];
    Look look = c == '~' ? Look::kHidden : c == '^' ? Look::kObject : Look::kShown;
    if (c == '~') c = ' ';
    if (c == '^') c = kObjectCharacter;
    paragraph.push_back({c, look, at, 0});
  }
  return paragraph;
}

// The paragraph with its edits applied, written back as UTF-8 with hidden and object marks.
std::string expanded(const std::string& text, CatRecord* cat, bool compress = false,
                     const char* restriction = "") {
  Paragraph paragraph = paragraphOf(text);
  ParagraphExpansion expansion =
      expandParagraph(paragraph, {cat, compress, parseBranch(restriction)});
  std::u32string characters = decodeValue(text.c_str());
  std::u32string result;
  size_t at = 0;
  for (const PlaceholderEdit& edit : expansion.edits) {
    result.append(characters, at, edit.first - at);
    result += edit.text;
    at = edit.last + 1;
  }
  result.append(characters, at);
  std::string bytes;
  for (char32_t c : result) appendUtf8(c, &bytes);
  return bytes;
}

}  // namespace

TEST(TextView, ScansWhatAReaderSees) {
  Family family;
  family.tom.setPrefix("");
  family.tom.setName("Zo\xC3\xAB \t\x01X");  // UTF-8, a tab and a control
  family.mia.setName("Cr\xE8me");            // Windows-1252
  static const struct {
    const char* text;
    bool compress;
    const char* restriction;
    const char* expected;
  } cases[] = {
      // Hidden characters take no room and go with the placeholder.
      {"[#N~~~ #]", false, "", "[Kit ]"},
      {"[#N~~~ #]", true, "", "[Kit]"},
      // Room is counted in characters, and a value's characters are counted so too.
      {"[#SN     #]", false, "", "[Zo\xC3\xAB  X   ]"},
      {"[#DN   #]", false, "", "[Cr\xC3\xA8me  ]"},
      // After the '|' a character beyond ASCII is copied; before it, it stops the scan.
      {"[#SN|@@\xC3\xA9@#]", false, "", "[    Zo\xC3\xA9\xC3\xAB ]"},
      {"[#\xC3\xA9N#]", false, "", "[#\xC3\xA9N#]"},
      // Text that is no placeholder stays in either mode.
      {"Litter #5, #Tom# x", true, "", "Litter #5, #Tom# x"},
      // The branch restriction: kept as it is, or left out in compress mode.
      {"[#SN #][#DN  #]", false, "D", "[#SN #][Cr\xC3\xA8me ]"},
      {"[#SN #][#DN  #]", true, "D", "[][Cr\xC3\xA8me]"},
      // A placeholder that holds an object is left as it is.
      {"[#N|@^@#]", false, "", "[#N|@^@#]"},
      // One that names no value is none, in either mode and under a restriction, and stays
      // whole: its closing '#' opens nothing.
      {"###Surname/Company###", false, "", "###Surname/Company###"},
      {"$#,##0 [##][# #][#SD#][# X #][#|??#]", true, "", "$#,##0 [##][# #][#SD#][# X #][#|??#]"},
      {"[#SD#][##]", true, "S", "[#SD#][##]"},
      {"Rule ## and #SD# stay, ##N#", false, "", "Rule ## and #SD# stay, ##N#"},
      {"x## #N  #", false, "", "x## Kit  "},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(each.expected, expanded(each.text, &family.kit, each.compress, each.restriction))
        << each.text;
  }
}

TEST(TextView, ReportsHeldObjectsAndAMissingCat) {
  Paragraph paragraph = paragraphOf("#N|@^@# #A#");
  ParagraphExpansion expansion = expandParagraph(paragraph, {nullptr, false, 0});
  EXPECT_TRUE(expansion.missingCat);
  // Steps without a value need no cat: they are no placeholder.
  expansion = expandParagraph(paragraphOf("#SD# ## #|@@#"), {nullptr, true, 0});
  EXPECT_FALSE(expansion.missingCat);
  EXPECT_TRUE(expansion.edits.empty());
  Family family;
  expansion = expandParagraph(paragraph, {&family.kit, false, 0});
  ASSERT_EQ(1u, expansion.held.size());
  EXPECT_EQ(0u, expansion.held[0].first);
  EXPECT_EQ(6u, expansion.held[0].last);
  EXPECT_EQ(4u, expansion.held[0].object);
  ASSERT_EQ(1u, expansion.edits.size());
  EXPECT_EQ(8u, expansion.edits[0].first);
}

TEST(Unicode, DecodesValuesAsUtf8OrWindows1252) {
  EXPECT_EQ(U"Zo\u00EB", decodeValue("Zo\xC3\xAB"));
  EXPECT_EQ(U"Zo\u00EB \u20AC", decodeValue("Zo\xEB \x80"));
  EXPECT_EQ(U"\xC0\u20AC", decodeValue("\xC0\x80"));  // an overlong form is no UTF-8
  EXPECT_EQ(U"\U0001F408", decodeValue("\xF0\x9F\x90\x88"));
}
