// Tests of OpenDocument text parts: what a paragraph's markup becomes for the family of Kit.
#include "document/odf/odf_part.h"

#include <gtest/gtest.h>

#include <string>

#include "document/family_fixture.h"
#include "document/photo/picture.h"
#include "document/photo/test_photos.h"

namespace {

const std::string kOpen =
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\">"
    "<office:body><office:text><text:p>";
const std::string kClose = "</text:p></office:text></office:body></office:document-content>";

struct Outcome {
  std::string paragraph;
  std::string warnings;
};

Outcome expandParagraphXml(const std::string& content, bool compress = false) {
  Family family;
  PartExpansion result;
  std::string error;
  std::string part = kOpen + content + kClose;
  EXPECT_TRUE(expandOdfPart(part, ViewSettings{&family.kit, compress, 0}, &result, &error))
      << error;
  Outcome outcome{content, {}};
  for (const std::string& warning : result.warnings) outcome.warnings += warning + "\n";
  if (!result.changed) return outcome;
  outcome.paragraph =
      result.bytes.substr(kOpen.size(), result.bytes.size() - kOpen.size() - kClose.size());
  return outcome;
}

}  // namespace

TEST(OdfPart, ReplacesPlaceholdersAsAReaderSeesThem) {
  static const struct {
    const char* content;
    bool compress;
    const char* expected;
  } cases[] = {
      // Runs of spaces are text:s; the fill at the end of a value is one too.
      {"#N<text:s text:c=\"4\"/>#", false, "Kit<text:s text:c=\"4\"/>"},
      {"#N<text:s text:c=\"4\"/>#", true, "Kit"},
      // Literal white space collapses: this shows as "#N #", three characters of room.
      {"#N \n  #", false, "Kit<text:s/>"},
      // Spaces inside a value: one stays literal, a run keeps all but one as text:s.
      {"#SN<text:s text:c=\"10\"/>#", false, "Grand Tom<text:s text:c=\"5\"/>"},
      {"#SA|@@  @@@  @@#", false, "<text:s text:c=\"4\"/>12 Mar 94<text:s/>"},
      {"#SA|@@<text:s text:c=\"2\"/>@@@#", false, "<text:s text:c=\"4\"/>12 <text:s/>Mar<text:s/>"},
      // The value takes the span of the '#'; the other spans stay, emptied.
      {"<text:span text:style-name=\"T1\">#</text:span>S<text:span>G</text:span>   #", false,
       "<text:span text:style-name=\"T1\">Male<text:s/></text:span><text:span></text:span>"},
      // A literal space after a placeholder showed because of the '#' before it.
      {"#N# x", true, "Ki<text:s/>x"},
      {"a #N#  \t b", true, "a Ki<text:s/>b"},
      // After a line break a literal space shows; a lone '#' stays in either mode.
      {"a<text:line-break/> #N  # #5", false, "a<text:line-break/> Kit<text:s/><text:s/>#5"},
      {"Litter #5", true, nullptr},
      // Marks, annotations and soft page breaks take no room.
      {"#S<text:bookmark text:name=\"b\"/><office:annotation><text:p>note</text:p>"
       "</office:annotation><text:soft-page-break/>N<text:s text:c=\"9\"/>#",
       false,
       "Grand Tom<text:s text:c=\"4\"/><text:bookmark text:name=\"b\"/><office:annotation>"
       "<text:p>note</text:p></office:annotation><text:soft-page-break/>"},
      // Notes and frames are objects outside; their paragraphs have views of their own.
      {"#N  #<text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>"
       "#G    #</text:p></text:note-body></text:note>x",
       false,
       "Kit<text:s/><text:note><text:note-citation>1</text:note-citation>"
       "<text:note-body><text:p>Fem<text:s/></text:p></text:note-body></text:note>x"},
      // What is written is escaped; an inner run of spaces keeps one literal.
      {"#DN|@@@@@@@&lt;#", false, "<text:s text:c=\"4\"/>Mia <text:s text:c=\"3\"/>&lt;<text:s/>"},
  };
  for (const auto& each : cases) {
    Outcome outcome = expandParagraphXml(each.content, each.compress);
    EXPECT_EQ(each.expected == nullptr ? each.content : each.expected, outcome.paragraph)
        << each.content;
    EXPECT_EQ("", outcome.warnings) << each.content;
  }
}

