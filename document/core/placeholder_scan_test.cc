// Tests of the placeholder scan: where it closes or stops and what it found on the way.
#include "document/core/placeholder_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "document/family_fixture.h"

TEST(ScanPlaceholder, ReportsSpanPathLayoutAndValue) {
  static const struct {
    std::string text;  // from the opening '#'
    bool closed;
    uint32_t count;
    BranchCode pathCode;
    uint32_t layoutStart;
    const char* value;  // null: none
  } cases[] = {
      {"##", true, 1, 0, kNoLayout, nullptr},
      {"#", false, 0, 0, kNoLayout, nullptr},
      {"#SN", false, 2, 1, kNoLayout, "Grand Tom"},
      {"#Tom#", false, 1, 0, kNoLayout, nullptr},
      {"#NS  #", true, 5, 1, kNoLayout, "Kit"},
      {"#ds_Xg?@#", true, 8, 9, kNoLayout, "Male"},
      {"#DA|T#", true, 5, 2, 3, ""},
      {"#N|ZZ|#tail", true, 6, 0, 2, "Kit"},
      {"#SDNM#", true, 5, 6, kNoLayout, "0"},
      {"#DMN#", true, 4, 2, kNoLayout, "Mia"},
      {"#N\x80#", false, 2, 0, kNoLayout, "Kit"},
      {"#" + std::string(199, ' ') + "##", true, 200, 0, kNoLayout, nullptr},
      {"#" + std::string(200, ' ') + "#", false, 200, 0, kNoLayout, nullptr},
  };
  Family family;
  for (const auto& c : cases) {
    ValueBuffer values;
    Placeholder found = scanPlaceholder(c.text.data(), c.text.size(), &family.kit, values);
    EXPECT_EQ(found.closed, c.closed) << c.text;
    EXPECT_EQ(found.count, c.count) << c.text;
    EXPECT_EQ(found.pathCode, c.pathCode) << c.text;
    EXPECT_EQ(found.layoutStart, c.layoutStart) << c.text;
    if (c.value == nullptr) {
      EXPECT_EQ(found.value, nullptr) << c.text;
    } else {
      ASSERT_NE(found.value, nullptr) << c.text;
      EXPECT_STREQ(found.value, c.value) << c.text;
    }
  }
}

TEST(ScanPlaceholder, TakesWideCharacters) {
  // A character above 255 whose low byte is 'S' is no step letter.
  static const char16_t kWide[] = u"#S\u0153N#";
  Family family;
  ValueBuffer values;
  Placeholder found = scanPlaceholder(kWide, 5, &family.kit, values);
  EXPECT_FALSE(found.closed);
  EXPECT_EQ(found.count, 2u);
  std::u16string_view text = u"#SN#";
  found = scanPlaceholder(text.data(), text.size(), &family.kit, values);
  EXPECT_TRUE(found.closed);
  EXPECT_STREQ(found.value, "Grand Tom");
}

TEST(ScanPlaceholder, NamesTheLongestNameAndPrefixWithinTheValueBuffer) {
  Family family;
  family.tom.setPrefix(std::string(kPrefixCapacity, 'P').c_str());
  family.tom.setName(std::string(kNameCapacity, 'T').c_str());
  ValueBuffer values;
  std::string text = "#SN#";
  Placeholder found = scanPlaceholder(text.data(), text.size(), &family.kit, values);
  EXPECT_EQ(std::strlen(found.value), 255u);
  EXPECT_EQ(found.value[127], ' ');
}
