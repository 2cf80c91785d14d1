// Characters as code points: UTF-8 read and written, and the values of a cat's record taken as
// UTF-8 or, for older data files, as Windows-1252.
#ifndef LYNXVALE_DOCUMENT_TEXT_UNICODE_H_
#define LYNXVALE_DOCUMENT_TEXT_UNICODE_H_

#include <cstddef>
#include <string>

// Reads the UTF-8 character at `bytes`[0..available). Returns its length in bytes (1 to 4), or
// 0 when the bytes there are no well-formed character (a stray continuation byte, an overlong
// form, a surrogate, a value beyond U+10FFFF, a sequence cut short).
// REQUIRES: available > 0.
size_t decodeUtf8(const unsigned char* bytes, size_t available, char32_t* character);

// Appends `character` as UTF-8. REQUIRES: a code point that is no surrogate.
void appendUtf8(char32_t character, std::string* out);

// The value's characters: UTF-8 when the whole text is well-formed UTF-8, else each byte as
// Windows-1252 (its five unassigned bytes as the C1 controls of the same number).
std::u32string decodeValue(const char* value);

#endif  // LYNXVALE_DOCUMENT_TEXT_UNICODE_H_
