// Dates of birth as breeders and studbooks write them, read for the data check: the year, month
// and day that a text gives, and how precisely, compared only as far as both dates go.
#ifndef LYNXVALE_PEDIGREE_BIRTH_DATE_H_
#define LYNXVALE_PEDIGREE_BIRTH_DATE_H_

#include <cstdint>

// A day of the calendar; today's date is one.
struct CalendarDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to the length of the month
};

enum class DatePrecision : uint8_t { kYear = 1, kMonth = 2, kDay = 3 };

// A date that a text gave: the year alone, the month of a year, or a day. The fields beyond the
// precision are 0.
struct BirthDate {
  CalendarDate date;
  DatePrecision precision = DatePrecision::kDay;
};

enum class DateReading {
  kNoDate,         // empty, blanks only, or "Unknown" in any case: no date was given
  kDate,           // a date of one of the forms below
  kNotUnderstood,  // anything else
};

// Reads a date of birth in one of the forms
//   12Mar94  12Mar1994  12 March 1994  12-Mar-1994  March 12, 1994   (a day)
//   12/03/1994  12.03.94  12-03-1994  (day first)  1994-03-12        (a day)
//   Mar 1994  March94                                                (a month)
//   1994                                                             (a year alone)
// with blanks around it. Month names are English, in any case, written out or shortened to at
// least three letters; numbers are separated by '/', '.', '-', ',' or blanks. A two-digit year
// is the nearest year not after `today`'s (on 1 March 2026, 26 is 2026 and 27 is 1927); a year
// alone has four digits. A day beyond its month (30Feb2020) is not understood.
DateReading readBirthDate(const char* text, CalendarDate today, BirthDate* date);

// Compares two dates as far as both go: on the year alone when either gives only a year, on
// the month when either gives no day. Negative when `a` is earlier, 0 when they are the same
// as far as that goes, positive when `a` is later.
int compareDates(const BirthDate& a, const BirthDate& b);

// REQUIRES: `later` is not earlier than `earlier` (compareDates >= 0).
// Whether `later` is certainly less than six months after `earlier`, as far as both go: by day,
// before the same day six months on (the last day of that month where it is shorter); by month
// when either gives no day, five calendar months on or fewer; never when either gives only a
// year.
bool withinSixMonths(const BirthDate& earlier, const BirthDate& later);

// The date as a day.
inline BirthDate onDay(CalendarDate day) { return {day, DatePrecision::kDay}; }

#endif  // LYNXVALE_PEDIGREE_BIRTH_DATE_H_
