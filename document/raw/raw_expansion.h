// Raw templates: any file taken as bytes, its placeholders replaced in one pass, in place or
// a block at a time as the template is read.
#ifndef LYNXVALE_DOCUMENT_RAW_RAW_EXPANSION_H_
#define LYNXVALE_DOCUMENT_RAW_RAW_EXPANSION_H_

#include <cstdint>

#include "document/core/branch.h"
#include "document/core/placeholder_scan.h"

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

// Expands a binary template (see isBinaryData) in place. Its length stays, whatever the mode,
// and only a placeholder that names a value (a selector letter) is replaced: a '#' pair that
// names none ("##", "#SD#") is binary data and stays, and the scan goes on after it.
Expansion expandBinaryInPlace(unsigned char* bytes, uint32_t size, CatRecord* start,
                              BranchCode restriction);

// How much of a template's beginning tells whether it is binary data.
constexpr uint32_t kBinaryProbe = 4096;

// Whether the template whose first bytes are `bytes` (`size` of them; no more than kBinaryProbe
// are read) is binary data that raw expansion must keep the length of: a compound file, a Word
// 2.0 or WordPerfect file, or anything with a zero byte in its first kBinaryProbe bytes.
bool isBinaryData(const unsigned char* bytes, uint32_t size);

// Where a streamed expansion takes its template from and puts its document.
class RawStream {
 public:
  virtual ~RawStream() = default;
  // Puts the template's next bytes, at most `size`, into `area`; gives their number, 0 at the
  // template's end.
  virtual uint32_t read(unsigned char* area, uint32_t size) = 0;
  // Takes the next `count` bytes of the document.
  virtual void write(const unsigned char* bytes, uint32_t count) = 0;
};

// The room a streamed expansion keeps before each block it reads: for expanded bytes short
// of a page and the bytes of a placeholder carried over to the next block.
constexpr uint32_t kStreamPage = 4096;
constexpr uint32_t kStreamLead = 2 * kStreamPage;
static_assert(kStreamLead >= kStreamPage - 1 + kMaxPlaceholderDistance);

// REQUIRES: `areaSize` > kStreamLead + kMaxPlaceholderDistance.
// Expands a template read in blocks through `area` and writes the document as it goes: the
// document and the result are those of `expandInPlace` on the whole template, while the memory
// used is the area's. Blocks are read to `area` + kStreamLead, and the document is written in
// pieces of whole pages (kStreamPage) but for its end, so with `area` + kStreamLead at a page
// both reads and writes keep to pages. A placeholder that begins near the end of a block is
// carried over to the next, with the at most 200 bytes its scan may read. On a missing cat the
// expansion stops and what was written is no finished document.
Expansion expandStreamed(RawStream& stream, unsigned char* area, uint32_t areaSize,
                         CatRecord* start, bool compress, BranchCode restriction);

#endif  // LYNXVALE_DOCUMENT_RAW_RAW_EXPANSION_H_
