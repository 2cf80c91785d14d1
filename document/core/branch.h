// Branch restriction: a path of sire and dam steps from the selected cat that placeholders must
// lie under to be replaced.
#ifndef LYNXVALE_DOCUMENT_CORE_BRANCH_H_
#define LYNXVALE_DOCUMENT_CORE_BRANCH_H_

#include <cstdint>

// A path from the selected cat, two bits a step: a sire step makes code * 4 + 1, a dam step
// code * 4 + 2, modulo 2^32; 0 is the cat itself, and dividing by 4 removes the last step.
using BranchCode = uint32_t;

// The branch code of a restriction text: two bits a step, S = 1, D = 2, anything else 0.
BranchCode parseBranch(const char* text);

// Whether a placeholder whose path has `code` lies in the branch `restriction` (0: all do).
bool inBranch(BranchCode code, BranchCode restriction);

#endif  // LYNXVALE_DOCUMENT_CORE_BRANCH_H_
