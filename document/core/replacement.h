// The replacement rules: what a closed placeholder turns into (the four cases of value and
// layout, and the fill that keeps a placeholder's room), for any kind of character. A container
// takes the characters and writes them in its own way.
#ifndef LYNXVALE_DOCUMENT_CORE_REPLACEMENT_H_
#define LYNXVALE_DOCUMENT_CORE_REPLACEMENT_H_

#include <cstddef>
#include <cstdint>

#include "document/core/placeholder_scan.h"

// Where one character of a replacement comes from.
enum class Origin : uint8_t {
  kValue,    // the next character of the value
  kPicture,  // the placeholder's own character at that distance: a picture character or a '?'
  kFill,     // a space that keeps the placeholder's room (length-preserving mode only)
};

// Calls `put(character, distance, origin)` for each character that the replacement of the
// closed `placeholder` writes, in order. `text[i]` is the placeholder's character at distance
// i, from 0 (the opening '#') to `placeholder.count` (the closing one); `value` holds
// `valueLength` characters (0: no value), each taken as a `Char`. With `compress` no fill is
// written.
//
// Each character of `text` is read before anything is put for its distance, and the output
// never holds more characters than the distances it has passed, so `put` may write over
// `text` itself, at or before the distance it is given.
template <typename Char, typename ValueChar, typename Put>
void forEachReplacementChar(const Char* text, const Placeholder& placeholder,
                            const ValueChar* value, size_t valueLength, bool compress, Put&& put) {
  const uint32_t count = placeholder.count;
  const uint32_t layout = placeholder.layoutStart;
  auto fill = [&](uint32_t distance) {
    if (!compress) put(Char(' '), distance, Origin::kFill);
  };
  auto isSlot = [](Char c) { return c == Char('?') || c == Char('@') || c == Char('|'); };

  uint32_t i = 0;
  size_t used = 0;
  if (valueLength == 0) {
    // Without a value only the '?' stay, so a form still shows where the data belongs.
    for (; i <= count; ++i) {
      if (layout != kNoLayout && text[i] == Char('?')) {
        put(Char('?'), i, Origin::kPicture);
      } else {
        fill(i);
      }
    }
  } else if (layout == kNoLayout) {
    // At most one character fewer than the placeholder: the closing '#' is always filled.
    for (; i < count && used < valueLength; ++i)
      put(static_cast<Char>(value[used++]), i, Origin::kValue);
    for (; i <= count; ++i) fill(i);
  } else {
    for (; i <= layout; ++i) fill(i);
    for (; i < count && used < valueLength; ++i) {
      Char c = text[i];
      if (isSlot(c)) {
        put(static_cast<Char>(value[used++]), i, Origin::kValue);
      } else {
        put(c, i, Origin::kPicture);
      }
    }
    for (; i <= count; ++i) {
      Char c = text[i];
      if (c == Char('@') || c == Char('|') || i == count) {
        fill(i);
      } else {
        put(c, i, Origin::kPicture);
      }
    }
  }
}

#endif  // LYNXVALE_DOCUMENT_CORE_REPLACEMENT_H_
