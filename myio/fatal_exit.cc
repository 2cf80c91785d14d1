// The fatal end of a run and its registered steps.
#include "myio/fatal_exit.h"

#include <cstdlib>
#include <vector>

namespace {

std::vector<void (*)()>& steps() {
  // Never destroyed: a step may end the program while static objects are being torn down.
  static auto* registered = new std::vector<void (*)()>;
  return *registered;
}

}  // namespace

void onFatalExit(void (*step)()) { steps().push_back(step); }

void errorExit(int exitCode) {
  // Each step leaves the list before it runs: a step that itself ends the run fatally goes on
  // with the steps after it and never runs one twice.
  while (!steps().empty()) {
    void (*step)() = steps().back();
    steps().pop_back();
    step();
  }
  std::exit(exitCode);
}
