// The in-place expansion of a template's raw bytes: one pass with an input and an output
// position, the output never ahead of the input.
#include "document/raw/raw_expansion.h"

#include <cstring>

#include "document/core/placeholder_scan.h"
#include "document/core/replacement.h"

Expansion expandInPlace(unsigned char* bytes, uint32_t size, CatRecord* start, bool compress,
                        BranchCode restriction) {
  ValueBuffer values;
  uint32_t in = 0;
  uint32_t out = 0;
  while (in < size) {
    // The bytes up to the next '#' are copied as they are; in length-preserving mode they
    // already stand at their place.
    const void* hash = std::memchr(bytes + in, '#', size - in);
    uint32_t runEnd = hash == nullptr
                          ? size
                          : static_cast<uint32_t>(static_cast<const unsigned char*>(hash) - bytes);
    if (out != in) std::memmove(bytes + out, bytes + in, runEnd - in);
    out += runEnd - in;
    in = runEnd;
    if (in == size) break;

    Placeholder placeholder = scanPlaceholder(bytes + in, size - in, start, values);
    if (placeholder.closed) {
      if (placeholder.namesCat && start == nullptr) return {out, true};
      if (inBranch(placeholder.pathCode, restriction)) {
        const char* value = placeholder.value != nullptr ? placeholder.value : "";
        // Each template byte is read before anything is written at its place.
        forEachReplacementChar(bytes + in, placeholder, value, std::strlen(value), compress,
                               [&](unsigned char c, uint32_t, Origin) { bytes[out++] = c; });
      }
    }
    in += placeholder.count + 1;
    if (!compress) out = in;
  }
  return {out, false};
}
