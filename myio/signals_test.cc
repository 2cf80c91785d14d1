// Tests that a cleanup runs when a signal ends the program, and that the signal still does.
#include "myio/signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "myio/test_support.h"

namespace {

char markerPath[64];
void removeMarker() { unlink(markerPath); }

}  // namespace

TEST(Signals, CleanupRunsAndTheSignalStillEndsTheProgram) {
  std::snprintf(markerPath, sizeof markerPath, "/tmp/lynxvale-signal-%d", int(getpid()));
  std::FILE* marker = std::fopen(markerPath, "w");
  ASSERT_NE(marker, nullptr);
  std::fclose(marker);
  int signal = lynxvale_testing::signalEndingChild([] {
    cleanUpOnSignals(removeMarker);
    raise(SIGTERM);
  });
  EXPECT_EQ(signal, SIGTERM);
  EXPECT_NE(access(markerPath, F_OK), 0) << "the cleanup did not run";
  unlink(markerPath);
}
