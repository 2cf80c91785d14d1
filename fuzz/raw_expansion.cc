// Fuzzes the expansion of raw templates, in place and read in blocks, against a reference that
// follows the rules of the placeholder language into a second buffer: the same document, byte
// for byte, in both modes, under any branch restriction, with a cat or without one. A binary
// template's expansion too, which keeps every placeholder that names no value.
#include "document/raw/raw_expansion.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/core/branch.h"
#include "document/family_fixture.h"
#include "document/raw/memory_stream.h"
#include "fuzz/fuzz_support.h"
#include "myio/chars.h"

namespace {

bool isOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

struct Reference {
  std::string document;
  bool missingCat = false;
};

// Values that are long, hold the placeholder language's own characters, or are empty.
Family* family() {
  static Family* kin = [] {
    auto* made = new Family;
    made->mia.setColour("Seal #SN# |@?| Lynx");
    made->tom.setWebsite(std::string(kWebsiteCapacity - 1, 'w').c_str());
    made->kit.setPrefix(std::string(kPrefixCapacity - 1, 'P').c_str());
    made->kit.setName(std::string(kNameCapacity - 1, 'K').c_str());
    made->kit.merits = INT32_MIN;
    made->mia.sire = &made->tom;  // Kit's dam is Tom's daughter
    return made;
  }();
  return kin;
}

// The value a selector letter chooses of `cat`, or false for a letter that is no selector.
bool selectorValue(char letter, const CatRecord* cat, std::string* value) {
  switch (letter) {
    case 'A':
      *value = cat->dateOfBirth();
      return true;
    case 'B':
      *value = cat->breed();
      return true;
    case 'C':
      *value = cat->colour();
      return true;
    case 'F':
      // The coefficients of inbreeding of the family above, worked out by hand; the unknown
      // parents have none.
      if (cat == catDatabase.UnknownSire || cat == catDatabase.UnknownDam) {
        value->clear();
      } else {
        *value = cat == &family()->kit ? "25.00%" : "0.00%";
      }
      return true;
    case 'G':
      *value = cat->sex == kCertain ? "Male" : "Female";
      return true;
    case 'I':
      *value = cat->image();
      return true;
    case 'M':
      *value = std::to_string(cat->merits);
      return true;
    case 'N':
      *value = std::string(cat->prefix()) + (cat->prefix()[0] != '\0' ? " " : "") + cat->name();
      return true;
    case 'R':
      *value = cat->registration();
      return true;
    case 'W':
      *value = cat->website();
      return true;
  }
  return false;
}

// With `valuesOnly`, a placeholder that names no value is left as it is, as in binary files.
Reference expandByTheRules(const std::string& in, CatRecord* cat, bool compress,
                           BranchCode restriction, bool valuesOnly = false) {
  Reference out;
  size_t at = 0;
  while (at < in.size()) {
    if (in[at] != '#') {
      out.document += in[at++];
      continue;
    }
    // The scan of the placeholder that this '#' opens.
    CatRecord* current = cat;
    BranchCode path = 0;
    size_t layout = 0;  // 0: no '|' seen
    bool hasValue = false;
    bool namesValue = false;
    bool namesCat = false;
    std::string value;
    size_t distance = 1;
    bool closed = false;
    for (;; ++distance) {
      if (at + distance >= in.size() || distance > 200) {
        --distance;  // stopped at the last byte examined
        break;
      }
      char c = in[at + distance];
      if (layout == 0) {
        char letter = static_cast<char>(foldNameChar(c));
        if (letter == 'S' || letter == 'D') {
          namesCat = true;
          if (current != nullptr) current = letter == 'S' ? current->sire : current->dam;
          path = path * 4 + (letter == 'S' ? 1 : 2);
        } else if (letter == '|') {
          layout = distance;
        } else if (isOneOf(letter, "ABCFGIMNRW")) {
          namesCat = true;
          namesValue = true;
          if (current != nullptr) hasValue = selectorValue(letter, current, &value);
        } else if (!isOneOf(letter, " #?@X")) {
          break;  // no placeholder letter: stopped, unclosed, at this byte
        }
      }
      if (c == '#') {
        closed = true;
        break;
      }
    }
    size_t count = distance;
    std::string text = in.substr(at, count + 1);
    at += count + 1;
    if (!closed || (valuesOnly && !namesValue)) {
      if (!compress) out.document += text;
      continue;
    }
    if (namesCat && cat == nullptr) {
      out.missingCat = true;
      return out;
    }
    if (!inBranch(path, restriction)) {
      if (!compress) out.document += text;
      continue;
    }
    auto fill = [&] {
      if (!compress) out.document += ' ';
    };
    if (!hasValue || value.empty()) {
      for (size_t i = 0; i <= count; ++i) {
        if (layout != 0 && text[i] == '?') {
          out.document += '?';
        } else {
          fill();
        }
      }
    } else if (layout == 0) {
      for (size_t i = 0; i <= count; ++i) {
        if (i < count && i < value.size()) {
          out.document += value[i];
        } else {
          fill();
        }
      }
    } else {
      size_t used = 0;
      for (size_t i = 0; i <= count; ++i) {
        char c = text[i];
        bool slot = c == '?' || c == '@' || c == '|';
        if (i <= layout) {
          fill();
        } else if (i < count && used < value.size()) {
          out.document += slot ? value[used++] : c;
        } else if (c == '@' || c == '|' || i == count) {
          fill();
        } else {
          out.document += c;
        }
      }
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lynxvale_fuzzing::setUpRun();
  return 0;
}

// The first byte chooses the mode and whether a cat is selected, the second the restriction;
// the rest is the template.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  bool compress = (data[0] & 1) != 0;
  CatRecord* cat = (data[0] & 2) != 0 ? nullptr : &family()->kit;
  BranchCode restriction = data[1];
  std::string in(reinterpret_cast<const char*>(data) + 2, size - 2);
  Reference expected = expandByTheRules(in, cat, compress, restriction);

  // Exactly the template's bytes, so that a read or write past them is caught.
  std::vector<unsigned char> bytes(in.begin(), in.end());
  Expansion expansion =
      expandInPlace(bytes.data(), static_cast<uint32_t>(bytes.size()), cat, compress, restriction);
  // Read in blocks just larger than a placeholder's reach, so that placeholders cross their
  // ends, and in pieces that the first bytes also choose. Exactly the area's bytes again.
  uint32_t blockSize = kMaxPlaceholderDistance + 1 + (data[0] >> 2);
  std::vector<unsigned char> area(kStreamLead + blockSize);
  MemoryStream stream(in, 1 + (data[1] & 0x7F) * 3);
  Expansion streamed = expandStreamed(stream, area.data(), static_cast<uint32_t>(area.size()), cat,
                                      compress, restriction);
  if (expansion.missingCat != expected.missingCat) std::abort();
  if (streamed.missingCat != expected.missingCat) std::abort();
  if (expansion.missingCat) return 0;
  if (!compress && expansion.length != in.size()) std::abort();
  if (std::string(bytes.begin(), bytes.begin() + expansion.length) != expected.document) {
    std::abort();
  }
  if (stream.output != expected.document || streamed.length != stream.output.size()) {
    std::abort();
  }
  // A binary template: its length kept, whatever the mode.
  Reference binary = expandByTheRules(in, cat, false, restriction, true);
  bytes.assign(in.begin(), in.end());
  expansion =
      expandBinaryInPlace(bytes.data(), static_cast<uint32_t>(bytes.size()), cat, restriction);
  if (expansion.missingCat != binary.missingCat) std::abort();
  if (!expansion.missingCat && (expansion.length != in.size() ||
                                std::string(bytes.begin(), bytes.end()) != binary.document)) {
    std::abort();
  }
  return 0;
}
