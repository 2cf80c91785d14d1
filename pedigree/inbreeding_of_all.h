// The coefficient of inbreeding of every cat of a pedigree at once, exact, in memory linear in
// the cats: generation by generation through the kinships of the cats that have kittens still
// to come, or, where those are too many to keep, sire by sire through the relationships of a
// sire with his mates (Colleau's indirect method as Sargolzaei, Iwaisaki and Colleau modified
// it). Full siblings share their F, worked out once.
#ifndef LYNXVALE_PEDIGREE_INBREEDING_OF_ALL_H_
#define LYNXVALE_PEDIGREE_INBREEDING_OF_ALL_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pedigree/inbreeding.h"

// A cat of a pedigree: the numbers of its parents, -1 for a parent nobody knows.
struct PedigreeNode {
  int32_t sire = -1;
  int32_t dam = -1;
};

enum class AllCatsMethod {
  kChoose,       // by generations when the kinships it keeps fit kGenerationsMemory, else by sire
  kGenerations,  // for tests
  kBySire,       // for tests
};

// The memory the kinships of the method by generations may take: this many bytes a cat, and
// never less than kGenerationsMemoryFloor. A breed's pedigree, in which a few thousand cats
// breed at a time, needs far less; a registry in which every cat may still breed would need
// the square of the cats.
constexpr size_t kGenerationsMemoryPerCat = 64;
constexpr size_t kGenerationsMemoryFloor = size_t{64} << 20;

// REQUIRES: every cat's parents have numbers below its own, so that no cat is its own ancestor.
// The F of every cat, in the cats' order. Every value is exact in a pedigree up to
// kExactGenerations deep; in a deeper one the binary places beyond Dyadic::kPlaces are dropped
// along the way, as InbreedingCalculator drops them, and the last places may differ from its.
// Throws std::bad_alloc when memory runs out.
std::vector<Dyadic> inbreedingOfAll(const std::vector<PedigreeNode>& cats,
                                    AllCatsMethod method = AllCatsMethod::kChoose);

// The F of the cats `cats` names (numbers below `count`), in that order, where `parentsOf(cat)`
// gives a cat's parents as a PedigreeNode of those numbers; a parent not among `cats` counts as
// one nobody knows. REQUIRES: each of `cats` comes after those of its parents that are among them.
template <typename ParentsOf>
std::vector<Dyadic> inbreedingOfSome(const std::vector<int32_t>& cats, size_t count,
                                     ParentsOf parentsOf) {
  std::vector<int32_t> placeOf(count, -1);
  for (size_t at = 0; at < cats.size(); ++at) placeOf[cats[at]] = static_cast<int32_t>(at);
  std::vector<PedigreeNode> pedigree(cats.size());
  for (size_t at = 0; at < cats.size(); ++at) {
    PedigreeNode cat = parentsOf(cats[at]);
    pedigree[at] = PedigreeNode{cat.sire >= 0 ? placeOf[cat.sire] : -1,
                                cat.dam >= 0 ? placeOf[cat.dam] : -1};
  }
  return inbreedingOfAll(pedigree);
}

#endif  // LYNXVALE_PEDIGREE_INBREEDING_OF_ALL_H_
