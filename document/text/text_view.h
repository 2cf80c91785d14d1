// The text a reader of a document sees, one paragraph at a time, and the placeholders found in
// it. A container hands over a paragraph's characters in order, as they are read, and takes
// back, for every placeholder, the characters that replace it; it keeps only the characters a
// placeholder may still reach. Nothing here knows a container's markup or archive.
#ifndef LYNXVALE_DOCUMENT_TEXT_TEXT_VIEW_H_
#define LYNXVALE_DOCUMENT_TEXT_TEXT_VIEW_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/core/branch.h"
#include "document/core/placeholder_scan.h"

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

// The scan of one paragraph for placeholders by the rules of raw templates, with room counted
// in characters, given the characters that show one at a time, in order, but for one: a
// placeholder that names no value ("##", "# #", "#SD#") is none, and the scan goes on after it
// as after any placeholder, so its closing '#' opens nothing. It keeps none of the characters:
// the container keeps those from the open placeholder's '#' on and, when `take` reports a closed
// one, settles it with them (`settlePlaceholder`). A scan goes on after the character at which
// the previous one stopped, so every character is taken once.
class PlaceholderSearch {
 public:
  // Takes the paragraph's character at `index`; hidden characters are not given, objects are.
  // Returns true when it closes a placeholder, whose characters are those from `opening()` to
  // `index` (hidden ones between them too); `object()` is then the first object among them, or
  // kNoObject. An unclosed scan yields nothing.
  bool take(char32_t character, bool object, uint32_t index) {
    if (!scanner_) {
      if (character != '#' || object) return false;
      opening_ = index;
      object_ = kNoObject;
      scanner_.emplace(nullptr, unusedValues_);
      return false;
    }
    if (object && object_ == kNoObject) object_ = index;
    PlaceholderScanner::Step step = scanner_->take(object ? kObjectCharacter : character);
    if (step == PlaceholderScanner::Step::kMore &&
        scanner_->result().count < kMaxPlaceholderDistance) {
      return false;
    }
    // "###Heading###", "$#,##0": one that names no value cannot be what the writer meant. It
    // stays as text, and no '#' of it pairs with a later one ("## and #" would read as A, N and
    // D).
    bool closed = step == PlaceholderScanner::Step::kClosed && scanner_->result().namesValue;
    scanner_.reset();
    return closed;
  }

  // The paragraph ends: an open placeholder stays unclosed.
  void end() { scanner_.reset(); }

  // Whether a placeholder is open: the characters from `opening()` on may still belong to it.
  bool open() const { return scanner_.has_value(); }
  // The '#' of the open placeholder, or of the one just closed.
  uint32_t opening() const { return opening_; }
  uint32_t object() const { return object_; }

  static constexpr uint32_t kNoObject = UINT32_MAX;

 private:
  // The letters are read without a cat: what a placeholder says is worked out when it closes,
  // and the scan only needs to know where it ends, which no cat changes.
  static ValueBuffer unusedValues_;
  std::optional<PlaceholderScanner> scanner_;
  uint32_t opening_ = 0;
  uint32_t object_ = kNoObject;
};

// What becomes of a closed placeholder.
enum class Settled : uint8_t {
  kKept,      // it stays as it is: outside the restriction, in length-preserving mode
  kReplaced,  // it gives way to the text (empty: it is left out)
  kHeld,      // it holds an object and stays as it is, with a warning
  kNeedsCat,  // it names a cat's data or a parent while no cat is selected
};

// Settles the closed placeholder whose characters as shown are `shown[0]` (its '#') to
// `shown[count]` (the closing one), objects as kObjectCharacter, and sets `text` to what
// replaces it. Its value is worked out here from the characters, in `values`, so that
// placeholders of other paragraphs read in between cannot have changed it.
Settled settlePlaceholder(const char32_t* shown, uint32_t count, bool holdsObject,
                          const ViewSettings& settings, ValueBuffer& values, std::u32string* text);

// The warning for a placeholder that holds an object (Settled::kHeld): its text as shown, an
// object as a space, and what the object is.
inline std::string heldPlaceholderWarning(std::string_view placeholder, std::string_view object) {
  return "placeholder " + std::string(placeholder) + " holds " + std::string(object) +
         " and is left as it is";
}

// Scans the shown characters of a whole `paragraph` for placeholders. Text that is no
// placeholder is never removed, in either mode: an unclosed scan yields no edit. In compress mode
// a placeholder outside the restriction gives an edit with empty text.
ParagraphExpansion expandParagraph(const Paragraph& paragraph, const ViewSettings& settings);

#endif  // LYNXVALE_DOCUMENT_TEXT_TEXT_VIEW_H_
