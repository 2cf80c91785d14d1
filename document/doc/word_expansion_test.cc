// Tests of Word 97 templates through the text view: values written in place in each piece's
// encoding, the file's length and every byte outside the text kept, objects and damage reported.
#include "document/doc/word_expansion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/doc/compound_file.h"
#include "document/doc/test_support.h"
#include "document/doc/word_document.h"
#include "document/family_fixture.h"
#include "document/test_documents.h"
#include "document/text/unicode.h"

namespace {

unsigned char* bytesOf(std::string& bytes) {
  return reinterpret_cast<unsigned char*>(bytes.data());
}

// The paragraphs of a Word file, as UTF-8 lines, objects as '^'.
std::vector<std::string> linesOf(std::string& bytes, std::vector<bool>* text = nullptr) {
  CompoundFile file;
  WordDocument document;
  std::string error;
  EXPECT_TRUE(file.open(bytesOf(bytes), bytes.size(), &error) && document.open(file, &error))
      << error;
  std::vector<std::string> lines;
  document.forEachParagraph([&](const std::vector<DocCharacter>& paragraph) {
    std::string line;
    for (const DocCharacter& c : paragraph) {
      appendUtf8(c.object ? U'^' : c.character, &line);
      if (text == nullptr) continue;
      for (uint32_t at = 0; at < (c.width == 1 ? 1u : 2u); ++at) (*text)[c.offset + at] = true;
      if (c.width == 4) (*text)[c.lowOffset] = (*text)[c.lowOffset + 1] = true;
    }
    if (!line.empty()) lines.push_back(line);
  });
  return lines;
}

struct Expanded {
  std::string bytes;
  TextExpansion result;
};

Expanded expand(const char* name, CatRecord* cat, bool compress, const char* restriction) {
  Expanded expanded{lynxvale_testing::testDocument(name), {}};
  std::string error;
  EXPECT_TRUE(
      expandWordDocument(bytesOf(expanded.bytes), static_cast<uint32_t>(expanded.bytes.size()),
                         {cat, compress, parseBranch(restriction)}, &expanded.result, &error))
      << error;
  return expanded;
}

}  // namespace

TEST(WordExpansion, WritesValuesWhereThePlaceholdersStand) {
  Family family;
  family.kit.setColour("Br\xC3\xB6wn \xE2\x84\xA6 \xF0\x9F\x90\xB1");  // Bröwn Ω 🐱
  family.tom.setColour("Red {Lux} \\b0 & <White>");
  family.mia.setColour("Cr\xE8me");  // Windows-1252 in the data file
  static const struct {
    const char* name;
    const char* colour;  // Kit's colour as each encoding can hold it
  } cases[] = {
      {"old_formats.doc", "Colour: Br\xC3\xB6wn \xE2\x84\xA6 ?"},
      {"old_formats_8bit.doc", "Colour: Br\xC3\xB6wn ? ?"},
  };
  for (const auto& each : cases) {
    std::string original = lynxvale_testing::testDocument(each.name);
    std::vector<bool> text(original.size());
    std::vector<std::string> before = linesOf(original, &text);
    // p changes nothing: a .doc keeps its length.
    for (bool compress : {false, true}) {
      Expanded expanded = expand(each.name, &family.kit, compress, "");
      ASSERT_EQ(expanded.bytes.size(), original.size());
      for (size_t at = 0; at < original.size(); ++at) {
        if (!text[at]) {
          ASSERT_EQ(expanded.bytes[at], original[at]) << each.name << " byte " << at;
        }
      }
      EXPECT_TRUE(expanded.result.changed);
      EXPECT_EQ(
          expanded.result.warnings,
          std::vector<std::string>{"placeholder #A|@@ @@@# holds a tab and is left as it is"});
      std::vector<std::string> after = linesOf(expanded.bytes);
      ASSERT_EQ(after.size(), before.size());
      // Each paragraph keeps its length in characters; the values stand where the placeholders
      // began, the rest of their room filled with spaces.
      std::vector<std::string> shown;
      for (size_t line = 0; line < after.size(); ++line) {
        EXPECT_EQ(decodeValue(after[line].c_str()).size(), decodeValue(before[line].c_str()).size())
            << after[line];
        shown.push_back(after[line].substr(0, after[line].find_last_not_of(' ') + 1));
      }
      std::vector<std::string> expected = {
          "Name: Kit",
          "Sire: Grand Tom                  and dam: Mia",
          "Born:    Un\xC2\xB7kno\xC2\xB7wn    Reg. None",
          each.colour,
          "Sire's colour: Red {Lux} \\b0 & <White>",
          "Dam's colour: Cr\xC3\xA8me                    and her name again: Mia",
          "Litter #5 of the year, #1 in show. Zo\xC3\xAB's kittens.",
          "See the note^.",
          "^Grandparents:",
          "Grand Tom",
          "Mia",
          "Tab in a picture: #A|@@^@@@#.",
          "^Grandsire: Unknown Sire",
          "Certificate for Kit",
          "Footer: sire's colour Red {Lux} \\b0 & <White>",
          "Boxed: Unknown Dam",
      };
      EXPECT_EQ(shown, expected) << each.name;
    }
  }
}

