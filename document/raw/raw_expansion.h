// Raw templates: any file taken as bytes, its placeholders replaced in place in one pass.
#ifndef LYNXVALE_DOCUMENT_RAW_RAW_EXPANSION_H_
#define LYNXVALE_DOCUMENT_RAW_RAW_EXPANSION_H_

#include <cstdint>

#include "document/core/branch.h"

struct CatRecord;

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

#endif  // LYNXVALE_DOCUMENT_RAW_RAW_EXPANSION_H_
