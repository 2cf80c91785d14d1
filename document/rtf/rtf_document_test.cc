// Tests of the RTF reader: what each paragraph shows, where each character came from, and
// replacements written back as RTF.
#include "document/rtf/rtf_document.h"

#include <gtest/gtest.h>

#include "document/test_documents.h"
#include "document/test_mutations.h"

namespace {

// The paragraphs `rtf` shows, one a line: objects as '^', characters beyond ASCII as {N}.
std::string shown(const std::string& rtf) {
  std::string text;
  readRtfParagraphs(rtf, [&](const RtfParagraph& paragraph) {
    for (const RtfCharacter& c : paragraph) {
      if (c.object) {
        text += '^';
      } else if (c.character < 0x80) {
        text += static_cast<char>(c.character);
      } else {
        text += '{';
        text += std::to_string(c.character);
        text += '}';
      }
    }
    text += '|';
  });
  return text;
}

// `rtf` with the characters `first` to `last` of its paragraph `number` replaced by `text`.
std::string replaced(const std::string& rtf, size_t number, uint32_t first, uint32_t last,
                     std::u32string text) {
  std::vector<Splice> splices;
  size_t seen = 0;
  readRtfParagraphs(rtf, [&](const RtfParagraph& paragraph) {
    if (seen++ == number) replaceInRtf(paragraph, first, last, text, &splices);
  });
  return applySplices(rtf, splices);
}

}  // namespace

TEST(RtfDocument, ShowsTheTextOfEachParagraph) {
  static const struct {
    const char* rtf;
    const char* paragraphs;
  } cases[] = {
      {"{\\rtf1\\ansi Name: \\b #N\\b0   #\\par Next}", "Name: #N  #|Next|"},
      {"{\\rtf1{\\loch\nSire: #S}{\\loch\\i\\loch\nN}{\\loch\n   #}\n\\par}", "Sire: #SN   #|"},
      {"{\\rtf1{\\fonttbl{\\f0 Times;}}{\\colortbl;\\red0;}{\\stylesheet{\\s0 Normal;}}"
       "{\\info{\\title T}}{\\*\\generator LibreOffice}text}",
       "text|"},
      {"{\\rtf1 a{\\*\\bkmkstart b}b{\\*\\unknown c}c{\\field{\\*\\fldinst HYPERLINK \"#x\"}"
       "{\\fldrslt link}}d}",
       "abclinkd|"},
      {"{\\rtf1 a{\\pict\\pngblip 2323}b{\\*\\shppict{\\pict 23}}{\\nonshppict{\\pict 23}}c}",
       "a^b^c|"},
      {"{\\rtf1 tab\\tab line\\line dash\\emdash\\~\\-\\_ \\\\\\{\\}\tx}",
       "tab^line^dash{8212}{160}^^ \\{}^x|"},
      {"{\\rtf1 one\\\ntwo\\cell three\\row\\sect four\\page five\\nestcell six}",
       "one|two|three|four|five|six|"},
      {"{\\rtf1 a{\\bin5 {}#\\}b}", "ab|"},
      {"{\\rtf1 a\\bin3 x}yb}", "ab|"},
      {"{\\rtf1 done} after", "done|"},
      {"{\\rtf1 extra}}} braces", "extra|"},
      {"{\\rtf1 open {\\b group", "open group|"},
      {"{\\rtf1 \\par\\par x\\par}", "x|"},
  };
  for (const auto& each : cases) EXPECT_EQ(shown(each.rtf), each.paragraphs) << each.rtf;
}

TEST(RtfDocument, ReadsCharactersInTheirCodePageAndUnicode) {
  static const struct {
    const char* rtf;
    const char* paragraphs;
  } cases[] = {
      {"{\\rtf1\\ansi Zo\\'eb \\'80\\'93 \xe9}", "Zo{235} {8364}{8220} {233}|"},
      {"{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1 \xc0}", "{1040}{1073} {1040}|"},
      {"{\\rtf1\\ansicpg932 \\'eb}", "{235}|"},
      {"{\\rtf1 Zo\\u235\\'eb!}", "Zo{235}!|"},
      {"{\\rtf1 \\uc2 a\\u8364\\'80\\'81b \\uc0\\u233 c}", "a{8364}b {233}c|"},
      {"{\\rtf1 \\u8364?{\\uc3\\u8364 abcd}\\u8364 ?e}", "{8364}{8364}d{8364}e|"},
      {"{\\rtf1 \\u-10179?\\u-9167?!}", "{128049}!|"},
      {"{\\rtf1 \\u-10179?x\\u-9167?!}", "{65533}x{65533}!|"},
      {"{\\rtf1 \\u233{\\b e}f}", "{233}ef|"},
      {"{\\rtf1 \\u233\\par x}", "{233}x|"},
  };
  for (const auto& each : cases) EXPECT_EQ(shown(each.rtf), each.paragraphs) << each.rtf;
}

