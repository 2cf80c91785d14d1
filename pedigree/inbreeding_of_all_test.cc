// Tests of every cat's F at once: both methods against the whole table of kinships.
#include "pedigree/inbreeding_of_all.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Units = unsigned __int128;

// F of every cat from the whole table of kinships, filled in the cats' order.
std::vector<Units> byTheWholeTable(const std::vector<PedigreeNode>& cats) {
  const size_t count = cats.size();
  std::vector<std::vector<Units>> kinship(count, std::vector<Units>(count));
  auto get = [&](int32_t a, int32_t b) -> Units {
    if (a < 0 || b < 0) return 0;
    return a >= b ? kinship[a][b] : kinship[b][a];
  };
  std::vector<Units> coefficients(count);
  for (size_t a = 0; a < count; ++a) {
    for (size_t b = 0; b < a; ++b) {
      kinship[a][b] = (get(cats[a].sire, b) + get(cats[a].dam, b)) >> 1;
    }
    coefficients[a] = get(cats[a].sire, cats[a].dam);
    kinship[a][a] = (Dyadic::kOne + coefficients[a]) >> 1;
  }
  return coefficients;
}

std::string describe(const std::vector<PedigreeNode>& cats) {
  std::string text;
  for (const PedigreeNode& cat : cats) {
    text += std::to_string(cat.sire) + "/" + std::to_string(cat.dam) + " ";
  }
  return text;
}

// Parents mostly from the cats of the last few litters, as a breed's are; now and then an old
// cat, a founder brought in late, a parent nobody knows, or one cat as both parents.
std::vector<PedigreeNode> randomPedigree(std::mt19937& random, int count, int window) {
  std::vector<PedigreeNode> cats(count);
  auto parent = [&](int cat) -> int32_t {
    if (cat == 0 || random() % 8 == 0) return -1;
    if (random() % 6 == 0) return static_cast<int32_t>(random() % cat);
    int from = std::max(0, cat - window);
    return static_cast<int32_t>(from + random() % (cat - from));
  };
  for (int cat = 0; cat < count; ++cat) {
    if (random() % 10 == 0) continue;  // a founder
    cats[cat].sire = parent(cat);
    cats[cat].dam = random() % 15 == 0 ? cats[cat].sire : parent(cat);
  }
  return cats;
}

}  // namespace

TEST(InbreedingOfAll, BothMethodsAgreeWithTheWholeTable) {
  std::mt19937 random(24);
  for (int round = 0; round < 60; ++round) {
    int window = round % 3 == 0 ? 4 : round % 3 == 1 ? 12 : 60;
    std::vector<PedigreeNode> cats = randomPedigree(random, 70, window);
    std::vector<Units> expected = byTheWholeTable(cats);
    for (AllCatsMethod method :
         {AllCatsMethod::kChoose, AllCatsMethod::kGenerations, AllCatsMethod::kBySire}) {
      std::vector<Dyadic> found = inbreedingOfAll(cats, method);
      ASSERT_EQ(found.size(), cats.size());
      for (size_t cat = 0; cat < cats.size(); ++cat) {
        ASSERT_TRUE(found[cat].units == expected[cat])
            << "method " << static_cast<int>(method) << ", cat " << cat << " of " << describe(cats)
            << ": " << fractionText(found[cat]) << " for " << fractionText(Dyadic{expected[cat]});
      }
    }
  }
}

TEST(InbreedingOfAll, KnownValues) {
  // Full-sib mating over ten generations, a selfed line, a kitten of parent and offspring and
  // one of a late founder.
  std::vector<PedigreeNode> cats{{-1, -1}, {-1, -1}};
  for (int generation = 1; generation <= 10; ++generation) {
    int32_t brother = static_cast<int32_t>(cats.size()) - 2;
    cats.push_back({brother, brother + 1});
    cats.push_back({brother, brother + 1});
  }
  const size_t selfed = cats.size();
  cats.push_back({-1, -1});
  cats.push_back({static_cast<int32_t>(selfed), static_cast<int32_t>(selfed)});
  cats.push_back({static_cast<int32_t>(selfed + 1), static_cast<int32_t>(selfed + 1)});
  cats.push_back({static_cast<int32_t>(selfed), static_cast<int32_t>(selfed + 1)});
  cats.push_back({-1, -1});
  cats.push_back({static_cast<int32_t>(cats.size() - 1), 21});

  Units before = 0, last = 0;
  for (int generation = 2; generation <= 10; ++generation) {
    Units next = (Dyadic::kOne + 2 * last + before) >> 2;
    before = last;
    last = next;
  }
  for (AllCatsMethod method : {AllCatsMethod::kGenerations, AllCatsMethod::kBySire}) {
    std::vector<Dyadic> found = inbreedingOfAll(cats, method);
    EXPECT_TRUE(found[20].units == last) << fractionText(found[20]);
    EXPECT_TRUE(found[21].units == last) << fractionText(found[21]);
    EXPECT_EQ(fractionText(found[selfed + 1]), "1/2");
    EXPECT_EQ(fractionText(found[selfed + 2]), "3/4");
    EXPECT_EQ(fractionText(found[selfed + 3]), "1/2");
    EXPECT_EQ(fractionText(found[selfed + 5]), "0");
  }
  EXPECT_TRUE(inbreedingOfAll({}).empty());
}
