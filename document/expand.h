// Template expansion: every placeholder of a template document is replaced, in place and in one
// pass, by data of the selected cat or of an ancestor.
#ifndef LYNXVALE_DOCUMENT_EXPAND_H_
#define LYNXVALE_DOCUMENT_EXPAND_H_

#include <cstdint>

#include "app/run.h"

struct CatRecord;

// Loads the template, expands it for the selected cat with the run settings as they stand,
// and saves the document under the output name. The template's memory is given back after the
// save. A template with a placeholder that names a cat's data or a parent, expanded while no
// cat is selected, ends the run with exit code 1 and no file is written.
void expandTemplate(const char* path);

// The branch code of a restriction text: two bits a step, S = 1, D = 2, anything else 0.
BranchCode parseBranch(const char* text);

// Whether a placeholder whose path has `code` lies in the branch `restriction` (0: all do).
bool inBranch(BranchCode code, BranchCode restriction);

struct Expansion {
  uint32_t length = 0;  // of the expanded document, at the front of the buffer
  // A closed placeholder needed a cat and `start` was none; the expansion stopped there and
  // the buffer holds no finished document.
  bool missingCat = false;
};

// Expands the `size` bytes at `bytes` in place, every placeholder starting from `start`.
// In length-preserving mode (`compress` false) the length stays `size`.
Expansion expandInPlace(unsigned char* bytes, uint32_t size, CatRecord* start, bool compress,
                        BranchCode restriction);

#endif  // LYNXVALE_DOCUMENT_EXPAND_H_