TEST(OdfPart, CollapsesWhiteSpaceOfAnyLength) {
  const std::string spaces(300, ' ');
  EXPECT_EQ("Kit<text:s/><text:s/>x",
            expandParagraphXml("#N" + spaces + "#" + spaces + "x").paragraph);
  // Spaces that do not collapse count, and the placeholder is too long.
  const std::string tooLong = "#N<text:s text:c=\"150\"/>" + spaces + "<text:s text:c=\"50\"/>#";
  EXPECT_EQ(tooLong, expandParagraphXml(tooLong).paragraph);
}

TEST(OdfPart, LeavesAPlaceholderThatHoldsAnObject) {
  const char* content = "#A|@@<text:tab/>@@#";
  Outcome outcome = expandParagraphXml(content);
  EXPECT_EQ(content, outcome.paragraph);
  EXPECT_EQ("placeholder #A|@@ @@# holds text:tab and is left as it is\n", outcome.warnings);
}

TEST(OdfPart, RecognisesAFlatDocumentByItsRoot) {
  EXPECT_TRUE(
      isFlatOdf("<?xml version=\"1.0\"?>\n<!-- a comment -->\n<o:document "
                "xmlns:o=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>"));
  EXPECT_FALSE(isFlatOdf("<office:document xmlns:office=\"urn:something:else\"/>"));
  EXPECT_FALSE(isFlatOdf("<!DOCTYPE html><html><body>#N#</body></html>"));
  EXPECT_FALSE(isFlatOdf("#N# plain text"));
}

namespace {

const std::string kSheetOpen =
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\">"
    "<office:body><office:spreadsheet><table:table table:name=\"S\"><table:table-row>";
const std::string kSheetClose =
    "</table:table-row></table:table></office:spreadsheet></office:body>"
    "</office:document-content>";

}  // namespace

TEST(OdfPart, ReadsASheetsTextCellsAndKeepsTheirStringValue) {
  static const struct {
    const char* cells;
    bool compress;
    const char* expected;  // null: unchanged
  } cases[] = {
      {"<table:table-cell office:value-type=\"string\" office:string-value=\"#N#\">"
       "<text:p>#N<text:s text:c=\"3\"/>#</text:p></table:table-cell>",
       false,
       "<table:table-cell office:value-type=\"string\" office:string-value=\"Kit   \">"
       "<text:p>Kit<text:s text:c=\"3\"/></text:p></table:table-cell>"},
      // Each paragraph is a line of the value, whose specials are written as references.
      {"<table:table-cell o:string-value='Sire:&#10;#SN#' xmlns:o=\"urn:oasis:names:tc:"
       "opendocument:xmlns:office:1.0\"><text:p>Sire:</text:p><text:p>Dam:<text:tab/>#DN"
       "<text:s text:c=\"20\"/>#</text:p></table:table-cell>",
       true,
       "<table:table-cell o:string-value='Sire:&#10;Dam:&#9;M&amp;M &quot;&lt;II&gt;&apos; Mia' "
       "xmlns:o=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"><text:p>Sire:</text:p>"
       "<text:p>Dam:<text:tab/>M&amp;M \"&lt;II&gt;' Mia</text:p></table:table-cell>"},
      // A cell's white space shows as written, and spaces at the end of the value are written
      // so that they show in any reader.
      {"<table:table-cell><text:p><text:span>#</text:span>N  #   x</text:p></table:table-cell>",
       false,
       "<table:table-cell><text:p><text:span>Kit<text:s text:c=\"2\"/></text:span><text:s/>  "
       "x</text:p></table:table-cell>"},
      // A formula's result, a number as shown, a comment and a shape are no text.
      {"<table:table-cell table:formula=\"of:=&quot;#N#&quot;\" office:value-type=\"string\" "
       "office:string-value=\"#N#\"><text:p>#N#</text:p></table:table-cell>"
       "<table:table-cell office:value-type=\"float\" office:value=\"5\"><text:p>#N#</text:p>"
       "</table:table-cell>"
       "<table:table-cell office:value-type=\"string\"><office:annotation><text:p>#N#</text:p>"
       "</office:annotation><text:p>#S</text:p></table:table-cell><table:table-cell>"
       "<text:p>N#</text:p></table:table-cell>",
       false, nullptr},
  };
  for (const auto& each : cases) {
    Family family;
    family.mia.setPrefix("M&M \"<II>'");
    PartExpansion result;
    std::string error;
    std::string part = kSheetOpen + each.cells + kSheetClose;
    EXPECT_TRUE(expandOdfPart(part, ViewSettings{&family.kit, each.compress, 0}, &result, &error))
        << error;
    std::string cells =
        result.changed
            ? result.bytes.substr(kSheetOpen.size(),
                                  result.bytes.size() - kSheetOpen.size() - kSheetClose.size())
            : std::string(each.cells);
    EXPECT_EQ(each.expected == nullptr ? each.cells : each.expected, cells) << each.cells;
  }
}

