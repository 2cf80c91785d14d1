// Tests of WordprocessingML parts: what a paragraph's markup becomes for the family of Kit.
#include "document/docx/docx_part.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/family_fixture.h"
#include "document/photo/picture.h"
#include "document/photo/test_photos.h"

namespace {

const std::string kOpen =
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:body><w:p>";
const std::string kClose = "</w:p></w:body></w:document>";

struct Outcome {
  std::string paragraph;  // the paragraph's content after the expansion
  std::string warnings;
};

Outcome expandParagraphXml(const std::string& content, bool compress = false,
                           const char* restriction = "") {
  Family family;
  family.mia.setPrefix("Mia & Co <II>");
  PartExpansion result;
  std::string error;
  std::string part = kOpen + content + kClose;
  ViewSettings settings{&family.kit, compress, parseBranch(restriction)};
  EXPECT_TRUE(expandDocxPart(part, settings, &result, &error)) << error;
  Outcome outcome{content, {}};
  for (const std::string& warning : result.warnings) outcome.warnings += warning + "\n";
  if (!result.changed) return outcome;
  outcome.paragraph =
      result.bytes.substr(kOpen.size(), result.bytes.size() - kOpen.size() - kClose.size());
  return outcome;
}

}  // namespace

TEST(DocxPart, ReplacesPlaceholdersAcrossRunsAndMarks) {
  static const struct {
    const char* content;
    bool compress;
    const char* expected;
  } cases[] = {
      // The value takes the formatting of the '#'; the rest leaves its runs, the tags stay.
      {"<w:r><w:rPr><w:b/></w:rPr><w:t>#</w:t></w:r><w:r><w:t>N   #</w:t></w:r>", false,
       "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Kit   </w:t></w:r>"
       "<w:r><w:t xml:space=\"preserve\"></w:t></w:r>"},
      // A second typing session, proofing marks and bookmarks take no room.
      {"<w:r w:rsidR=\"1\"><w:t>Sire: #S</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
       "<w:bookmarkStart w:id=\"0\" w:name=\"b\"/><w:r w:rsidR=\"2\"><w:t>N         #</w:t></w:r>"
       "<w:bookmarkEnd w:id=\"0\"/>",
       false,
       "<w:r w:rsidR=\"1\"><w:t xml:space=\"preserve\">Sire: Grand Tom    </w:t></w:r>"
       "<w:proofErr w:type=\"spellStart\"/><w:bookmarkStart w:id=\"0\" w:name=\"b\"/>"
       "<w:r w:rsidR=\"2\"><w:t xml:space=\"preserve\"></w:t></w:r><w:bookmarkEnd w:id=\"0\"/>"},
      // Outer white space of a text without preserve is not shown, and goes when it changes.
      {"<w:r><w:t> #N# </w:t></w:r>", false, "<w:r><w:t xml:space=\"preserve\">Ki </w:t></w:r>"},
      {"<w:r><w:t xml:space=\"default\">#N  #</w:t></w:r>", true,
       "<w:r><w:t xml:space=\"preserve\">Kit</w:t></w:r>"},
      // A tracked deletion inside the placeholder goes with it; deleted text is no text.
      {"<w:r><w:t>#D</w:t></w:r><w:del w:id=\"1\"><w:r><w:delText>S#</w:delText></w:r></w:del>"
       "<w:r><w:t>N               #</w:t></w:r>",
       false,
       "<w:r><w:t xml:space=\"preserve\">Mia &amp; Co &lt;II&gt; Mia  </w:t></w:r>"
       "<w:r><w:t xml:space=\"preserve\"></w:t></w:r>"},
      // Links, insertions, smart tags, content controls and simple fields hold runs.
      {"<w:hyperlink><w:r><w:t>#</w:t></w:r></w:hyperlink><w:ins><w:r><w:t>S</w:t></w:r></w:ins>"
       "<w:smartTag><w:r><w:t>G</w:t></w:r></w:smartTag><w:sdt><w:sdtPr><w:alias/></w:sdtPr>"
       "<w:sdtContent><w:r><w:t>  </w:t></w:r></w:sdtContent></w:sdt>"
       "<w:fldSimple w:instr=\"X\"><w:r><w:t xml:space=\"preserve\">  #</w:t></w:r></w:fldSimple>",
       false,
       "<w:hyperlink><w:r><w:t xml:space=\"preserve\">Male  </w:t></w:r></w:hyperlink><w:ins><w:r>"
       "<w:t xml:space=\"preserve\"></w:t></w:r></w:ins><w:smartTag><w:r><w:t "
       "xml:space=\"preserve\">"
       "</w:t></w:r></w:smartTag><w:sdt><w:sdtPr><w:alias/></w:sdtPr><w:sdtContent><w:r>"
       "<w:t xml:space=\"preserve\"></w:t></w:r></w:sdtContent></w:sdt><w:fldSimple "
       "w:instr=\"X\"><w:r>"
       "<w:t xml:space=\"preserve\"></w:t></w:r></w:fldSimple>"},
      // References are one character each; untouched ones stay as written.
      {"<w:r><w:t>&#35;N  &#x23; &amp;</w:t></w:r>", false,
       "<w:r><w:t xml:space=\"preserve\">Kit   &amp;</w:t></w:r>"},
      // A CDATA section is closed around what is written.
      {"<w:r><w:t><![CDATA[<#N  #>]]></w:t></w:r>", false,
       "<w:r><w:t xml:space=\"preserve\"><![CDATA[<]]>Kit  <![CDATA[>]]></w:t></w:r>"},
      // Field instructions are no text; a lone '#' stays in either mode.
      {"<w:r><w:instrText>#N#</w:instrText></w:r><w:r><w:t>Litter #5 #</w:t></w:r>", true, nullptr},
      // Text boxes have views of their own, in both of Word's copies.
      {"<w:r><w:t>#N  #</w:t></w:r><w:r><w:drawing><w:txbxContent><w:p><w:r><w:t>#SG   #</w:t>"
       "</w:r></w:p></w:txbxContent></w:drawing></w:r><w:r><w:t>x</w:t></w:r>",
       false,
       "<w:r><w:t xml:space=\"preserve\">Kit  </w:t></w:r><w:r><w:drawing><w:txbxContent><w:p>"
       "<w:r><w:t xml:space=\"preserve\">Male   </w:t></w:r></w:p></w:txbxContent></w:drawing>"
       "</w:r><w:r><w:t>x</w:t></w:r>"},
  };
  for (const auto& each : cases) {
    Outcome outcome = expandParagraphXml(each.content, each.compress);
    EXPECT_EQ(each.expected == nullptr ? each.content : each.expected, outcome.paragraph)
        << each.content;
    EXPECT_EQ("", outcome.warnings) << each.content;
  }
}

