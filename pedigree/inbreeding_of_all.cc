// Every cat's F at once, in exact fixed point. By generations: the cats are taken level by
// level, every cat after its parents, and the kinships of the cats that have kittens still to
// come are kept in one square table, a row a cat, so that a kitten's kinships are its parents'
// rows averaged. By sire: each sire's genes are followed up to his ancestors, weighed by what
// each ancestor brings that its parents do not (Henderson's D), and brought down again to his
// mates, whose kinship with him is then the F of their kittens.
#include "pedigree/inbreeding_of_all.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

using Units = unsigned __int128;
constexpr Units kOne = Dyadic::kOne;

// What both methods need to know of the pedigree's shape.
struct Shape {
  std::vector<int32_t> depth;     // the longest line of known ancestors
  std::vector<uint32_t> kittens;  // links to the cat as a parent
  int32_t deepest = 0;
};

Shape shapeOf(const std::vector<PedigreeNode>& cats) {
  Shape shape;
  shape.depth.assign(cats.size(), 0);
  shape.kittens.assign(cats.size(), 0);
  for (size_t cat = 0; cat < cats.size(); ++cat) {
    int32_t depth = 0;
    for (int32_t parent : {cats[cat].sire, cats[cat].dam}) {
      if (parent < 0) continue;
      depth = std::max(depth, shape.depth[parent] + 1);
      ++shape.kittens[parent];
    }
    shape.depth[cat] = depth;
    shape.deepest = std::max(shape.deepest, depth);
  }
  return shape;
}

// a * b / 2^126, rounded down: exact when the product has no more than 126 binary places.
// REQUIRES: a and b below 4.
Units multiply(Units a, Units b) {
  uint64_t a0 = static_cast<uint64_t>(a), a1 = static_cast<uint64_t>(a >> 64);
  uint64_t b0 = static_cast<uint64_t>(b), b1 = static_cast<uint64_t>(b >> 64);
  Units low = static_cast<Units>(a0) * b0;
  Units cross1 = static_cast<Units>(a0) * b1;
  Units cross2 = static_cast<Units>(a1) * b0;
  Units middle = (low >> 64) + static_cast<uint64_t>(cross1) + static_cast<uint64_t>(cross2);
  Units high = static_cast<Units>(a1) * b1 + (cross1 >> 64) + (cross2 >> 64) + (middle >> 64);
  return high << 2 | static_cast<uint64_t>(middle) >> 62;
}

// Level by level. A cat's level is its depth, but for a founder with kittens, which is taken
// just before its first kitten: a foundation cat brought in late would otherwise stay in the
// table from the start. A cat with kittens has a row from its level until its last kitten's.
// Rows keep their places (slots); a cat's row takes the slot of one whose last kitten came
// before. Every row has one column more, always zero, which stands for a parent nobody knows.
class ByGenerations {
 public:
  ByGenerations(const std::vector<PedigreeNode>& cats, const Shape& shape)
      : cats_(cats), shape_(shape) {
    plan();
  }

  // The memory of the table and of the rows of one level while they are made.
  size_t tableBytes() const {
    return (static_cast<size_t>(slots_) + maxNew_ + 2) * width() * sizeof(Units);
  }

  void run(std::vector<Dyadic>& coefficients);

 private:
  size_t width() const { return static_cast<size_t>(slots_) + 1; }

  void plan();

  const std::vector<PedigreeNode>& cats_;
  const Shape& shape_;
  std::vector<uint32_t> levelStart_;  // the cats of level t are byLevel_[levelStart_[t]...]
  std::vector<uint32_t> byLevel_;
  std::vector<int32_t> lastUse_;  // the level of the last kitten, -1 for none
  int32_t slots_ = 0;             // rows the table needs at most
  size_t maxNew_ = 0;             // cats with kittens that one level adds at most
};

