// The check shared by the fuzz targets of documents written back as text (RTF, HTML): expanded
// without a restriction and without compress, a document's placeholders are gone, so expanding
// it again changes nothing, whatever the values hold.
#ifndef LYNXVALE_FUZZ_TEXT_DOCUMENT_FUZZ_H_
#define LYNXVALE_FUZZ_TEXT_DOCUMENT_FUZZ_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/family_fixture.h"
#include "document/text/paragraph_scan.h"
#include "fuzz/fuzz_photos.h"

namespace lynxvale_fuzzing {

using TextExpander = void (*)(std::string_view, const ViewSettings&, std::string*, TextExpansion*);

// The first byte chooses whether a cat of `family` is selected, the mode and the restriction;
// the rest is the document. The family's cats have photos for the pictures that ask for them.
inline int expandTwice(TextExpander expand, Family& family, const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ViewSettings settings{(data[0] & 2) != 0 ? nullptr : &family.kit, (data[0] & 1) != 0,
                        static_cast<BranchCode>(data[0] >> 3), photosOf(family)};
  std::string_view template_(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string document;
  TextExpansion first;
  expand(template_, settings, &document, &first);
  if (first.missingCat || !first.changed || settings.compress || settings.restriction != 0) {
    return 0;
  }
  std::string again;
  TextExpansion second;
  expand(document, settings, &again, &second);
  if (second.changed) {
    std::fprintf(stderr, "a placeholder is left after the expansion\n");
    std::abort();
  }
  return 0;
}

}  // namespace lynxvale_fuzzing

#endif  // LYNXVALE_FUZZ_TEXT_DOCUMENT_FUZZ_H_
