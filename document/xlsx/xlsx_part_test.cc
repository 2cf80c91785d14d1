// Tests of SpreadsheetML parts: what shared strings, inline strings and headers become for the
// family of Kit.
#include "document/xlsx/xlsx_part.h"

#include <gtest/gtest.h>

#include <string>

#include "document/family_fixture.h"

namespace {

const std::string kOpen =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:x=\"http://purl.oclc.org/ooxml/spreadsheetml/main\">";
const std::string kClose = "</worksheet>";

struct Outcome {
  std::string content;  // the part's content after the expansion
  std::string warnings;
};

Outcome expandContent(Family& family, const std::string& content, bool compress = false,
                      const char* restriction = "") {
  PartExpansion result;
  std::string error;
  std::string part = kOpen + content + kClose;
  ViewSettings settings{&family.kit, compress, parseBranch(restriction)};
  EXPECT_TRUE(expandXlsxPart(part, settings, &result, &error)) << error;
  Outcome outcome{content, {}};
  for (const std::string& warning : result.warnings) outcome.warnings += warning + "\n";
  if (!result.changed) return outcome;
  outcome.content =
      result.bytes.substr(kOpen.size(), result.bytes.size() - kOpen.size() - kClose.size());
  return outcome;
}

struct Case {
  const char* content;
  bool compress;
  const char* restriction;
  const char* expected;  // null: unchanged
};

void expectCases(Family& family, const Case* cases, size_t count) {
  for (size_t each = 0; each < count; ++each) {
    const Case& c = cases[each];
    Outcome outcome = expandContent(family, c.content, c.compress, c.restriction);
    EXPECT_EQ(c.expected == nullptr ? c.content : c.expected, outcome.content) << c.content;
    EXPECT_EQ("", outcome.warnings) << c.content;
  }
}

}  // namespace

TEST(XlsxPart, ReadsEachStringAsAParagraph) {
  static const Case cases[] = {
      // A changed text keeps its padding for every reader.
      {"<sst><si><t>#N   #</t></si></sst>", false, "",
       "<sst><si><t xml:space=\"preserve\">Kit   </t></si></sst>"},
      {"<sst><si><t xml:space=\"default\">Sire: #SN         #</t></si></sst>", true, "",
       "<sst><si><t xml:space=\"preserve\">Sire: Grand Tom</t></si></sst>"},
      // Rich text: the value takes the run of the '#'.
      {"<sst><si><r><rPr><b/></rPr><t>#</t></r><r><t>SN         #</t></r></si></sst>", false, "",
       "<sst><si><r><rPr><b/></rPr><t xml:space=\"preserve\">Grand Tom    </t></r>"
       "<r><t xml:space=\"preserve\"></t></r></si></sst>"},
      // A phonetic guide is no text.
      {"<sst><si><t>#N#</t><rPh sb=\"0\" eb=\"1\"><t>#SN#</t></rPh><phoneticPr fontId=\"1\"/>"
       "</si></sst>",
       false, "",
       "<sst><si><t xml:space=\"preserve\">Ki </t><rPh sb=\"0\" eb=\"1\"><t>#SN#</t></rPh>"
       "<phoneticPr fontId=\"1\"/></si></sst>"},
      // Strict SpreadsheetML under a prefix of its own.
      {"<x:sst><x:si><x:t>#N#</x:t></x:si></x:sst>", false, "",
       "<x:sst><x:si><x:t xml:space=\"preserve\">Ki </x:t></x:si></x:sst>"},
      // An inline string, here in CDATA, which is closed around the value.
      {"<sheetData><row><c t=\"inlineStr\"><is><t><![CDATA[<#N  #>]]></t></is></c></row>"
       "</sheetData>",
       false, "",
       "<sheetData><row><c t=\"inlineStr\"><is><t xml:space=\"preserve\"><![CDATA[<]]>Kit  "
       "<![CDATA[>]]></t></is></c></row></sheetData>"},
      // Formulas, their results and numbers are no text; a string never runs into the next.
      {"<sheetData><row><c><f>\"#N#\"&amp;A2</f><v>#N#</v></c><c t=\"s\"><v>0</v></c></row>"
       "</sheetData>",
       false, "", nullptr},
      {"<sst><si><t>#S</t></si><si><t>N#</t></si></sst>", false, "", nullptr},
      {"<sst><si><t>Litter #5</t></si><si><t>##</t></si><si><t>#,##0.00</t></si></sst>", true,
       "", nullptr},
      // Outside the restriction: kept, or left out with compress.
      {"<sst><si><t>[#DN  #]</t></si></sst>", false, "S", nullptr},
      {"<sst><si><t>[#DN  #]</t></si></sst>", true, "S",
       "<sst><si><t xml:space=\"preserve\">[]</t></si></sst>"},
  };
  Family family;
  expectCases(family, cases, std::size(cases));
}

