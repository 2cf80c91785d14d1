// The characters of a paragraph from some index on. A paragraph read a piece at a time keeps only
// those that a placeholder may still reach, so that a long paragraph takes little memory; one
// that forgets nothing holds the whole paragraph.
#ifndef LYNXVALE_DOCUMENT_TEXT_CHARACTER_WINDOW_H_
#define LYNXVALE_DOCUMENT_TEXT_CHARACTER_WINDOW_H_

#include <cstdint>
#include <vector>

template <typename Character>
class CharacterWindow {
 public:
  // Indexes count from the paragraph's first character, forgotten ones included.
  void push_back(const Character& character) { kept_.push_back(character); }
  // The index after the last character taken: the paragraph's length so far.
  uint32_t size() const { return first_ + static_cast<uint32_t>(kept_.size()); }
  bool empty() const { return size() == 0; }
  // The first index still kept.
  uint32_t first() const { return first_; }
  // REQUIRES: first() <= index < size().
  const Character& operator[](uint32_t index) const { return kept_[index - first_]; }
  Character& operator[](uint32_t index) { return kept_[index - first_]; }
  Character& back() { return kept_.back(); }
  const Character& back() const { return kept_.back(); }
  // The characters kept, in order.
  typename std::vector<Character>::const_iterator begin() const { return kept_.begin(); }
  typename std::vector<Character>::const_iterator end() const { return kept_.end(); }

  // Forgets the characters before `index` (all of them when it is beyond the last); their
  // indexes stay taken.
  void forgetBefore(uint32_t index) {
    if (index <= first_) return;
    if (index >= size()) {
      first_ = size();
      kept_.clear();
      return;
    }
    kept_.erase(kept_.begin(), kept_.begin() + (index - first_));
    first_ = index;
  }

  // Passes over the next `count` characters without keeping them, forgetting those kept.
  void skip(uint32_t count) {
    first_ = size() + count;
    kept_.clear();
  }

  // Starts a new paragraph, keeping the room.
  void clear() {
    kept_.clear();
    first_ = 0;
  }

 private:
  std::vector<Character> kept_;
  uint32_t first_ = 0;
};

#endif  // LYNXVALE_DOCUMENT_TEXT_CHARACTER_WINDOW_H_
