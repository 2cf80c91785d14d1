// Character tests and foldings shared by every reader of names, keywords and placeholders.
// They are inline: the readers call them for every character they read.
#ifndef LYNXVALE_MYIO_CHARS_H_
#define LYNXVALE_MYIO_CHARS_H_

// Each test looks only at the low 8 bits of its argument, read as an unsigned byte.

namespace chars_internal {
inline unsigned byteOf(int c) { return static_cast<unsigned>(c) & 0xFFu; }

// Names are folded a byte at a time in every lookup, so folding is one look into a table.
struct FoldTable {
  unsigned char folded[256];
  constexpr FoldTable() : folded{} {
    for (unsigned c = 0; c < 256; ++c) {
      folded[c] = static_cast<unsigned char>(c == '_' ? ' ' : c >= 'a' && c <= 'z' ? c - 0x20 : c);
    }
  }
};
inline constexpr FoldTable kFoldTable;
}  // namespace chars_internal

// 0..9 for '0'..'9', 10..15 for 'A'..'F'; `defaultValue` for every other byte
// (lower-case 'a'..'f' included).
inline int hexDigitValue(int c, int defaultValue) {
  unsigned b = chars_internal::byteOf(c);
  if (b >= '0' && b <= '9') return static_cast<int>(b - '0');
  if (b >= 'A' && b <= 'F') return static_cast<int>(b - 'A' + 10);
  return defaultValue;
}

// 1 for tab, line feed and space; 0 otherwise (carriage return included).
inline int isBlank(int c) {
  unsigned b = chars_internal::byteOf(c);
  return b == '\t' || b == '\n' || b == ' ';
}

// '_' becomes a space and 'a'..'z' become 'A'..'Z'; every other byte is returned unchanged.
inline int foldNameChar(int c) {
  return chars_internal::kFoldTable.folded[chars_internal::byteOf(c)];
}

// Adds 0x20 to 0x41..0x5E ('A'..'^'); every other byte is returned unchanged.
inline int lowerChar(int c) {
  unsigned b = chars_internal::byteOf(c);
  if (b >= 0x41 && b <= 0x5E) return static_cast<int>(b + 0x20);
  return static_cast<int>(b);
}

// 1 for bytes 0..31 except tab; 0 otherwise (127 included).
inline int isControl(int c) {
  unsigned b = chars_internal::byteOf(c);
  return b < 32 && b != '\t';
}

// 1 for carriage return only.
inline int isReturn(int c) { return chars_internal::byteOf(c) == '\r'; }

#endif  // LYNXVALE_MYIO_CHARS_H_
