// The figures of every cat: one walk of the family tree finds its loops and an order with
// every cat after its parents; F comes from `inbreedingOfAll`, the generations from the
// parents' in that order.
#include "pedigree/cat_figures.h"

#include <algorithm>

#include "pedigree/database.h"
#include "pedigree/inbreeding_of_all.h"

namespace {

using Units = unsigned __int128;

// The cats by their place in the list and their parents by place, -1 for a parent nobody knows.
struct Family {
  std::vector<const CatRecord*> cats;
  std::vector<PedigreeNode> parents;
};

Family familyOfTheDatabase() {
  Family family;
  std::vector<int32_t> placeOf(catCount(), -1);
  {
    std::vector<const CatRecord*> byNumber(catCount());
    for (const CatRecord* record = catDatabase.head; record != nullptr; record = record->next) {
      byNumber[catNumber(record)] = record;
    }
    for (const CatRecord* record : byNumber) {
      if (isUnknownCat(record)) continue;
      placeOf[catNumber(record)] = static_cast<int32_t>(family.cats.size());
      family.cats.push_back(record);
    }
  }
  family.parents.resize(family.cats.size());
  // Numbered by their places in memory, so that the parents' records are not read.
  CatNumbering numbering;
  for (size_t at = 0; at < family.cats.size(); ++at) {
    const CatRecord* cat = family.cats[at];
    if (!isUnknownCat(cat->sire)) family.parents[at].sire = placeOf[numbering.numberOf(cat->sire)];
    if (!isUnknownCat(cat->dam)) family.parents[at].dam = placeOf[numbering.numberOf(cat->dam)];
  }
  return family;
}

// Depth first from every cat in the list's order, sire before dam, with the path on an explicit
// stack: a parent met on the path closes a loop, which is reported, and every cat of it and
// every cat descended from one is marked. Gives the cats in the order they were finished, every
// cat after its parents but where a loop stands in the way.
std::vector<int32_t> walk(const std::vector<PedigreeNode>& parents, std::vector<bool>& looped,
                          const std::vector<const CatRecord*>& cats) {
  enum : uint8_t { kNew, kOnPath, kDone };
  struct Frame {
    int32_t cat;
    int next;  // the parent to look at next: 0 sire, 1 dam, 2 none left
  };
  const size_t count = parents.size();
  std::vector<uint8_t> state(count, kNew);
  std::vector<int32_t> finished;
  finished.reserve(count);
  std::vector<Frame> path;
  for (size_t root = 0; root < count; ++root) {
    if (state[root] != kNew) continue;
    state[root] = kOnPath;
    path.push_back(Frame{static_cast<int32_t>(root), 0});
    while (!path.empty()) {
      Frame& top = path.back();
      int32_t cat = top.cat;
      if (top.next == 2) {
        for (int32_t parent : {parents[cat].sire, parents[cat].dam}) {
          if (parent >= 0 && looped[parent]) looped[cat] = true;
        }
        state[cat] = kDone;
        finished.push_back(cat);
        path.pop_back();
        continue;
      }
      int32_t parent = top.next++ == 0 ? parents[cat].sire : parents[cat].dam;
      if (parent < 0 || state[parent] == kDone) continue;
      if (state[parent] == kNew) {
        state[parent] = kOnPath;
        path.push_back(Frame{parent, 0});
        continue;
      }
      size_t place = path.size();
      while (path[--place].cat != parent) {
      }
      std::vector<LoopStep> loop;
      for (size_t at = place; at < path.size(); ++at) {
        looped[path[at].cat] = true;
        loop.push_back(LoopStep{cats[path[at].cat], path[at].next == 1});
      }
      reportLoop(loop);
    }
  }
  return finished;
}

}  // namespace

CatFigures figuresOfEveryCat() {
  CatFigures figures;
  Family family = familyOfTheDatabase();
  const size_t count = family.cats.size();
  const std::vector<PedigreeNode>& parents = family.parents;
  figures.looped.assign(count, false);
  std::vector<int32_t> order = walk(parents, figures.looped, family.cats);

  figures.kittens.assign(count, 0);
  for (const PedigreeNode& cat : parents) {
    if (cat.sire >= 0) ++figures.kittens[cat.sire];
    if (cat.dam >= 0 && cat.dam != cat.sire) ++figures.kittens[cat.dam];
  }

  // The cats without a loop, numbered in the walk's order, which puts parents first.
  order.erase(
      std::remove_if(order.begin(), order.end(), [&](int32_t cat) { return figures.looped[cat]; }),
      order.end());
  figures.coefficient.assign(count, Dyadic{});
  std::vector<Dyadic> found =
      inbreedingOfSome(order, count, [&](int32_t cat) { return parents[cat]; });
  for (size_t at = 0; at < order.size(); ++at) figures.coefficient[order[at]] = found[at];

  // Complete generations: one more than the parents' fewer, none with a parent unknown. The
  // equivalent: each known parent counts one half, and half of what counts for it.
  figures.completeGenerations.assign(count, 0);
  figures.equivalentHundredths.assign(count, 0);
  std::vector<uint64_t> whole(count, 0);
  std::vector<Units> part(count, 0);
  for (int32_t cat : order) {
    int32_t sire = parents[cat].sire, dam = parents[cat].dam;
    if (sire >= 0 && dam >= 0) {
      figures.completeGenerations[cat] =
          1 + std::min(figures.completeGenerations[sire], figures.completeGenerations[dam]);
    }
    for (int32_t parent : {sire, dam}) {
      if (parent < 0) continue;
      uint64_t withParent = whole[parent] + 1;
      whole[cat] += withParent >> 1;
      part[cat] += (part[parent] >> 1) + ((withParent & 1) != 0 ? Dyadic::kOne >> 1 : 0);
      if (part[cat] >= Dyadic::kOne) {
        part[cat] -= Dyadic::kOne;
        ++whole[cat];
      }
    }
    figures.equivalentHundredths[cat] = roundedTimes(whole[cat], Dyadic{part[cat]}, 100);
  }
  figures.cats = std::move(family.cats);
  return figures;
}
