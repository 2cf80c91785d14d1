// What every fuzz target sets up once: output that goes nowhere, keys that never come, and a
// fatal end that counts as a finding instead of ending the run quietly.
#ifndef LYNXVALE_FUZZ_FUZZ_SUPPORT_H_
#define LYNXVALE_FUZZ_FUZZ_SUPPORT_H_

#include <cstdio>
#include <cstdlib>

#include "myio/fatal_exit.h"
#include "myio/keyboard.h"
#include "myio/output.h"

namespace lynxvale_fuzzing {

// A pause ends at once, as at the end of standard input.
class NoKeys : public KeySource {
 public:
  int readKeyNoWait() override { return kEndOfInput; }
  void waitForKey() override {}
};

// A reader of outside input must never end the run: libFuzzer reports the abort with the input.
inline void abortOnFatalExit() {
  std::fputs("lynxvale fuzzing: the fatal exit was reached\n", stderr);
  std::abort();
}

// Call once, before the first input.
inline void setUpRun() {
  static NoKeys noKeys;
  setKeySource(&noKeys);
  setScreenStream(std::fopen("/dev/null", "w"));
  setOutputMode(kToScreen);
  onFatalExit(abortOnFatalExit);
}

}  // namespace lynxvale_fuzzing

#endif  // LYNXVALE_FUZZ_FUZZ_SUPPORT_H_
