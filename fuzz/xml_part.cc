// Fuzzes the text view and write-back of word-processor XML parts: a part either is refused or
// comes back as a part that reads again, in both modes, with a cat or without one.
#include <cstdint>
#include <string>
#include <string_view>

#include "document/docx/docx_part.h"
#include "document/family_fixture.h"
#include "document/odf/odf_part.h"
#include "document/photo/picture.h"
#include "fuzz/fuzz_photos.h"
#include "fuzz/fuzz_support.h"

namespace {

using Expander = bool (*)(std::string_view, const ViewSettings&, PartExpansion*, std::string*,
                          PhotoMembers*);

// Names every photo's member as a package would.
class Members : public PhotoMembers {
 public:
  std::string referenceTo(const Photo& photo) override {
    return std::string("Pictures/photo.") + photo.facts.extension();
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lynxvale_fuzzing::setUpRun();
  return 0;
}

// The first byte chooses the markup (WordprocessingML or OpenDocument), the mode, whether a cat
// is selected and the restriction; the rest is the part. The cats have photos: an OpenDocument
// part with a cat selected is taken as a flat document, whose photos go into its data; the
// other parts' pictures name members.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static Family* family = new Family;
  Expander expand = (data[0] & 1) != 0 ? expandOdfPart : expandDocxPart;
  ViewSettings settings{(data[0] & 2) != 0 ? nullptr : &family->kit, (data[0] & 4) != 0,
                        static_cast<BranchCode>(data[0] >> 3), lynxvale_fuzzing::photosOf(*family)};
  static Members members;
  PhotoMembers* named = (data[0] & 3) == 1 ? nullptr : &members;
  std::string_view part(reinterpret_cast<const char*>(data) + 1, size - 1);
  PartExpansion first;
  std::string error;
  if (!expand(part, settings, &first, &error, named) || !first.changed || first.missingCat) {
    return 0;
  }
  // What we wrote must be a part that a reader, ours first, can read again.
  PartExpansion second;
  if (!expand(first.bytes, settings, &second, &error, named)) {
    std::fprintf(stderr, "written part does not read again: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
