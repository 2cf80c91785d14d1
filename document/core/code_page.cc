// Code pages: Windows-1252 by table, every other one built once through iconv.
#include "document/core/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>

namespace {

// Windows-1252's bytes 0x80 to 0x9F; the unassigned ones keep their own number.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

CodePage makeWindows1252() {
  CodePage page;
  for (int byte = 0; byte < 256; ++byte) {
    page.characters[byte] = byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
  }
  return page;
}

// Lower case without '-', '_' and spaces, so that "ISO_8859-1" and "iso88591" meet.
std::string plainName(std::string_view name) {
  std::string plain;
  for (char c : name) {
    if (c == '-' || c == '_' || c == ' ') continue;
    plain.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c);
  }
  return plain;
}

bool meansWindows1252(const std::string& plain) {
  static const char* const kNames[] = {"windows1252", "cp1252", "xcp1252", "iso88591",
                                       "latin1",      "l1",     "ascii",   "usascii",
                                       "iso8859115",  "ibm819", "cp819"};
  for (const char* known : kNames) {
    if (plain == known) return true;
  }
  return false;
}

// The page through iconv, or null when iconv does not know it or a byte starts a longer
// sequence.
std::unique_ptr<CodePage> pageFromIconv(const std::string& name) {
  iconv_t converter = iconv_open("UTF-32LE", name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return nullptr;
  auto page = std::make_unique<CodePage>();
  bool singleByte = true;
  for (int byte = 0; byte < 256 && singleByte; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[8];
    char* inAt = &in;
    size_t inLeft = 1;
    char* outAt = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    size_t done = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    if (done == static_cast<size_t>(-1) && errno == EINVAL) singleByte = false;
    if (done != static_cast<size_t>(-1) && sizeof out - outLeft == 4) {
      page->characters[byte] = out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24;
    } else {
      page->characters[byte] = byte;
    }
  }
  iconv_close(converter);
  if (!singleByte) return nullptr;
  return page;
}

}  // namespace

const CodePage& windows1252() {
  static const CodePage page = makeWindows1252();
  return page;
}

const CodePage* codePageNamed(std::string_view name) {
  std::string plain = plainName(name);
  if (meansWindows1252(plain)) return &windows1252();
  static std::map<std::string, std::unique_ptr<CodePage>> known;
  auto found = known.find(plain);
  if (found == known.end()) {
    found = known.emplace(plain, pageFromIconv(std::string(name))).first;
  }
  return found->second.get();
}

const CodePage* windowsCodePage(int number) {
  if (number == 1252) return &windows1252();
  return codePageNamed("CP" + std::to_string(number));
}

int windows1252Byte(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character < 0x100)) return character;
  for (int at = 0; at < 32; ++at) {
    if (kWindows1252High[at] == character) return 0x80 + at;
  }
  return -1;
}
