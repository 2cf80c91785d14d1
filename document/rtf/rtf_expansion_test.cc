// Tests of RTF templates through the text view: what the expanded document shows, read back
// with the same reader, in both modes and under a restriction.
#include "document/rtf/rtf_expansion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/family_fixture.h"
#include "document/photo/test_photos.h"
#include "document/rtf/rtf_document.h"
#include "document/test_documents.h"
#include "document/text/unicode.h"

namespace {

// The paragraphs of `rtf` as UTF-8 lines, objects as '^', trailing spaces dropped.
std::vector<std::string> linesOf(const std::string& rtf) {
  std::vector<std::string> lines;
  readRtfParagraphs(rtf, [&](const RtfParagraph& paragraph) {
    std::string line;
    for (const RtfCharacter& c : paragraph) appendUtf8(c.object ? U'^' : c.character, &line);
    lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  });
  return lines;
}

}  // namespace

TEST(RtfExpansion, ShowsEveryValueInPlace) {
  Family family;
  family.kit.setColour("Br\xC3\xB6wn \xE2\x84\xA6 \xF0\x9F\x90\xB1");  // Bröwn Ω 🐱
  family.tom.setColour("Red {Lux} \\b0 & <White>");
  family.mia.setColour("Cr\xE8me");  // Windows-1252 in the data file
  const std::string rtf = lynxvale_testing::testDocument("old_formats.rtf");
  static const struct {
    bool compress;
    const char* restriction;
    std::vector<std::string> body;  // from the line "Name:" on
  } cases[] = {
      {false,
       "",
       {"Name: Kit", "Sire: Grand Tom                  and dam: Mia",
        "Born:    Un\xC2\xB7kno\xC2\xB7wn    Reg. None",
        "Colour: Br\xC3\xB6wn \xE2\x84\xA6 \xF0\x9F\x90\xB1",
        "Sire's colour: Red {Lux} \\b0 & <White>",
        "Dam's colour: Cr\xC3\xA8me                    and her name again: Mia"}},
      {true,
       "",
       {"Name: Kit", "Sire: Grand Tom and dam: Mia", "Born: Un\xC2\xB7kno\xC2\xB7wn Reg. None",
        "Colour: Br\xC3\xB6wn \xE2\x84\xA6 \xF0\x9F\x90\xB1",
        "Sire's colour: Red {Lux} \\b0 & <White>",
        "Dam's colour: Cr\xC3\xA8me and her name again: Mia"}},
      {true,
       "S",
       {"Name:", "Sire: Grand Tom and dam:", "Born:  Reg.", "Colour:",
        "Sire's colour: Red {Lux} \\b0 & <White>", "Dam's colour:  and her name again:"}},
  };
  for (const auto& each : cases) {
    std::string document;
    TextExpansion result;
    expandRtfDocument(rtf, {&family.kit, each.compress, parseBranch(each.restriction)}, &document,
                      &result);
    ASSERT_TRUE(result.changed);
    EXPECT_EQ(result.warnings,
              std::vector<std::string>{"placeholder #A|@@ @@@# holds \\tab and is left as it is"});
    std::vector<std::string> lines = linesOf(document);
    ASSERT_GE(lines.size(), 14u);
    std::vector<std::string> body(lines.begin() + 4, lines.begin() + 10);
    EXPECT_EQ(body, each.body) << each.compress << each.restriction;
    // The header and footer, both copies; the footnote and the text box, in the sire's branch.
    EXPECT_EQ(lines[0], each.restriction[0] ? "Certificate for" : "Certificate for Kit");
    EXPECT_EQ(lines[2], lines[0]);
    EXPECT_EQ(lines[11], "^Grandsire: Unknown Sire");
    EXPECT_EQ(lines[13], "Boxed: Unknown Dam");
  }
}

TEST(RtfExpansion, LeavesADocumentWithoutPlaceholdersAlone) {
  Family family;
  std::string document;
  TextExpansion result;
  expandRtfDocument("{\\rtf1 Litter #5, #1 in show\\par}", {&family.kit, true, 0}, &document,
                    &result);
  EXPECT_FALSE(result.changed);
  EXPECT_TRUE(document.empty());
  expandRtfDocument("{\\rtf1 #N#}", {nullptr, false, 0}, &document, &result);
  EXPECT_TRUE(result.missingCat);
}

