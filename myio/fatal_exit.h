// The end of a run that cannot go on: the exit codes, and the steps that must run before the
// program ends, registered by whoever owns them.
#ifndef LYNXVALE_MYIO_FATAL_EXIT_H_
#define LYNXVALE_MYIO_FATAL_EXIT_H_

constexpr int kExitNormal = 0;
constexpr int kExitFatal = 1;
constexpr int kExitUserQuit = 123;

// Adds `step` to the steps that `errorExit` runs. Steps run in the reverse order of their
// registration, each once.
void onFatalExit(void (*step)());

// Runs the registered steps and ends the program with `exitCode`, flushing and closing the
// open streams as a normal end does.
[[noreturn]] void errorExit(int exitCode);

#endif  // LYNXVALE_MYIO_FATAL_EXIT_H_
