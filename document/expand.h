// Template expansion: every placeholder of a template document is replaced, in place and in one
// pass, by data of the selected cat or of an ancestor.
#ifndef LYNXVALE_DOCUMENT_EXPAND_H_
#define LYNXVALE_DOCUMENT_EXPAND_H_

#include "app/run.h"

// Loads the template, expands it for the selected cat with the run settings as they stand,
// and saves the document under the output name.
void expandTemplate(const char* path);

// The branch code of a restriction text: two bits a step, S = 1, D = 2, anything else 0.
BranchCode parseBranch(const char* text);

// Whether a placeholder whose path has `code` lies in the branch `restriction` (0: all do).
bool inBranch(BranchCode code, BranchCode restriction);

#endif  // LYNXVALE_DOCUMENT_EXPAND_H_
