// MYIO's start and stop hook.
#include "myio/module_hook.h"

#include "myio/output.h"

int myioModuleHook(int phase, int /*userValue*/) {
  if (phase == kPhaseStart) setOutputMode(kToScreen);
  return phase;
}
