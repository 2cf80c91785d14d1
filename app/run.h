// Run control: the run settings, the module start and stop hooks, the error exit and the run
// sequence that reads the command line from left to right.
#ifndef LYNXVALE_APP_RUN_H_
#define LYNXVALE_APP_RUN_H_

#include <cstdint>

using BranchCode = uint32_t;

constexpr int kOutputNameSize = 256;

// Run settings, read by the operations that the options call at the moment they run.
extern bool quietMode;
extern bool compressOutput;
extern BranchCode branchRestriction;
extern char outputName[kOutputNameSize];

// Exit codes.
constexpr int kExitNormal = 0;
constexpr int kExitFatal = 1;
constexpr int kExitUserQuit = 123;

// A module's start (phase 2) and stop (phase 1) operation; returns the phase it was given.
using ModuleHook = int (*)(int phase, int userValue);
constexpr int kPhaseStart = 2;
constexpr int kPhaseStop = 1;

int myioModuleHook(int phase, int userValue);
int fileioModuleHook(int phase, int userValue);

// Calls the hook with the start phase; returns its result.
int startModule(ModuleHook hook, int userValue);

// Stops FILEIO, then MYIO: the reverse of the start order.
void stopModules();

// Runs the stop phases and ends the program with `exitCode`.
[[noreturn]] void errorExit(int exitCode);

void printUsage();

// The whole run for the command-line words after the program's name; returns the exit code of
// a normal end (fatal ends leave through `errorExit`).
int runLynxvale(int wordCount, const char* const* words);

#endif  // LYNXVALE_APP_RUN_H_
