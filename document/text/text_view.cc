// The placeholder scan and the replacement rules over the shown characters of a paragraph.
#include "document/text/text_view.h"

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
  ValueBuffer values;
  // The characters a placeholder shows, from its '#' on, and where they stand in the paragraph;
  // hidden characters take no room.
  char32_t shown[kMaxPlaceholderDistance + 1];
  uint32_t indexOf[kMaxPlaceholderDistance + 1];
  const auto size = static_cast<uint32_t>(paragraph.size());
  uint32_t index = 0;
  while (index < size) {
    const ViewCharacter& opening = paragraph[index];
    if (opening.character != '#' || opening.look == Look::kHidden) {
      ++index;
      continue;
    }
    PlaceholderScanner scanner(settings.start, values);
    shown[0] = '#';
    indexOf[0] = index;
    uint32_t distance = 0;
    uint32_t next = index + 1;
    for (; next < size && distance < kMaxPlaceholderDistance; ++next) {
      const ViewCharacter& character = paragraph[next];
      if (character.look == Look::kHidden) continue;
      ++distance;
      shown[distance] = character.character;
      indexOf[distance] = next;
      if (scanner.take(character.character) != PlaceholderScanner::Step::kMore) break;
    }
    const Placeholder& placeholder = scanner.result();
    uint32_t last = indexOf[placeholder.count];
    if (placeholder.closed && !placeholder.namesValue) {
      // "###Heading###", "$#,##0": a placeholder that names no value cannot be what the writer
      // meant. It stays as text, and the scan goes on after it as after any placeholder, so
      // that no '#' of it pairs with a later one ("## and #" would read as A, N and D).
      index = last + 1;
      continue;
    }
    if (placeholder.closed) {
      if (placeholder.namesCat && settings.start == nullptr) {
        result.missingCat = true;
        return result;
      }
      uint32_t object = size;
      for (uint32_t at = 0; at <= placeholder.count && object == size; ++at) {
        if (paragraph[indexOf[at]].look == Look::kObject) object = indexOf[at];
      }
      if (object != size) {
        result.held.push_back({index, last, object});
      } else if (inBranch(placeholder.pathCode, settings.restriction)) {
        std::u32string value;
        if (placeholder.value != nullptr) value = valueCharacters(placeholder.value);
        std::u32string replacement;
        forEachReplacementChar(
            shown, placeholder, value.data(), value.size(), settings.compress,
            [&](char32_t character, uint32_t, Origin) { replacement.push_back(character); });
        result.edits.push_back({index, last, std::move(replacement)});
      } else if (settings.compress) {
        result.edits.push_back({index, last, {}});
      }
    }
    // The scan goes on after the character at which it stopped, as in raw templates.
    index = last + 1;
  }
  return result;
}
