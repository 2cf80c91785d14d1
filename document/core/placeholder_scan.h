// The placeholder scan: reads the characters after an opening '#' and reports what the
// placeholder says, for any container that can hand its text over one character at a time.
#ifndef LYNXVALE_DOCUMENT_CORE_PLACEHOLDER_SCAN_H_
#define LYNXVALE_DOCUMENT_CORE_PLACEHOLDER_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "document/core/branch.h"
#include "pedigree/inbreeding.h"

struct CatRecord;

// A placeholder is at most this far from its opening '#' to its closing one.
constexpr uint32_t kMaxPlaceholderDistance = 200;
// The layout start of a placeholder without a '|'.
constexpr uint32_t kNoLayout = 1000;
// Room for the text that N, M and F build: prefix, space, name and terminator fit exactly.
constexpr int kValueBufferSize = 256;

// What the selectors build their values in, kept for a whole expansion.
struct ValueBuffer {
  char text[kValueBufferSize];
  // Made at the first F and kept to the end of the expansion, so that the F of a cat and of
  // its ancestors share what was worked out. No data file is read during an expansion.
  std::unique_ptr<InbreedingCalculator> inbreeding;
};

// What the scan of one placeholder found.
struct Placeholder {
  // Closed by a '#'; otherwise the scan stopped at an unlisted character, at the distance
  // limit or at the end of the text, and the placeholder is not replaced.
  bool closed = false;
  // The distance from the opening '#' of the closing '#', or of the character at which an
  // unclosed scan stopped (0 when the '#' itself is the last character).
  uint32_t count = 0;
  BranchCode pathCode = 0;
  // The distance of the first '|', or kNoLayout.
  uint32_t layoutStart = kNoLayout;
  // The text a selector chose, or null. It points into a record, a fixed word or the caller's
  // value buffer, so it is valid while those are.
  const char* value = nullptr;
  // A step or selector letter was read: the placeholder needs a cat to start from.
  bool namesCat = false;
  // A selector letter was read: the placeholder stands for a value, even an empty one. One of
  // fillers and steps only ("##", "#SD#") names none.
  bool namesValue = false;
  // The letter of the selector that chose the value (after folding, 'I' for the image), or 0,
  // and the cat it chose it from (none without a cat to start from).
  char selector = 0;
  CatRecord* valueCat = nullptr;
};

// Reads one placeholder character by character. Construct it at the opening '#', then hand it
// the characters at distances 1, 2, 3 ... until `take` says the scan is over.
class PlaceholderScanner {
 public:
  enum class Step { kMore, kClosed, kStopped };

  // `start` is the cat the steps walk from; with none, letters are still read and `namesCat`
  // tells the caller that one was needed. The value buffer must outlive the result.
  PlaceholderScanner(CatRecord* start, ValueBuffer& values) : cat_(start), values_(values) {}

  // Takes the character at the next distance. Characters above 255 are not placeholder
  // letters. After kStopped or kClosed, `result()` is final; when the caller has no further
  // character to give (end of text, distance limit), the result as it stands is the unclosed
  // scan, stopped at the last character taken.
  // Inline, with the filler space first, as it is called for every character of a placeholder
  // and most of them are spaces.
  Step take(uint32_t character) {
    ++result_.count;
    if (result_.layoutStart != kNoLayout) {
      // The layout picture is taken as it stands; only its closing '#' matters.
      if (character != '#') return Step::kMore;
      result_.closed = true;
      return Step::kClosed;
    }
    if (character == ' ') return Step::kMore;
    return takeCharacter(character);
  }

  const Placeholder& result() const { return result_; }

 private:
  Step takeCharacter(uint32_t character);
  Step takeLetter(int letter);

  CatRecord* cat_;
  ValueBuffer& values_;
  Placeholder result_;
};

// Scans the placeholder whose opening '#' is text[0]; `available` counts the characters from
// text[0] to the end of the text. Never reads past text[available - 1] nor past distance 200.
template <typename Char>
Placeholder scanPlaceholder(const Char* text, size_t available, CatRecord* start,
                            ValueBuffer& values) {
  PlaceholderScanner scanner(start, values);
  size_t limit = available - 1 < kMaxPlaceholderDistance ? available - 1 : kMaxPlaceholderDistance;
  for (size_t distance = 1; distance <= limit; ++distance) {
    if (scanner.take(static_cast<uint32_t>(text[distance])) != PlaceholderScanner::Step::kMore) {
      return scanner.result();
    }
  }
  return scanner.result();
}

#endif  // LYNXVALE_DOCUMENT_CORE_PLACEHOLDER_SCAN_H_
