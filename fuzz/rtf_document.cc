// Fuzzes RTF templates: an RTF document expanded without a restriction and without compress
// gives a document whose placeholders are gone, so expanding it again changes nothing, whatever
// the values hold.
#include "document/rtf/rtf_document.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "document/family_fixture.h"
#include "document/rtf/rtf_expansion.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lynxvale_fuzzing::setUpRun();
  return 0;
}

// The first byte chooses whether a cat is selected, the mode and the restriction; the rest is
// the document.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static Family* family = [] {
    auto* made = new Family;
    // Values that need every escape: braces, a backslash, a control word, letters beyond ASCII;
    // none holds a '#', which would pair with a '#' left in the document.
    made->tom.setColour("Red {Lux} \\b0 & <White> Zo\xC3\xAB \xF0\x9F\x90\xB1");
    made->kit.setName("K\\'e9t\\u233?");
    return made;
  }();
  ViewSettings settings{(data[0] & 2) != 0 ? nullptr : &family->kit, (data[0] & 1) != 0,
                        static_cast<BranchCode>(data[0] >> 3)};
  std::string_view rtf(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string document;
  TextExpansion first;
  expandRtfDocument(rtf, settings, &document, &first);
  if (first.missingCat || !first.changed || settings.compress || settings.restriction != 0) {
    return 0;
  }
  std::string again;
  TextExpansion second;
  expandRtfDocument(document, settings, &again, &second);
  if (second.changed) {
    std::fprintf(stderr, "a placeholder is left after the expansion\n");
    std::abort();
  }
  return 0;
}