TEST(DocxPart, OuterWhiteSpaceOfAnyLength) {
  // White space is read as it comes; whether the end of a text shows is known only at its end,
  // however long it is, and a placeholder around it takes it all.
  const std::string spaces(300, ' ');
  static const struct {
    std::string content;
    std::string expected;
  } cases[] = {
      {"<w:r><w:t>#N</w:t></w:r><w:r><w:t>" + spaces + "#</w:t></w:r>",
       "<w:r><w:t xml:space=\"preserve\">Ki </w:t></w:r><w:r><w:t xml:space=\"preserve\"></w:t>"
       "</w:r>"},
      {"<w:r><w:t>x #N\t \t" + spaces + "</w:t><w:t>  </w:t><w:t>#y</w:t></w:r>",
       "<w:r><w:t xml:space=\"preserve\">x Ki </w:t><w:t xml:space=\"preserve\"></w:t>"
       "<w:t xml:space=\"preserve\">y</w:t></w:r>"},
      // Shown, the spaces are more than a placeholder can take.
      {"<w:r><w:t>x #SN" + spaces + "y #N#</w:t></w:r>",
       "<w:r><w:t xml:space=\"preserve\">x #SN" + spaces + "y Ki </w:t></w:r>"},
  };
  for (const auto& each : cases) {
    Outcome outcome = expandParagraphXml(each.content);
    EXPECT_EQ(each.expected, outcome.paragraph) << each.content;
  }
}

TEST(DocxPart, LeavesAPlaceholderThatHoldsAnObject) {
  const char* content = "<w:r><w:t>#A|@@</w:t><w:tab/><w:t>@@#</w:t></w:r>";
  Outcome outcome = expandParagraphXml(content);
  EXPECT_EQ(content, outcome.paragraph);
  EXPECT_EQ("placeholder #A|@@ @@# holds w:tab and is left as it is\n", outcome.warnings);
}

TEST(DocxPart, KeepsARestrictedPlaceholderOrLeavesItOut) {
  const char* content = "<w:r><w:t>[#SN  #][#DN  #]</w:t></w:r>";
  EXPECT_EQ("<w:r><w:t xml:space=\"preserve\">[#SN  #][Mia &amp; ]</w:t></w:r>",
            expandParagraphXml(content, false, "D").paragraph);
  EXPECT_EQ("<w:r><w:t xml:space=\"preserve\">[][Mia &amp;]</w:t></w:r>",
            expandParagraphXml(content, true, "D").paragraph);
}

