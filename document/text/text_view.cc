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

ValueBuffer PlaceholderSearch::unusedValues_;

Settled settlePlaceholder(const char32_t* shown, uint32_t count, bool holdsObject,
                          const ViewSettings& settings, ValueBuffer& values, std::u32string* text) {
  Placeholder placeholder = scanPlaceholder(shown, count + 1, settings.start, values);
  if (placeholder.namesCat && settings.start == nullptr) return Settled::kNeedsCat;
  if (holdsObject) return Settled::kHeld;
  text->clear();
  if (inBranch(placeholder.pathCode, settings.restriction)) {
    std::u32string value;
    if (placeholder.value != nullptr) value = valueCharacters(placeholder.value);
    forEachReplacementChar(
        shown, placeholder, value.data(), value.size(), settings.compress,
        [&](char32_t character, uint32_t, Origin) { text->push_back(character); });
    return Settled::kReplaced;
  }
  return settings.compress ? Settled::kReplaced : Settled::kKept;
}

ParagraphExpansion expandParagraph(const Paragraph& paragraph, const ViewSettings& settings) {
  ParagraphExpansion result;
  ValueBuffer values;
  PlaceholderSearch search;
  char32_t shown[kMaxPlaceholderDistance + 1];
  const auto size = static_cast<uint32_t>(paragraph.size());
  for (uint32_t index = 0; index < size; ++index) {
    const ViewCharacter& character = paragraph[index];
    if (character.look == Look::kHidden) continue;
    if (!search.take(character.character, character.look == Look::kObject, index)) continue;
    uint32_t count = 0;
    for (uint32_t at = search.opening(); at <= index; ++at) {
      if (paragraph[at].look != Look::kHidden) shown[count++] = paragraph[at].character;
    }
    std::u32string text;
    bool holdsObject = search.object() != PlaceholderSearch::kNoObject;
    switch (settlePlaceholder(shown, count - 1, holdsObject, settings, values, &text)) {
      case Settled::kKept:
        break;
      case Settled::kReplaced:
        result.edits.push_back({search.opening(), index, std::move(text)});
        break;
      case Settled::kHeld:
        result.held.push_back({search.opening(), index, search.object()});
        break;
      case Settled::kNeedsCat:
        result.missingCat = true;
        return result;
    }
  }
  return result;
}
