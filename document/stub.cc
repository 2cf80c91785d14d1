// Placeholder bodies until template expansion lands.
#include <cstdlib>

#include "document/expand.h"

void expandTemplate(const char*) { std::abort(); }
BranchCode parseBranch(const char*) { std::abort(); }
bool inBranch(BranchCode, BranchCode) { std::abort(); }
