// Tests of the shared character tests and foldings.
#include "myio/chars.h"

#include <gtest/gtest.h>

TEST(Chars, EachTestOverEveryByte) {
  for (int c = -256; c < 512; ++c) {
    int b = c & 0xFF;
    SCOPED_TRACE(c);
    EXPECT_EQ(isBlank(c), b == 9 || b == 10 || b == 32);
    EXPECT_EQ(isControl(c), b < 32 && b != 9);
    EXPECT_EQ(isReturn(c), b == 13);
    int folded = b == '_' ? ' ' : (b >= 'a' && b <= 'z') ? b - 32 : b;
    EXPECT_EQ(foldNameChar(c), folded);
    EXPECT_EQ(lowerChar(c), (b >= 0x41 && b <= 0x5E) ? b + 0x20 : b);
  }
}

TEST(Chars, HexDigitValue) {
  static const struct {
    int c;
    int expected;
  } cases[] = {{'0', 0},  {'9', 9}, {'A', 10},      {'F', 15}, {'a', -1}, {'f', -1},
               {'G', -1}, {0, -1},  {'0' + 256, 0}, {'/', -1}, {':', -1}};
  for (const auto& test : cases) {
    EXPECT_EQ(hexDigitValue(test.c, -1), test.expected) << "character " << test.c;
  }
  EXPECT_EQ(hexDigitValue('z', 2), 2);
}

TEST(Chars, LowerCharMapsBracketsToBraces) {
  EXPECT_EQ(lowerChar('['), '{');
  EXPECT_EQ(lowerChar('^'), '~');
  EXPECT_EQ(lowerChar('_'), '_');
  EXPECT_EQ(lowerChar('@'), '@');
}
