// The placeholder scan and the replacement rules over the shown characters of a paragraph.
#include "document/text/text_view.h"

#include <algorithm>

#include "document/core/placeholder_scan.h"
#include "document/core/replacement.h"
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

}  // namespace

ParagraphExpansion expandParagraph(const Paragraph& paragraph, const ViewSettings& settings) {
  ParagraphExpansion result;
  // The scan reads what a reader sees; hidden characters take no room.
  std::vector<uint32_t> shown;
  for (uint32_t index = 0; index < paragraph.size(); ++index) {
    if (paragraph[index].look != Look::kHidden) shown.push_back(index);
  }
  std::u32string text;
  text.reserve(shown.size());
  for (uint32_t index : shown) text.push_back(paragraph[index].character);
  auto characterAt = [&](size_t at) { return text[at]; };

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
        std::u32string value;
        if (placeholder.value != nullptr) value = valueCharacters(placeholder.value);
        std::u32string replacement;
        forEachReplacementChar(
            text.data() + at, placeholder, value.data(), value.size(), settings.compress,
            [&](char32_t character, uint32_t, Origin) { replacement.push_back(character); });
        result.edits.push_back({first, last, std::move(replacement)});
      } else if (settings.compress) {
        result.edits.push_back({first, last, {}});
      }
    }
    at = end + 1;
  }
  return result;
}