TEST(DocxPart, RefusesPartsItCannotRead) {
  static const struct {
    std::string part;
    const char* error;
  } errors[] = {
      {kOpen + "<w:r><w:t>#N#</w:r>" + kClose, "is not well-formed XML (line 1: mismatched tag)"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + kOpen + kClose, "is not UTF-8"},
      {"<!DOCTYPE d [<!ENTITY e \"#N#\">]>" + kOpen + "<w:r><w:t>&e;</w:t></w:r>" + kClose,
       "declares entities of its own"},
      {kOpen + "<w:r><w:t>\xC3(</w:t></w:r>" + kClose,
       "is not well-formed XML (line 1: not well-formed (invalid token))"},
  };
  for (const auto& each : errors) {
    PartExpansion result;
    std::string error;
    EXPECT_FALSE(expandDocxPart(each.part, ViewSettings{}, &result, &error)) << each.part;
    EXPECT_EQ(each.error, error) << each.part;
  }
}

TEST(DocxPart, APlaceholderAcrossTheReadersPiecesIsFound) {
  // The reader hands the part over a piece at a time; wherever a piece ends, inside a tag,
  // a reference or a placeholder, the bytes around it come out the same.
  const std::string placeholder =
      "<w:r><w:t>Sire: #S</w:t></w:r><w:r><w:t xml:space=\"preserve\">N &#32; #</w:t></w:r>";
  const std::string filled =
      "<w:r><w:t xml:space=\"preserve\">Sire: Grand  </w:t></w:r>"
      "<w:r><w:t xml:space=\"preserve\"></w:t></w:r>";
  for (size_t shift = 0; shift < placeholder.size(); shift += 7) {
    size_t before = 3 * kXmlPiece - kOpen.size() - shift;
    std::string padding = "<w:r><w:t>" + std::string(before - 22, 'x') + "</w:t></w:r>";
    Outcome outcome = expandParagraphXml(padding + placeholder);
    EXPECT_EQ(outcome.paragraph, padding + filled) << "shift " << shift;
  }
}

namespace {

// Gives each photo a relationship as a package would, the same for the same photo.
class Relationships : public PhotoMembers {
 public:
  std::string referenceTo(const Photo& photo) override {
    return std::string("rIdPhoto") + photo.facts.extension();
  }
};

}  // namespace

