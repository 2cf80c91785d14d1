// Tests that lookups through the name index give exactly what a walk of the list gives.
#include "pedigree/name_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pedigree/database.h"
#include "pedigree/lookup_reference.h"

namespace {

// Short names over a few letters, so that names share beginnings, differ only in case or
// underscores, and repeat. Now and then a long one, which shares a long run with the others
// and may be cut to the name field, or be a text longer than any name; and now and then one
// over many letters, so that some names have dozens of others that differ from them first at
// the same place.
std::string randomName(std::mt19937& random) {
  static const char kFewLetters[] = "aAbB_ c";
  static const char kManyLetters[] = "abcdefghijklmnopqrstuvwxyzABC0123456789_ -";
  bool many = random() % 4 == 0;
  const char* letters = many ? kManyLetters : kFewLetters;
  size_t letterCount = many ? sizeof kManyLetters - 1 : sizeof kFewLetters - 1;
  std::string name(random() % 8 == 0 ? 120 + random() % 16 : random() % 5, 'a');
  size_t varied = name.size() > 4 ? 4 + random() % 12 : name.size();
  for (size_t at = name.size() - varied; at < name.size(); ++at) {
    name[at] = letters[random() % letterCount];
  }
  return name;
}

}  // namespace

TEST(NameIndex, AgreesWithAWalkOfTheList) {
  std::mt19937 random(20240601);
  initDatabase();
  std::vector<CatRecord*> cats;
  for (int step = 0; step < 3000; ++step) {
    switch (random() % 5) {
      case 4:
        if (!cats.empty()) {
          static const Probability kSexes[] = {kCertain, 0, kNotStated};
          setCatSex(cats[random() % cats.size()], kSexes[random() % 3]);
          break;
        }
        [[fallthrough]];
      case 0:
        if (!cats.empty()) {
          renameCat(cats[random() % cats.size()], randomName(random).c_str());
          break;
        }
        [[fallthrough]];
      case 1: {
        CatRecord* cat = newCat();
        renameCat(cat, randomName(random).c_str());
        cats.push_back(cat);
        break;
      }
      default: {
        std::string text = randomName(random);
        const CatRecord* skip = cats.empty() ? nullptr : cats[random() % cats.size()];
        ASSERT_TRUE(findsAsTheWalk(text.c_str(), skip))
            << "text '" << text << "', skipping '" << (skip ? skip->name() : "") << "'";
      }
    }
  }
  for (const char* text : {"", "a", "A_", "b b", "ccccc"}) {
    EXPECT_TRUE(findsAsTheWalk(text)) << "text '" << text << "'";
  }
  // Each cat's own name, skipping the cat: the lookup of a parent named like its kitten.
  for (const CatRecord* cat : cats) {
    EXPECT_TRUE(findsAsTheWalk(cat->name(), cat)) << "text '" << cat->name() << "'";
  }
}

TEST(NameIndex, ClearForgetsEverything) {
  initDatabase();
  NameIndex index;
  EXPECT_EQ(index.find("").cat, nullptr);
  NameIndexEntry sire{catDatabase.UnknownSire, nullptr, 1};
  NameIndexEntry dam{catDatabase.UnknownDam, nullptr, 0};
  index.insert(&sire);
  index.insert(&dam);
  EXPECT_EQ(index.find("unknown").cat, catDatabase.UnknownSire);
  index.erase(&sire);
  EXPECT_EQ(index.find("unknown").cat, catDatabase.UnknownDam);
  index.clear();
  EXPECT_EQ(index.find("").cat, nullptr);
}
