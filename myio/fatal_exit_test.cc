// Tests of the fatal end: its exit codes and the order of its registered steps.
#include "myio/fatal_exit.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {
void sayFirst() { std::fputs("first ", stderr); }
void saySecond() { std::fputs("second ", stderr); }
void endAgain() { errorExit(kExitFatal); }
}  // namespace

TEST(ErrorExitDeathTest, EndsWithTheGivenCode) {
  EXPECT_EXIT(errorExit(kExitUserQuit), testing::ExitedWithCode(123), "");
  EXPECT_EXIT(errorExit(kExitFatal), testing::ExitedWithCode(1), "");
}

TEST(ErrorExitDeathTest, RunsTheStepsLastRegisteredFirst) {
  EXPECT_EXIT(
      {
        onFatalExit(sayFirst);
        onFatalExit(saySecond);
        errorExit(kExitUserQuit);
      },
      testing::ExitedWithCode(123), "^second first $");
}

TEST(ErrorExitDeathTest, AStepThatEndsTheRunAgainGoesOnWithTheRestOnce) {
  EXPECT_EXIT(
      {
        onFatalExit(sayFirst);
        onFatalExit(endAgain);
        onFatalExit(saySecond);
        errorExit(kExitUserQuit);
      },
      testing::ExitedWithCode(1), "^second first $");
}
