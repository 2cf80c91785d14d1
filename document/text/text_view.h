// The text a reader of a document sees, one paragraph at a time, and the placeholders found in
// it. A container hands over its paragraphs as characters that know where they came from and
// takes back, for every placeholder, the characters that replace it; nothing here knows a
// container's markup or archive.
#ifndef LYNXVALE_DOCUMENT_TEXT_TEXT_VIEW_H_
#define LYNXVALE_DOCUMENT_TEXT_TEXT_VIEW_H_

#include <cstdint>
#include <string>
#include <vector>

#include "document/core/branch.h"

struct CatRecord;
class PhotoSource;

// How a character of the view shows.
enum class Look : uint8_t {
  kShown,   // a reader sees it; the scan reads it and counts it
  kHidden,  // in the source but not shown (white space a word processor drops): the scan skips
            // it, and it goes when a placeholder around it is replaced
  kObject,  // a tab, a break, a picture, a field: one character no placeholder may swallow
};

// What the scan reads for an object: above 255, so it stops a scan before a '|'.
constexpr char32_t kObjectCharacter = 0xFFFC;

struct ViewCharacter {
  char32_t character;  // as shown: collapsed white space reads ' ', an object kObjectCharacter
  Look look;
  uint32_t token;   // the container's source token, in its own numbering
  uint32_t offset;  // where in that token, in the container's own measure
};

using Paragraph = std::vector<ViewCharacter>;

// A closed placeholder to be replaced: the characters from `first` to `last` (indexes into the
// paragraph, both '#' included, hidden characters between them too) give way to `text`, which
// goes where the opening '#' stood.
struct PlaceholderEdit {
  uint32_t first;
  uint32_t last;
  std::u32string text;
};

// A closed placeholder left as it is because the characters from `first` to `last` hold the
// object at index `object`.
struct HeldObject {
  uint32_t first;
  uint32_t last;
  uint32_t object;
};

struct ViewSettings {
  CatRecord* start = nullptr;  // the cat every placeholder starts from, or none
  bool compress = false;
  BranchCode restriction = 0;
  // Where a picture marked for a photo finds it; none leaves every picture as it is.
  PhotoSource* photos = nullptr;
};

struct ParagraphExpansion {
  std::vector<PlaceholderEdit> edits;  // in the paragraph's order
  std::vector<HeldObject> held;
  // A closed placeholder named a cat's data while `start` was none; the scan stopped there.
  bool missingCat = false;
};

// Scans the shown characters of `paragraph` for placeholders by the rules of raw templates,
// with room counted in characters, but for one: a placeholder that names no value ("##",
// "# #", "#SD#") is none, and the scan goes on after it. Text that is no placeholder
// is never removed, in either mode: an unclosed scan yields no edit. In compress mode a
// placeholder outside the restriction gives an edit with empty text.
ParagraphExpansion expandParagraph(const Paragraph& paragraph, const ViewSettings& settings);

#endif  // LYNXVALE_DOCUMENT_TEXT_TEXT_VIEW_H_