void ByGenerations::plan() {
  const size_t count = cats_.size();
  std::vector<int32_t> level(shape_.depth);
  for (size_t cat = 0; cat < count; ++cat) {
    if (shape_.kittens[cat] > 0 && cats_[cat].sire < 0 && cats_[cat].dam < 0) level[cat] = INT_MAX;
  }
  lastUse_.assign(count, -1);
  for (size_t cat = 0; cat < count; ++cat) {
    // A kitten has a parent, so its level is its depth.
    for (int32_t parent : {cats_[cat].sire, cats_[cat].dam}) {
      if (parent < 0) continue;
      lastUse_[parent] = std::max(lastUse_[parent], level[cat]);
      if (cats_[parent].sire < 0 && cats_[parent].dam < 0) {
        level[parent] = std::min(level[parent], level[cat] - 1);
      }
    }
  }
  const int32_t levels = shape_.deepest + 1;
  levelStart_.assign(levels + 1, 0);
  for (int32_t at : level) ++levelStart_[at + 1];
  for (int32_t at = 0; at < levels; ++at) levelStart_[at + 1] += levelStart_[at];
  byLevel_.resize(count);
  std::vector<uint32_t> next(levelStart_.begin(), levelStart_.end() - 1);
  for (size_t cat = 0; cat < count; ++cat)
    byLevel_[next[level[cat]]++] = static_cast<uint32_t>(cat);

  // Rows in use after each level: those added, less those whose last kittens it holds.
  std::vector<int64_t> change(levels + 1, 0);
  std::vector<size_t> added(levels, 0);
  for (size_t cat = 0; cat < count; ++cat) {
    if (shape_.kittens[cat] == 0) continue;
    ++change[level[cat]];
    ++added[level[cat]];
    --change[lastUse_[cat]];
  }
  int64_t inUse = 0;
  for (int32_t at = 0; at < levels; ++at) {
    inUse += change[at];
    slots_ = std::max(slots_, static_cast<int32_t>(inUse));
    maxNew_ = std::max(maxNew_, added[at]);
  }
}

void ByGenerations::run(std::vector<Dyadic>& coefficients) {
  const size_t width = this->width();
  const int32_t zero = slots_;  // the column of a parent nobody knows
  std::vector<Units> table(static_cast<size_t>(slots_) * width);
  std::vector<Units> zeroRow(width);
  std::vector<Units> made(maxNew_ * width);
  std::vector<Units> sums(width);
  std::vector<Units> newKinships(maxNew_);
  std::vector<int32_t> slotOf(cats_.size(), -1);
  std::vector<int32_t> freeSlots;
  for (int32_t slot = slots_; slot-- > 0;) freeSlots.push_back(slot);
  std::vector<int32_t> alive, added, sireSlot, damSlot;
  auto row = [&](int32_t slot) { return slot == zero ? zeroRow.data() : &table[slot * width]; };

  const int32_t levels = static_cast<int32_t>(levelStart_.size()) - 1;
  for (int32_t level = 0; level < levels; ++level) {
    added.clear();
    for (uint32_t at = levelStart_[level]; at < levelStart_[level + 1]; ++at) {
      uint32_t cat = byLevel_[at];
      int32_t sire = cats_[cat].sire, dam = cats_[cat].dam;
      Units inbreeding = 0;
      if (sire >= 0 && dam >= 0) inbreeding = table[slotOf[sire] * width + slotOf[dam]];
      coefficients[cat].units = inbreeding;
      if (shape_.kittens[cat] > 0) added.push_back(static_cast<int32_t>(cat));
    }
    // The parents' slots, taken before any slot changes hands.
    sireSlot.resize(added.size());
    damSlot.resize(added.size());
    for (size_t at = 0; at < added.size(); ++at) {
      const PedigreeNode& cat = cats_[added[at]];
      sireSlot[at] = cat.sire >= 0 ? slotOf[cat.sire] : zero;
      damSlot[at] = cat.dam >= 0 ? slotOf[cat.dam] : zero;
    }
    // Rows whose last kittens are of this level are given up; they stay readable until the
    // new rows are put in.
    size_t kept = 0;
    for (int32_t cat : alive) {
      if (lastUse_[cat] == level) {
        freeSlots.push_back(slotOf[cat]);
        slotOf[cat] = -1;
      } else {
        alive[kept++] = cat;
      }
    }
    alive.resize(kept);
    if (added.empty()) continue;
    for (int32_t cat : added) {
      slotOf[cat] = freeSlots.back();
      freeSlots.pop_back();
    }

    // A new cat's kinship with an older one is the mean of its parents'; with another new cat,
    // the mean over their four parents.
    for (size_t at = 0; at < added.size(); ++at) {
      const Units* sireRow = row(sireSlot[at]);
      const Units* damRow = row(damSlot[at]);
      Units* out = &made[at * width];
      for (size_t column = 0; column < width; ++column) {
        sums[column] = sireRow[column] + damRow[column];
        out[column] = sums[column] >> 1;
      }
      for (size_t other = 0; other < added.size(); ++other) {
        out[slotOf[added[other]]] = (sums[sireSlot[other]] + sums[damSlot[other]]) >> 2;
      }
      out[slotOf[added[at]]] = (kOne + coefficients[added[at]].units) >> 1;
    }
    // The older cats' rows gain the new cats' columns, read first, since a new cat's column
    // may be where the row still holds a parent's kinship.
    for (int32_t cat : alive) {
      Units* kinships = &table[slotOf[cat] * width];
      for (size_t at = 0; at < added.size(); ++at) {
        newKinships[at] = (kinships[sireSlot[at]] + kinships[damSlot[at]]) >> 1;
      }
      for (size_t at = 0; at < added.size(); ++at) kinships[slotOf[added[at]]] = newKinships[at];
    }
    for (size_t at = 0; at < added.size(); ++at) {
      std::copy_n(&made[at * width], width, &table[slotOf[added[at]] * width]);
      alive.push_back(added[at]);
    }
  }
}