TEST(DocxPart, PicturesMarkedForAPhotoReceiveIt) {
  lynxvale_testing::PhotoFamily family;
  const std::string open =
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
      "xmlns:v=\"urn:schemas-microsoft-com:vml\"><w:body><w:p><w:r>";
  const std::string close = "</w:r></w:p></w:body></w:document>";
  // A picture's drawing as LibreOffice and Word write it: `placement` holds its extents.
  auto drawing = [](const std::string& placement, const std::string& texts,
                    const std::string& embed, const std::string& size) {
    return "<w:drawing>" + placement + "<wp:docPr id=\"1\" name=\"Cat\"" + texts +
           "/><a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr>"
           "<pic:cNvPr id=\"1\" name=\"Cat\"" +
           texts + "/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + embed +
           "\"><a:extLst><a:ext uri=\"{28A0092B}\"/></a:extLst></a:blip></pic:blipFill>"
           "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " +
           size + "/></a:xfrm></pic:spPr></pic:pic></a:graphicData></a:graphic>" +
           (placement[4] == 'i' ? "</wp:inline>" : "</wp:anchor>") + "</w:drawing>";
  };
  // A shape's drawing whose text box holds `content`.
  auto textBox = [](const std::string& content) {
    return "<w:drawing><wp:anchor><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>40"
           "</wp:posOffset></wp:positionV><wp:extent cx=\"9000\" cy=\"9000\"/><wp:docPr id=\"2\" "
           "name=\"Box\"/><a:graphic><a:graphicData "
           "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
           "<w:txbxContent><w:p><w:r>" +
           content + "</w:r></w:p></w:txbxContent></a:graphicData></a:graphic></wp:anchor>"
                     "</w:drawing>";
  };
  // An alternate inside a drawing's placement, as a damaged or unusual part may hold one.
  const std::string alternate =
      "<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:t/></mc:Choice><mc:Fallback><w:t/>"
      "</mc:Fallback></mc:AlternateContent>";
  const struct {
    std::string content;
    std::string expected;  // empty: as it was
  } cases[] = {
      // In the line: fitted, with the room left as its effect extent.
      {drawing("<wp:inline><wp:extent cx=\"3000\" cy=\"3000\"/><wp:effectExtent l=\"0\" t=\"10\" "
               "r=\"0\" b=\"0\"/>",
               " descr=\"#SI#\"", "rId7", "cx=\"3000\" cy=\"3000\""),
       drawing("<wp:inline><wp:extent cx=\"3000\" cy=\"1500\"/><wp:effectExtent l=\"0\" t=\"760\" "
               "r=\"0\" b=\"750\"/>",
               " descr=\"pho \"", "rIdPhotojpeg", "cx=\"3000\" cy=\"1500\"")},
      // Anchored by offsets: moved by half the room left. A title counts as a description does.
      {drawing("<wp:anchor><wp:positionH relativeFrom=\"column\"><wp:posOffset>100</wp:posOffset>"
               "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>-20"
               "</wp:posOffset></wp:positionV><wp:extent cx=\"4000\" cy=\"2000\"/>",
               " descr=\"Kit &amp; co\" title=\"#I#\"", "rId7", "cx=\"1\" cy=\"1\""),
       drawing("<wp:anchor><wp:positionH relativeFrom=\"column\"><wp:posOffset>1100</wp:posOffset>"
               "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>-20"
               "</wp:posOffset></wp:positionV><wp:extent cx=\"2000\" cy=\"2000\"/>",
               " descr=\"Kit &amp; co\" title=\"ki \"", "rIdPhotopng", "cx=\"2000\" cy=\"2000\"")},
      {drawing("<wp:inline>" + alternate +
                   "<wp:extent cx=\"3000\" cy=\"3000\"/><wp:effectExtent l=\"0\" t=\"10\" "
                   "r=\"0\" b=\"0\"/>",
               " descr=\"#SI#\"", "rId7", "cx=\"3000\" cy=\"3000\""),
       drawing("<wp:inline>" + alternate +
                   "<wp:extent cx=\"3000\" cy=\"1500\"/><wp:effectExtent l=\"0\" t=\"760\" "
                   "r=\"0\" b=\"750\"/>",
               " descr=\"pho \"", "rIdPhotojpeg", "cx=\"3000\" cy=\"1500\"")},
      {drawing("<wp:inline><wp:extent cx=\"3000\" cy=\"3000\"/>", " descr=\"Honey Bee\"", "rId7",
               "cx=\"3000\" cy=\"3000\""),
       ""},
      // Mia has no photo: her text is filled, her picture stays.
      {drawing("<wp:inline><wp:extent cx=\"3000\" cy=\"3000\"/>", " descr=\"#DI#\"", "rId7",
               "cx=\"3000\" cy=\"3000\""),
       drawing("<wp:inline><wp:extent cx=\"3000\" cy=\"3000\"/>", " descr=\"    \"", "rId7",
               "cx=\"3000\" cy=\"3000\"")},
      // The copy for older readers points at the photo too, with its size in points.
      {"<mc:AlternateContent><mc:Choice Requires=\"wps\">" +
           drawing("<wp:inline><wp:extent cx=\"254000\" cy=\"127000\"/>", " descr=\"#I#\"", "rId2",
                   "cx=\"254000\" cy=\"127000\"") +
           "</mc:Choice><mc:Fallback><w:pict><v:shape style=\"position:absolute;margin-left:"
           "1pt;width:20pt;height:10pt\"><v:imagedata r:id=\"rId3\"/></v:shape></w:pict>"
           "</mc:Fallback></mc:AlternateContent>",
       "<mc:AlternateContent><mc:Choice Requires=\"wps\">" +
           drawing("<wp:inline><wp:extent cx=\"127000\" cy=\"127000\"/>", " descr=\"ki \"",
                   "rIdPhotopng", "cx=\"127000\" cy=\"127000\"") +
           "</mc:Choice><mc:Fallback><w:pict><v:shape style=\"position:absolute;margin-left:"
           "6pt;width:10pt;height:10pt\"><v:imagedata r:id=\"rIdPhotopng\"/></v:shape></w:pict>"
           "</mc:Fallback></mc:AlternateContent>"},
      // A picture in a text box: fitted to its own frame; the box, a shape, stays as it was.
      {textBox(drawing("<wp:inline><wp:extent cx=\"3000\" cy=\"3000\"/>", " descr=\"#SI#\"",
                       "rId7", "cx=\"3000\" cy=\"3000\"")),
       textBox(drawing("<wp:inline><wp:extent cx=\"3000\" cy=\"1500\"/>", " descr=\"pho \"",
                       "rIdPhotojpeg", "cx=\"3000\" cy=\"1500\""))},
  };
  for (const auto& c : cases) {
    Relationships relationships;
    PartExpansion result;
    std::string error;
    std::string part = open + c.content + close;
    lynxvale_testing::Screen screen;
    ASSERT_TRUE(expandDocxPart(part, family.settings(), &result, &error, &relationships)) << error;
    EXPECT_EQ(result.changed ? result.bytes : part,
              open + (c.expected.empty() ? c.content : c.expected) + close);
  }
}
