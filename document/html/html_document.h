// HTML pages by their text: a tokenizer for tags, comments and character references, the text
// each paragraph shows with the bytes every character came from, and replacements written as
// HTML.
#ifndef LYNXVALE_DOCUMENT_HTML_HTML_DOCUMENT_H_
#define LYNXVALE_DOCUMENT_HTML_HTML_DOCUMENT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/text/character_window.h"
#include "document/text/splices.h"

// One character a paragraph shows.
struct HtmlCharacter {
  char32_t character;  // white space of the source reads as a space
  uint32_t begin;      // the bytes it came from: a byte, a UTF-8 sequence, "&amp;", "\r\n" ...
  uint32_t end;
  bool object;        // a line break, a picture, a form field: one character no placeholder takes
  bool unterminated;  // a numeric reference written without its ';' ("&#233")
};

// A paragraph's characters, all of them or those from some index on.
using HtmlParagraph = CharacterWindow<HtmlCharacter>;

// The longest name of a character reference that writing a placeholder's value may have to
// keep apart from the letters before it.
constexpr uint32_t kHtmlLongestReferenceName = 33;
// How many characters before a placeholder's '#' `replaceInHtml` may look at: back to the '&'
// of a name of that length that ends just before the '#', with room to spare.
constexpr uint32_t kHtmlLookBack = kHtmlLongestReferenceName + 3;

// Whether the file is an HTML page or a fragment of one: after a byte-order mark (UTF-8 or
// UTF-16), white space, an XML declaration, comments and any doctype, its first element is one
// of HTML's (`<html`, `<body`, `<p`, `<div`...), in any case; or its doctype is HTML's
// (`<!DOCTYPE html`). XHTML is HTML here; other XML, SVG included, is not.
bool isHtml(const unsigned char* bytes, size_t size);

// 1 when the bytes begin with UTF-16's big-endian byte-order mark, -1 with its little-endian
// one, else 0.
int utf16ByteOrder(std::string_view bytes);

struct CodePage;

// How the page's text is written.
struct HtmlEncoding {
  bool utf8 = false;                   // UTF-8, as a byte-order mark or the declared charset says
  const CodePage* codePage = nullptr;  // else this code page (null: Windows-1252)
};

// The page's encoding: UTF-8 after a UTF-8 byte-order mark or when the page declares it
// (`<meta charset>`, or a Content-Type `<meta http-equiv>` before the body), else the
// single-byte code page it declares, else Windows-1252.
HtmlEncoding htmlEncoding(std::string_view html);

// Reads `html` written in `encoding` and hands over the text of every paragraph it shows, in
// pieces as it is read: each call gives the paragraph's next characters, and `ends` says that
// the paragraph ends with them. Block elements end paragraphs; inline elements, comments and
// end tags are zero width; the contents of script, style and the like show nothing; line ends
// and tabs read as spaces, one character each (a CR LF too), never collapsed. Attributes are
// never text. Never fails.
void readHtmlText(
    std::string_view html, HtmlEncoding encoding,
    const std::function<void(const std::vector<HtmlCharacter>& characters, bool ends)>& piece);

// The same, every paragraph that shows anything handed over whole.
void readHtmlParagraphs(std::string_view html, HtmlEncoding encoding,
                        const std::function<void(const HtmlParagraph&)>& paragraph);

// The splices that replace the characters `first` to `last` of `paragraph` (a placeholder, both
// '#' included) by `text`: the text goes where `first` stood, inside its elements, and the other
// characters leave theirs, whose tags stay. `paragraph` holds the characters from
// kHtmlLookBack before `first` (or from the paragraph's start) to `last`.
void replaceInHtml(const HtmlParagraph& paragraph, uint32_t first, uint32_t last,
                   std::u32string_view text, HtmlEncoding encoding, std::vector<Splice>* splices);

// Appends `text` as HTML text: & < > " ' as references, every character beyond ASCII in UTF-8
// when the page is, else as a numeric reference.
void appendHtmlText(std::u32string_view text, HtmlEncoding encoding, std::string* out);

// An attribute of a start tag: its name as written and where its value stands, between its
// quotes if it has them.
struct HtmlAttribute {
  std::string_view name;
  uint32_t valueBegin;
  uint32_t valueEnd;
  bool quoted;
};

// The start tag of a picture (an img element) that a reader of the page sees.
struct HtmlImage {
  uint32_t begin;  // the tag's '<'
  uint32_t end;    // after its '>'
  bool selfClosing;
  std::vector<HtmlAttribute> attributes;

  // The attribute named so (any case), or null.
  const HtmlAttribute* find(std::string_view lowered) const;
};

// Hands over every img start tag of the page, in order; those in comments and in the contents
// of script, style and the like are no pictures.
void readHtmlImages(std::string_view html, const std::function<void(const HtmlImage&)>& image);

// An attribute's value as written with its character references read, in UTF-8.
std::string htmlAttributeText(std::string_view value, HtmlEncoding encoding);

#endif  // LYNXVALE_DOCUMENT_HTML_HTML_DOCUMENT_H_
