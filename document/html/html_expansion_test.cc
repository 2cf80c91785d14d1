// Tests of HTML templates through the text view: what the expanded page shows, read back with
// the same reader, in both modes, and values written in the page's encoding.
#include "document/html/html_expansion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/family_fixture.h"
#include "document/html/html_document.h"
#include "document/photo/picture.h"
#include "document/photo/test_photos.h"
#include "document/test_documents.h"
#include "document/text/unicode.h"

namespace {

// The paragraphs of `html` that hold more than white space, as UTF-8 lines, objects as '^',
// outer spaces dropped.
std::vector<std::string> linesOf(const std::string& html) {
  std::vector<std::string> lines;
  readHtmlParagraphs(html, htmlEncoding(html), [&](const HtmlParagraph& paragraph) {
    std::string line;
    for (const HtmlCharacter& c : paragraph) appendUtf8(c.object ? U'^' : c.character, &line);
    size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos) {
      lines.push_back(line.substr(first, line.find_last_not_of(' ') + 1 - first));
    }
  });
  return lines;
}

std::string expanded(const std::string& html, CatRecord* cat, bool compress) {
  std::string document;
  TextExpansion result;
  expandHtmlDocument(html, {cat, compress, 0}, &document, &result);
  EXPECT_TRUE(result.warnings.empty());
  return result.changed ? document : html;
}

