// Synthetic registry exports: a registry mated at random, and a closed breed.
#include "registry.h"

#include <algorithm>
#include <cmath>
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
            std::lower_bound(parents->begin(), parents->end(), youngest) - parents->begin());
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

namespace {

// A cat that breeds: until the end of `lastYear`, with its weight among the studs.
struct Breeder {
  uint32_t cat;
  uint32_t firstYear, lastYear;
  double popularity;
};

// The days from 1 January 1995 to 1 January of 1995 + `year`.
uint32_t daysBefore(uint32_t year) {
  uint32_t days = 0;
  for (uint32_t at = 1995; at < 1995 + year; ++at) {
    days += (at % 4 == 0 && at % 100 != 0) || at % 400 == 0 ? 366 : 365;
  }
  return days;
}

}  // namespace

bool writeBreedRegistry(uint32_t count, const std::string& path) {
  constexpr uint32_t kYears = 30, kBreeds = 60;
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  std::mt19937 random(count ^ 0x5eedu);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> breedWeights;
  for (uint32_t rank = 0; rank < kBreeds; ++rank) breedWeights.push_back(1.0 / (rank + 1));
  std::discrete_distribution<uint32_t> pickBreed(breedWeights.begin(), breedWeights.end());
  // Cats that will breed, by breed: waiting for their first year, then breeding.
  std::vector<std::vector<Breeder>> studs(kBreeds), queens(kBreeds);
  struct Litter {
    uint32_t day, breed, size;
    int64_t sire, dam;  // -1: not known to the registry
  };
  uint32_t written = 0;
  for (uint32_t year = 0; year < kYears; ++year) {
    // The breeders of this year, and each breed's studs weighed by their popularity.
    std::vector<std::vector<const Breeder*>> activeStuds(kBreeds), activeQueens(kBreeds);
    std::vector<std::discrete_distribution<size_t>> pickStud(kBreeds);
    for (uint32_t breed = 0; breed < kBreeds; ++breed) {
      for (auto* list : {&studs[breed], &queens[breed]}) {
        std::erase_if(*list, [&](const Breeder& cat) { return cat.lastYear < year; });
      }
      std::vector<double> weights;
      for (const Breeder& stud : studs[breed]) {
        if (stud.firstYear > year) continue;
        activeStuds[breed].push_back(&stud);
        weights.push_back(stud.popularity);
      }
      pickStud[breed] = std::discrete_distribution<size_t>(weights.begin(), weights.end());
      for (const Breeder& queen : queens[breed]) {
        if (queen.firstYear <= year) activeQueens[breed].push_back(&queen);
      }
    }
    const uint32_t catsThisYear =
        static_cast<uint32_t>(uint64_t{count} * (year + 1) / kYears - uint64_t{count} * year / kYears);
    std::vector<Litter> litters;
    for (uint32_t kittens = 0; kittens < catsThisYear;) {
      Litter litter{static_cast<uint32_t>(random() % 365), pickBreed(random),
                    std::min<uint32_t>(1 + random() % 6, catsThisYear - kittens), -1, -1};
      kittens += litter.size;
      uint32_t studBreed = litter.breed;
      if (random() % 100 == 0) studBreed = pickBreed(random);
      bool foundation = random() % (year < 2 ? 4 : 25) == 0;
      if (foundation || activeStuds[studBreed].empty() || activeQueens[litter.breed].empty()) {
        litters.push_back(litter);
        continue;
      }
      litter.sire = activeStuds[studBreed][pickStud[studBreed](random)]->cat;
      const auto& mothers = activeQueens[litter.breed];
      litter.dam = mothers[random() % mothers.size()]->cat;
      litters.push_back(litter);
    }
    std::stable_sort(litters.begin(), litters.end(),
                     [](const Litter& a, const Litter& b) { return a.day < b.day; });
    const uint32_t yearStart = daysBefore(year);
    for (const Litter& litter : litters) {
      std::string born = dateAfter1995(yearStart + litter.day);
      for (uint32_t kitten = 0; kitten < litter.size; ++kitten, ++written) {
        bool male = random() % 2 == 0;
        std::fprintf(file, "CAT %s\n%s\nBREED %u\nDOB %s\nREG GCCF %07u\n",
                     registryCatName(written).c_str(), male ? "MALE" : "FEMALE",
                     10 + litter.breed, born.c_str(), written);
        if (litter.sire >= 0) {
          std::fprintf(file, "SIRE %s\nDAM %s\n",
                       registryCatName(static_cast<uint32_t>(litter.sire)).c_str(),
                       registryCatName(static_cast<uint32_t>(litter.dam)).c_str());
        }
        if (male && random() % 10 == 0) {
          studs[litter.breed].push_back({written, year + 1, year + 2 + static_cast<uint32_t>(random() % 5),
                                         std::pow(1.0 - unit(random), -0.5)});
        } else if (!male && random() % 3 == 0) {
          queens[litter.breed].push_back(
              {written, year + 1, year + 2 + static_cast<uint32_t>(random() % 4), 1.0});
        }
      }
    }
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
