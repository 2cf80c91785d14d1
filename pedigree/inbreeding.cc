// The coefficient of inbreeding: an ancestry is indexed and its loops found first; then kinship
// is computed per pair of records with an explicit stack, and the report follows Wright's lines
// from sire and dam to each common ancestor.
#include "pedigree/inbreeding.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>
#include <set>
#include <utility>

#include "myio/output.h"
#include "pedigree/database.h"
#include "pedigree/inbreeding_of_all.h"

namespace {

using Units = unsigned __int128;
constexpr Units kOne = Dyadic::kOne;

// Open addressing over 64-bit keys; 0 is no key. Takes no memory until the first key.
template <typename Value>
class FlatMap {
 public:
  Value* find(uint64_t key) {
    if (slots_.empty()) return nullptr;
    for (size_t at = slotOf(key);; at = (at + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[at];
      if (slot.key == key) return &slot.value;
      if (slot.key == 0) return nullptr;
    }
  }

  size_t size() const { return used_; }

  // Adds `key`, or gives it the new value. REQUIRES: `key` is not 0.
  void store(uint64_t key, Value value) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    if (place(key, value)) ++used_;
  }

 private:
  static constexpr size_t kFirstSize = 8;
  struct Slot {
    uint64_t key = 0;
    Value value{};
  };

  size_t slotOf(uint64_t key) const {
    // The high bits of the product mix every bit of the key.
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> 32) & (slots_.size() - 1);
  }

  // True when the key is new.
  bool place(uint64_t key, Value value) {
    size_t at = slotOf(key);
    while (slots_[at].key != 0 && slots_[at].key != key) at = (at + 1) & (slots_.size() - 1);
    bool added = slots_[at].key == 0;
    slots_[at] = Slot{key, value};
    return added;
  }

