// Tests of the run control's pieces that the end-to-end runs cannot reach.
#include "app/run.h"

#include <gtest/gtest.h>

namespace {
int calls[3];
int countingHook(int phase, int userValue) {
  calls[phase] += 1;
  return phase + userValue * 0;
}
}  // namespace

TEST(StartModule, CallsTheHookWithTheStartPhase) {
  EXPECT_EQ(startModule(countingHook, 99), kPhaseStart);
  EXPECT_EQ(calls[kPhaseStart], 1);
  EXPECT_EQ(fileioModuleHook(0, 5), 0);
  EXPECT_EQ(myioModuleHook(3, 0), 3);
}

TEST(ErrorExitDeathTest, EndsWithTheGivenCode) {
  EXPECT_EXIT(errorExit(kExitUserQuit), testing::ExitedWithCode(123), "");
  EXPECT_EXIT(errorExit(kExitFatal), testing::ExitedWithCode(1), "");
}