// UTF-16 of UTF-8 text, in either byte order, with the byte-order mark.
std::string wide(const std::string& utf8, bool bigEndian) {
  std::u32string characters = decodeValue(utf8.c_str());
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  auto put = [&](char32_t unit) {
    char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  };
  for (char32_t c : characters) {
    if (c < 0x10000) {
      put(c);
    } else {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return bytes;
}

}  // namespace

TEST(HtmlExpansion, ShowsEveryValueInPlace) {
  Family family;
  family.kit.setColour("Br\xC3\xB6wn \xE2\x84\xA6 \xF0\x9F\x90\xB1");  // Bröwn Ω 🐱
  family.tom.setColour("Red {Lux} \\b0 & <White> \"it's\"");
  family.mia.setColour("Cr\xE8me");  // Windows-1252 in the data file
  const std::string html = lynxvale_testing::testDocument("old_formats.html");
  // Browsers collapse white space, so the padding of the first mode shows as one space.
  std::vector<std::string> expected = {
      "Certificate for Kit",
      "Name: Kit",
      "Sire: Grand Tom and dam: Mia",
      "Born: Un\xC2\xB7kno\xC2\xB7wn Reg. None",
      "Colour: Br\xC3\xB6wn \xE2\x84\xA6 \xF0\x9F\x90\xB1",
      "Sire's colour: Red {Lux} \\b0 & <White> \"it's\"",
      "Dam's colour: Cr\xC3\xA8me and her name again: Mia",
      "Litter #5 of the year, #1 in show. Zo\xC3\xAB's kittens.",
      "See the note1.",
      "^ ^ Grandparents:",
      "Grand Tom",
      "Mia",
      "Tab in a picture: Un kno.",
      "1Grandsire: Unknown Sire",
      "Footer: sire's colour Red {Lux} \\b0 & <White> \"it's\"",
  };
  for (bool compress : {false, true}) {
    std::vector<std::string> lines = linesOf(expanded(html, &family.kit, compress));
    std::vector<std::string> shown;
    for (const std::string& line : lines) {
      std::string squeezed;
      for (char c : line) {
        if (c != ' ' || squeezed.back() != ' ') squeezed.push_back(c);
      }
      shown.push_back(squeezed);
    }
    // A picture's last fill is a space before the full stop, gone in compress mode.
    expected[12] = compress ? "Tab in a picture: Un kno." : "Tab in a picture: Un kno .";
    EXPECT_EQ(shown, expected) << compress;
  }
}

TEST(HtmlExpansion, WritesValuesInThePagesEncoding) {
  Family family;
  family.kit.setName("Zo\xC3\xAB & <Co>");
  static const struct {
    const char* page;
    const char* expected;
  } cases[] = {
      {"<!DOCTYPE html><meta charset=utf-8><p>#N        #</p>",
       "<!DOCTYPE html><meta charset=utf-8><p>Zo\xC3\xAB &amp; &lt;Co&gt; </p>"},
      {"<!DOCTYPE html><p><b>#</b>N        #</p>",
       "<!DOCTYPE html><p><b>Zo&#235; &amp; &lt;Co&gt; </b></p>"},
      {"<html><p title=\"#N#\">#N\n\t#</p>", "<html><p title=\"#N#\">Zo&#235;  </p>"},
  };
  for (const auto& each : cases) EXPECT_EQ(expanded(each.page, &family.kit, false), each.expected);
}

TEST(HtmlExpansion, PicturesMarkedForAPhotoReceiveIt) {
  lynxvale_testing::PhotoFamily family;
  std::string kit = "data:image/png;base64,";
  appendBase64(lynxvale_testing::pngPhoto(100, 100), &kit);
  std::string tom = "data:image/jpeg;base64,";
  appendBase64(lynxvale_testing::jpegPhoto(200, 100), &tom);
  static const struct {
    const char* page;
    std::string expected;
  } cases[] = {
      // Fitted and centred in the picture's room; its other attributes stay.
      {"<img src=\"cat.png\" name=\"Cat\" alt=\"#I#\" align=\"left\" width=\"200\" height=\"100\">",
       "<img src=\"" + kit +
           "\" name=\"Cat\" alt=\"ki \" align=\"left\" width=\"100\" height=\"100\" "
           "hspace=\"50\">"},
      {"<IMG SRC=x.gif ALT=Sire TITLE='#SI     #' WIDTH=100 HEIGHT=300 VSPACE=2 />",
       "<IMG SRC=\"" + tom +
           "\" ALT=Sire TITLE='photos/t ' WIDTH=\"100\" HEIGHT=\"50\" VSPACE=\"127\" />"},
      // No sizes to fit: the photo shows as it is.
      {"<p><img title=\"#i#\"></p>", "<p><img title=\"ki \" src=\"" + kit + "\"></p>"},
      {"<img alt=\"Honey Bee\" src=\"keep.png\">", "<img alt=\"Honey Bee\" src=\"keep.png\">"},
      {"<!-- <img alt=\"#I#\"> --><script>'<img alt=\"#I#\">'</script>",
       "<!-- <img alt=\"#I#\"> --><script>'<img alt=\"#I#\">'</script>"},
      // Mia has no photo: the picture stays and its text is filled.
      {"<img alt=\"#DI#\" src=\"dam.png\" width=\"9\" height=\"9\">",
       "<img alt=\"    \" src=\"dam.png\" width=\"9\" height=\"9\">"},
  };
  for (const auto& c : cases) {
    std::string page = std::string("<!DOCTYPE html>") + c.page;
    std::string document;
    TextExpansion result;
    lynxvale_testing::Screen screen;
    expandHtmlDocument(page, family.settings(), &document, &result);
    EXPECT_EQ(result.changed ? document : page, "<!DOCTYPE html>" + c.expected) << c.page;
  }
  // Outside the restriction the picture stays, as its placeholder does.
  std::string page = "<!DOCTYPE html><img alt=\"#SI#\" src=\"s.png\">";
  std::string document;
  TextExpansion result;
  expandHtmlDocument(page, family.settings(false, "D"), &document, &result);
  EXPECT_FALSE(result.changed);
  expandHtmlDocument(page, family.settings(true, "D"), &document, &result);
  EXPECT_EQ(document, "<!DOCTYPE html><img alt=\"\" src=\"s.png\">");
  // A page in UTF-16 receives its photo in UTF-16.
  std::string wideDocument;
  expandHtmlDocument(wide(cases[0].page, true), family.settings(), &wideDocument, &result);
  EXPECT_TRUE(wideDocument == wide(cases[0].expected, true));
  // A picture's placeholder needs a cat as any other does.
  result = TextExpansion();
  expandHtmlDocument("<!DOCTYPE html><img alt=\"#SI#\">", {nullptr, false, 0, &family.photos},
                     &document, &result);
  EXPECT_TRUE(result.missingCat);
}

TEST(HtmlExpansion, WritesAPageInUtf16InUtf16) {
  Family family;
  family.kit.setName("Zo\xC3\xAB & \xF0\x9F\x90\xB1");  // Zoë & 🐱
  const std::string page =
      "<html><body bgcolor=\"#ffffff\"><p>\xC3\xA9 #N         #, <b>#</b>SN   # "
      "\xF0\x9F\x90\x88</p><p>###Heading###</p></body></html>";
  const std::string expected =
      "<html><body bgcolor=\"#ffffff\"><p>\xC3\xA9 Zo\xC3\xAB &amp; \xF0\x9F\x90\xB1     , "
      "<b>Grand  </b> \xF0\x9F\x90\x88</p><p>###Heading###</p></body></html>";
  for (bool bigEndian : {false, true}) {
    std::string document;
    TextExpansion result;
    expandHtmlDocument(wide(page, bigEndian), {&family.kit, false, 0}, &document, &result);
    ASSERT_TRUE(result.changed);
    EXPECT_TRUE(document == wide(expected, bigEndian)) << bigEndian;
  }
  // A lone surrogate and an odd last byte stay as they were.
  std::string odd = wide("<p>#N  #", false) + std::string("\x00\xD8", 2) + "x";
  std::string document;
  TextExpansion result;
  expandHtmlDocument(odd, {&family.kit, true, 0}, &document, &result);
  EXPECT_TRUE(document == wide("<p>Zo\xC3\xAB ", false) + std::string("\x00\xD8", 2) + "x");
}

TEST(HtmlExpansion, ReadsALongParagraphAsAShortOne) {
  // A paragraph is read in pieces of 1,024 characters: a placeholder, and the text before it that
  // its writing looks back at ("&am" would join the value into a reference), may lie across two.
  Family family;
  const std::string text = "&am#N  #p; <b>#</b>SN        \n #";
  const std::string alone = expanded("<p>" + text + "</p>", &family.kit, false);
  ASSERT_EQ(alone, "<p>&amp;amKit  p; <b>Grand Tom     </b></p>");
  for (size_t length = 1016; length < 1030; ++length) {
    std::string words(length, 'x');
    EXPECT_EQ(expanded("<p>" + words + text + "</p>", &family.kit, false),
              "<p>" + words + alone.substr(3))
        << length;
  }
}
