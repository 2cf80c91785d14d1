// Tests of RTF templates through the text view: what the expanded document shows, read back
// with the same reader, in both modes and under a restriction.
#include "document/rtf/rtf_expansion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/family_fixture.h"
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