TEST(WordExpansion, KeepsPlaceholdersOutsideTheRestriction) {
  Family family;
  Expanded expanded = expand("old_formats.doc", &family.kit, true, "S");
  std::vector<std::string> after = linesOf(expanded.bytes);
  EXPECT_EQ(after[0], "Name: #N                        #");
  EXPECT_EQ(after[1], "Sire: Grand Tom                  and dam: #DN                    #");
}

TEST(WordExpansion, StopsWithoutACat) {
  Expanded expanded = expand("old_formats.doc", nullptr, false, "");
  EXPECT_TRUE(expanded.result.missingCat);
}

TEST(WordExpansion, RefusesDamagedFiles) {
  std::string bytes = lynxvale_testing::testDocument("old_formats_looping.doc");
  bool word97 = true;
  std::string error;
  EXPECT_FALSE(
      isWord97Document(bytesOf(bytes), static_cast<uint32_t>(bytes.size()), &word97, &error));
  EXPECT_EQ(error, "the chain of the stream WordDocument loops");
  bytes = lynxvale_testing::testDocument("old_formats_word95.doc");
  EXPECT_TRUE(
      isWord97Document(bytesOf(bytes), static_cast<uint32_t>(bytes.size()), &word97, &error));
  EXPECT_FALSE(word97);
  EXPECT_TRUE(looksLikeCompoundFile(bytesOf(bytes), static_cast<uint32_t>(bytes.size())));
}

// The document made from `streams`, its sectors in order, expanded for Kit.
std::string expandedBytes(const std::vector<lynxvale_testing::TestStream>& streams) {
  Family family;
  std::string bytes = lynxvale_testing::buildCompoundFile(streams, {3, false, 0}).bytes;
  TextExpansion result;
  std::string error;
  EXPECT_TRUE(expandWordDocument(bytesOf(bytes), static_cast<uint32_t>(bytes.size()),
                                 {&family.kit, false, 0}, &result, &error))
      << error;
  return bytes;
}

TEST(WordExpansion, FillsAPlaceholderAroundACommentMark) {
  // The mark keeps its place, so the comment stays anchored in the value.
  for (bool eightBit : {false, true}) {
    std::string bytes = expandedBytes(
        lynxvale_testing::wordStreams({{U"Name: #N\x05   # and #S\x05N #.\x05", eightBit}}));
    std::string expected =
        "Name: Ki\x05t    and Gr\x05"
        "an .\x05";
    if (!eightBit) {
      std::string wide;
      for (char c : expected) wide += {c, '\0'};
      expected = wide;
    }
    EXPECT_NE(std::string::npos, bytes.find(expected)) << eightBit;
    EXPECT_EQ(linesOf(bytes), std::vector<std::string>{"Name: Kit    and Gran ."});
  }
}

TEST(WordExpansion, ReadsAPieceTableOfZerosAsOneRunFromFcMin) {
  using lynxvale_testing::put32;
  const std::u32string text = U"Sire: #SN         #\x0D###Heading###\x0Dend";
  std::vector<lynxvale_testing::TestStream> streams = lynxvale_testing::wordStreams({{text, true}});
  // As some converters write it: the CLX all zeros, the text found by fcMin and ccpText.
  std::string& table = streams[1].data;
  table.replace(100, std::string::npos, table.size() - 100, '\0');
  put32(streams[0].data, 0x18, lynxvale_testing::kTextStart);
  put32(streams[0].data, 0x4C, static_cast<uint32_t>(text.size() - 3));
  std::string expanded = expandedBytes(streams);
  EXPECT_EQ(linesOf(expanded), (std::vector<std::string>{"Sire: Grand Tom    ", "###Heading###"}));
  // Text said to run past the stream is refused.
  put32(streams[0].data, 0x4C, 100000);
  std::string bytes = lynxvale_testing::buildCompoundFile(streams).bytes;
  TextExpansion result;
  std::string error;
  EXPECT_FALSE(
      expandWordDocument(bytesOf(bytes), static_cast<uint32_t>(bytes.size()), {}, &result, &error));
  EXPECT_EQ("the text lies outside the WordDocument stream", error);
}
