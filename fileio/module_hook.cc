// FILEIO's start and stop hook.
#include "fileio/module_hook.h"

#include "fileio/working_copy.h"

int fileioModuleHook(int phase, int /*userValue*/) {
  if (phase == kPhaseStop) discardWorkingCopy();
  return phase;
}
