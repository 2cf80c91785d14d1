// Test helpers for pedigrees: a family written in a line, a data file read from a text, and a
// closed breed made generation by generation.
#ifndef LYNXVALE_PEDIGREE_TEST_FAMILIES_H_
#define LYNXVALE_PEDIGREE_TEST_FAMILIES_H_

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/test_support.h"
#include "myio/test_support.h"
#include "pedigree/data_reader.h"
#include "pedigree/database.h"
#include "pedigree/inbreeding.h"

namespace lynxvale_testing {

// A fresh database with the cats of `text`: entries separated by commas, each "name [sire
// [dam]]", '-' for an unknown parent. Parents may be written after their kittens.
inline std::map<std::string, CatRecord*> family(const std::string& text) {
  initDatabase();
  forgetReportedLoops();
  std::map<std::string, CatRecord*> cats;
  std::vector<std::vector<std::string>> entries;
  std::stringstream list(text);
  for (std::string entry; std::getline(list, entry, ',');) {
    std::stringstream words(entry);
    std::vector<std::string> names;
    for (std::string word; words >> word;) names.push_back(word);
    cats[names[0]] = newCatNamed(names[0].c_str());
    entries.push_back(names);
  }
  for (const auto& names : entries) {
    CatRecord* cat = cats[names[0]];
    if (names.size() > 1 && names[1] != "-") cat->sire = cats.at(names[1]);
    if (names.size() > 2 && names[2] != "-") cat->dam = cats.at(names[2]);
  }
  return cats;
}

// Reads `data` as a data file into a fresh database.
inline void readData(const std::string& data) {
  TempFolder folder;
  writeFile("peddata", data);
  initDatabase();
  forgetReportedLoops();
  Screen quiet;
  readPedigreeFile("peddata", false);
}

// A fresh database with a closed breed of `generations` generations of `size` cats, the first
// of foundation cats; each generation's kittens are those of `studs` studs and `queens` queens
// taken at random from the generation before. Gives the cats, generation after generation.
inline std::vector<CatRecord*> closedBreed(int generations, int size, int studs, int queens) {
  initDatabase();
  forgetReportedLoops();
  std::mt19937 random(generations * size);
  std::vector<CatRecord*> cats;
  for (int generation = 0; generation < generations; ++generation) {
    size_t before = cats.size() - (generation == 0 ? 0 : size);
    for (int kitten = 0; kitten < size; ++kitten) {
      // Appended, not `"G" + ...`, which g++ 12 misreads as an overlapping copy when optimising.
      std::string name = "G";
      name += std::to_string(generation);
      name += "K";
      name += std::to_string(kitten);
      name += ".";
      CatRecord* cat = newCatNamed(name.c_str());
      if (generation > 0) {
        cat->sire = cats[before + 2 * (random() % studs)];
        cat->dam = cats[before + 2 * (random() % queens) + 1];
      }
      cats.push_back(cat);
    }
  }
  return cats;
}

}  // namespace lynxvale_testing

#endif  // LYNXVALE_PEDIGREE_TEST_FAMILIES_H_
