// Fuzzes Word 97-2003 templates: a compound file is refused, left to raw expansion, or expanded
// in place without a byte outside its text changed, into a document that opens again.
#include "document/doc/word_document.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/doc/compound_file.h"
#include "document/doc/word_expansion.h"
#include "document/family_fixture.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lynxvale_fuzzing::setUpRun();
  return 0;
}

// The first byte chooses whether a cat is selected, the mode (which a .doc ignores) and the
// restriction; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static Family* family = new Family;
  ViewSettings settings{(data[0] & 2) != 0 ? nullptr : &family->kit, (data[0] & 1) != 0,
                        static_cast<BranchCode>(data[0] >> 3)};
  std::vector<unsigned char> bytes(data + 1, data + size);
  const uint32_t length = static_cast<uint32_t>(bytes.size());
  bool word97 = false;
  std::string error;
  if (!isWord97Document(bytes.data(), length, &word97, &error) || !word97) return 0;

  // Where the text lies, before anything is written.
  std::vector<bool> text(bytes.size());
  CompoundFile file;
  WordDocument document;
  if (!file.open(bytes.data(), length, &error) || !document.open(file, &error)) return 0;
  document.forEachParagraph([&](const std::vector<DocCharacter>& paragraph) {
    for (const DocCharacter& c : paragraph) {
      text[c.offset] = true;
      if (c.width > 1) text[c.offset + 1] = true;
      if (c.width == 4) text[c.lowOffset] = text[c.lowOffset + 1] = true;
    }
  });
  const std::vector<unsigned char> before = bytes;
  TextExpansion first;
  if (!expandWordDocument(bytes.data(), length, settings, &first, &error)) {
    std::fprintf(stderr, "a document that opened cannot be expanded: %s\n", error.c_str());
    std::abort();
  }
  for (size_t at = 0; at < bytes.size(); ++at) {
    if (!text[at] && bytes[at] != before[at]) {
      std::fprintf(stderr, "byte %zu outside the text changed\n", at);
      std::abort();
    }
  }
  if (first.missingCat || !first.changed) return 0;
  // Pieces may share their bytes, and then a value written into one shows in the other: the
  // second expansion may find more, but it must find a document.
  TextExpansion second;
  if (!expandWordDocument(bytes.data(), length, settings, &second, &error)) {
    std::fprintf(stderr, "the expanded document does not open again: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