namespace {

// A photo's bytes as an RTF picture's data: lines of 128 hexadecimal digits.
std::string hexLines(const std::string& bytes) {
  std::string hex;
  for (size_t at = 0; at < bytes.size(); ++at) {
    if (at % 64 == 0) hex += "\n";
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(bytes[at]));
    hex += digits;
  }
  return hex;
}

}  // namespace

TEST(RtfExpansion, PicturesMarkedForAPhotoReceiveIt) {
  lynxvale_testing::PhotoFamily family;
  lynxvale_testing::writeFile("mia.gif", lynxvale_testing::gifPhoto(4, 4));
  family.mia.setImage("mia.gif");
  const std::string tom = hexLines(lynxvale_testing::jpegPhoto(200, 100));
  const std::string kit = hexLines(lynxvale_testing::pngPhoto(100, 100));
  // As LibreOffice writes a picture anchored to a paragraph (a shape) and one as a character.
  const std::string shape =
      "{\\shp{\\*\\shpinst\\shpleft567\\shptop283\\shpright2835\\shpbottom1984{\\sp{\\sn "
      "shapeType}{\\sv "
      "75}}{\\sp{\\sn wzDescription}{\\sv Photo of the sire}}{\\sp{\\sn wzName}{\\sv "
      "#SI#}}{\\sp{\\sn "
      "pib}{\\sv "
      "{\\pict\\picscalex378\\picscaley283\\piccropl0\\picw40\\pich40\\picwgoal600\\pichgoal600"
      "\\pngblip\n89504e47}}}}{\\shprslt{\\*\\do\\dobxcolumn}}}";
  const std::string inline_ =
      "{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv #I#}}{\\sp{\\sn "
      "wzName}{\\sv Kit}}}\\picscalex283\\picscaley378\\picw40\\pich40\\picwgoal600\\pichgoal600"
      "\\bliptag7{\\*\\blipuid 00ff}\\pngblip 89504e47}}\n{\\nonshppict{\\pict\\wmetafile8 0100}}";
  static const struct {
    std::string picture;
    std::string expected;
  } cases[] = {
      // Fitted and centred in the shape's rectangle; the copy for older readers goes.
      {shape,
       "{\\shp{\\*\\shpinst\\shpleft567\\shptop567\\shpright2835\\shpbottom1701{\\sp{\\sn "
       "shapeType}{\\sv 75}}{\\sp{\\sn wzDescription}{\\sv Photo of the sire}}{\\sp{\\sn "
       "wzName}{\\sv "
       "pho}}{\\sp{\\sn pib}{\\sv "
       "{\\pict\\picscalex100\\picscaley100\\picw200\\pich100\\picwgoal2268"
       "\\pichgoal1134\\jpegblip" +
           tom + "}}}}}"},
      // Fitted within its shown size, 600 twips scaled to 1698 by 2268.
      {inline_,
       "{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv ki}}{\\sp{\\sn "
       "wzName}{\\sv "
       "Kit}}}\\picscalex100\\picscaley100\\picw100\\pich100\\picwgoal1698\\pichgoal1698"
       "\\pngblip" +
           kit + "}}\n"},
      // \ucN holds in its group only: a count set in one property's value does not reach the
      // next's, whose placeholder is whole.
      {"{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn wzName}{\\sv \\uc2 Kit}}{\\sp{\\sn "
       "wzDescription}{\\sv #\\u73?#}}}\\picw40\\pich40\\picwgoal600\\pichgoal600\\pngblip 89}}",
       "{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn wzName}{\\sv \\uc2 Kit}}{\\sp{\\sn "
       "wzDescription}{\\sv ki}}}\\picscalex100\\picscaley100\\picw100\\pich100\\picwgoal600"
       "\\pichgoal600\\pngblip" +
           kit + "}}"},
  };
  for (const auto& c : cases) {
    std::string rtf = "{\\rtf1\\ansi " + c.picture + " Kit\\par}";
    std::string document;
    TextExpansion result;
    expandRtfDocument(rtf, family.settings(true), &document, &result);
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(document, "{\\rtf1\\ansi " + c.expected + " Kit\\par}");
  }
  // A picture's own properties are its first: a second group of them, in a picture that a damaged
  // document leaves open, goes with the rest of the picture, and its placeholder with it.
  {
    std::string rtf =
        "{\\rtf1{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv #I#}}}\\picw4 "
        "{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv #SI#}}}\\pngblip 89}}}";
    std::string document;
    TextExpansion result;
    expandRtfDocument(rtf, family.settings(), &document, &result);
    EXPECT_EQ(document,
              "{\\rtf1{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv "
              "ki }}}\\picscalex100\\picscaley100\\picw100\\pich100\\picwgoal1500"
              "\\pichgoal1500\\pngblip" +
                  kit + "}}}");
  }
  // The picture for older readers belongs to the picture before it: in a picture that a damaged
  // document leaves open around both, it is not taken for the open one's, whose own picture,
  // after it, receives its photo in the first expansion.
  {
    std::string rtf =
        "{\\rtf1{\\*\\shppict{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv "
        "#I#}}}\\picw4\\pngblip 89}}{\\nonshppict{\\pict\\wmetafile8 01}}{\\pict{\\*\\picprop{\\sp{"
        "\\sn wzDescription}{\\sv #SI#}}}\\picw4\\pngblip 89}}}";
    std::string document;
    TextExpansion result;
    expandRtfDocument(rtf, family.settings(), &document, &result);
    EXPECT_EQ(document.find('#'), std::string::npos) << document;
    EXPECT_EQ(document.find("nonshppict"), std::string::npos) << document;
    EXPECT_NE(document.find("\\jpegblip" + tom), std::string::npos) << document;
    std::string again;
    TextExpansion second;
    expandRtfDocument(document, family.settings(), &again, &second);
    EXPECT_FALSE(second.changed);
  }
  // Mia's GIF cannot go into RTF, and a picture of plain words stays.
  std::string gif = shape;
  gif.replace(gif.find("#SI#"), 4, "#DI#");
  std::string plain = inline_;
  plain.replace(plain.find("#I#"), 3, "Kit");
  for (const std::string& picture : {gif, plain}) {
    std::string rtf = "{\\rtf1\\ansi " + picture + " Kit\\par}";
    std::string document;
    TextExpansion result;
    expandRtfDocument(rtf, family.settings(true), &document, &result);
    EXPECT_EQ(result.changed ? document : rtf,
              picture == gif ? std::string(rtf).replace(rtf.find("#DI#"), 4, "mia") : rtf);
    EXPECT_EQ(result.warnings,
              picture == gif ? std::vector<std::string>{"photo mia.gif is a GIF picture, which RTF "
                                                        "cannot hold; its picture stays"}
                             : std::vector<std::string>{});
  }
}

