// Tests of the in-place expansion: what a template becomes for the family of Kit, in both modes
// and under a restriction.
#include "document/raw/raw_expansion.h"

#include <gtest/gtest.h>

#include <string>

#include "document/family_fixture.h"
#include "myio/test_support.h"
#include "pedigree/inbreeding.h"

namespace {

std::string expand(std::string bytes, CatRecord* start, bool compress, const char* restriction) {
  Expansion expansion =
      expandInPlace(reinterpret_cast<unsigned char*>(bytes.data()),
                    static_cast<uint32_t>(bytes.size()), start, compress, parseBranch(restriction));
  EXPECT_FALSE(expansion.missingCat);
  bytes.resize(expansion.length);
  return bytes;
}

std::string spaces(int count) { return std::string(count, ' '); }

}  // namespace

TEST(ExpandInPlace, ReplacesPlaceholdersByTheRules) {
  static const std::string kLongest = "#N" + spaces(198) + "#";
  static const std::string kTooLong = "#N" + spaces(199) + "#";
  static const struct {
    std::string bytes;
    bool compress;
    const char* restriction;
    std::string expected;
  } cases[] = {
      {"no placeholder here", false, "", "no placeholder here"},
      {"no placeholder here", true, "", "no placeholder here"},
      {"x##y", false, "", "x  y"},
      {"x##y", true, "", "xy"},
      {"[#N#]", false, "", "[Ki ]"},
      {"[#G#]", false, "", "[Fe ]"},
      {"[#SG    #]", false, "", "[Male    ]"},
      {"[#SG    #]", true, "", "[Male]"},
      {"[#SN          #]", false, "", "[Grand Tom     ]"},
      {"[#DN    #]", false, "", "[Mia     ]"},
      {"[#sn      #]", false, "", "[Grand Tom ]"},
      {"[#NS      #]", false, "", "[Kit       ]"},
      {"[#NS      #]", false, "D", "[#NS      #]"},
      {"[#SA|@@ @@@ @@#]", false, "", "[    12 Mar 94 ]"},
      {"[#SA|@@ @@@ @@#]", true, "", "[12 Mar 94]"},
      {"[#N|?-?-?-?#]", false, "", "[   K-i-t-? ]"},
      {"[#N|@-@-@-@#]", false, "", "[   K-i-t-  ]"},
      {"[#N|@-@-@-@#]", true, "", "[K-i-t-]"},
      {"[#SN|@@@@|@@@@#]", false, "", "[    Grand Tom ]"},
      {"[#SN|#]", false, "", "[     ]"},
      {"[#SR|@@@-??????#]", false, "", "[    AB1-23???? ]"},
      {"[#DA|?\?/?\?/????#]", false, "", "[    ?? ?? ???? ]"},
      {"[#DA|?\?/?\?/????#]", true, "", "[????????]"},
      {"[#DW      #]", false, "", "[          ]"},
      {"[#M#]", false, "", "[0  ]"},
      {"[#DM  #]", false, "", "[-2    ]"},
      {"[#SSSN            #]", false, "", "[Unknown Sire      ]"},
      {"[#DSDN            #]", false, "", "[Unknown Dam       ]"},
      {"[#DSG     #]", false, "", "[Male      ]"},
      {"[#DSR     #]", false, "", "[------    ]"},
      {"[#SDNM  #]", false, "", "[0       ]"},
      {"[#SN  #][#DN  #][#N  #]", false, "S", "[Grand ][#DN  #][#N  #]"},
      {"[#SN  #][#DN  #][#N  #]", true, "S", "[Grand][][]"},
      {"[# X #]", false, "", "[     ]"},
      {"[# X #]", false, "S", "[# X #]"},
      {"Price #5 now", false, "", "Price #5 now"},
      {"Price #5 now", true, "", "Price  now"},
      {"#Tom# x", false, "", "#Tom# x"},
      {"#Tom# x", true, "", "om"},
      {"end #SN", false, "", "end #SN"},
      {"end #SN", true, "", "end "},
      {"end #", false, "", "end #"},
      {"end #", true, "", "end "},
      {kLongest, false, "", "Kit" + spaces(198)},
      {kTooLong + "N#", false, "", kTooLong.substr(0, 201) + "Ki "},
      {kTooLong + "N#", true, "", "Ki"},
      {"#DN##SN#", true, "SD", ""},
      {std::string("a\0#SG #\xff", 8), false, "", std::string("a\0Male \xff", 8)},
      {"[#SXDN  #]", false, "SXD", "[#SXDN  #]"},
  };
  Family family;
  for (const auto& c : cases) {
    EXPECT_EQ(expand(c.bytes, &family.kit, c.compress, c.restriction), c.expected)
        << "template \"" << c.bytes << "\", compress " << c.compress << ", restriction \""
        << c.restriction << "\"";
  }
}

