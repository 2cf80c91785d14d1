// Edits of a document's bytes by offset: the original stays, and the result is the original with
// each recorded range replaced, so every byte no edit touches comes out as it went in.
#ifndef LYNXVALE_DOCUMENT_TEXT_SPLICES_H_
#define LYNXVALE_DOCUMENT_TEXT_SPLICES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Bytes that a splice writes only when the result is made, so that a large insertion (a photo)
// is held in the result alone.
class LaterBytes {
 public:
  virtual ~LaterBytes() = default;
  // About how many bytes `appendTo` writes, for the result's room.
  virtual size_t size() const = 0;
  virtual void appendTo(std::string* out) const = 0;
};

struct Splice {
  size_t begin;  // the range [begin, end) of the original that `bytes` replace; may be empty
  size_t end;
  std::string bytes;
  // Written after `bytes` when the result is made; owned by whoever made the splices, and
  // living until `applySplices` returns.
  const LaterBytes* later = nullptr;
};

// The original with the splices applied, in any order given. A splice that begins inside the
// range of an earlier one is part of what that one replaces and is dropped.
// REQUIRES: every range lies within `original`.
std::string applySplices(std::string_view original, std::vector<Splice>& splices);

#endif  // LYNXVALE_DOCUMENT_TEXT_SPLICES_H_
