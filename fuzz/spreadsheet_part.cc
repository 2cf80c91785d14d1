// Fuzzes the text view and write-back of spreadsheet parts (an .xlsx's shared strings and sheets,
// an OpenDocument sheet): a part is refused, or comes back as a part that reads again; expanded
// without compress or restriction it holds no placeholder for a second expansion.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/family_fixture.h"
#include "document/odf/odf_part.h"
#include "document/xlsx/xlsx_part.h"
#include "fuzz/fuzz_support.h"

namespace {

using Expander = bool (*)(std::string_view, const ViewSettings&, PartExpansion*, std::string*);

// An OpenDocument sheet part; its frames receive no photos here.
bool expandOdfSheet(std::string_view part, const ViewSettings& settings, PartExpansion* result,
                    std::string* error) {
  return expandOdfPart(part, settings, result, error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lynxvale_fuzzing::setUpRun();
  return 0;
}

// The first byte chooses the markup (SpreadsheetML or OpenDocument), the mode, whether a cat is
// selected and the restriction; the rest is the part.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static Family* family = [] {
    auto* made = new Family;
    // Values that need the escapes of XML, of headers (&) and of SpreadsheetML (_xHHHH_), and
    // letters beyond ASCII; none holds a '#', which would pair with a '#' left in the part.
    made->tom.setColour("Red & <White> _x0041_ Zo\xC3\xAB\t\"it's\"");
    made->mia.setPrefix("&12&&");
    return made;
  }();
  Expander expand = (data[0] & 1) != 0 ? expandOdfSheet : expandXlsxPart;
  ViewSettings settings{(data[0] & 2) != 0 ? nullptr : &family->kit, (data[0] & 4) != 0,
                        static_cast<BranchCode>(data[0] >> 3)};
  std::string_view part(reinterpret_cast<const char*>(data) + 1, size - 1);
  PartExpansion first;
  std::string error;
  if (!expand(part, settings, &first, &error) || !first.changed || first.missingCat) return 0;
  // What we wrote must be a part that a reader, ours first, can read again.
  PartExpansion second;
  if (!expand(first.bytes, settings, &second, &error)) {
    std::fprintf(stderr, "written part does not read again: %s\n", error.c_str());
    std::abort();
  }
  if (!settings.compress && settings.restriction == 0 && second.changed) {
    std::fprintf(stderr, "a placeholder is left after the expansion\n");
    std::abort();
  }
  return 0;
}