// Sire by sire, over the cats that have kittens (breeders), numbered in the cats' order, so
// that a breeder's ancestors come before it and their F is known when it is taken.
class BySire {
 public:
  BySire(const std::vector<PedigreeNode>& cats, const Shape& shape);
  void run(std::vector<Dyadic>& coefficients);

 private:
  // All that a pass reads and writes of a breeder, in one cache line: the passes go from cat
  // to parent across the whole pedigree, so that much of their time is spent waiting on memory.
  struct alignas(64) Breeder {
    int32_t sire = -1, dam = -1;
    int32_t depth = 0;  // the longest line of known ancestors
    Units up = 0;       // the sire's genes it gave, then weighed by halfNewness
    Units down = 0;     // its kinship with the sire
    // D / 2: what it brings that its parents do not, halved so that the kinships that come
    // down stay below one.
    Units halfNewness = 0;
  };

  // Puts the cats of found_ and all their ancestors, each once, in byDepth_, marking them with
  // the pass's stamp; a cat's line is asked for as soon as it is found, long before it is read.
  void gather(std::vector<uint32_t>& marks, uint32_t stamp);

  std::vector<int32_t> breederOf_;  // a cat's breeder number, -1 for a cat without kittens
  std::vector<Breeder> breeders_;
  std::vector<Units> inbreeding_;
  // Whether a breeder is the pass's sire or his ancestor, or a mate or hers: the pass's number
  // where it is. Apart from the breeders, so that looking does not bring a breeder in.
  std::vector<uint32_t> upMark_, downMark_;
  // The kittens with both parents known of each sire, with their dams.
  std::vector<uint32_t> litterStart_;
  std::vector<uint32_t> kitten_;
  std::vector<int32_t> kittenDam_;
  std::vector<int32_t> found_;
  std::vector<std::vector<int32_t>> byDepth_;
  int32_t lowest_ = 0, highest_ = 0;  // the depths gather found
};

BySire::BySire(const std::vector<PedigreeNode>& cats, const Shape& shape) {
  breederOf_.assign(cats.size(), -1);
  int32_t breeders = 0;
  for (size_t cat = 0; cat < cats.size(); ++cat) {
    if (shape.kittens[cat] > 0) breederOf_[cat] = breeders++;
  }
  breeders_.resize(breeders);
  inbreeding_.assign(breeders, 0);
  upMark_.assign(breeders, 0);
  downMark_.assign(breeders, 0);
  litterStart_.assign(static_cast<size_t>(breeders) + 1, 0);
  for (size_t cat = 0; cat < cats.size(); ++cat) {
    int32_t sire = cats[cat].sire, dam = cats[cat].dam;
    if (breederOf_[cat] >= 0) {
      Breeder& breeder = breeders_[breederOf_[cat]];
      breeder.sire = sire >= 0 ? breederOf_[sire] : -1;
      breeder.dam = dam >= 0 ? breederOf_[dam] : -1;
      breeder.depth = shape.depth[cat];
    }
    if (sire >= 0 && dam >= 0) ++litterStart_[breederOf_[sire] + 1];
  }
  byDepth_.resize(static_cast<size_t>(shape.deepest) + 1);
  for (int32_t breeder = 0; breeder < breeders; ++breeder) {
    litterStart_[breeder + 1] += litterStart_[breeder];
  }
  kitten_.resize(litterStart_[breeders]);
  kittenDam_.resize(litterStart_[breeders]);
  std::vector<uint32_t> next(litterStart_.begin(), litterStart_.end() - 1);
  for (size_t cat = 0; cat < cats.size(); ++cat) {
    int32_t sire = cats[cat].sire, dam = cats[cat].dam;
    if (sire < 0 || dam < 0) continue;
    uint32_t at = next[breederOf_[sire]]++;
    kitten_[at] = static_cast<uint32_t>(cat);
    kittenDam_[at] = breederOf_[dam];
  }
}

