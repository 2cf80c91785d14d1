// Synthetic registry exports: a registry mated at random, and a closed breed.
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

std::string closedBreedCatName(uint32_t generation, uint32_t index) {
  char name[64];
  std::snprintf(name, sizeof name, "%s %s G%02u-%06u", kCatteries[index % 8],
                kGivenNames[(index / 8) % 10], generation, index);
  return name;
}

bool writeClosedBreed(uint32_t count, uint32_t generations, const std::string& path) {
  constexpr uint32_t kStuds = 250, kQueens = 750;
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  std::mt19937 random(count ^ generations);
  // Stud r of a generation is chosen with weight 1 / (r + 1).
  std::vector<double> popularity;
  for (uint32_t rank = 0; rank < kStuds; ++rank) popularity.push_back(1.0 / (rank + 1));
  std::discrete_distribution<uint32_t> pickStud(popularity.begin(), popularity.end());
  std::vector<uint32_t> studs, queens;
  uint32_t written = 0;
  for (uint32_t generation = 0; generation < generations; ++generation) {
    uint32_t size = count / generations + (generation < count % generations ? 1 : 0);
    std::vector<uint32_t> males, females;
    uint32_t index = 0;
    while (index < size) {
      uint32_t litter = 1 + random() % 6;
      uint32_t sire = 0, dam = 0;
      if (generation > 0) {
        sire = studs[pickStud(random)];
        dam = queens[random() % queens.size()];
      }
      unsigned day = random() % 28 + 1, month = random() % 12 + 1;
      for (uint32_t kitten = 0; kitten < litter && index < size; ++kitten, ++index) {
        bool male = random() % 2 == 0;
        (male ? males : females).push_back(index);
        std::fprintf(file, "CAT %s\n%s\nBREED 27%c\nDOB %02u.%02u.%04u\nREG GCCF %07u\n",
                     closedBreedCatName(generation, index).c_str(), male ? "MALE" : "FEMALE",
                     "abcdefghij"[index % 10], day, month, 1980 + generation, written++);
        if (generation == 0) continue;
        std::fprintf(file, "SIRE %s\nDAM %s\n", closedBreedCatName(generation - 1, sire).c_str(),
                     closedBreedCatName(generation - 1, dam).c_str());
      }
    }
    std::shuffle(males.begin(), males.end(), random);
    std::shuffle(females.begin(), females.end(), random);
    males.resize(std::min<size_t>(males.size(), kStuds));
    females.resize(std::min<size_t>(females.size(), kQueens));
    studs.swap(males);
    queens.swap(females);
    if (studs.empty() || queens.empty()) break;
  }
  return std::fclose(file) == 0;
}