TEST(XlsxPart, ReadsHeadersAndFootersWithoutTheirCodes) {
  static const Case cases[] = {
      {"<headerFooter><oddHeader>&amp;C#N  #&amp;R&amp;P</oddHeader></headerFooter>", false, "",
       "<headerFooter><oddHeader>&amp;CKit  &amp;R&amp;P</oddHeader></headerFooter>"},
      // Codes that format take no room and stay; the value goes where the '#' was.
      {"<headerFooter><evenFooter>&amp;L#&amp;\"Arial,Bold\"&amp;BSN     #&amp;B</evenFooter>"
       "</headerFooter>",
       false, "",
       "<headerFooter><evenFooter>&amp;LGrand To &amp;\"Arial,Bold\"&amp;B&amp;B</evenFooter>"
       "</headerFooter>"},
      // && is one '&', which a picture copies.
      {"<headerFooter><firstHeader>#SA|@@&amp;&amp;@@#</firstHeader></headerFooter>", false, "",
       "<headerFooter><firstHeader>    12&amp;&amp;Ma </firstHeader></headerFooter>"},
      // A digit after a font size would become part of it.
      {"<headerFooter><oddHeader>&amp;16#SA      #</oddHeader></headerFooter>", true, "",
       "<headerFooter><oddHeader>&amp;16 12Mar94</oddHeader></headerFooter>"},
      {"<headerFooter><oddHeader>&amp;16#DN#5</oddHeader></headerFooter>", true, "S",
       "<headerFooter><oddHeader>&amp;16 5</oddHeader></headerFooter>"},
      {"<headerFooter><oddHeader>&amp;16#SN      #5</oddHeader></headerFooter>", true, "",
       "<headerFooter><oddHeader>&amp;16Grand Tom5</oddHeader></headerFooter>"},
      // A section begins where the last ends: no placeholder runs across, nor across a
      // field's code or a font.
      {"<headerFooter><oddHeader>&amp;L#N&amp;C#</oddHeader></headerFooter>", false, "", nullptr},
      {"<headerFooter><oddHeader>#&amp;\"Font#1\"N#&amp;12#</oddHeader></headerFooter>", false, "",
       "<headerFooter><oddHeader>Ki &amp;\"Font#1\"&amp;12#</oddHeader></headerFooter>"},
  };
  Family family;
  expectCases(family, cases, std::size(cases));
}

TEST(XlsxPart, LeavesAPlaceholderThatHoldsAField) {
  Family family;
  const char* content = "<headerFooter><oddHeader>#A|@@&amp;P@@#</oddHeader></headerFooter>";
  Outcome outcome = expandContent(family, content);
  EXPECT_EQ(content, outcome.content);
  EXPECT_EQ("placeholder #A|@@ @@# holds &P and is left as it is\n", outcome.warnings);
}

TEST(XlsxPart, EscapesWhatTheFormatsGiveAMeaning) {
  Family family;
  family.mia.setPrefix("M&M <II>");
  family.tom.setName("T_x0041_m");
  static const Case cases[] = {
      {"<sst><si><t>#DN            #</t></si></sst>", true, "",
       "<sst><si><t xml:space=\"preserve\">M&amp;M &lt;II&gt; Mia</t></si></sst>"},
      {"<headerFooter><oddHeader>#DN            #</oddHeader></headerFooter>", true, "",
       "<headerFooter><oddHeader>M&amp;&amp;M &lt;II&gt; Mia</oddHeader></headerFooter>"},
      // _xHHHH_ is a character in SpreadsheetML; a value's own is written as text.
      {"<sst><si><t>#SN            #</t></si></sst>", true, "",
       "<sst><si><t xml:space=\"preserve\">Grand T_x005F_x0041_m</t></si></sst>"},
  };
  expectCases(family, cases, std::size(cases));
}

TEST(XlsxPart, RefusesWhatItCannotRead) {
  static const struct {
    const char* part;
    const char* error;
  } cases[] = {
      {"<!DOCTYPE sst [<!ENTITY a \"#N#\"><!ENTITY b \"&a;&a;&a;&a;\">]><sst><si><t>&b;</t></si>"
       "</sst>",
       "declares entities of its own"},
      {"<sst><si><t>#N#</si></sst>", "is not well-formed XML (line 1: mismatched tag)"},
  };
  for (const auto& c : cases) {
    Family family;
    PartExpansion result;
    std::string error;
    EXPECT_FALSE(expandXlsxPart(c.part, ViewSettings{&family.kit, false, 0}, &result, &error))
        << c.part;
    EXPECT_EQ(c.error, error) << c.part;
  }
}
