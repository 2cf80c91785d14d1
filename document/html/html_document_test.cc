// Tests of the HTML reader: what each paragraph shows, where each character came from, and
// replacements written back as HTML.
#include "document/html/html_document.h"

#include <gtest/gtest.h>

#include "document/test_documents.h"
#include "document/test_mutations.h"

namespace {

// What a paragraph shows: objects as '^', characters beyond ASCII as {N}.
std::string shownText(const HtmlParagraph& paragraph) {
  std::string text;
  for (const HtmlCharacter& c : paragraph) {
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
  return text;
}

// The paragraphs `html` shows, each ended by '|'.
std::string shown(const std::string& html) {
  std::string text;
  readHtmlParagraphs(html, htmlEncoding(html),
                     [&](const HtmlParagraph& paragraph) { text += shownText(paragraph) + '|'; });
  return text;
}

std::string replaced(const std::string& html, size_t number, uint32_t first, uint32_t last,
                     std::u32string text) {
  std::vector<Splice> splices;
  size_t seen = 0;
  HtmlEncoding encoding;
  std::vector<HtmlParagraph> paragraphs;
  encoding = htmlEncoding(html);
  readHtmlParagraphs(html, encoding,
                     [&](const HtmlParagraph& paragraph) { paragraphs.push_back(paragraph); });
  for (const HtmlParagraph& paragraph : paragraphs) {
    if (seen++ == number) replaceInHtml(paragraph, first, last, text, encoding, &splices);
  }
  return applySplices(html, splices);
}

}  // namespace

TEST(HtmlDocument, ShowsTheTextOfEachParagraph) {
  static const struct {
    const char* html;
    const char* paragraphs;
  } cases[] = {
      {"<p>Name: <b>#</b>N   #</p><p>x</p>", "Name: #N   #|x|"},
      {"<p>Sire: #S<i>N</i>    \n\t\t #</p>", "Sire: #SN        #|"},
      {"a\r\nb\rc\td\fe", "a b c d e|"},
      {"<body link=\"#000080\"><a href=\"#W  #\" title='#N#'>#W  #</a>", "#W  #|"},
      {"<img alt=\"a > b\">text<a title='x>y' data-x=a>b>t</a>", "^textb>t|"},
      {"a<!-- #N# <p> -->b<!--c", "ab|"},
      {"a<!DOCTYPE html>b<?php echo 1 ?>c", "abc|"},
      {"<script>if (a<b) x=\"#N#\"; // </p></script >t<style>p{color:#000080}</STYLE>u", "tu|"},
      {"<div>a<span>b</span></div><li>c<br>d<br/>e<input type=text>f</li>", "ab|c^d^e^f|"},
      {"x<svg><text>#N#</text></svg>y<textarea>#N#</textarea>z<video src=a />w", "x^y^z^w|"},
      {"a < b <3 </ c", "a < b <3 </ c|"},
      {"<table><tr><td>#SN#</td><td>#DN#</td></tr></table>", "#SN#|#DN#|"},
      {"<p>open <b>tag", "open tag|"},
      {"<title>Pedigree of #N#</title><p>x", "Pedigree of #N#|x|"},
  };
  for (const auto& each : cases) EXPECT_EQ(shown(each.html), each.paragraphs) << each.html;
}

TEST(HtmlDocument, DecodesReferencesAndTheDeclaredCharset) {
  static const struct {
    const char* html;
    const char* paragraphs;
  } cases[] = {
      {"&amp;&lt;&gt;&quot;&nbsp;&eacute;&#233;&#xE9;&#XE9&#150;&apos;&Omega;",
       "&<>\"{160}{233}{233}{233}{233}{8211}'{937}|"},
      {"&bogus; & x &#; &#x; &amp", "&bogus; & x &#; &#x; &amp|"},
      {"&#0;&#xD800;&#1114112;", "{65533}{65533}{65533}|"},
      {"<meta charset=\"utf-8\"><p>Zo\xc3\xab \xeb", "Zo{235} {235}|"},
      {"<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\"/><p>\xc3\xab",
       "{235}|"},
      {"\xEF\xBB\xBF<p>\xc3\xab", "{235}|"},
      {"<p>\xc3\xab \x93", "{195}{171} {8220}|"},
      {"<meta charset=iso-8859-2><p>\xa3", "{321}|"},
      {"<meta charset=shift_jis><p>\xa3", "{163}|"},
      {"<body><meta charset=utf-8><p>\xc3\xab", "{195}{171}|"},
  };
  for (const auto& each : cases) EXPECT_EQ(shown(each.html), each.paragraphs) << each.html;
}

TEST(HtmlDocument, KnowsWhereEachCharacterCameFrom) {
  std::string html = "<meta charset=utf-8><p>#<b>&amp;</b>\r\n\xc3\xab&#35;</p>";
  std::vector<std::string> pieces;
  readHtmlParagraphs(html, htmlEncoding(html), [&](const HtmlParagraph& paragraph) {
    for (const HtmlCharacter& c : paragraph)
      pieces.push_back(html.substr(c.begin, c.end - c.begin));
  });
  EXPECT_EQ(pieces, (std::vector<std::string>{"#", "&amp;", "\r\n", "\xc3\xab", "&#35;"}));
}

TEST(HtmlDocument, WritesReplacementsAsHtml) {
  static const struct {
    const char* html;
    uint32_t first, last;
    std::u32string text;
    const char* expected;
  } cases[] = {
      {"<p>Name: <b>#</b>N   #</p>", 6, 11, U"Kit   ", "<p>Name: <b>Kit   </b></p>"},
      {"<p>#S<i>N</i>  \n  #</p>", 0, 8, U"Mia & Co <II>", "<p>Mia &amp; Co &lt;II&gt;<i></i></p>"},
      {"<p>#N \"'#</p>", 0, 5, U"\"O'Neil\"", "<p>&quot;O&#39;Neil&quot;</p>"},
      {"<p>#N   #</p>", 0, 5, U"Zo\u00EB\U0001F431", "<p>Zo&#235;&#128049;</p>"},
      {"<meta charset=utf-8><p>#N   #</p>", 0, 5, U"Zo\u00EB\U0001F431",
       "<meta charset=utf-8><p>Zo\xc3\xab\xf0\x9f\x90\xb1</p>"},
      {"<p>&#35;N\r\n&nbsp;#</p>", 0, 4, U"Ki", "<p>Ki</p>"},
      // What stood before the placeholder must not join what replaces it into markup.
      {"<p>a<#N  #b>", 2, 6, U"Grand", "<p>a&lt;Grandb>"},
      {"<p></#N  #>", 2, 6, U"", "<p>&lt;/>"},
      {"<p>&am#N  #p;", 3, 7, U"", "<p>&amp;amp;"},
      {"<p>&#N  #", 1, 5, U"lt;", "<p>&amp;lt;"},
      {"<p>&#12#N  #", 1, 5, U"3", "<p>&#12;3"},
      {"<p>x #N  #", 2, 6, U"Kit", "<p>x Kit"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(replaced(each.html, 0, each.first, each.last, each.text), each.expected) << each.html;
  }
}

TEST(HtmlDocument, KnowsAPageByItsFirstMarkup) {
  static const struct {
    const char* bytes;
    bool html;
  } cases[] = {
      {"<!DOCTYPE html>", true},
      {"<!doctype HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">", true},
      {"\xEF\xBB\xBF \r\n\t<html lang=en>", true},
      {"<HTML>", true},
      {"<html", true},
      {"<htmlx>", false},
      {"<!DOCTYPE htmlx>", false},
      {"text <html>", false},
      // Saved pages, XHTML and fragments: the first element tells.
      {"<?xml version=\"1.0\"?><html>", true},
      {"<!-- saved from url=(0014)about:internet -->\r\n<html>", true},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 "
       "Strict//EN\" \"xhtml1-strict.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\">",
       true},
      {"<!DOCTYPE HTML PUBLIC \"x\"><!-- c --><!-- d -->", true},
      {"\n<p>Sire: #SN#</p>", true},
      {"<DIV class=x>", true},
      {"<table><tr><td>#N#", true},
      {"<h1>", true},
      {"</p>", false},
      {"<!-- never closed <p>", false},
      {"<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\">", false},
      {"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"><svg>", false},
      {"<?xml version=\"1.0\"?><w:wordDocument>", false},
      {"<?xml version=\"1.0\"?><office:document>", false},
      {"<paragraph>#N#</paragraph>", false},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(isHtml(reinterpret_cast<const unsigned char*>(each.bytes), strlen(each.bytes)),
              each.html)
        << each.bytes;
  }
  // UTF-16 by its byte-order mark, in either order.
  auto wide = [](const std::string& ascii, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
  };
  static const struct {
    const char* ascii;
    bool html;
  } wideCases[] = {
      {"<p>#N#</p>", true},
      {"<!-- saved --> <body>", true},
      {"<svg>", false},
  };
  for (const auto& each : wideCases) {
    for (bool bigEndian : {false, true}) {
      std::string bytes = wide(each.ascii, bigEndian);
      EXPECT_EQ(isHtml(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
                each.html)
          << each.ascii << " " << bigEndian;
    }
  }
  // A character beyond ASCII is no markup.
  std::string bytes("\xFF\xFE<\x01p\0", 6);
  EXPECT_FALSE(isHtml(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

TEST(HtmlDocument, ReadsWhatLibreOfficeWrote) {
  std::string html = lynxvale_testing::testDocument("old_formats.html");
  ASSERT_FALSE(html.empty());
  std::string withHash;
  readHtmlParagraphs(html, htmlEncoding(html), [&](const HtmlParagraph& paragraph) {
    std::string text = shownText(paragraph);
    if (text.find('#') != std::string::npos) withHash += text + "|";
  });
  // LibreOffice wraps its lines at about 70 characters, also inside a placeholder, and indents
  // with tabs: each counts as a space.
  EXPECT_EQ(withHash,
            "  Certificate for #N                    #|"
            "Name: #N                        #|"
            "Sire: #SN                      # and dam: #DN                    #|"
            "Born: #A|@@{183}@@@{183}@@@@# Reg. #R             #|"
            "Colour: #C                              #|"
            "Sire's colour: #SC                                        #|"
            "Dam's colour: #DC                    # and her name again: #DN          #|"
            "Litter #5 of the year, #1 in show. Zo{235}'s kittens.|"
            "#SN                             #|"
            "#DN                             #|"
            "Tab in a picture: #A|@@ @@@#.|"
            "1Grandsire:  #SSN                    #|"
            "  Footer: sire's colour #SC                              #|");
}

TEST(HtmlDocument, SurvivesDamagedFiles) {
  const std::string original = lynxvale_testing::testDocument("old_formats.html");
  const std::vector<std::string> fragments = {"<",
                                              ">",
                                              "\"",
                                              "'",
                                              "&",
                                              "&#",
                                              "&#x",
                                              "&#99999999999;",
                                              "&amp",
                                              "<!--",
                                              "-->",
                                              "<script>",
                                              "</script",
                                              "<svg>",
                                              "<b ",
                                              "</",
                                              "<!",
                                              "<?",
                                              "\r",
                                              "\xc3",
                                              "\xf0\x9f",
                                              "#",
                                              "<meta charset=utf-8>",
                                              "<meta charset=koi8-r>"};
  lynxvale_testing::Mutator mutator(13);
  for (int round = 0; round < 2000; ++round) {
    std::string html = mutator.mutate(original, fragments);
    std::vector<Splice> splices;
    std::vector<HtmlParagraph> paragraphs;
    HtmlEncoding encoding = htmlEncoding(html);
    readHtmlParagraphs(html, encoding,
                       [&](const HtmlParagraph& paragraph) { paragraphs.push_back(paragraph); });
    uint32_t lastEnd = 0;
    for (const HtmlParagraph& paragraph : paragraphs) {
      for (const HtmlCharacter& c : paragraph) {
        ASSERT_LE(lastEnd, c.begin);
        ASSERT_LT(c.begin, c.end);
        ASSERT_LE(c.end, html.size());
        lastEnd = c.end;
      }
      replaceInHtml(paragraph, 0, static_cast<uint32_t>(paragraph.size() - 1), U"<\u00EB>",
                    encoding, &splices);
    }
    EXPECT_FALSE(applySplices(html, splices).empty() && !html.empty() && paragraphs.empty());
  }
}
