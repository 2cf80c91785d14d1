// Run control: the run settings, the start and stop of the library modules, and the run
// sequence that reads the command line from left to right.
#ifndef LYNXVALE_APP_RUN_H_
#define LYNXVALE_APP_RUN_H_

#include <string>

#include "document/expansion_settings.h"
#include "myio/fatal_exit.h"
#include "myio/module_hook.h"
#include "pedigree/birth_date.h"

// The end of a run whose data check (option v) found something, when nothing failed.
constexpr int kExitFindings = 2;

// Run settings, handed as values to the operations that the options call, as they stand at the
// moment those run.
extern bool quietMode;
extern bool compressOutput;
extern bool rawTemplates;  // b: the templates that follow are expanded as raw bytes
extern BranchCode branchRestriction;
extern std::string outputName;  // whole, however long; completed by each i

// Calls the hook with the start phase; returns its result.
int startModule(ModuleHook hook, int userValue);

// Stops FILEIO, then MYIO: the reverse of the start order. A fatal end runs it through
// `errorExit`.
void stopModules();

void printUsage();

// Today's date for the data check: the local date of the system clock, unless a test puts
// another clock here.
extern CalendarDate (*todaysDate)();

// The whole run for the command-line words after the program's name; returns the exit code of
// a run that read all its words: 1 when a document or the list could not be written or was
// refused (it would replace a template or a data file named anywhere on the line), else 2 when
// a data check found something, else 0. Fatal ends leave through `errorExit`, memory that runs
// out too, with "Out of memory" (exit code 1).
int runLynxvale(int wordCount, const char* const* words);

#endif  // LYNXVALE_APP_RUN_H_
