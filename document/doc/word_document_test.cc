// Tests of Word 97 text: pieces in both encodings read in the order of the characters, Word's
// marks, characters written back in place, and damaged documents refused.
#include "document/doc/word_document.h"

#include <gtest/gtest.h>

#include <functional>

#include "document/doc/test_support.h"
#include "document/test_documents.h"
#include "document/test_mutations.h"

using lynxvale_testing::buildCompoundFile;
using lynxvale_testing::CompoundImage;
using lynxvale_testing::kFcClx;
using lynxvale_testing::put16;
using lynxvale_testing::put32;
using lynxvale_testing::TestPiece;
using lynxvale_testing::TestStream;
using lynxvale_testing::WordOptions;
using lynxvale_testing::wordStreams;

namespace {

unsigned char* bytesOf(CompoundImage& image) {
  return reinterpret_cast<unsigned char*>(image.bytes.data());
}

// The paragraphs of the image's text, each as its characters with objects in angle brackets
// by their code ("<13>"), one paragraph a line; or "error: ...".
std::string paragraphsOf(CompoundImage& image,
                         std::vector<std::vector<DocCharacter>>* all = nullptr) {
  CompoundFile file;
  WordDocument document;
  std::string error;
  if (!file.open(bytesOf(image), image.bytes.size(), &error) || !document.open(file, &error)) {
    return "error: " + error;
  }
  std::string text;
  document.forEachParagraph([&](const std::vector<DocCharacter>& paragraph) {
    if (all != nullptr) all->push_back(paragraph);
    for (const DocCharacter& c : paragraph) {
      if (c.object) {
        char code[8];
        snprintf(code, sizeof code, "<%02X>", static_cast<unsigned>(c.character));
        text += code;
      } else if (c.character < 0x80) {
        text.push_back(static_cast<char>(c.character));
      } else {
        text += '{';
        text += std::to_string(c.character);
        text += '}';
      }
    }
    text += "\n";
  });
  return text;
}

}  // namespace

TEST(WordDocument, ReadsPiecesInTheOrderOfTheText) {
  std::vector<TestPiece> pieces = {{U"Name: #N", true},
                                   {U"    #\rSire: ", false},
                                   {U"Zo\u00EB #SN  #\r", true},
                                   {U"\U0001F431 \u2126", false}};
  for (int version : {3, 4}) {
    CompoundImage image = buildCompoundFile(wordStreams(pieces), {version, true, 0});
    EXPECT_EQ(paragraphsOf(image), "Name: #N    #\nSire: Zo{235} #SN  #\n{128049} {8486}\n")
        << version;
  }
}

TEST(WordDocument, WritesEveryCharacterWhereItLiesAndNothingElse) {
  std::vector<TestPiece> pieces = {
      {U"8-bit text, 200 characters long, so that it crosses a sector: " + std::u32string(140, 'x'),
       true},
      {U"UTF-16 text \U0001F431 crossing one too: " + std::u32string(300, 'y'), false}};
  CompoundImage image = buildCompoundFile(wordStreams(pieces));
  const std::string before = image.bytes;
  std::vector<std::vector<DocCharacter>> paragraphs;
  paragraphsOf(image, &paragraphs);
  std::vector<bool> text(image.bytes.size());
  for (const auto& paragraph : paragraphs) {
    for (const DocCharacter& c : paragraph) {
      writeDocCharacter(bytesOf(image), c, 'Z');
      for (uint32_t i = 0; i < c.width && i < 2; ++i) text[c.offset + i] = true;
      if (c.width == 4) text[c.lowOffset] = text[c.lowOffset + 1] = true;
    }
  }
  ASSERT_EQ(image.bytes.size(), before.size());
  for (size_t at = 0; at < before.size(); ++at) {
    if (!text[at]) {
      ASSERT_EQ(image.bytes[at], before[at]) << "byte " << at << " is no text";
    }
  }
  std::string expected = std::string(pieces[0].text.size() + pieces[1].text.size() - 1, 'Z');
  // The cat was a surrogate pair: the 'Z' is followed by a zero-width space in its place.
  std::string after = paragraphsOf(image);
  EXPECT_EQ(after.substr(0, 74), expected.substr(0, 74));
  EXPECT_NE(after.find("Z{8203}Z"), std::string::npos);
}

