// Branch restriction: a path of sire and dam steps that placeholders must lie under.
#include "document/core/branch.h"

#include "myio/chars.h"

BranchCode parseBranch(const char* text) {
  BranchCode code = 0;
  for (; *text != '\0'; ++text) {
    int step = foldNameChar(*text);
    code = code * 4 + (step == 'S' ? 1 : step == 'D' ? 2 : 0);
  }
  return code;
}

bool inBranch(BranchCode code, BranchCode restriction) {
  if (restriction == 0) return true;
  for (;;) {
    if (code == restriction) return true;
    code /= 4;
    if (code == 0) return false;
  }
}
