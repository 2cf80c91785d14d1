// Edits of a document's bytes by offset: the original stays, and the result is the original with
// each recorded range replaced, so every byte no edit touches comes out as it went in.
#ifndef LYNXVALE_DOCUMENT_TEXT_SPLICES_H_
#define LYNXVALE_DOCUMENT_TEXT_SPLICES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Splice {
  size_t begin;  // the range [begin, end) of the original that `bytes` replace; may be empty
  size_t end;
  std::string bytes;
};

// The original with the splices applied, in any order given. A splice that begins inside the
// range of an earlier one is part of what that one replaces and is dropped.
// REQUIRES: every range lies within `original`.
std::string applySplices(std::string_view original, std::vector<Splice>& splices);

#endif  // LYNXVALE_DOCUMENT_TEXT_SPLICES_H_
