// The text view for containers whose paragraphs come as their own characters (Word 97 pieces,
// RTF, HTML), a piece at a time as they are read: each paragraph is scanned as its characters
// come, a placeholder holding an object is reported, and every edit goes back to the container
// to be written in its own way. Only the characters a placeholder may still reach are kept, so
// a long paragraph takes little memory.
#ifndef LYNXVALE_DOCUMENT_TEXT_PARAGRAPH_SCAN_H_
#define LYNXVALE_DOCUMENT_TEXT_PARAGRAPH_SCAN_H_

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "document/text/character_window.h"
#include "document/text/text_view.h"
#include "document/text/unicode.h"

// What the expansion of a document's text found, for the run's messages.
struct TextExpansion {
  std::vector<std::string> warnings;  // one sentence each, without the template's name
  bool missingCat = false;            // a placeholder needed a cat and none was selected
  bool changed = false;               // some placeholder was replaced or left out
};

// Scans the paragraphs of a document, whose characters have `character` and `object`. A
// container reads its paragraphs in stories (its main text, and a footnote or a header read
// inside a paragraph of it, which waits meanwhile), each story numbered by how deep it lies.
template <typename Character>
class ParagraphScan {
 public:
  using Window = CharacterWindow<Character>;
  // Names the object at `index` for a warning.
  using NameObject = std::function<std::string(const Window& paragraph, uint32_t index)>;
  // Writes an edit; `paragraph` holds its characters and `lookBack` before its first.
  using Write = std::function<void(const Window& paragraph, const PlaceholderEdit& edit)>;

  ParagraphScan(const ViewSettings& settings, TextExpansion* result, uint32_t lookBack,
                NameObject nameObject, Write write)
      : settings_(settings),
        result_(result),
        lookBack_(lookBack),
        nameObject_(std::move(nameObject)),
        write_(std::move(write)) {}

  // Takes the next characters of the paragraph now read in `story`; `ends` when the paragraph
  // ends with them. Returns false, writing nothing more, once a placeholder needed a cat and
  // none was selected.
  bool take(const std::vector<Character>& characters, size_t story, bool ends) {
    if (result_->missingCat) return false;
    // A deeper story has ended before its container's paragraph goes on.
    while (depth_ > 0 && open_[depth_ - 1].story > story) --depth_;
    Open* open = depth_ > 0 && open_[depth_ - 1].story == story ? &open_[depth_ - 1] : nullptr;
    const size_t size = characters.size();
    size_t at = 0;
    while (at < size) {
      if (open == nullptr || !open->search.open()) {
        // Until a '#' opens a placeholder, only the look back before it is needed.
        size_t hash = at;
        while (hash < size && (characters[hash].character != '#' || characters[hash].object)) {
          ++hash;
        }
        if (lookBack_ == 0) {
          if (hash == size) break;
          at = hash;
        }
        if (open == nullptr) open = &openParagraph(story);
        if (hash - at > lookBack_) {
          open->paragraph.skip(static_cast<uint32_t>(hash - at - lookBack_));
          at = hash - lookBack_;
        }
      }
      for (; at < size; ++at) {
        const Character& c = characters[at];
        uint32_t index = open->paragraph.size();
        open->paragraph.push_back(c);
        const bool wasOpen = open->search.open();
        if (open->search.take(c.character, c.object, index) && !settle(*open, index)) return false;
        // A placeholder closed or stopped: what follows up to the next '#' may be passed over.
        if (wasOpen && !open->search.open()) {
          ++at;
          if (lookBack_ == 0) {
            --depth_;
            open = nullptr;
          }
          break;
        }
      }
    }
    if (open != nullptr) {
      uint32_t needed = open->search.open() ? open->search.opening() : open->paragraph.size();
      open->paragraph.forgetBefore(needed > lookBack_ ? needed - lookBack_ : 0);
    }
    if (ends && open != nullptr) --depth_;
    if (ends && story < warnings_.size()) {
      for (std::string& warning : warnings_[story]) result_->warnings.push_back(std::move(warning));
      warnings_[story].clear();
    }
    return true;
  }

 private:
  struct Open {
    size_t story = 0;
    Window paragraph;  // numbered from the paragraph's start, or from the '#' without look back
    PlaceholderSearch search;
  };

  Open& openParagraph(size_t story) {
    // The room of a paragraph is kept for the next one at the same depth.
    if (depth_ == open_.size()) open_.emplace_back();
    Open& open = open_[depth_++];
    open.story = story;
    open.paragraph.clear();
    open.search.end();
    return open;
  }

  // Acts on the placeholder that closed at `last`; false when it needed a cat.
  bool settle(Open& open, uint32_t last) {
    const uint32_t first = open.search.opening();
    const Window& paragraph = open.paragraph;
    char32_t shown[kMaxPlaceholderDistance + 1] = {};
    uint32_t count = 0;
    for (uint32_t index = first; index <= last; ++index) {
      shown[count++] = paragraph[index].object ? kObjectCharacter : paragraph[index].character;
    }
    uint32_t object = open.search.object();
    switch (settlePlaceholder(shown, count - 1, object != PlaceholderSearch::kNoObject, settings_,
                              values_, &edit_.text)) {
      case Settled::kKept:
        break;
      case Settled::kReplaced:
        edit_.first = first;
        edit_.last = last;
        write_(paragraph, edit_);
        result_->changed = true;
        break;
      case Settled::kHeld: {
        std::string text;
        for (uint32_t index = first; index <= last; ++index) {
          appendUtf8(paragraph[index].object ? U' ' : paragraph[index].character, &text);
        }
        if (warnings_.size() <= open.story) warnings_.resize(open.story + 1);
        warnings_[open.story].push_back(
            heldPlaceholderWarning(text, nameObject_(paragraph, object)));
        break;
      }
      case Settled::kNeedsCat:
        result_->missingCat = true;
        return false;
    }
    return true;
  }

  const ViewSettings settings_;
  TextExpansion* result_;
  const uint32_t lookBack_;
  NameObject nameObject_;
  Write write_;
  ValueBuffer values_;
  PlaceholderEdit edit_;
  // The warnings of the paragraph now read in each story, reported at its end: a story read
  // inside a paragraph reports before the paragraph around it, as each paragraph completes.
  std::vector<std::vector<std::string>> warnings_;
  // The paragraphs with characters kept, innermost last: the first `depth_`.
  std::vector<Open> open_;
  size_t depth_ = 0;
};

#endif  // LYNXVALE_DOCUMENT_TEXT_PARAGRAPH_SCAN_H_
