// Cleaning up when a signal ends the program: Ctrl-C, termination, hang-up or quit.
#ifndef LYNXVALE_MYIO_SIGNALS_H_
#define LYNXVALE_MYIO_SIGNALS_H_

#include <csignal>

// Runs `cleanup` when one of those signals arrives, after the cleanups added later, and then
// lets the signal do what it would have done without them. A signal the program was started
// to ignore stays ignored. `cleanup` runs inside a signal handler, so it may only use what is
// safe there.
void cleanUpOnSignals(void (*cleanup)());

// While alive, those signals wait: a file made and the note of it for the cleanup go together,
// so a signal never finds the one without the other.
class CleanupSignalsHeld {
 public:
  CleanupSignalsHeld();
  ~CleanupSignalsHeld();
  CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
  CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Ignores the signals that end the program when a write fails: a reader of the output that went
// away (SIGPIPE) and a limit on the size of files (SIGXFSZ). The write then fails with its error,
// which is reported and cleaned up after as any other.
void ignoreWriteSignals();

#endif  // LYNXVALE_MYIO_SIGNALS_H_
