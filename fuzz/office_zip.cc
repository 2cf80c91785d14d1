// Fuzzes the zip documents (.docx, .odt): an archive is refused, left to raw expansion, or
// expanded into an archive that opens again as the same kind of document.
#include "document/zip/office_zip.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "document/family_fixture.h"
#include "fuzz/fuzz_photos.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lynxvale_fuzzing::setUpRun();
  return 0;
}

// The first byte chooses the mode and whether a cat is selected; the rest is the archive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static Family* family = new Family;
  ViewSettings settings{(data[0] & 2) != 0 ? nullptr : &family->kit, (data[0] & 1) != 0, 0,
                        lynxvale_fuzzing::photosOf(*family)};
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  OfficeZip zip;
  std::string error;
  if (!zip.open(bytes, &error) || zip.kind() == OfficeZipKind::kOther) return 0;
  std::string document;
  DocumentReport report;
  if (!zip.expand(settings, &document, &report, &error) || !report.changed) return 0;
  OfficeZip again;
  if (!again.open(document, &error) || again.kind() != zip.kind()) {
    std::fprintf(stderr, "written archive does not open again: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