namespace {

// Names a photo's member as a package would, counting the photos named.
class CountingMembers : public PhotoMembers {
 public:
  std::string referenceTo(const Photo& photo) override {
    ++named;
    return std::string("Pictures/photo.") + photo.facts.extension();
  }
  int named = 0;
};

}  // namespace

TEST(OdfPart, FramesMarkedForAPhotoReceiveIt) {
  lynxvale_testing::PhotoFamily family;
  std::string tom;
  appendBase64(lynxvale_testing::jpegPhoto(200, 100), &tom);
  const std::string open =
      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
      "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><office:body><office:text><text:p>";
  const std::string close = "</text:p></office:text></office:body></office:document>";
  static const struct {
    std::string frame;
    std::string expected;
    const char* warning;
  } cases[] = {
      // Placed by an offset: fitted, and moved down by half the room left.
      {"<draw:frame svg:x=\"1cm\" svg:y=\"0.5cm\" svg:width=\"4cm\" svg:height=\"3cm\"><draw:image "
       "draw:mime-type=\"image/png\"><office:binary-data>iVBORw0K</office:binary-data>"
       "</draw:image><svg:title>#SI              #</svg:title><svg:desc>Tom &amp; "
       "me</svg:desc></draw:frame>",
       "<draw:frame svg:x=\"1cm\" svg:y=\"1cm\" svg:width=\"4cm\" svg:height=\"2cm\"><draw:image "
       "draw:mime-type=\"image/jpeg\"><office:binary-data>" +
           tom +
           "</office:binary-data></draw:image><svg:title>photos/tom.jpg    "
           "</svg:title><svg:desc>Tom "
           "&amp; me</svg:desc></draw:frame>",
       ""},
      // In the line: fitted only. The description counts too, and its text is a value's.
      {"<draw:frame svg:width=\"1.5in\" svg:height=\"1in\"><draw:image xlink:href=\"x.png\"/>"
       "<svg:desc> #I# </svg:desc></draw:frame>",
       "<draw:frame svg:width=\"1in\" svg:height=\"1in\"><draw:image xlink:href=\"x.png\"/>"
       "<svg:desc> ki  </svg:desc></draw:frame>",
       "a picture that links to x.png stays: a flat document holds a photo only in its data\n"},
      {"<draw:frame svg:width=\"1in\" svg:height=\"1in\"><draw:image><office:binary-data>AA"
       "</office:binary-data></draw:image><svg:title>Honey Bee</svg:title></draw:frame>",
       "", ""},
      // No image to show a photo: a chart keeps its place; its text is a placeholder's.
      {"<draw:frame svg:width=\"1in\" svg:height=\"1in\"><draw:object/><svg:title>#I#</svg:title>"
       "</draw:frame>",
       "<draw:frame svg:width=\"1in\" svg:height=\"1in\"><draw:object/><svg:title>ki </svg:title>"
       "</draw:frame>",
       ""},
  };
  for (const auto& c : cases) {
    PartExpansion result;
    std::string error;
    std::string part = open + c.frame + close;
    ASSERT_TRUE(expandOdfPart(part, family.settings(), &result, &error)) << error;
    std::string warnings;
    for (const std::string& warning : result.warnings) warnings += warning + "\n";
    EXPECT_EQ(warnings, c.warning) << c.frame;
    EXPECT_EQ(result.changed ? result.bytes : part,
              open + (c.expected.empty() ? c.frame : c.expected) + close);
  }
  // In a package the image names the photo's member; its type follows the photo.
  CountingMembers members;
  PartExpansion result;
  std::string error;
  std::string part =
      open +
      "<draw:frame svg:width=\"2cm\" svg:height=\"2cm\"><draw:image xlink:href=\"Pictures/a.gif\" "
      "draw:mime-type=\"image/gif\"/><svg:title>#I      #</svg:title></draw:frame>" +
      close;
  ASSERT_TRUE(expandOdfPart(part, family.settings(true), &result, &error, &members)) << error;
  EXPECT_EQ(result.bytes, open +
                              "<draw:frame svg:width=\"2cm\" svg:height=\"2cm\"><draw:image "
                              "xlink:href=\"Pictures/photo.png\" draw:mime-type=\"image/png\"/>"
                              "<svg:title>kit.png</svg:title></draw:frame>" +
                              close);
  EXPECT_EQ(members.named, 1);
}
