// The in-place expansion of a template's raw bytes: one pass with an input and an output
// position, the output never ahead of the input.
#include "document/expand.h"

#include <cstring>

#include "document/placeholder_scan.h"
#include "document/save_pedigree.h"
#include "fileio/working_copy.h"
#include "myio/output.h"
#include "pedigree/database.h"

namespace {

// The template being expanded, held here so that a fatal end leaves it reachable.
WorkingCopy currentTemplate;

bool isSlot(unsigned char c) { return c == '?' || c == '@' || c == '|'; }

// Writes the replacement of the closed placeholder `text`[0..count] at `out` and returns the
// number of bytes written. `out` may be `text` itself or lie before it: each template byte
// is read before anything is written at its place.
uint32_t writeReplacement(const unsigned char* text, const Placeholder& placeholder, bool compress,
                          unsigned char* out) {
  uint32_t written = 0;
  auto put = [&](unsigned char c) { out[written++] = c; };
  auto fill = [&] {
    if (!compress) put(' ');
  };
  const uint32_t count = placeholder.count;
  const uint32_t layout = placeholder.layoutStart;
  const char* value = placeholder.value;
  if (value != nullptr && value[0] == '\0') value = nullptr;

  uint32_t i = 0;
  if (value == nullptr) {
    // Without a value only the '?' stay, so a form still shows where the data belongs.
    for (; i <= count; ++i) {
      if (layout != kNoLayout && text[i] == '?') {
        put('?');
      } else {
        fill();
      }
    }
  } else if (layout == kNoLayout) {
    for (; i < count && *value != '\0'; ++i) put(static_cast<unsigned char>(*value++));
    for (; i <= count; ++i) fill();
  } else {
    for (; i <= layout; ++i) fill();
    for (; i < count && *value != '\0'; ++i) {
      unsigned char c = text[i];
      put(isSlot(c) ? static_cast<unsigned char>(*value++) : c);
    }
    for (; i <= count; ++i) {
      unsigned char c = text[i];
      if (c == '@' || c == '|' || i == count) {
        fill();
      } else {
        put(c);
      }
    }
  }
  return written;
}

}  // namespace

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
        out += writeReplacement(bytes + in, placeholder, compress, bytes + out);
      }
    }
    in += placeholder.count + 1;
    if (!compress) out = in;
  }
  return {out, false};
}

void expandTemplate(const char* path) {
  // The copy is made beside the document, so its name must be complete before the expansion.
  completeOutputName(outputName, path);
  currentTemplate = openWorkingCopy(path, outputName);
  if (!quietMode) pf("\nUsing file %s as template", path);
  Expansion expansion = expandInPlace(currentTemplate.bytes.buffer, currentTemplate.bytes.size,
                                      catDatabase.selectedCat, compressOutput, branchRestriction);
  if (expansion.missingCat) {
    pf("\n");
    pf("Template %s needs a cat: select one with c before i", path);
    pf("\n");
    errorExit(kExitFatal);
  }
  // Several templates in one run would otherwise each keep a whole document in memory.
  savePedigree(currentTemplate, expansion.length);
}