TEST(WordDocument, WritesEachCharacterInItsOwnEncoding) {
  static const struct {
    uint8_t width;
    char32_t character;
    std::string bytes;
  } cases[] = {
      {1, 'K', "K"},
      {1, U'\u00EB', "\xEB"},
      {1, U'\u20AC', "\x80"},
      {1, U'\u2126', "?"},
      {1, '\t', " "},
      {2, 'K', std::string("K\0", 2)},
      {2, U'\u2126', "\x26\x21"},
      {2, U'\U0001F431', std::string("?\0", 2)},
      {4, U'\U0001F431', "\x3D\xD8\x31\xDC"},
      {4, ' ', std::string(" \0\x0B\x20", 4)},
  };
  for (const auto& each : cases) {
    std::string bytes(4, '\xFF');
    DocCharacter at{0, false, each.width, 0, 2};
    writeDocCharacter(reinterpret_cast<unsigned char*>(bytes.data()), at, each.character);
    size_t written = each.width == 1 ? 1 : each.width == 2 ? 2 : 4;
    EXPECT_EQ(bytes.substr(0, written), each.bytes)
        << static_cast<uint32_t>(each.character) << " in " << +each.width;
    if (written < 4) {
      EXPECT_EQ(bytes.substr(written), std::string(4 - written, '\xFF'));
    }
  }
}

TEST(WordDocument, KnowsWordsMarks) {
  static const struct {
    std::u32string text;
    std::string paragraphs;
  } cases[] = {
      {U"a\x13 HYPERLINK \"http://x/#top\" \x14#W  #\x15 b\tc\x07"
       U"d\x0C"
       U"e\x01"
       U"f\x0B"
       U"g",
       "a<13><14>#W  #<15> b<09>c\nd<0C>e<01>f<0B>g\n"},
      {U"\x13 IF \x13 PAGE \x14"
       U"1\x15 = 1 \x14yes\x15!",
       "<13><14>yes<15>!\n"},
      {U"\x13 PAGE \x15 no separator", "<13><15> no separator\n"},
      {U"stray \x14 and \x15 marks", "stray <14> and <15> marks\n"},
      {U"note\x02 comment\x05 drawing\x08", "note<02> comment drawing<08>\n"},
  };
  for (const auto& each : cases) {
    CompoundImage image = buildCompoundFile(wordStreams({{each.text, false}}));
    EXPECT_EQ(paragraphsOf(image), each.paragraphs);
    image = buildCompoundFile(wordStreams({{each.text, true}}));
    EXPECT_EQ(paragraphsOf(image), each.paragraphs);
  }
}

TEST(WordDocument, TellsWordFilesByTheirFib) {
  static const struct {
    std::vector<TestStream> streams;
    WordKind kind;
  } cases[] = {
      {wordStreams({{U"text", true}}), WordKind::kWord97},
      {wordStreams({{U"text", true}}, {0x0101, true, false, 6000}), WordKind::kWord97},
      {wordStreams({{U"text", true}}, {0x68, true, false, 6000}), WordKind::kOlder},
      {{{"WordDocument", "\xEC\xA5"}}, WordKind::kNone},
      {{{"WordDocument", std::string(5000, 'x')}}, WordKind::kNone},
      {{{"Workbook", std::string(5000, 'x')}}, WordKind::kNone},
  };
  for (const auto& each : cases) {
    CompoundImage image = buildCompoundFile(each.streams);
    CompoundFile file;
    std::string error;
    ASSERT_TRUE(file.open(bytesOf(image), image.bytes.size(), &error)) << error;
    WordKind kind;
    ASSERT_TRUE(WordDocument::kindOf(file, &kind, &error)) << error;
    EXPECT_EQ(kind, each.kind) << each.streams[0].name;
  }
}