void BySire::gather(std::vector<uint32_t>& marks, uint32_t stamp) {
  lowest_ = INT_MAX;
  highest_ = 0;
  // Breadth first, so that many cats are on their way from memory at once.
  for (size_t next = 0; next < found_.size(); ++next) {
    int32_t at = found_[next];
    const Breeder& cat = breeders_[at];
    byDepth_[cat.depth].push_back(at);
    lowest_ = std::min(lowest_, cat.depth);
    highest_ = std::max(highest_, cat.depth);
    for (int32_t parent : {cat.sire, cat.dam}) {
      if (parent >= 0 && marks[parent] != stamp) {
        marks[parent] = stamp;
        __builtin_prefetch(&breeders_[parent]);
        found_.push_back(parent);
      }
    }
  }
  found_.clear();
}

void BySire::run(std::vector<Dyadic>& coefficients) {
  const int32_t breeders = static_cast<int32_t>(breeders_.size());
  uint32_t stamp = 0;
  for (int32_t sire = 0; sire < breeders; ++sire) {
    Breeder& self = breeders_[sire];
    // Its parents' F are known: each was a kitten of a sire numbered below them.
    if (self.sire >= 0 && self.dam >= 0) {
      self.halfNewness = (kOne >> 2) - ((inbreeding_[self.sire] + inbreeding_[self.dam]) >> 3);
    } else if (self.sire >= 0 || self.dam >= 0) {
      self.halfNewness = 3 * (kOne >> 3) - (inbreeding_[std::max(self.sire, self.dam)] >> 3);
    } else {
      self.halfNewness = kOne >> 1;
    }
    if (litterStart_[sire] == litterStart_[sire + 1]) continue;
    ++stamp;

    // Up: the share of the sire's genes that each ancestor gave, the youngest taken first, so
    // that a cat's share is whole when it is taken; it is then weighed by what the cat brought.
    upMark_[sire] = stamp;
    found_.push_back(sire);
    gather(upMark_, stamp);
    for (int32_t depth = lowest_; depth <= highest_; ++depth) {
      for (int32_t at : byDepth_[depth]) breeders_[at].up = 0;
    }
    self.up = kOne;
    for (int32_t depth = highest_; depth >= lowest_; --depth) {
      for (int32_t at : byDepth_[depth]) {
        Breeder& cat = breeders_[at];
        Units half = cat.up >> 1;
        if (cat.sire >= 0) breeders_[cat.sire].up += half;
        if (cat.dam >= 0) breeders_[cat.dam].up += half;
        cat.up = multiply(cat.up, cat.halfNewness);
      }
      byDepth_[depth].clear();
    }

    // Down: from the oldest ancestors of the mates to the mates, each cat's kinship with the
    // sire is what it brought itself and the mean of its parents'.
    for (uint32_t at = litterStart_[sire]; at < litterStart_[sire + 1]; ++at) {
      int32_t mate = kittenDam_[at];
      if (downMark_[mate] == stamp) continue;
      downMark_[mate] = stamp;
      __builtin_prefetch(&breeders_[mate]);
      found_.push_back(mate);
    }
    gather(downMark_, stamp);
    for (int32_t depth = lowest_; depth <= highest_; ++depth) {
      for (int32_t at : byDepth_[depth]) {
        Breeder& cat = breeders_[at];
        Units parents = (cat.sire >= 0 ? breeders_[cat.sire].down : 0) +
                        (cat.dam >= 0 ? breeders_[cat.dam].down : 0);
        cat.down = (upMark_[at] == stamp ? cat.up : 0) + (parents >> 1);
      }
      byDepth_[depth].clear();
    }
    for (uint32_t at = litterStart_[sire]; at < litterStart_[sire + 1]; ++at) {
      Units inbreeding = breeders_[kittenDam_[at]].down;
      coefficients[kitten_[at]].units = inbreeding;
      int32_t breeder = breederOf_[kitten_[at]];
      if (breeder >= 0) inbreeding_[breeder] = inbreeding;
    }
  }
}

}  // namespace

std::vector<Dyadic> inbreedingOfAll(const std::vector<PedigreeNode>& cats, AllCatsMethod method) {
  std::vector<Dyadic> coefficients(cats.size());
  Shape shape = shapeOf(cats);
  if (method != AllCatsMethod::kBySire) {
    ByGenerations generations(cats, shape);
    size_t allowed = std::max(kGenerationsMemoryFloor, kGenerationsMemoryPerCat * cats.size());
    if (method == AllCatsMethod::kGenerations || generations.tableBytes() <= allowed) {
      generations.run(coefficients);
      return coefficients;
    }
  }
  BySire(cats, shape).run(coefficients);
  return coefficients;
}
