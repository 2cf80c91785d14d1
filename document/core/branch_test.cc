// Tests of the branch restriction: the code a restriction text gives and which paths lie in it.
#include "document/core/branch.h"

#include <gtest/gtest.h>

TEST(ParseBranch, TwoBitsAStep) {
  static const struct {
    const char* text;
    BranchCode code;
  } cases[] = {
      {"", 0},     {"S", 1},
      {"D", 2},    {"SD", 6},
      {"sd", 6},   {"DSS", 37},
      {"XS", 1},   {"X", 0},
      {"SXD", 18}, {"SSSSSSSSSSSSSSSSD", 0x55555556},  // the earliest of 17 steps falls out
  };
  for (const auto& c : cases) EXPECT_EQ(parseBranch(c.text), c.code) << c.text;
}

TEST(InBranch, ARestrictionHoldsThePathsThatBeginWithIt) {
  static const struct {
    BranchCode code, restriction;
    bool inside;
  } cases[] = {
      {0, 0, true},  {6, 0, true},   {1, 1, true},          {6, 1, true},  {2, 1, false},
      {0, 1, false}, {6, 6, true},   {1, 6, false},         {25, 6, true}, {26, 6, true},
      {9, 6, false}, {6, 18, false}, {0x55555556, 1, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inBranch(c.code, c.restriction), c.inside) << c.code << " in " << c.restriction;
  }
}
