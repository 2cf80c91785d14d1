// Single-byte code pages: how the 8-bit text of a Word file, an RTF document or an HTML page
// reads as characters, and how a character is written back in one byte.
#ifndef LYNXVALE_DOCUMENT_CORE_CODE_PAGE_H_
#define LYNXVALE_DOCUMENT_CORE_CODE_PAGE_H_

#include <string_view>

// The character of each byte. A byte the code page leaves unassigned reads as the character of
// the same number, so nothing of the document is lost.
struct CodePage {
  char32_t characters[256];
};

// Windows-1252: Word's 8-bit text, RTF's and HTML's default.
const CodePage& windows1252();

// The single-byte code page `name` names as the C library's converter knows it ("CP1251",
// "ISO-8859-2", "KOI8-R"; case does not matter), or null when it names none or one that needs
// more than a byte for some characters. Windows-1252 and its aliases ("ISO-8859-1", "ASCII")
// give `windows1252()`, as browsers read them. The pages live until the program ends.
const CodePage* codePageNamed(std::string_view name);

// The code page of a Windows code page number (RTF's \ansicpgN), as `codePageNamed`.
const CodePage* windowsCodePage(int number);

// The Windows-1252 byte of `character`, or -1 when it has none.
int windows1252Byte(char32_t character);

#endif  // LYNXVALE_DOCUMENT_CORE_CODE_PAGE_H_