TEST(ExpandInPlace, KeepsTheLengthOfABinaryTemplate) {
  // Every byte value, with placeholders of each replacement rule and a broken one between them.
  std::string bytes, expected;
  for (int round = 0; round < 4; ++round) {
    for (int byte = 0; byte < 256; ++byte) {
      if (byte == '#') continue;
      bytes += static_cast<char>(byte);
      expected += static_cast<char>(byte);
    }
    bytes += "#SN  #\x01#DA|?\?/?\?#\x80#N|@-@#\xfe#Q\r";
    expected += "Grand \x01    ?? ?? \x80   K-i \xfe#Q\r";
  }
  bytes += "z#SN";
  expected += "z#SN";
  Family family;
  std::string expanded = expand(bytes, &family.kit, false, "");
  EXPECT_EQ(expanded.size(), bytes.size());
  EXPECT_TRUE(expanded == expected);
}

TEST(ExpandInPlace, WithoutACatNeedsNoneForFillersOnly) {
  static const struct {
    std::string bytes;
    bool missingCat;
  } cases[] = {
      {"plain [# X #] #5 #T", false},
      {"a #SN# b", true},
      {"a #|@@# b", false},
      {"a #SN", false},  // never closed: not a placeholder
      {"a #F# b", true},
  };
  for (const auto& c : cases) {
    std::string bytes = c.bytes;
    Expansion expansion = expandInPlace(reinterpret_cast<unsigned char*>(bytes.data()),
                                        static_cast<uint32_t>(bytes.size()), nullptr, false, 0);
    EXPECT_EQ(expansion.missingCat, c.missingCat) << c.bytes;
  }
}

TEST(ExpandInPlace, InbreedingCoefficientLikeAnyValue) {
  static const struct {
    std::string bytes;
    bool compress;
    std::string expected;
  } cases[] = {
      {"[#F      #]", false, "[25.00%   ]"},
      {"[#f      #]", true, "[25.00%]"},
      {"[#SF     #]", false, "[0.00%    ]"},
      {"[#F|@@@@@@#]", false, "[   25.00% ]"},
      {"[#F|@@#]", false, "[   25 ]"},
      {"[#NF     #]", false, "[25.00%   ]"},
      {"[#FN     #]", false, "[Kit      ]"},
      // An unknown parent has no F: the placeholder is filled as a missing value is.
      {"[#SSF    #]", false, "[         ]"},
      {"[#SSF|??.??%#]", false, "[     ?? ??  ]"},
      {"[#SSF|??.??%#]", true, "[????]"},
  };
  Family family;
  family.mia.sire = &family.tom;  // Kit's dam is Tom's daughter
  for (const auto& c : cases) {
    EXPECT_EQ(expand(c.bytes, &family.kit, c.compress, ""), c.expected) << c.bytes;
  }
}

TEST(ExpandInPlace, InbreedingCoefficientOfALoopIsMissing) {
  Family family;
  forgetReportedLoops();
  family.tom.sire = &family.kit;
  lynxvale_testing::Screen screen;
  EXPECT_EQ(expand("[#F   #][#DF   #][#SF   #]", &family.kit, false, ""),
            "[      ][0.00%  ][       ]");
  EXPECT_EQ(screen.text(), "\nPedigree loop: Kit -sire-> Tom -sire-> Kit\n");
}
