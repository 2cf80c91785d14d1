// Cleaning up when a signal ends the program, and the signals of failed writes ignored.
#include "myio/signals.h"

#include <csignal>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr int kMostCleanups = 4;

struct sigaction startActions[kSignalCount];
void (*cleanups[kMostCleanups])();
volatile std::sig_atomic_t cleanupCount = 0;

void cleanUpAndRaise(int signalNumber) {
  for (int at = cleanupCount; at > 0; --at) cleanups[at - 1]();
  for (int at = 0; at < kSignalCount; ++at) {
    if (kSignals[at] == signalNumber) sigaction(signalNumber, &startActions[at], nullptr);
  }
  // Blocked until the handler returns, then handled as at the start.
  raise(signalNumber);
}

}  // namespace

void cleanUpOnSignals(void (*cleanup)()) {
  if (cleanupCount == kMostCleanups) return;
  cleanups[cleanupCount] = cleanup;
  cleanupCount = cleanupCount + 1;
  if (cleanupCount > 1) return;
  for (int at = 0; at < kSignalCount; ++at) {
    sigaction(kSignals[at], nullptr, &startActions[at]);
    if (startActions[at].sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = cleanUpAndRaise;
    // One cleanup at a time, even when a second signal follows the first.
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    sigaction(kSignals[at], &action, nullptr);
  }
}

CleanupSignalsHeld::CleanupSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : kSignals) sigaddset(&held, signal);
  pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

CleanupSignalsHeld::~CleanupSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void ignoreWriteSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}
