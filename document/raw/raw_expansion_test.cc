// Tests of the in-place expansion: what a template becomes for the family of Kit, in both modes
// and under a restriction.
#include "document/raw/raw_expansion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "document/family_fixture.h"
#include "document/raw/memory_stream.h"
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

TEST(ExpandBinaryInPlace, ReplacesOnlyPlaceholdersThatNameAValue) {
  static const struct {
    std::string bytes;
    const char* restriction;
    std::string expected;
  } cases[] = {
      {std::string("x##y\0[# X #]\0#SD#", 17), "", std::string("x##y\0[# X #]\0#SD#", 17)},
      {std::string("\0[#N  #]\0", 10), "", std::string("\0[Kit  ]\0", 10)},
      // A pair that names no value stays whole: its closing '#' opens nothing.
      {"a##N#", "", "a##N#"},
      {"Rule ## and #SD# stay", "", "Rule ## and #SD# stay"},
      {"x## #N #", "", "x## Kit "},
      {"#5#N #", "", "#5Kit "},
      {"[#N  #][#SN  #]", "S", "[#N  #][Grand ]"},
      {"end #SN", "", "end #SN"},
  };
  Family family;
  for (const auto& c : cases) {
    std::string bytes = c.bytes;
    Expansion expansion = expandBinaryInPlace(reinterpret_cast<unsigned char*>(bytes.data()),
                                              static_cast<uint32_t>(bytes.size()), &family.kit,
                                              parseBranch(c.restriction));
    EXPECT_EQ(expansion.length, c.bytes.size()) << c.bytes;
    EXPECT_EQ(bytes, c.expected) << c.bytes;
  }
  std::string fillers = "x##y #SD# #N#";
  EXPECT_TRUE(expandBinaryInPlace(reinterpret_cast<unsigned char*>(fillers.data()),
                                  static_cast<uint32_t>(fillers.size()), nullptr, 0)
                  .missingCat);
  fillers.resize(9);
  EXPECT_FALSE(expandBinaryInPlace(reinterpret_cast<unsigned char*>(fillers.data()),
                                   static_cast<uint32_t>(fillers.size()), nullptr, 0)
                   .missingCat);
}

TEST(ExpandBinaryInPlace, BinaryDataByItsSignatureOrAZeroByte) {
  std::string late(kBinaryProbe, 'a');
  late[kBinaryProbe - 1] = '\0';
  std::string tooLate = late + std::string(1, '\0');
  tooLate[kBinaryProbe - 1] = 'a';
  static const struct {
    std::string bytes;
    bool binary;
  } cases[] = {
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 compound", true},
      {"\xDB\xA5-", true},
      {"\xFFWPC", true},
      {late, true},
      {tooLate, false},
      {"plain #SN# text", false},
      {"\xEF\xBB\xBFUTF-8", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.binary, isBinaryData(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                     static_cast<uint32_t>(c.bytes.size())))
        << c.bytes.substr(0, 16);
  }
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

namespace {

// Bytes in which placeholders of every kind, broken ones and long ones stand close together,
// so that blocks end inside and around them.
std::string randomTemplate(std::mt19937& random) {
  static const char* const kPieces[] = {"#SN   #",     "#DA|@@ @@@ ??#",
                                        "#N|?-?-?-?#", "#SSSG     #",
                                        "#M  #",       "#dn#",
                                        "#F     #",    "##",
                                        "#",           "#Tom# ",
                                        "#S",          "#|",
                                        " ",           "x",
                                        "\n",          "#DR|@@@-???#",
                                        "#SX#",        "#D_B #",
                                        "?@|"};
  std::string bytes;
  size_t size =
      random() % 8 == 0 ? 1 + random() % 3 : random() % (random() % 4 == 0 ? 12000 : 2500);
  while (bytes.size() < size) {
    switch (random() % 6) {
      case 0:
        // A placeholder near the limit of 200 bytes from its '#' to its closing one.
        bytes += "#SN" + std::string(190 + random() % 15, ' ') + "#";
        break;
      case 1:
        bytes += static_cast<char>(random() % 256);
        break;
      default:
        bytes += kPieces[random() % (sizeof kPieces / sizeof *kPieces)];
    }
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace

TEST(ExpandStreamed, AgreesWithTheWholeTemplateExpansion) {
  Family family;
  std::mt19937 random(20260101);
  static const char* const kRestrictions[] = {"", "S", "D", "SD", "SXD"};
  std::vector<unsigned char> area(kStreamLead + 5000);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = randomTemplate(random);
    bool compress = random() % 2 == 0;
    const char* restriction = kRestrictions[random() % 5];
    // From the smallest area that holds a placeholder's reach to one that holds the template.
    uint32_t areaSize =
        kStreamLead + kMaxPlaceholderDistance + 1 + random() % (round % 3 == 0 ? 8 : 600);
    if (round % 10 == 0) areaSize = static_cast<uint32_t>(area.size());
    uint32_t piece = random() % 3 == 0 ? 1 + random() % 7 : 1 + random() % 5000;
    MemoryStream stream(bytes, piece);
    Expansion streamed = expandStreamed(stream, area.data(), areaSize, &family.kit, compress,
                                        parseBranch(restriction));
    ASSERT_FALSE(streamed.missingCat);
    ASSERT_EQ(stream.output, expand(bytes, &family.kit, compress, restriction))
        << "round " << round << ", area " << areaSize << ", pieces of " << piece;
    ASSERT_EQ(streamed.length, stream.output.size()) << "round " << round;
  }
}

TEST(ExpandStreamed, PlaceholderAcrossTheEndOfABlock) {
  Family family;
  constexpr uint32_t kArea = kStreamLead + 256;
  std::vector<unsigned char> area(kArea);
  const std::string placeholders[] = {"#SN" + spaces(197) + "#", "#SN" + spaces(198) + "#",
                                      "#DA|@@ @@@ @@#", "#N#"};
  for (const std::string& placeholder : placeholders) {
    // Around the ends of blocks, and of pages of the document written.
    std::vector<size_t> befores;
    for (size_t around : {size_t{0}, size_t{kStreamPage - 300}, size_t{2 * kStreamPage - 300}}) {
      for (size_t before = around; before < around + 600; ++before) befores.push_back(before);
    }
    for (size_t before : befores) {
      std::string bytes = std::string(before, '.') + placeholder + "!";
      for (bool compress : {false, true}) {
        MemoryStream stream(bytes, kArea);
        expandStreamed(stream, area.data(), kArea, &family.kit, compress, 0);
        ASSERT_EQ(stream.output, expand(bytes, &family.kit, compress, ""))
            << placeholder.size() << "-byte placeholder after " << before;
      }
    }
  }
}

TEST(ExpandStreamed, WithoutACatStopsAtThePlaceholderThatNeedsOne) {
  std::vector<unsigned char> area(kStreamLead + 300);
  static const struct {
    std::string bytes;
    bool missingCat;
  } cases[] = {
      {std::string(1000, '.') + "[# X #] #5", false},
      {std::string(1000, '.') + "a #SN# b", true},
      {"#", false},
      {"x", false},
  };
  for (const auto& c : cases) {
    MemoryStream stream(c.bytes, 300);
    Expansion expansion =
        expandStreamed(stream, area.data(), static_cast<uint32_t>(area.size()), nullptr, false, 0);
    EXPECT_EQ(expansion.missingCat, c.missingCat) << c.bytes;
    if (!c.missingCat) {
      EXPECT_EQ(stream.output, expand(c.bytes, nullptr, false, "")) << c.bytes;
    }
  }
}