TEST(RtfDocument, KeepsStoriesApart) {
  static const struct {
    const char* rtf;
    const char* paragraphs;
  } cases[] = {
      {"{\\rtf1{\\header\\pard Head #N#\\par}Body}", "Head #N#|Body|"},
      {"{\\rtf1 Text{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Note #SN#}. More\\par}",
       "^ Note #SN#|Text^^. More|"},
      {"{\\rtf1 Text{\\*\\footnote Starred note}.}", "Starred note|Text^.|"},
      {"{\\rtf1 {\\field{\\*\\fldinst SHAPE }{\\fldrslt{\\shp{\\*\\shpinst\\shpleft1"
       "{\\sp{\\sn wzName}{\\sv Box}}{\\shptxt \\loch{\nBoxed: #SSN#}\\par}}}}}Grandparents:\\par}",
       "Boxed: #SSN#|^Grandparents:|"},
      {"{\\rtf1{\\*\\pgdsctbl{\\pgdsc0\\pgdscuse451{\\header\\pard Head\\par}\\pgdscnxt0 "
       "Default Page Style;}}Body}",
       "Head|Body|"},
      {"{\\rtf1 x{\\shp{\\*\\shpinst{\\shptxt A}}{\\shprslt{\\*\\do\\dobxcolumn\\dptxbx{\\pard "
       "B\\par}\\dpx0}}}y}",
       "A|B|x^y|"},
      // A comment's mark and its text are zero width where they stand.
      {"{\\rtf1 a{\\*\\atnid me}{\\chatn}{\\annotation Comment}b}", "Comment|ab|"},
      // A high surrogate waiting for its low half when a story opens in its group.
      {"{\\rtf1{\\uc0\\u-10179\\header x}y}", "x|{65533}y|"},
  };
  for (const auto& each : cases) EXPECT_EQ(shown(each.rtf), each.paragraphs) << each.rtf;
}

TEST(RtfDocument, KnowsWhereEachCharacterCameFrom) {
  std::string rtf = "{\\rtf1\\b#{\\i\\'41}\\u233\\'e9\\b0 x\\i0#\\{}";
  std::vector<std::string> pieces;
  std::vector<bool> afterWord;
  readRtfParagraphs(rtf, [&](const RtfParagraph& paragraph) {
    for (const RtfCharacter& c : paragraph) {
      pieces.push_back(rtf.substr(c.begin, c.end - c.begin));
      afterWord.push_back(c.afterWord);
    }
  });
  EXPECT_EQ(pieces, (std::vector<std::string>{"#", "\\'41", "\\u233\\'e9", "x", "#", "\\{"}));
  EXPECT_EQ(afterWord, (std::vector<bool>{true, true, false, false, true, false}));
}