TEST(RtfExpansion, FillsAPlaceholderAroundACommentAndKeepsTheComment) {
  // As LibreOffice writes a comment over the N of a placeholder.
  const std::string rtf =
      "{\\rtf1 {\\loch\nSire: #S}{{\\*\\atrfstart 0}\\loch\nN}{\\loch\n}{{\\*\\atrfend 0}\\loch\n"
      "{{\\*\\atnid }{\\*\\atnauthor Breeder}\\chatn{\\*\\annotation{\\*\\atnref 0}\\loch\n"
      "Check the sire}}}{\\loch\n            # end}\\par}";
  Family family;
  std::string document;
  TextExpansion result;
  expandRtfDocument(rtf, {&family.kit, true, 0}, &document, &result);
  ASSERT_TRUE(result.changed);
  EXPECT_EQ(linesOf(document), (std::vector<std::string>{"Check the sire", "Sire: Grand Tom end"}));
  EXPECT_NE(std::string::npos, document.find("\\chatn{\\*\\annotation{\\*\\atnref 0}"));
}

TEST(RtfExpansion, ReadsALongParagraphAsAShortOne) {
  // A paragraph is read in pieces of 1,024 characters; a \uN's fallback and a control word
  // right before a '#' may lie across two.
  Family family;
  const std::string text = "\\b#N|@@\\u233?@   #\\b0 {\\footnote #SN     #} #DN  #}";
  auto expanded = [&](const std::string& rtf) {
    std::string document;
    TextExpansion result;
    expandRtfDocument(rtf, {&family.kit, false, 0}, &document, &result);
    return document;
  };
  const std::string alone = expanded("{\\rtf1 " + text);
  ASSERT_EQ(alone, "{\\rtf1 \\b    Ki\\u233?t    \\b0 {\\footnote Grand To } Mia   }");
  for (size_t length = 1016; length < 1030; ++length) {
    std::string words(length, 'x');
    EXPECT_EQ(expanded("{\\rtf1 " + words + text), "{\\rtf1 " + words + alone.substr(7)) << length;
  }
}
