// Module start and stop hooks: the run starts each library module through its hook and stops
// them in the reverse order.
#ifndef LYNXVALE_MYIO_MODULE_HOOK_H_
#define LYNXVALE_MYIO_MODULE_HOOK_H_

// A module's start (phase 2) and stop (phase 1) operation; returns the phase it was given and
// ignores any phase it has no work for.
using ModuleHook = int (*)(int phase, int userValue);
constexpr int kPhaseStart = 2;
constexpr int kPhaseStop = 1;

// MYIO: the start sends message output to the screen alone.
int myioModuleHook(int phase, int userValue);

#endif  // LYNXVALE_MYIO_MODULE_HOOK_H_
