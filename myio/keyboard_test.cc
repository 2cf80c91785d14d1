// Tests of keys, pauses and assertion reports, with keys from a script.
#include "myio/keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "myio/output.h"
#include "myio/test_support.h"

using lynxvale_testing::Screen;
using lynxvale_testing::ScriptedKeys;

TEST(PauseForKey, FoldsTheKeyAndShowsItsNumberOnI) {
  static const struct {
    int32_t number;
    std::initializer_list<int> keys;
    int result;
    const char* screen;
  } cases[] = {
      {0, {'q'}, 'Q', ""},
      {0, {'Q'}, 'Q', ""},
      {0, {'I', 'x'}, 'X', "\n Pause number 0"},
      {5, {'i', 'x'}, 'X', "\n Pause number 5"},
      {7, {0, 0, '_'}, ' ', ""},
      {1, {0, 72}, 72, ""},  // a cursor key: 0, then its second code
      {1, {}, 0, ""},        // the end of input ends the pause
  };
  for (const auto& test : cases) {
    ScriptedKeys keys(test.keys);
    Screen screen;
    EXPECT_EQ(pauseForKey(test.number), test.result) << "pause " << test.number;
    EXPECT_EQ(screen.text(), test.screen) << "pause " << test.number;
    EXPECT_EQ(keys.left(), 0u);
  }
}

TEST(PauseForKeyDeathTest, QAtANumberedPauseEndsTheRunWith123) {
  for (int32_t number : {1, 124, 444, -3}) {
    EXPECT_EXIT(
        {
          ScriptedKeys keys({'i', 'q'});
          pauseForKey(number);
        },
        testing::ExitedWithCode(123), "")
        << "pause " << number;
  }
}

TEST(ReadDistinctKey, DropsRepeatsUntilReset) {
  ScriptedKeys keys({'a', 'a', 'b', 'b', 'b', 'c'});
  EXPECT_EQ(readDistinctKey(1), 'a');
  EXPECT_EQ(readDistinctKey(0), 'b');
  ScriptedKeys again({'b', 'c'});
  EXPECT_EQ(readDistinctKey(1), 'b');  // forgotten by the reset
  EXPECT_EQ(readDistinctKey(0), 'c');
  EXPECT_EQ(readDistinctKey(0), 0);  // end of input
}

TEST(InputLine, StopsAtEnterAtAFullBufferOrAtTheEndOfInput) {
  static const struct {
    uint32_t size;
    std::initializer_list<int> keys;
    const char* stored;
    const char* echo;
  } cases[] = {
      {4, {'a', 'b', 'c', 'd'}, "abc", "abc"},
      {10, {'a', '\r'}, "a", "a[0D]"},
      {1, {'x', 'y'}, "", "x"},
      {10, {'a', 8, 27, '\r'}, "a\x08\x1b", "a[08][1B][0D]"},
      {10, {'a', 'a', 'b'}, "ab", "ab"},  // a held key comes once
      {10, {'o', 'k'}, "ok", "ok"},       // the input ends before Enter
  };
  for (const auto& test : cases) {
    ScriptedKeys keys(test.keys);
    Screen screen;
    char buffer[16];
    std::memset(buffer, '*', sizeof buffer);
    uint32_t stored = inputLine(buffer, test.size);
    EXPECT_EQ(std::string(buffer), test.stored) << test.echo;
    EXPECT_EQ(stored, std::strlen(test.stored)) << test.echo;
    EXPECT_EQ(screen.text(), test.echo);
    // Between two keys a terminal would echo and translate them itself.
    EXPECT_EQ(keys.waits(), 1) << test.echo;
  }
}

TEST(InputLine, SizeZeroGivesTheAssertionReportAndStoresNothing) {
  ScriptedKeys keys({'x'});
  Screen screen;
  char buffer = '*';
  EXPECT_EQ(inputLine(&buffer, 0), 0u);
  EXPECT_EQ(buffer, '*');
  EXPECT_EQ(screen.text(), "\nAssertion failure: MYIO, line 468 ");
}

TEST(WaitKeyOrQuit, WaitsFor207) {
  ScriptedKeys keys({'a', 0, 207, 'q'});
  EXPECT_EQ(waitKeyOrQuit(), 207);
  EXPECT_EXIT(
      {
        ScriptedKeys quit({'a', 'Q'});
        waitKeyOrQuit();
      },
      testing::ExitedWithCode(123), "");
  ScriptedKeys none({});
  EXPECT_EQ(waitKeyOrQuit(), 0);
}

TEST(Reports, AssertReportPausesLocationDoesNot) {
  ScriptedKeys keys({'k', 'z'});
  Screen screen;
  EXPECT_EQ(assertReport("FILEIO", 121), 'K');
  reportLocation("LYNXVALE", 180);
  EXPECT_EQ(screen.text(), "\nAssertion failure: FILEIO, line 121 \n at: LYNXVALE, line 180 ");
  EXPECT_EQ(keys.left(), 1u);
  EXPECT_EQ(setOutputMode(kToScreen), kToScreen);  // the mode is put back
}

TEST(Pause, IsPauseNumberOne) {
  ScriptedKeys keys({'i', 'y'});
  Screen screen;
  EXPECT_EQ(myio::pause(), 'Y');
  EXPECT_EQ(screen.text(), "\n Pause number 1");
}
