// Cleaning up when a signal ends the program: Ctrl-C, termination, hang-up or quit.
#ifndef LYNXVALE_MYIO_SIGNALS_H_
#define LYNXVALE_MYIO_SIGNALS_H_

// Runs `cleanup` when one of those signals arrives, after the cleanups added later, and then
// lets the signal do what it would have done without them. A signal the program was started
// to ignore stays ignored. `cleanup` runs inside a signal handler, so it may only use what is
// safe there.
void cleanUpOnSignals(void (*cleanup)());

#endif  // LYNXVALE_MYIO_SIGNALS_H_
