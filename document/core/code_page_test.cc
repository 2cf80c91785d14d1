// Tests of the code pages: Windows-1252 both ways and pages found by name.
#include "document/core/code_page.h"

#include <gtest/gtest.h>

TEST(CodePage, Windows1252ReadsAndWritesItsHighBytes) {
  static const struct {
    int byte;
    char32_t character;
  } cases[] = {{'#', '#'},    {0x80, 0x20AC}, {0x81, 0x81}, {0x93, 0x201C},
               {0x9F, 0x178}, {0xA0, 0xA0},   {0xEB, 0xEB}, {0xFF, 0xFF}};
  for (const auto& each : cases) {
    EXPECT_EQ(windows1252().characters[each.byte], each.character) << each.byte;
    EXPECT_EQ(windows1252Byte(each.character), each.byte) << each.byte;
  }
  EXPECT_EQ(windows1252Byte(0x100), -1);
  EXPECT_EQ(windows1252Byte(0x3A9), -1);
  EXPECT_EQ(windows1252Byte(0x1F600), -1);
}

TEST(CodePage, FindsSingleBytePagesByName) {
  EXPECT_EQ(codePageNamed("ISO-8859-1"), &windows1252());
  EXPECT_EQ(codePageNamed("windows-1252"), &windows1252());
  EXPECT_EQ(windowsCodePage(1252), &windows1252());
  const CodePage* cyrillic = windowsCodePage(1251);
  ASSERT_NE(cyrillic, nullptr);
  EXPECT_EQ(cyrillic->characters[0xC0], 0x410u);
  EXPECT_EQ(cyrillic->characters['A'], 'A');
  const CodePage* central = codePageNamed("iso-8859-2");
  ASSERT_NE(central, nullptr);
  EXPECT_EQ(central->characters[0xA3], 0x141u);
  EXPECT_EQ(codePageNamed("utf-8"), nullptr);
  EXPECT_EQ(windowsCodePage(932), nullptr);
  EXPECT_EQ(codePageNamed("no such page"), nullptr);
}
