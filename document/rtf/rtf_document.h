// RTF documents by their text: a tokenizer for groups, control words and symbols, the text each
// paragraph shows with the bytes every character came from, and replacements written as RTF.
#ifndef LYNXVALE_DOCUMENT_RTF_RTF_DOCUMENT_H_
#define LYNXVALE_DOCUMENT_RTF_RTF_DOCUMENT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/text/character_window.h"
#include "document/text/splices.h"

// One character a paragraph shows.
struct RtfCharacter {
  char32_t character;  // an object keeps the code of what it stands for ('\t' for \tab)
  uint32_t begin;      // the bytes it came from: a text byte, "\'e9", "\u233\'e9", "\{" ...
  uint32_t end;
  uint8_t fallback;  // the \uc in effect: fallback characters a \uN written here needs
  bool object;       // a tab, a break, a picture, a footnote: one character no placeholder takes
  bool afterWord;    // it follows a control word that ended without a space: text put in its
                     // place would run on into the word
};

// A paragraph's characters, all of them or those from some index on.
using RtfParagraph = CharacterWindow<RtfCharacter>;

// Whether the file begins as RTF does.
bool isRtf(const unsigned char* bytes, size_t size);

// Reads `rtf` and hands over the text of every paragraph it shows, in pieces as it is read:
// the paragraphs of the body, headers and footers, footnotes, comments and text boxes, each
// story's paragraphs apart. Each call gives the next characters of the paragraph now read in
// `story`, which counts how deep the story lies (0 for the body; a footnote read inside a
// paragraph of the body is 1, and that paragraph goes on after the footnote's end, where the
// footnote is one object); `ends` says that the paragraph ends with them. Formatting, fields and
// groups are zero width; tables, pictures, field instructions, bookmarks and every other
// destination that shows no text are passed over. Never fails: damage such as unbalanced braces
// is read as RTF readers read it.
void readRtfText(std::string_view rtf,
                 const std::function<void(const std::vector<RtfCharacter>& characters, size_t story,
                                          bool ends)>& piece);

// The same, every paragraph that shows anything handed over whole, once complete (a footnote's
// paragraphs before the paragraph that holds it).
void readRtfParagraphs(std::string_view rtf,
                       const std::function<void(const RtfParagraph&)>& paragraph);

// The splices that replace the characters `first` to `last` of `paragraph` (a placeholder, both
// '#' included) by `text`: the text goes where `first` stood, in its group and formatting, and
// the other characters leave their groups, which stay. `paragraph` holds at least the
// characters from `first` to `last`.
void replaceInRtf(const RtfParagraph& paragraph, uint32_t first, uint32_t last,
                  std::u32string_view text, std::vector<Splice>* splices);

// Appends `text` as RTF text: '\', '{' and '}' escaped, every character beyond ASCII as \uN (a
// signed 16-bit number, two for a character beyond the BMP) with `fallback` question marks.
void appendRtfText(std::u32string_view text, unsigned fallback, std::string* out);

#endif  // LYNXVALE_DOCUMENT_RTF_RTF_DOCUMENT_H_