TEST(RtfDocument, WritesReplacementsAsRtf) {
  static const struct {
    const char* rtf;
    uint32_t first, last;
    std::u32string text;
    const char* expected;
  } cases[] = {
      {"{\\rtf1 \\b #N  #\\b0 x}", 0, 4, U"Kit  ", "{\\rtf1 \\b Kit  \\b0 x}"},
      {"{\\rtf1 \\b#N  #\\b0 x}", 0, 4, U"Kit  ", "{\\rtf1 \\b Kit  \\b0 x}"},
      {"{\\rtf1 \\b#N  #\\b0 x}", 0, 4, U"12", "{\\rtf1 \\b 12\\b0 x}"},
      {"{\\rtf1 \\b#N  #\\b0 x}", 0, 4, U"", "{\\rtf1 \\b \\b0 x}"},
      {"{\\rtf1 #S\\i0N  #x}", 0, 5, U"Kit   ", "{\\rtf1 Kit   \\i0 x}"},
      {"{\\rtf1 a\\b0#N #}", 1, 4, U"Kit", "{\\rtf1 a\\b0 Kit}"},
      {"{\\rtf1{\\loch\\b\\loch\n#}{\\loch\nN    #}}", 0, 6, U"Mia {Lux} \\b0",
       "{\\rtf1{\\loch\\b\\loch\nMia \\{Lux\\} \\\\b0}{\\loch\n}}"},
      {"{\\rtf1 #N   #}", 0, 5, U"Zo\u00EB ", "{\\rtf1 Zo\\u235? }"},
      {"{\\rtf1\\uc2 #N   #}", 0, 5, U"Zo\u00EB ", "{\\rtf1\\uc2 Zo\\u235?? }"},
      {"{\\rtf1\\uc0 #N   #1}", 0, 5, U"Zo\u00EB", "{\\rtf1\\uc0 Zo\\u235 1}"},
      {"{\\rtf1 #N   #}", 0, 5, U"\U0001F431\uFFFD", "{\\rtf1 \\u-10179?\\u-9167?\\u-3?}"},
      {"{\\rtf1 \\'23N\\u35?}", 0, 2, U"Ki", "{\\rtf1 Ki}"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(replaced(each.rtf, 0, each.first, each.last, each.text), each.expected) << each.rtf;
  }
}

TEST(RtfDocument, KnowsItsSignature) {
  EXPECT_TRUE(isRtf(reinterpret_cast<const unsigned char*>("{\\rtf1"), 6));
  EXPECT_FALSE(isRtf(reinterpret_cast<const unsigned char*>("{\\rt"), 4));
  EXPECT_FALSE(isRtf(reinterpret_cast<const unsigned char*>(" {\\rtf1"), 7));
}

TEST(RtfDocument, ReadsWhatLibreOfficeWrote) {
  std::string rtf = lynxvale_testing::testDocument("old_formats.rtf");
  ASSERT_FALSE(rtf.empty());
  // The header and footer stand twice: in LibreOffice's own page styles and in the section.
  EXPECT_EQ(shown(rtf),
            "Certificate for #N                    #|"
            "Footer: sire's colour #SC                              #|"
            "Certificate for #N                    #|"
            "Footer: sire's colour #SC                              #|"
            "Name: #N                        #|"
            "Sire: #SN                      # and dam: #DN                    #|"
            "Born: #A|@@{183}@@@{183}@@@@# Reg. #R             #|"
            "Colour: #C                              #|"
            "Sire's colour: #SC                                        #|"
            "Dam's colour: #DC                    # and her name again: #DN          #|"
            "Litter #5 of the year, #1 in show. Zo{235}'s kittens.|"
            "^Grandsire: #SSN                    #|"
            "See the note^^.|"
            "Boxed: #SDN                    #|"
            "^Grandparents:|"
            "#SN                          #|"
            "#DN                          #|"
            "Tab in a picture: #A|@@^@@@#.|");
}

TEST(RtfDocument, SurvivesDamagedFiles) {
  const std::string original = lynxvale_testing::testDocument("old_formats.rtf");
  const std::vector<std::string> fragments = {"{",           "}",         "\\",
                                              "\\'",         "\\'4",      "\\bin",
                                              "\\bin99999 ", "\\bin-5 ",  "\\u",
                                              "\\u-1",       "\\u55357",  "\\uc9 ",
                                              "\\uc-2",      "\\*",       "{\\*\\footnote ",
                                              "{\\shptxt ",  "\\par",     "\\u99999999999999 ",
                                              "#",           "{\\header "};
  lynxvale_testing::Mutator mutator(12);
  for (int round = 0; round < 2000; ++round) {
    std::string rtf = mutator.mutate(original, fragments);
    std::vector<Splice> splices;
    uint32_t lastEnd = 0;
    readRtfParagraphs(rtf, [&](const RtfParagraph& paragraph) {
      for (const RtfCharacter& c : paragraph) {
        ASSERT_LT(c.begin, c.end);
        ASSERT_LE(c.end, rtf.size());
      }
      for (size_t i = 1; i < paragraph.size(); ++i) {
        ASSERT_LE(paragraph[i - 1].end, paragraph[i].begin);
      }
      replaceInRtf(paragraph, 0, static_cast<uint32_t>(paragraph.size() - 1), U"{\u00EB}",
                   &splices);
      lastEnd = paragraph.back().end;
    });
    std::string result = applySplices(rtf, splices);
    EXPECT_LE(lastEnd, rtf.size());
    EXPECT_FALSE(result.empty());
  }
}
