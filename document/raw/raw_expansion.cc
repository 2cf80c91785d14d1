// The expansion of a template's raw bytes: one pass with an input and an output position, the
// output never ahead of the input, over the whole template in place or over a block at a time.
#include "document/raw/raw_expansion.h"

#include <cstring>
#include <string_view>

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
// is the number of bytes the buffer holds; a scan never reads past them. With `valuesOnly` a
// placeholder that names no value is none: its bytes stay, and the scan goes on after it.
// REQUIRES: `valuesOnly` only with `compress` false.
Pass expandUntil(unsigned char* bytes, uint32_t end, uint32_t size, CatRecord* start, bool compress,
                 BranchCode restriction, ValueBuffer& values, bool valuesOnly = false) {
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
    if (valuesOnly && placeholder.closed && !placeholder.namesValue) {
      // Its bytes stay, and they are copied as the bytes of any placeholder left as it is.
      in += placeholder.count + 1;
      if (!compress) out = in;
      continue;
    }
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

Expansion expandBinaryInPlace(unsigned char* bytes, uint32_t size, CatRecord* start,
                              BranchCode restriction) {
  ValueBuffer values;
  Pass pass = expandUntil(bytes, size, size, start, false, restriction, values, true);
  return {pass.out, pass.missingCat};
}

bool isBinaryData(const unsigned char* bytes, uint32_t size) {
  static const std::string_view kSignatures[] = {
      std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8),  // a compound file
      "\xDB\xA5",                                               // Word 2.0
      "\xFF\x57\x50\x43",                                       // WordPerfect
  };
  std::string_view beginning(reinterpret_cast<const char*>(bytes),
                             size < kBinaryProbe ? size : kBinaryProbe);
  for (std::string_view signature : kSignatures) {
    if (beginning.substr(0, signature.size()) == signature) return true;
  }
  return beginning.find('\0') != std::string_view::npos;
}

Expansion expandStreamed(RawStream& stream, unsigned char* area, uint32_t areaSize,
                         CatRecord* start, bool compress, BranchCode restriction) {
  // Blocks are read to the same place after a lead, and the document is written in whole
  // pages but for its end, so that both go at whole pages of the file, which the system copies
  // fastest. The lead takes what waits between two blocks: the expanded bytes short of a
  // page, then the template's bytes carried over to the next block.
  unsigned char* const blockStart = area + kStreamLead;
  const uint32_t blockSize = areaSize - kStreamLead;
  ValueBuffer values;
  uint32_t pending = 0;  // expanded, not yet written, before `bytes`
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
    if (pass.missingCat) return {written + pending + pass.out, true};
    unsigned char* document = bytes - pending;
    uint32_t ready = pending + pass.out;
    uint32_t whole = ended ? ready : ready / kStreamPage * kStreamPage;
    if (whole > 0) stream.write(document, whole);
    written += whole;
    if (ended) return {written, false};
    // What is carried over (at most a placeholder's length) goes to the end of the lead, what
    // waits to be written (less than a page) before it.
    uint32_t carried = filled - pass.in;
    unsigned char carry[kMaxPlaceholderDistance];
    std::memcpy(carry, bytes + pass.in, carried);
    pending = ready - whole;
    bytes = blockStart - carried;
    std::memmove(bytes - pending, document + whole, pending);
    std::memcpy(bytes, carry, carried);
    filled = carried;
  }
}
