// UTF-8 and Windows-1252 decoding for values and markup.
#include "document/text/unicode.h"

#include "document/core/code_page.h"

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

size_t decodeUtf8(const unsigned char* bytes, size_t available, char32_t* character) {
  unsigned char lead = bytes[0];
  if (lead < 0x80) {
    *character = lead;
    return 1;
  }
  size_t length;
  char32_t value;
  char32_t smallest;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    smallest = 0x10000;
  } else {
    return 0;
  }
  if (available < length) return 0;
  for (size_t at = 1; at < length; ++at) {
    if (!isContinuation(bytes[at])) return 0;
    value = value << 6 | (bytes[at] & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *character = value;
  return length;
}

void appendUtf8(char32_t character, std::string* out) {
  if (character < 0x80) {
    out->push_back(static_cast<char>(character));
  } else if (character < 0x800) {
    out->push_back(static_cast<char>(0xC0 | character >> 6));
    out->push_back(static_cast<char>(0x80 | (character & 0x3F)));
  } else if (character < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | character >> 12));
    out->push_back(static_cast<char>(0x80 | (character >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (character & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | character >> 18));
    out->push_back(static_cast<char>(0x80 | (character >> 12 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (character >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (character & 0x3F)));
  }
}

std::u32string decodeValue(const char* value) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(value);
  size_t length = std::char_traits<char>::length(value);
  std::u32string characters;
  characters.reserve(length);
  for (size_t at = 0; at < length;) {
    char32_t character;
    size_t taken = decodeUtf8(bytes + at, length - at, &character);
    if (taken == 0) {
      // One malformed sequence means the data file was written in the older code page.
      characters.clear();
      const CodePage& older = windows1252();
      for (size_t each = 0; each < length; ++each)
        characters.push_back(older.characters[bytes[each]]);
      return characters;
    }
    characters.push_back(character);
    at += taken;
  }
  return characters;
}
