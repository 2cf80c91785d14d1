// Tests of reading dates of birth and of comparing them as far as both go.
#include "pedigree/birth_date.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr CalendarDate kToday{2026, 3, 1};

// The date as "Y", "Y-M" or "Y-M-D" after its precision, "none" for no date and "?" for a
// text not understood.
std::string read(const char* text, CalendarDate today = kToday) {
  BirthDate date;
  switch (readBirthDate(text, today, &date)) {
    case DateReading::kNoDate:
      return "none";
    case DateReading::kNotUnderstood:
      return "?";
    case DateReading::kDate:
      break;
  }
  std::string shown = std::to_string(date.date.year);
  if (date.precision >= DatePrecision::kMonth) shown += "-" + std::to_string(date.date.month);
  if (date.precision == DatePrecision::kDay) shown += "-" + std::to_string(date.date.day);
  return shown;
}

BirthDate date(const char* text) {
  BirthDate read;
  EXPECT_EQ(readBirthDate(text, kToday, &read), DateReading::kDate) << text;
  return read;
}

}  // namespace

TEST(ReadBirthDate, FormsBreedersWrite) {
  static const struct {
    const char* text;
    const char* read;
  } cases[] = {
      {"12Mar94", "1994-3-12"},
      {"12Mar1994", "1994-3-12"},
      {"12 March 1994", "1994-3-12"},
      {" 12-mar-1994\t", "1994-3-12"},
      {"March 12, 1994", "1994-3-12"},
      {"12/03/1994", "1994-3-12"},
      {"1.2.2001", "2001-2-1"},
      {"12.03.94", "1994-3-12"},
      {"1994-03-12", "1994-3-12"},
      {"Mar 1994", "1994-3"},
      {"SEPT 05", "2005-9"},
      {"1994", "1994"},
      {"29Feb2024", "2024-2-29"},
      // Two-digit years: the nearest not after this year.
      {"1Jan26", "2026-1-1"},
      {"1Dec26", "2026-12-1"},
      {"1Jan27", "1927-1-1"},
      {"1Jan00", "2000-1-1"},
      // No date given.
      {"", "none"},
      {"   ", "none"},
      {"Unknown", "none"},
      {"unknown", "none"},
      // Not understood.
      {"94", "?"},
      {"12Mar", "?"},
      {"29Feb2023", "?"},
      {"31/04/2001", "?"},
      {"13/13/2001", "?"},
      {"0/1/2001", "?"},
      {"12Ma94", "?"},
      {"12 Marchy 1994", "?"},
      {"12Mar994", "?"},
      {"12345", "?"},
      {"0000", "?"},
      {"about 1994", "?"},
      {"12th March 1994", "?"},
      {"1994?", "?"},
      {"12.3", "?"},
      {"1/2/3/2001", "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.text), c.read) << "'" << c.text << "'";
  // The century of a two-digit year moves with today.
  EXPECT_EQ(read("1Jan27", {2027, 1, 1}), "2027-1-1");
  EXPECT_EQ(read("1Jan99", {2099, 12, 31}), "2099-1-1");
}

TEST(CompareDates, AsFarAsBothGo) {
  static const struct {
    const char* a;
    const char* b;
    int compared;
    bool withinSixMonths;  // of b after a, where b is not earlier
  } cases[] = {
      {"12Mar1994", "12Mar1994", 0, true},
      {"12Mar1994", "11Sep1994", -1, true},
      {"12Mar1994", "12Sep1994", -1, false},
      {"31Aug2023", "29Feb2024", -1, false},  // six months on from 31 Aug is 29 Feb
      {"31Aug2023", "28Feb2024", -1, true},
      {"1Jan1994", "1994", 0, false},
      {"1Dec1993", "1994", -1, false},
      {"Jan 1994", "30Jun1994", -1, true},
      {"Jan 1994", "1Jul1994", -1, false},
      {"31Jan1994", "Jun 1994", -1, true},
      {"Mar 1994", "12Mar1994", 0, true},
      {"1995", "12Mar1994", 1, false},
  };
  for (const auto& c : cases) {
    BirthDate a = date(c.a);
    BirthDate b = date(c.b);
    EXPECT_EQ(compareDates(a, b), c.compared) << c.a << " and " << c.b;
    EXPECT_EQ(compareDates(b, a), -c.compared) << c.b << " and " << c.a;
    if (c.compared <= 0) {
      EXPECT_EQ(withinSixMonths(a, b), c.withinSixMonths) << c.a << " and " << c.b;
    }
  }
}
