// Character tests and foldings shared by every reader of names, keywords and placeholders.
#include "myio/chars.h"

namespace {
unsigned byteOf(int c) { return static_cast<unsigned>(c) & 0xFFu; }
}  // namespace

int hexDigitValue(int c, int defaultValue) {
  unsigned b = byteOf(c);
  if (b >= '0' && b <= '9') return static_cast<int>(b - '0');
  if (b >= 'A' && b <= 'F') return static_cast<int>(b - 'A' + 10);
  return defaultValue;
}

int isBlank(int c) {
  unsigned b = byteOf(c);
  return b == '\t' || b == '\n' || b == ' ';
}

int foldNameChar(int c) {
  unsigned b = byteOf(c);
  if (b == '_') return ' ';
  if (b >= 'a' && b <= 'z') return static_cast<int>(b - 0x20);
  return static_cast<int>(b);
}

int lowerChar(int c) {
  unsigned b = byteOf(c);
  if (b >= 0x41 && b <= 0x5E) return static_cast<int>(b + 0x20);
  return static_cast<int>(b);
}

int isControl(int c) {
  unsigned b = byteOf(c);
  return b < 32 && b != '\t';
}

int isReturn(int c) { return byteOf(c) == '\r'; }
