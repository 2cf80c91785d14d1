// Character tests and foldings shared by every reader of names, keywords and placeholders.
#ifndef LYNXVALE_MYIO_CHARS_H_
#define LYNXVALE_MYIO_CHARS_H_

// Each test looks only at the low 8 bits of its argument, read as an unsigned byte.

// 0..9 for '0'..'9', 10..15 for 'A'..'F'; `defaultValue` for every other byte
// (lower-case 'a'..'f' included).
int hexDigitValue(int c, int defaultValue);

// 1 for tab, line feed and space; 0 otherwise (carriage return included).
int isBlank(int c);

// '_' becomes a space and 'a'..'z' become 'A'..'Z'; every other byte is returned unchanged.
int foldNameChar(int c);

// Adds 0x20 to 0x41..0x5E ('A'..'^'); every other byte is returned unchanged.
int lowerChar(int c);

// 1 for bytes 0..31 except tab; 0 otherwise (127 included).
int isControl(int c);

// 1 for carriage return only.
int isReturn(int c);

#endif  // LYNXVALE_MYIO_CHARS_H_
