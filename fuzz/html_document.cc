// Fuzzes HTML templates: expanded once, a page holds no placeholder for a second expansion.
#include <cstdint>

#include "document/html/html_expansion.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/text_document_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lynxvale_fuzzing::setUpRun();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Family* family = [] {
    auto* made = new Family;
    // Values that need every escape: references, markup, quotes, letters beyond ASCII; none
    // holds a '#', which would pair with a '#' left in the page.
    made->tom.setColour("Red {Lux} \\b0 & <White> Zo\xC3\xAB \xF0\x9F\x90\xB1");
    made->kit.setName("K&amp;t &eacute; <b>\"it's\"");
    return made;
  }();
  return lynxvale_fuzzing::expandTwice(expandHtmlDocument, *family, data, size);
}
