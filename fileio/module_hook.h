// FILEIO's start and stop hook.
#ifndef LYNXVALE_FILEIO_MODULE_HOOK_H_
#define LYNXVALE_FILEIO_MODULE_HOOK_H_

#include "myio/module_hook.h"

// The stop removes the working file of a document not yet saved, so that a run ended early
// leaves no half-made document behind; the start has nothing to do.
int fileioModuleHook(int phase, int userValue);

#endif  // LYNXVALE_FILEIO_MODULE_HOOK_H_
