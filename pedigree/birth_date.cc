// Reading dates of birth: the text is cut into numbers and words, and the order of those says
// which form it is.
#include "pedigree/birth_date.h"

#include <cstring>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isSeparator(char c) { return std::strchr(" \t/.-,", c) != nullptr && c != '\0'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

struct Token {
  bool isNumber = false;
  int value = 0;   // a number's value
  int length = 0;  // its digits, or the word's letters
  const char* text = nullptr;
};

// The tokens of `text`, at most `kMostTokens`; false when the text holds anything but digits,
// letters and separators, a number of more than four digits or too many tokens.
constexpr int kMostTokens = 3;
bool cutIntoTokens(const char* text, Token (&tokens)[kMostTokens], int* count) {
  *count = 0;
  for (const char* at = text;;) {
    while (isSeparator(*at)) ++at;
    if (*at == '\0') return true;
    if (*count == kMostTokens) return false;
    Token& token = tokens[(*count)++];
    token.text = at;
    if (isDigit(*at)) {
      token.isNumber = true;
      for (; isDigit(*at); ++at) {
        if (++token.length > 4) return false;
        token.value = token.value * 10 + (*at - '0');
      }
    } else if (isLetter(*at)) {
      while (isLetter(*at)) ++at;
      token.length = static_cast<int>(at - token.text);
    } else {
      return false;
    }
  }
}

const char* const kMonthNames[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                   "MAY",       "JUNE",     "JULY",     "AUGUST",
                                   "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};

// The month that a word of at least three letters begins, or 0.
int monthOfWord(const Token& word) {
  if (word.isNumber || word.length < 3) return 0;
  for (int month = 0; month < 12; ++month) {
    const char* name = kMonthNames[month];
    if (static_cast<size_t>(word.length) > std::strlen(name)) continue;
    bool matches = true;
    for (int at = 0; at < word.length && matches; ++at) matches = upper(word.text[at]) == name[at];
    if (matches) return month + 1;
  }
  return 0;
}

// A year of four digits, or of two taken as the nearest year not after today's; 0 for none.
int yearOf(const Token& number, const CalendarDate& today) {
  if (!number.isNumber) return 0;
  if (number.length == 4) return number.value;
  if (number.length != 2) return 0;
  int back = ((today.year - number.value) % 100 + 100) % 100;
  return today.year - back;
}

// A day or month number of one or two digits, or 0.
int smallNumber(const Token& number) {
  return number.isNumber && number.length <= 2 ? number.value : 0;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

DateReading take(int year, int month, int day, DatePrecision precision, BirthDate* date) {
  if (year <= 0) return DateReading::kNotUnderstood;
  if (precision >= DatePrecision::kMonth && (month < 1 || month > 12)) {
    return DateReading::kNotUnderstood;
  }
  if (precision == DatePrecision::kDay && (day < 1 || day > daysInMonth(year, month))) {
    return DateReading::kNotUnderstood;
  }
  *date = {{year, month, day}, precision};
  return DateReading::kDate;
}

bool isUnknown(const char* text, size_t length) {
  static const char kUnknown[] = "UNKNOWN";
  if (length != sizeof kUnknown - 1) return false;
  for (size_t at = 0; at < length; ++at) {
    if (upper(text[at]) != kUnknown[at]) return false;
  }
  return true;
}

// The date's place on one line of time, as far as `precision` goes.
long keyOf(const CalendarDate& date, DatePrecision precision) {
  long key = date.year * 10000L;
  if (precision >= DatePrecision::kMonth) key += date.month * 100L;
  if (precision == DatePrecision::kDay) key += date.day;
  return key;
}

DatePrecision coarser(DatePrecision a, DatePrecision b) { return a < b ? a : b; }

}  // namespace

DateReading readBirthDate(const char* text, CalendarDate today, BirthDate* date) {
  while (*text == ' ' || *text == '\t') ++text;
  size_t length = std::strlen(text);
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
  if (length == 0 || isUnknown(text, length)) return DateReading::kNoDate;

  Token tokens[kMostTokens];
  int count = 0;
  if (!cutIntoTokens(text, tokens, &count)) return DateReading::kNotUnderstood;
  const Token& first = tokens[0];
  const Token& second = tokens[1];
  const Token& third = tokens[2];
  switch (count) {
    case 1:
      // A year alone has four digits: two could as well be a day.
      if (first.isNumber && first.length == 4) {
        return take(first.value, 0, 0, DatePrecision::kYear, date);
      }
      break;
    case 2:
      if (monthOfWord(first) != 0) {
        return take(yearOf(second, today), monthOfWord(first), 0, DatePrecision::kMonth, date);
      }
      break;
    case 3:
      if (monthOfWord(second) != 0) {
        return take(yearOf(third, today), monthOfWord(second), smallNumber(first),
                    DatePrecision::kDay, date);
      }
      if (monthOfWord(first) != 0) {
        return take(yearOf(third, today), monthOfWord(first), smallNumber(second),
                    DatePrecision::kDay, date);
      }
      if (first.isNumber && second.isNumber && third.isNumber) {
        if (first.length == 4) {
          return take(first.value, smallNumber(second), smallNumber(third), DatePrecision::kDay,
                      date);
        }
        return take(yearOf(third, today), smallNumber(second), smallNumber(first),
                    DatePrecision::kDay, date);
      }
      break;
  }
  return DateReading::kNotUnderstood;
}

int compareDates(const BirthDate& a, const BirthDate& b) {
  DatePrecision precision = coarser(a.precision, b.precision);
  long difference = keyOf(a.date, precision) - keyOf(b.date, precision);
  return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

bool withinSixMonths(const BirthDate& earlier, const BirthDate& later) {
  auto months = [](const CalendarDate& date) { return date.year * 12L + date.month - 1; };
  switch (coarser(earlier.precision, later.precision)) {
    case DatePrecision::kYear:
      return false;
    case DatePrecision::kMonth:
      // Five months on at most: even the first of one month to the last of the fifth after it
      // is less than six months.
      return months(later.date) - months(earlier.date) <= 5;
    case DatePrecision::kDay:
      break;
  }
  long month = months(earlier.date) + 6;
  CalendarDate sixMonthsOn{static_cast<int>(month / 12), static_cast<int>(month % 12) + 1, 0};
  int last = daysInMonth(sixMonthsOn.year, sixMonthsOn.month);
  sixMonthsOn.day = earlier.date.day < last ? earlier.date.day : last;
  return keyOf(later.date, DatePrecision::kDay) < keyOf(sixMonthsOn, DatePrecision::kDay);
}
