// The text view for containers whose paragraphs come as their own characters (Word 97 pieces,
// RTF, HTML): each paragraph that holds a '#' is scanned, a placeholder holding an object is
// reported, and every edit goes back to the container to be written in its own way.
#ifndef LYNXVALE_DOCUMENT_TEXT_PARAGRAPH_SCAN_H_
#define LYNXVALE_DOCUMENT_TEXT_PARAGRAPH_SCAN_H_

#include <string>
#include <string_view>
#include <vector>

#include "document/text/text_view.h"
#include "document/text/unicode.h"

// What the expansion of a document's text found, for the run's messages.
struct TextExpansion {
  std::vector<std::string> warnings;  // one sentence each, without the template's name
  bool missingCat = false;            // a placeholder needed a cat and none was selected
  bool changed = false;               // some placeholder was replaced or left out
};

// Scans `paragraph`, whose characters have `character` and `object`, through the text view
// (`view` is scratch room kept between calls). `nameObject(index)` names the object at that
// index for a warning; `write(edit)` writes an edit. Returns false, writing nothing more, when
// a placeholder needed a cat and none was selected.
template <typename Character, typename NameObject, typename Write>
bool scanParagraph(const std::vector<Character>& paragraph, const ViewSettings& settings,
                   Paragraph& view, TextExpansion* result, NameObject&& nameObject, Write&& write) {
  bool hasHash = false;
  for (const Character& c : paragraph) hasHash = hasHash || c.character == '#';
  if (!hasHash) return true;
  view.clear();
  for (uint32_t index = 0; index < paragraph.size(); ++index) {
    const Character& c = paragraph[index];
    view.push_back({c.object ? kObjectCharacter : c.character,
                    c.object ? Look::kObject : Look::kShown, index, 0});
  }
  ParagraphExpansion expansion = expandParagraph(view, settings);
  if (expansion.missingCat) {
    result->missingCat = true;
    return false;
  }
  for (const HeldObject& held : expansion.held) {
    std::string text;
    for (uint32_t index = held.first; index <= held.last; ++index) {
      appendUtf8(view[index].look == Look::kObject ? U' ' : view[index].character, &text);
    }
    result->warnings.push_back("placeholder " + text + " holds " + nameObject(held.object) +
                               " and is left as it is");
  }
  for (const PlaceholderEdit& edit : expansion.edits) write(edit);
  if (!expansion.edits.empty()) result->changed = true;
  return true;
}

#endif  // LYNXVALE_DOCUMENT_TEXT_PARAGRAPH_SCAN_H_
