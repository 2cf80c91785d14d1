// The expansion of a template's raw bytes: one pass with an input and an output position, the
// output never ahead of the input, over the whole template in place or over a block at a time.
#include "document/raw/raw_expansion.h"

#include <cstring>

#include "document/core/placeholder_scan.h"
#include "document/core/replacement.h"

namespace {

struct Pass {
  uint32_t in = 0;   // the next byte to read
  uint32_t out = 0;  // where the next byte is written
  bool missingCat = false;
};

// Expands `bytes` in place, from the front, until the input position reaches `end`: a
// placeholder whose '#' lies before `end` is expanded whole, and it may run past `end`. `size`
// is the number of bytes the buffer holds; a scan never reads past them.
Pass expandUntil(unsigned char* bytes, uint32_t end, uint32_t size, CatRecord* start, bool compress,
                 BranchCode restriction, ValueBuffer& values) {
  Pass pass;
  uint32_t& in = pass.in;
  uint32_t& out = pass.out;
  while (in < end) {
    // The bytes up to the next '#' are copied as they are; in length-preserving mode they
    // already stand at their place.
    const void* hash = std::memchr(bytes + in, '#', end - in);
    uint32_t runEnd = hash == nullptr
                          ? end
                          : static_cast<uint32_t>(static_cast<const unsigned char*>(hash) - bytes);
    if (out != in) std::memmove(bytes + out, bytes + in, runEnd - in);
    out += runEnd - in;
    in = runEnd;
    if (in == end) break;

    Placeholder placeholder = scanPlaceholder(bytes + in, size - in, start, values);
    if (placeholder.closed) {
      if (placeholder.namesCat && start == nullptr) {
        pass.missingCat = true;
        return pass;
      }
      if (inBranch(placeholder.pathCode, restriction)) {
        const char* value = placeholder.value != nullptr ? placeholder.value : "";
        size_t valueLength = std::strlen(value);
        if (!compress && placeholder.layoutStart == kNoLayout) {
          // The common case, in two moves: the value, at most one character fewer than the
          // placeholder, then spaces up to its closing '#'.
          size_t shown = valueLength < placeholder.count ? valueLength : placeholder.count;
          std::memcpy(bytes + out, value, shown);
          std::memset(bytes + out + shown, ' ', placeholder.count + 1 - shown);
        } else {
          // Each template byte is read before anything is written at its place.
          forEachReplacementChar(bytes + in, placeholder, value, valueLength, compress,
                                 [&](unsigned char c, uint32_t, Origin) { bytes[out++] = c; });
        }
      }
    }
    in += placeholder.count + 1;
    if (!compress) out = in;
  }
  return pass;
}

}  // namespace

Expansion expandInPlace(unsigned char* bytes, uint32_t size, CatRecord* start, bool compress,
                        BranchCode restriction) {
  ValueBuffer values;
  Pass pass = expandUntil(bytes, size, size, start, compress, restriction, values);
  return {pass.out, pass.missingCat};
}

Expansion expandStreamed(RawStream& stream, unsigned char* area, uint32_t areaSize,
                         CatRecord* start, bool compress, BranchCode restriction) {
  // Blocks are read to the same place after a lead that takes what is carried over, so that a
  // caller can have them read to whole pages, which the system copies fastest.
  constexpr uint32_t kLead = kMaxPlaceholderDistance;
  unsigned char* const blockStart = area + kLead;
  const uint32_t blockSize = areaSize - kLead;
  ValueBuffer values;
  unsigned char* bytes = blockStart;
  uint32_t filled = 0;  // from `bytes` on
  uint32_t written = 0;
  for (bool ended = false;;) {
    while (!ended && bytes + filled < blockStart + blockSize) {
      uint32_t got = stream.read(bytes + filled,
                                 static_cast<uint32_t>(blockStart + blockSize - bytes - filled));
      if (got == 0) ended = true;
      filled += got;
    }
    // A placeholder's scan reads up to 200 bytes past its '#', so only a '#' with all of those
    // in the area, or the end of the template, is expanded now; the rest waits for more.
    uint32_t end = ended ? filled : filled - kMaxPlaceholderDistance;
    Pass pass = expandUntil(bytes, end, filled, start, compress, restriction, values);
    if (pass.missingCat) return {written + pass.out, true};
    if (pass.out > 0) stream.write(bytes, pass.out);
    written += pass.out;
    if (ended) return {written, false};
    // At most a placeholder's length is left to carry over, into the lead.
    uint32_t carried = filled - pass.in;
    std::memmove(blockStart - carried, bytes + pass.in, carried);
    bytes = blockStart - carried;
    filled = carried;
  }
}