TEST(WordDocument, RefusesDamagedDocuments) {
  auto piecesAt = [](std::string& table) { return table.find("\x02") + 5; };
  static const struct {
    const char* what;
    WordOptions options;
    std::function<void(std::vector<TestStream>&)> damage;
    const char* error;
  } cases[] = {
      {"encrypted",
       {0xC1, true, true, 6000},
       [](auto&) {},
       "it is encrypted; save it without a password to use it as a template"},
      {"table stream missing",
       {},
       [](auto& streams) { put16(streams[0].data, 0x0A, 0); },
       "the stream 0Table is missing"},
      {"CLX outside its stream",
       {},
       [](auto& streams) { put32(streams[0].data, kFcClx, 90000); },
       "the piece table lies outside the stream 1Table"},
      {"a piece table of four gigabytes",
       {},
       [](auto& streams) { put32(streams[0].data, kFcClx + 4, 0xFFFFFF00); },
       "the piece table lies outside the stream 1Table"},
      {"no piece table",
       {},
       [](auto& streams) { put32(streams[0].data, kFcClx + 4, 0); },
       "the piece table lies outside the stream 1Table"},
      {"CLX of another kind",
       {},
       [](auto& streams) { streams[1].data[100] = 7; },
       "the piece table is damaged"},
      {"piece outside its stream",
       {},
       [&](auto& streams) { put32(streams[1].data, piecesAt(streams[1].data) + 8 + 2, 60000); },
       "a piece of the text lies outside the WordDocument stream"},
      {"8-bit piece outside its stream",
       {},
       [&](auto& streams) {
         put32(streams[1].data, piecesAt(streams[1].data) + 8 + 2, 0x40000000 | 12000);
       },
       "a piece of the text lies outside the WordDocument stream"},
      {"UTF-16 piece at an odd offset",
       {},
       [&](auto& streams) { put32(streams[1].data, piecesAt(streams[1].data) + 8 + 2, 1025); },
       "a piece of the text lies at an odd offset"},
      {"pieces out of order",
       {},
       [&](auto& streams) { put32(streams[1].data, piecesAt(streams[1].data) + 4, 0xFFFFFF); },
       "a piece of the text lies outside the WordDocument stream"},
      {"no FIB",
       {},
       [](auto& streams) { put16(streams[0].data, 0, 0x1234); },
       "the WordDocument stream begins with no FIB"},
      {"FIB too short",
       {},
       [](auto& streams) { put16(streams[0].data, 0x98, 20); },
       "the FIB is too short to say where the piece table is"},
  };
  for (const auto& each : cases) {
    std::vector<TestStream> streams = wordStreams({{U"one piece", false}}, each.options);
    each.damage(streams);
    CompoundImage image = buildCompoundFile(streams);
    EXPECT_EQ(paragraphsOf(image), std::string("error: ") + each.error) << each.what;
  }
}

TEST(WordDocument, ReadsWhatLibreOfficeWroteInBothEncodings) {
  // Every paragraph that holds a '#', in the order of the text: body, footnote, header,
  // footer, text box.
  const std::string expected =
      "Name: #N                        #\n"
      "Sire: #SN                      # and dam: #DN                    #\n"
      "Born: #A|@@{183}@@@{183}@@@@# Reg. #R             #\n"
      "Colour: #C                              #\n"
      "Sire's colour: #SC                                        #\n"
      "Dam's colour: #DC                    # and her name again: #DN          #\n"
      "Litter #5 of the year, #1 in show. Zo{235}'s kittens.\n"
      "#SN                          #\n"
      "#DN                          #\n"
      "Tab in a picture: #A|@@<09>@@@#.\n"
      "<02>Grandsire: #SSN                    #\n"
      "Certificate for #N                    #\n"
      "Footer: sire's colour #SC                              #\n"
      "Boxed: #SDN                    #\n";
  for (const char* name : {"old_formats.doc", "old_formats_8bit.doc"}) {
    CompoundImage image;
    image.bytes = lynxvale_testing::testDocument(name);
    ASSERT_FALSE(image.bytes.empty()) << name;
    std::string withHash;
    std::string all = paragraphsOf(image);
    for (size_t at = 0, end; at < all.size(); at = end + 1) {
      end = all.find('\n', at);
      std::string line = all.substr(at, end - at + 1);
      if (line.find('#') != std::string::npos) withHash += line;
    }
    EXPECT_EQ(withHash, expected) << name;
  }
}

TEST(WordDocument, SurvivesDamagedFiles) {
  lynxvale_testing::Mutator mutator(11);
  for (const char* name : {"old_formats.doc", "old_formats_8bit.doc"}) {
    const std::string original = lynxvale_testing::testDocument(name);
    for (int round = 0; round < 400; ++round) {
      CompoundImage image;
      image.bytes = mutator.mutate(original, {});
      CompoundFile file;
      WordDocument document;
      WordKind kind;
      std::string error;
      bool read = file.open(bytesOf(image), image.bytes.size(), &error) &&
                  WordDocument::kindOf(file, &kind, &error);
      if (read && kind != WordKind::kWord97) continue;
      read = read && document.open(file, &error);
      if (!read) {
        EXPECT_FALSE(error.empty());
        continue;
      }
      document.forEachParagraph([&](const std::vector<DocCharacter>& paragraph) {
        for (const DocCharacter& c : paragraph) {
          ASSERT_LE(c.offset + (c.width == 1 ? 1u : 2u), image.bytes.size());
          if (c.width == 4) {
            ASSERT_LE(c.lowOffset + 2u, image.bytes.size());
          }
          writeDocCharacter(bytesOf(image), c, U'\u00EB');
        }
      });
    }
  }
}
