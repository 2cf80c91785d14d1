// A synthetic registry export of N cats.
#include "registry.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const char* const kCatteries[] = {"Bellavista", "Tovan",     "Rusty",    "Marla",
                                  "Silverpaw",  "Kingsmead", "Oakholme", "Zephyr"};
const char* const kGivenNames[] = {"Tom",  "Sue",   "Fred",  "Bella",  "Max",
                                   "Luna", "Oscar", "Misty", "Shadow", "Ginger"};

}  // namespace

// The fixed-width number keeps every name from being the beginning of another.
std::string registryCatName(uint32_t index) {
  uint32_t mixed = index * 2654435761u;
  mixed ^= mixed >> 15;
  char name[64];
  std::snprintf(name, sizeof name, "%s %s %08X", kCatteries[mixed % 8], kGivenNames[mixed % 10],
                index * 2654435761u);
  return name;
}

namespace {

// The civil date `days` days after 1 January 1995, as "dd.mm.yyyy".
std::string dateAfter1995(uint32_t days) {
  int year = 1995;
  int month = 1;
  uint32_t day = days;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (;;) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    uint32_t length = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day < length) break;
    day -= length;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "%02u.%02d.%04d", day + 1, month, year);
  return text;
}

}  // namespace

bool writeRegistry(uint32_t count, const std::string& path, bool tidy) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  std::mt19937 random(count);
  std::vector<uint32_t> males, females;
  // Tidy: born in the order declared over 30 years, each parent a year older at least.
  constexpr uint32_t kSpanDays = 30 * 365;
  uint64_t catsInAYear = std::max<uint64_t>(1, uint64_t{count} * 365 / kSpanDays);
  for (uint32_t index = 0; index < count; ++index) {
    bool male = index % 2 == 0;
    if (tidy) {
      std::fprintf(
          file, "CAT %s\n%s\nBREED 27%c\nDOB %s\nREG GCCF %07u\n", registryCatName(index).c_str(),
          male ? "MALE" : "FEMALE", "abcdefghij"[index % 10],
          dateAfter1995(static_cast<uint32_t>(uint64_t{index} * kSpanDays / count)).c_str(), index);
      uint64_t youngest = index >= catsInAYear ? index - catsInAYear + 1 : 0;
      for (const std::vector<uint32_t>* parents : {&males, &females}) {
        size_t eligible = static_cast<size_t>(
            std::upper_bound(parents->begin(), parents->end(), youngest - 1) - parents->begin());
        if (youngest == 0 || eligible == 0) continue;
        std::fprintf(file, "%s %s\n", parents == &males ? "SIRE" : "DAM",
                     registryCatName((*parents)[random() % eligible]).c_str());
      }
    } else {
      std::fprintf(file, "CAT %s\n%s\nBREED 27%c\nDOB %02u.%02u.%04u\nREG GCCF %07u\n",
                   registryCatName(index).c_str(), male ? "MALE" : "FEMALE",
                   "abcdefghij"[index % 10], unsigned(random() % 28 + 1),
                   unsigned(random() % 12 + 1), unsigned(random() % 30 + 1995), index);
      if (!males.empty()) {
        std::fprintf(file, "SIRE %s\n", registryCatName(males[random() % males.size()]).c_str());
      }
      if (!females.empty()) {
        std::fprintf(file, "DAM %s\n", registryCatName(females[random() % females.size()]).c_str());
      }
    }
    (male ? males : females).push_back(index);
  }
  return std::fclose(file) == 0;
}
