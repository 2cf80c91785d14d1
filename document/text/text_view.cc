// The placeholder scan and the replacement rules over the shown characters of a paragraph.
#include "document/text/text_view.h"

#include <algorithm>

#include "document/expand.h"
#include "document/placeholder_scan.h"
#include "document/text/unicode.h"

namespace {

// A paragraph has no room for a line end or a control character, and XML can hold none of
// them: a tab or a line end becomes a space and the other controls are left out.
std::u32string valueCharacters(const char* value) {
  std::u32string characters = decodeValue(value);
  size_t kept = 0;
  for (char32_t character : characters) {
    if (character == '\t' || character == '\n' || character == '\r') character = ' ';
    if (character < 0x20 || character == 0xFFFE || character == 0xFFFF) continue;
    characters[kept++] = character;
  }
  characters.resize(kept);
  return characters;
}

bool isSlot(char32_t c) { return c == '?' || c == '@' || c == '|'; }

// The replacement of a closed placeholder by the four rules, with `picture`(i) the character at
// distance i from its opening '#'.
template <typename Picture>
std::u32string replacementOf(const Placeholder& placeholder, Picture picture, bool compress) {
  std::u32string text;
  auto fill = [&] {
    if (!compress) text.push_back(' ');
  };
  const uint32_t count = placeholder.count;
  const uint32_t layout = placeholder.layoutStart;
  std::u32string value;
  if (placeholder.value != nullptr) value = valueCharacters(placeholder.value);
  size_t next = 0;
  uint32_t i = 0;
  if (value.empty()) {
    for (; i <= count; ++i) {
      if (layout != kNoLayout && picture(i) == '?') {
        text.push_back('?');
      } else {
        fill();
      }
    }
  } else if (layout == kNoLayout) {
    for (; i < count && next < value.size(); ++i) text.push_back(value[next++]);
    for (; i <= count; ++i) fill();
  } else {
    for (; i <= layout; ++i) fill();
    for (; i < count && next < value.size(); ++i) {
      char32_t c = picture(i);
      text.push_back(isSlot(c) ? value[next++] : c);
    }
    for (; i <= count; ++i) {
      char32_t c = picture(i);
      if (c == '@' || c == '|' || i == count) {
        fill();
      } else {
        text.push_back(c);
      }
    }
  }
  return text;
}

}  // namespace

ParagraphExpansion expandParagraph(const Paragraph& paragraph, const ViewSettings& settings) {
  ParagraphExpansion result;
  // The scan reads what a reader sees; hidden characters take no room.
  std::vector<uint32_t> shown;
  for (uint32_t index = 0; index < paragraph.size(); ++index) {
    if (paragraph[index].look != Look::kHidden) shown.push_back(index);
  }
  auto characterAt = [&](size_t at) { return paragraph[shown[at]].character; };

  ValueBuffer values;
  size_t at = 0;
  while (at < shown.size()) {
    if (characterAt(at) != '#') {
      ++at;
      continue;
    }
    PlaceholderScanner scanner(settings.start, values);
    size_t limit = std::min<size_t>(shown.size() - 1 - at, kMaxPlaceholderDistance);
    for (size_t distance = 1; distance <= limit; ++distance) {
      if (scanner.take(characterAt(at + distance)) != PlaceholderScanner::Step::kMore) break;
    }
    const Placeholder& placeholder = scanner.result();
    size_t end = at + placeholder.count;
    if (placeholder.closed) {
      if (placeholder.namesCat && settings.start == nullptr) {
        result.missingCat = true;
        return result;
      }
      uint32_t first = shown[at];
      uint32_t last = shown[end];
      auto object = std::find_if(shown.begin() + at, shown.begin() + end, [&](uint32_t index) {
        return paragraph[index].look == Look::kObject;
      });
      if (object != shown.begin() + end) {
        result.held.push_back({first, last, *object});
      } else if (inBranch(placeholder.pathCode, settings.restriction)) {
        auto picture = [&](uint32_t distance) { return characterAt(at + distance); };
        result.edits.push_back(
            {first, last, replacementOf(placeholder, picture, settings.compress)});
      } else if (settings.compress) {
        result.edits.push_back({first, last, {}});
      }
    }
    at = end + 1;
  }
  return result;
}