  void grow() {
    std::vector<Slot> old(slots_.empty() ? kFirstSize : slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.key != 0) place(slot.key, slot.value);
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

uint64_t recordKey(const CatRecord* record) { return reinterpret_cast<uintptr_t>(record); }

uint64_t pairKey(int32_t a, int32_t b) {
  if (a > b) std::swap(a, b);
  return static_cast<uint64_t>(a) << 32 | static_cast<uint32_t>(b);
}

uint64_t addSaturated(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

uint64_t multiplySaturated(uint64_t a, uint64_t b) {
  return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

int trailingZeros(Units value) {
  uint64_t low = static_cast<uint64_t>(value);
  return low != 0 ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<uint64_t>(value >> 64));
}

std::string decimal(Units value) {
  char digits[40];
  int at = sizeof digits;
  do {
    digits[--at] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  return std::string(digits + at, sizeof digits - at);
}

// Loops reported in this run, each as its records and links from the smallest address on, so
// that a loop entered elsewhere the next time is still the same loop.
std::set<std::vector<uintptr_t>> reportedLoops;

// The work, in cats along lines, that the shares of one report may take.
constexpr uint64_t kMaxLineSteps = 50'000'000;

}  // namespace

void formatPercent(Dyadic value, char (&text)[kPercentTextSize]) {
  uint64_t hundredths = roundedTimes(0, value, 10000);
  std::snprintf(text, sizeof text, "%u.%02u%%", static_cast<unsigned>(hundredths / 100 % 1000),
                static_cast<unsigned>(hundredths % 100));
}

std::string fractionText(Dyadic value) {
  if (value.units == 0) return "0";
  int zeros = trailingZeros(value.units);
  if (zeros >= Dyadic::kPlaces) return decimal(value.units >> Dyadic::kPlaces);
  int exponent = Dyadic::kPlaces - zeros;
  std::string text = decimal(value.units >> zeros) + "/";
  if (exponent <= 32) return text + decimal(Units{1} << exponent);
  return text + "2^" + std::to_string(exponent);
}

std::string decimalText(Dyadic value, int digits) {
  // The digits come one by one from the units: ten times the rest, the part above 2^126 the
  // digit. The product has up to 130 bits, so it is taken in two halves.
  auto nextDigit = [](Units& rest) {
    Units low = static_cast<Units>(static_cast<uint64_t>(rest)) * 10;
    Units high = static_cast<Units>(static_cast<uint64_t>(rest >> 64)) * 10 + (low >> 64);
    int digit = static_cast<int>(high >> 62);
    rest = (high & ((Units{1} << 62) - 1)) << 64 | static_cast<uint64_t>(low);
    return digit;
  };
  int whole = static_cast<int>(value.units >> Dyadic::kPlaces);
  Units rest = value.units & (kOne - 1);
  if (whole == 0 && rest == 0) return "0";
  // Significant digits, one more for rounding; `point` of them stand before the decimal point.
  std::string shown;
  int point = 1;
  if (whole != 0) {
    shown.push_back(static_cast<char>('0' + whole));
  } else {
    point = 0;
    int digit;
    while ((digit = nextDigit(rest)) == 0) --point;
    shown.push_back(static_cast<char>('0' + digit));
  }
  while (static_cast<int>(shown.size()) <= digits) {
    shown.push_back(static_cast<char>('0' + nextDigit(rest)));
  }
  char last = shown.back();
  shown.pop_back();
  bool up = last > '5' || (last == '5' && (rest != 0 || (shown.back() - '0') % 2 != 0));
  for (size_t at = shown.size(); up && at-- > 0;) {
    up = shown[at] == '9';
    shown[at] = up ? '0' : static_cast<char>(shown[at] + 1);
  }
  if (up) {
    shown.insert(shown.begin(), '1');
    shown.pop_back();
    ++point;
  }
  while (shown.size() > 1 && shown.back() == '0' && static_cast<int>(shown.size()) > point) {
    shown.pop_back();
  }
  if (point <= 0) return "0." + std::string(-point, '0') + shown;
  if (static_cast<int>(shown.size()) <= point) {
    return shown + std::string(point - shown.size(), '0');
  }
  return shown.substr(0, point) + "." + shown.substr(point);
}

uint64_t roundedTimes(uint64_t whole, Dyadic part, uint32_t factor) {
  // part * factor / 2^126 with a product of up to 141 bits, taken in two halves.
  Units low = static_cast<Units>(static_cast<uint64_t>(part.units)) * factor;
  Units high = static_cast<Units>(static_cast<uint64_t>(part.units >> 64)) * factor + (low >> 64);
  uint64_t result = static_cast<uint64_t>(high >> 62);
  Units rest = (high & ((Units{1} << 62) - 1)) << 64 | static_cast<uint64_t>(low);
  Units half = Units{1} << 125;
  if (rest > half || (rest == half && (result & 1) != 0)) ++result;
  return whole * factor + result;
}

void forgetReportedLoops() { reportedLoops.clear(); }

std::string loopText(const std::vector<LoopStep>& loop) {
  std::string text = loop.front().cat->name();
  for (size_t at = 0; at < loop.size(); ++at) {
    text += loop[at].bySire ? " -sire-> " : " -dam-> ";
    text += loop[(at + 1) % loop.size()].cat->name();
  }
  return text;
}

void reportLoop(const std::vector<LoopStep>& loop) {
  std::vector<uintptr_t> key;
  for (const LoopStep& step : loop) key.push_back(recordKey(step.cat) | (step.bySire ? 0 : 1));
  std::rotate(key.begin(), std::min_element(key.begin(), key.end()), key.end());
  if (!reportedLoops.insert(std::move(key)).second) return;
  pf("\n");
  pf("Pedigree loop: %s", loopText(loop));
  pf("\n");
}

struct InbreedingCalculator::State {
  // One cat of an ancestry asked about; sire and dam are nodes, or -1 when unknown.
  struct Node {
    const CatRecord* record = nullptr;
    int32_t sire = -1;
    int32_t dam = -1;
    // The longest line of known ancestors: a parent's is always smaller, whatever the order
    // in which the cats were declared.
    int32_t generation = 0;
    int32_t complete = 0;     // generations back to which every ancestor is known
    int32_t stackPlace = -1;  // while the search for loops is inside this cat's ancestry
    bool looped = false;      // the ancestry holds a loop
    bool hasInbreeding = false;
    Units inbreeding = 0;
  };
  struct Frame {
    int32_t node;
    int next;  // the parent to look at next: 0 sire, 1 dam, 2 none left
  };
  struct Task {
    int32_t a, b;  // kinship of a and b; of a cat with itself it means its F
  };

  std::vector<Node> nodes;
  FlatMap<int32_t> nodeOfRecord;
  // Kinships of two different nodes, each with the node of the pair that is not expanded,
  // under the other node + 1: the steps that follow one cat's lines up against another cat
  // read one small table. Up to 31 generations a kinship has no more than 62 binary places,
  // and its upper half says it all; the few others are kept whole apart, which keeps the
  // tables that every step reads small.
  std::vector<FlatMap<uint64_t>> kinshipsWith;
  FlatMap<Units> longKinships;  // under pairKey
  static constexpr uint64_t kKeptWholeApart = UINT64_MAX;
  size_t kinshipCount = 0;
  std::vector<Frame> search;
  std::vector<Task> tasks;
  size_t maxKinships;
  // Memory ran out in the middle of some work: what is kept may be half made, so nothing more
  // is given.
  bool exhausted = false;

  explicit State(size_t most) : maxKinships(most) {}

  // The node of `cat` with its whole ancestry indexed, or -1 for an unknown parent.
  int32_t nodeOf(const CatRecord* cat) {
    if (isUnknownCat(cat)) return -1;
    if (int32_t* found = nodeOfRecord.find(recordKey(cat))) return *found;
    // Depth first, with the path from `cat` on an explicit stack: a parent met on that stack
    // closes a loop.
    search.clear();
    int32_t root = discover(cat);
    while (!search.empty()) {
      Frame& top = search.back();
      int32_t child = top.node;
      if (top.next == 2) {
        finish(child);
        search.pop_back();
        continue;
      }
      bool isSire = top.next++ == 0;
      const CatRecord* record = isSire ? nodes[child].record->sire : nodes[child].record->dam;
      if (isUnknownCat(record)) continue;
      int32_t parent;
      if (int32_t* found = nodeOfRecord.find(recordKey(record))) {
        parent = *found;
        if (nodes[parent].stackPlace >= 0) foundLoop(nodes[parent].stackPlace);
      } else {
        parent = discover(record);
      }
      (isSire ? nodes[child].sire : nodes[child].dam) = parent;
    }
    return root;
  }

  int32_t discover(const CatRecord* record) {
    int32_t node = static_cast<int32_t>(nodes.size());
    nodes.push_back(Node{});
    kinshipsWith.emplace_back();
    nodes[node].record = record;
    nodes[node].stackPlace = static_cast<int32_t>(search.size());
    nodeOfRecord.store(recordKey(record), node);
    search.push_back(Frame{node, 0});
    return node;
  }

  void finish(int32_t node) {
    Node& cat = nodes[node];
    cat.stackPlace = -1;
    int complete = INT_MAX;
    for (int32_t parent : {cat.sire, cat.dam}) {
      if (parent < 0) {
        complete = -1;
        continue;
      }
      const Node& known = nodes[parent];
      if (known.looped) cat.looped = true;
      cat.generation = std::max(cat.generation, known.generation + 1);
      complete = std::min(complete, known.complete);
    }
    cat.complete = complete + 1;
  }

  // The search stack from `place` to its top is a loop, closed by the link the top is at.
  void foundLoop(int32_t place) {
    std::vector<LoopStep> loop;
    for (size_t at = place; at < search.size(); ++at) {
      Node& cat = nodes[search[at].node];
      cat.looped = true;
      loop.push_back(LoopStep{cat.record, search[at].next == 1});
    }
    reportLoop(loop);
  }

  // Whether the kinship of two different nodes a and b is worked out by expanding a: the cat
  // that cannot be an ancestor of the other, of the later generation (when the generations are
  // equal, neither can be, and the choice need only be the same every time).
  bool expands(int32_t a, int32_t b) const {
    return nodes[a].generation > nodes[b].generation ||
           (nodes[a].generation == nodes[b].generation && a > b);
  }

  // The kinship of a and b if it is known already (or needs nothing).
  std::optional<Units> knownKinship(int32_t a, int32_t b) {
    if (a < 0 || b < 0) return Units{0};
    if (a == b) {
      const Node& cat = nodes[a];
      if (!cat.hasInbreeding) return std::nullopt;
      return (kOne + cat.inbreeding) >> 1;
    }
    if (!expands(a, b)) std::swap(a, b);
    uint64_t* found = kinshipsWith[b].find(static_cast<uint64_t>(a) + 1);
    if (found == nullptr) return std::nullopt;
    if (*found != kKeptWholeApart) return static_cast<Units>(*found) << 64;
    return *longKinships.find(pairKey(a, b));
  }

  // REQUIRES: expands(younger, older).
  void storeKinship(int32_t younger, int32_t older, Units kinship) {
    FlatMap<uint64_t>& kinships = kinshipsWith[older];
    size_t before = kinships.size();
    if (static_cast<uint64_t>(kinship) == 0) {
      kinships.store(static_cast<uint64_t>(younger) + 1, static_cast<uint64_t>(kinship >> 64));
    } else {
      kinships.store(static_cast<uint64_t>(younger) + 1, kKeptWholeApart);
      longKinships.store(pairKey(younger, older), kinship);
    }
    kinshipCount += kinships.size() - before;
  }

  // F of `node`; past `maxKinships` kinships, from the whole ancestry at once.
  // REQUIRES: the ancestry of `node` holds no loop, so every task leads to older pairs.
  Units inbreeding(int32_t node) {
    if (nodes[node].hasInbreeding) return nodes[node].inbreeding;
    tasks.clear();
    tasks.push_back(Task{node, node});
    while (!tasks.empty()) {
      Task& task = tasks.back();
      if (task.a == task.b) {
        Node& cat = nodes[task.a];
        std::optional<Units> parents =
            cat.hasInbreeding ? cat.inbreeding : knownKinship(cat.sire, cat.dam);
        if (!parents) {
          tasks.push_back(Task{cat.sire, cat.dam});
          continue;
        }
        cat.inbreeding = *parents;
        cat.hasInbreeding = true;
        tasks.pop_back();
        continue;
      }
      int32_t younger = task.a, other = task.b;
      if (!expands(younger, other)) std::swap(younger, other);
      int32_t sire = nodes[younger].sire, dam = nodes[younger].dam;
      std::optional<Units> throughSire = knownKinship(sire, other);
      std::optional<Units> throughDam = knownKinship(dam, other);
      if (throughSire && throughDam) {
        if (kinshipCount >= maxKinships) {
          inbreedingOfAncestry(node);
          return nodes[node].inbreeding;
        }
        storeKinship(younger, other, (*throughSire + *throughDam) >> 1);
        tasks.pop_back();
        continue;
      }
      // Met again, the task finds its parts worked out. A pair asked twice over is worked
      // out twice, which costs less than asking each time whether it is known already.
      if (!throughSire) tasks.push_back(Task{sire, other});
      if (!throughDam) tasks.push_back(Task{dam, other});
    }
    return nodes[node].inbreeding;
  }

  // Gives `node` and each of its ancestors its F, worked out for them all at once.
  // REQUIRES: the ancestry of `node` holds no loop.
  void inbreedingOfAncestry(int32_t node) {
    std::vector<int32_t> cats = ancestry(node);
    // Numbered oldest first, so that parents come before their kittens.
    std::reverse(cats.begin(), cats.end());
    std::vector<Dyadic> found = inbreedingOfSome(cats, nodes.size(), [&](int32_t cat) {
      return PedigreeNode{nodes[cat].sire, nodes[cat].dam};
    });
    for (size_t at = 0; at < cats.size(); ++at) {
      nodes[cats[at]].inbreeding = found[at].units;
      nodes[cats[at]].hasInbreeding = true;
    }
  }

  // `node` and its ancestors, each once, every cat before its parents.
  std::vector<int32_t> ancestry(int32_t node) {
    std::vector<int32_t> cats{node};
    std::vector<bool> seen(nodes.size());
    seen[node] = true;
    for (size_t at = 0; at < cats.size(); ++at) {
      for (int32_t parent : {nodes[cats[at]].sire, nodes[cats[at]].dam}) {
        if (parent >= 0 && !seen[parent]) {
          seen[parent] = true;
          cats.push_back(parent);
        }
      }
    }
    std::sort(cats.begin() + 1, cats.end(), [&](int32_t a, int32_t b) {
      if (nodes[a].generation != nodes[b].generation) {
        return nodes[a].generation > nodes[b].generation;
      }
      return a < b;
    });
    return cats;
  }

  void fillShares(const std::vector<int32_t>& cats, InbreedingReport& report);
};

// Wright's formula: for each common ancestor A, every pair of lines from sire and dam up to A
// that meet in no cat but A adds one half to the power of the cats on both lines, times
// 1 + F(A). The lines are counted first, so a pedigree with too many is known before any is
// followed.
void InbreedingCalculator::State::fillShares(const std::vector<int32_t>& cats,
                                             InbreedingReport& report) {
  const Node& cat = nodes[cats[0]];
  if (cat.sire < 0 || cat.dam < 0) return;
  std::vector<int32_t> placeOf(nodes.size(), -1);
  for (size_t at = 0; at < cats.size(); ++at) placeOf[cats[at]] = static_cast<int32_t>(at);

  // Lines from each parent to each ancestor, in the order where every cat comes before its
  // parents.
  const size_t count = cats.size();
  std::vector<uint64_t> linesFrom[2] = {std::vector<uint64_t>(count), std::vector<uint64_t>(count)};
  linesFrom[0][placeOf[cat.sire]] = 1;
  linesFrom[1][placeOf[cat.dam]] = 1;
  for (size_t at = 0; at < count; ++at) {
    for (int32_t parent : {nodes[cats[at]].sire, nodes[cats[at]].dam}) {
      if (parent < 0) continue;
      for (auto& lines : linesFrom) {
        lines[placeOf[parent]] = addSaturated(lines[placeOf[parent]], lines[at]);
      }
    }
  }
  uint64_t pairs = 0;
  std::vector<bool> common(count);
  for (size_t at = 0; at < count; ++at) {
    common[at] = linesFrom[0][at] > 0 && linesFrom[1][at] > 0;
    if (common[at])
      pairs = addSaturated(pairs, multiplySaturated(linesFrom[0][at], linesFrom[1][at]));
  }
  if (pairs > kMaxLinePairs) {
    report.sharesLeftOut = true;
    return;
  }
  // Only lines that can still reach a common ancestor are followed.
  std::vector<bool> leadsToCommon(count);
  for (size_t at = count; at-- > 0;) {
    leadsToCommon[at] = common[at];
    for (int32_t parent : {nodes[cats[at]].sire, nodes[cats[at]].dam}) {
      if (parent >= 0 && leadsToCommon[placeOf[parent]]) leadsToCommon[at] = true;
    }
  }

  // Every line from one parent to a common ancestor, as places of its cats from the parent on.
  uint64_t work = 0;
  struct Line {
    size_t start, length;
  };
  std::vector<int32_t> lineCats;
  std::vector<std::vector<Line>> linesTo[2] = {std::vector<std::vector<Line>>(count),
                                               std::vector<std::vector<Line>>(count)};
  for (int side = 0; side < 2; ++side) {
    int32_t start = placeOf[side == 0 ? cat.sire : cat.dam];
    if (!leadsToCommon[start]) continue;
    struct Step {
      int32_t place;
      int next;  // 0: just arrived, 1: sire next, 2: dam next, 3: done
    };
    std::vector<Step> path{Step{start, 0}};
    while (!path.empty()) {
      Step& top = path.back();
      int32_t place = top.place;
      if (top.next == 0) {
        top.next = 1;
        if (common[place]) {
          work += path.size();
          if (work > kMaxLineSteps) {
            report.sharesLeftOut = true;
            return;
          }
          linesTo[side][place].push_back(Line{lineCats.size(), path.size()});
          for (const Step& step : path) lineCats.push_back(step.place);
        }
        continue;
      }
      if (top.next == 3) {
        path.pop_back();
        continue;
      }
      int32_t parent = top.next++ == 1 ? nodes[cats[place]].sire : nodes[cats[place]].dam;
      if (parent >= 0 && leadsToCommon[placeOf[parent]]) {
        path.push_back(Step{placeOf[parent], 0});
      }
    }
  }

  std::vector<uint32_t> mark(count);
  uint32_t stamp = 0;
  for (size_t at = 0; at < count; ++at) {
    if (!common[at]) continue;
    const Units twiceKinship = kOne + inbreeding(cats[at]);
    Units share = 0;
    for (const Line& fromSire : linesTo[0][at]) {
      ++stamp;
      // The last cat of a line is the common ancestor itself, which both lines share.
      for (size_t step = 0; step + 1 < fromSire.length; ++step) {
        mark[lineCats[fromSire.start + step]] = stamp;
      }
      for (const Line& fromDam : linesTo[1][at]) {
        work += fromDam.length;
        if (work > kMaxLineSteps) {
          report.sharesLeftOut = true;
          report.shares.clear();
          return;
        }
        bool apart = true;
        for (size_t step = 0; apart && step + 1 < fromDam.length; ++step) {
          apart = mark[lineCats[fromDam.start + step]] != stamp;
        }
        // Cats on both lines: the two counted from the parents, and the ancestor once.
        size_t halves = fromSire.length + fromDam.length - 1;
        if (apart && halves < 128) share += twiceKinship >> halves;
      }
    }
    if (share != 0) report.shares.push_back(AncestorShare{nodes[cats[at]].record, Dyadic{share}});
  }
  std::stable_sort(
      report.shares.begin(), report.shares.end(),
      [](const AncestorShare& a, const AncestorShare& b) { return a.share.units > b.share.units; });
}

InbreedingCalculator::InbreedingCalculator(size_t maxKinships)
    : state_(std::make_unique<State>(maxKinships)) {}

InbreedingCalculator::~InbreedingCalculator() = default;

std::optional<Dyadic> InbreedingCalculator::coefficient(const CatRecord* cat) {
  InbreedingReport report;
  if (!findCoefficient(cat, report)) return std::nullopt;
  return report.coefficient;
}

bool InbreedingCalculator::findCoefficient(const CatRecord* cat, InbreedingReport& report) {
  State& state = *state_;
  report.known = false;
  report.why = NoCoefficient::kTooLarge;
  if (state.exhausted) return false;
  try {
    int32_t node = state.nodeOf(cat);
    if (node < 0 || state.nodes[node].looped) {
      report.why = node < 0 ? NoCoefficient::kUnknownParent : NoCoefficient::kLoop;
      return false;
    }
    report.known = true;
    report.coefficient = Dyadic{state.inbreeding(node)};
    return true;
  } catch (const std::bad_alloc&) {
    state.exhausted = true;
    return false;
  }
}

InbreedingReport InbreedingCalculator::report(const CatRecord* cat) {
  InbreedingReport report;
  if (!findCoefficient(cat, report)) return report;
  State& state = *state_;
  try {
    int32_t node = state.nodeOf(cat);
    const State::Node& found = state.nodes[node];
    report.deepestGeneration = found.generation;
    report.completeGenerations = found.complete;
    report.exact = found.generation <= kExactGenerations;

    std::vector<int32_t> cats = state.ancestry(node);
    // Each cat passes half of what reaches it to each parent: the sum over lines of one half
    // to the power of the generation, without following the lines one by one.
    std::vector<Units> reaching(state.nodes.size());
    reaching[node] = kOne;
    for (int32_t at : cats) {
      for (int32_t parent : {state.nodes[at].sire, state.nodes[at].dam}) {
        if (parent >= 0) reaching[parent] += reaching[at] >> 1;
      }
      if (at == node) continue;
      report.equivalentPart.units += reaching[at];
      if (report.equivalentPart.units >= kOne) {
        report.equivalentPart.units -= kOne;
        ++report.equivalentWhole;
      }
    }
    state.fillShares(cats, report);
  } catch (const std::bad_alloc&) {
    state.exhausted = true;
    report = InbreedingReport{};
    report.why = NoCoefficient::kTooLarge;
  }
  return report;
}

namespace {

// What follows F in a report: the warning of values cut, and the common ancestors.
void printSharesOf(const InbreedingReport& report) {
  if (!report.exact) {
    pf("\nThe pedigree is deeper than %i generations: values are cut after %i binary places",
       kExactGenerations, Dyadic::kPlaces);
  }
  if (report.sharesLeftOut) {
    pf("\nCommon ancestors left out: too many lines of descent to follow");
    return;
  }
  if (report.shares.empty()) {
    pf("\nNo common ancestors");
    return;
  }
  pf("\nCommon ancestors and their shares:");
  char percent[kPercentTextSize];
  for (const AncestorShare& share : report.shares) {
    formatPercent(share.share, percent);
    pf("\n%9s  %s (%s)", percent, share.ancestor->name(), fractionText(share.share));
  }
}

// F as a report shows it: the percentage, and the fraction in brackets.
std::string fractionOf(const InbreedingReport& report) {
  std::string fraction = fractionText(report.coefficient);
  return report.exact ? fraction : "at least " + fraction;
}

}  // namespace

void printInbreedingReport(const CatRecord* cat) {
  InbreedingReport report = InbreedingCalculator().report(cat);
  if (!report.known) {
    const char* why = "its pedigree is too large to work it out";
    if (report.why == NoCoefficient::kUnknownParent) why = "it stands for a parent nobody knows";
    if (report.why == NoCoefficient::kLoop) why = "its pedigree has a loop";
    pf("\nNo inbreeding coefficient for %s: %s", cat == nullptr ? "" : cat->name(), why);
    return;
  }
  char percent[kPercentTextSize];
  formatPercent(report.coefficient, percent);
  pf("\nInbreeding coefficient of %s: %s (%s)", cat->name(), percent, fractionOf(report));
  uint64_t equivalent = roundedTimes(report.equivalentWhole, report.equivalentPart, 100);
  char generations[32];
  std::snprintf(generations, sizeof generations, "%llu.%02u",
                static_cast<unsigned long long>(equivalent / 100),
                static_cast<unsigned>(equivalent % 100));
  pf("\nGenerations: %i complete, deepest %i, %s equivalent complete", report.completeGenerations,
     report.deepestGeneration, generations);
  printSharesOf(report);
}

void printTrialMating(CatRecord* sire, CatRecord* dam) {
  // A kitten that no record leads to, so the family tree stays as it is.
  CatRecord kitten;
  kitten.sire = sire;
  kitten.dam = dam;
  InbreedingReport report = InbreedingCalculator().report(&kitten);
  if (!report.known) {
    const char* why = report.why == NoCoefficient::kLoop
                          ? "the pedigree of a parent has a loop"
                          : "the pedigree is too large to work it out";
    pf("\nTrial mating of %s and %s: no inbreeding coefficient, %s", sire->name(), dam->name(),
       why);
    return;
  }
  char percent[kPercentTextSize];
  formatPercent(report.coefficient, percent);
  pf("\nTrial mating of %s and %s: kittens' inbreeding coefficient %s (%s)", sire->name(),
     dam->name(), percent, fractionOf(report));
  printSharesOf(report);
}
