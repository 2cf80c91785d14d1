// The coefficient of inbreeding (Wright's F) of a cat over its whole known pedigree, exact, with
// the report of what it rests on and which common ancestors make it up.
#ifndef LYNXVALE_PEDIGREE_INBREEDING_H_
#define LYNXVALE_PEDIGREE_INBREEDING_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct CatRecord;

// A number from 0 to 2 held exactly in units of 2^-126. Every kinship and F of a pedigree up
// to 63 generations deep is such a number; in a deeper one the places beyond are dropped, so a
// value is rounded down and stays a lower bound.
struct Dyadic {
  static constexpr int kPlaces = 126;
  static constexpr unsigned __int128 kOne = static_cast<unsigned __int128>(1) << kPlaces;

  unsigned __int128 units = 0;

  // n / 2^k, for tests and tables; k at most kPlaces.
  static Dyadic ratio(uint64_t numerator, int exponent) {
    return {static_cast<unsigned __int128>(numerator) << (kPlaces - exponent)};
  }
  friend bool operator==(Dyadic a, Dyadic b) { return a.units == b.units; }
};

// The deepest pedigree whose F is always exact.
constexpr int kExactGenerations = 63;

// Room for the longest percentage, "100.00%", and its terminator.
constexpr size_t kPercentTextSize = 8;

// Writes `value` as a percentage with two decimals and a '%' sign ("6.25%"), rounded to the
// nearest from the exact value, ties to the even digit ("3.12%" for 1/32). REQUIRES: value <= 1.
void formatPercent(Dyadic value, char (&text)[kPercentTextSize]);

// The value as a reduced fraction: "0", "1", "5/32", or "n/2^k" when the denominator is above
// 2^32.
std::string fractionText(Dyadic value);

// The value as a decimal number of up to `digits` significant digits, rounded to the nearest
// from the exact value, ties to the even digit; no exponent and no trailing zeros: "0", "1",
// "0.0625", "0.15625", "0.000000000000000000000000413590306277" (1/2^81).
// REQUIRES: value < 2; digits from 1 to 30.
std::string decimalText(Dyadic value, int digits = 12);

// (whole + part) * factor, rounded to the nearest whole number, ties to even.
// REQUIRES: part < 2, factor <= 10000, and the result fits.
uint64_t roundedTimes(uint64_t whole, Dyadic part, uint32_t factor);

// The share of F that comes through one common ancestor.
struct AncestorShare {
  const CatRecord* ancestor = nullptr;
  Dyadic share;
};

// Why a cat has no F.
enum class NoCoefficient {
  kUnknownParent,  // Unknown Sire, Unknown Dam, or no cat at all
  kLoop,           // its ancestry holds a loop
  kTooLarge,       // memory ran out while it was worked out
};

struct InbreedingReport {
  // False for a cat without F, for the reason in `why`; nothing below is set then.
  bool known = false;
  NoCoefficient why = NoCoefficient::kUnknownParent;
  Dyadic coefficient;
  // False when the pedigree is deeper than kExactGenerations: the values are lower bounds.
  bool exact = true;
  // Generations back to which every ancestor is known (0: a parent is unknown).
  int completeGenerations = 0;
  // The longest line of known ancestors (0: both parents unknown).
  int deepestGeneration = 0;
  // The sum over every known ancestor, once for each line that leads to it, of one half to the
  // power of its generation: the whole and the part below one.
  uint64_t equivalentWhole = 0;
  Dyadic equivalentPart;
  // The lines to the common ancestors were too many to follow; `shares` is empty.
  bool sharesLeftOut = false;
  // Common ancestors with a share above zero, largest share first. Unless left out (or the
  // pedigree is deeper than kExactGenerations) they add up to `coefficient`.
  std::vector<AncestorShare> shares;
};

// A calculator keeps at most this many kinships of pairs (some 50 MB); the F of a cat whose
// ancestry needs more is worked out for the whole ancestry at once by `inbreedingOfAll`, whose
// memory grows with the ancestors alone.
constexpr size_t kMaxKinships = size_t{1} << 20;

// Shares are left out of a report when the pairs of lines from sire and dam to their common
// ancestors are more than this.
constexpr uint64_t kMaxLinePairs = 1'000'000;

// Computes F by kinship, memoised per pair of records and restricted to the ancestors of the
// cats asked about, so that the time for one cat does not depend on the size of the database;
// past `maxKinships` kinships, by `inbreedingOfAll` over the ancestry, exact as well.
// Unknown Sire and Unknown Dam count as no ancestors. Loops in an ancestry (a cat its own
// ancestor) are found before anything is computed and reported, each once per run, as
// "Pedigree loop: Tom -sire-> Max -sire-> Tom"; a cat whose ancestry holds one has no F.
//
// REQUIRES: the database does not change while a calculator is used: what it has learnt about
// links is kept, so a calculator made before a data file is read must not be asked after it.
class InbreedingCalculator {
 public:
  explicit InbreedingCalculator(size_t maxKinships = kMaxKinships);
  ~InbreedingCalculator();
  InbreedingCalculator(const InbreedingCalculator&) = delete;
  InbreedingCalculator& operator=(const InbreedingCalculator&) = delete;

  // F of `cat`, or none for an unknown parent (or none at all), for a cat whose ancestry holds
  // a loop, or when memory ran out.
  std::optional<Dyadic> coefficient(const CatRecord* cat);

  // F of `cat` with its generations and the shares of its common ancestors.
  InbreedingReport report(const CatRecord* cat);

 private:
  struct State;
  // Sets report.known, report.why and report.coefficient; true when F was found.
  bool findCoefficient(const CatRecord* cat, InbreedingReport& report);

  std::unique_ptr<State> state_;
};

// Prints the report of `cat` for the f option: F as a percentage and a fraction, the
// generations it rests on and the shares of the common ancestors; for a cat without F, why.
void printInbreedingReport(const CatRecord* cat);

// Prints the report of the m option: the F that kittens of `sire` and `dam` would have, with
// the common ancestors and their shares as `printInbreedingReport` shows them, or why there is
// none. The family tree is not changed.
void printTrialMating(CatRecord* sire, CatRecord* dam);

// One step along a loop of the family tree: a cat and whether the link to the next cat of the
// loop is its sire (else its dam); the last step leads back to the first cat.
struct LoopStep {
  const CatRecord* cat;
  bool bySire;
};

// The loop as "Tom -sire-> Max -sire-> Tom", from its first step on.
std::string loopText(const std::vector<LoopStep>& loop);

// Prints "Pedigree loop: Tom -sire-> Max -sire-> Tom", the loop from its first step on, unless
// this loop, entered at any of its cats, was reported before in this run.
void reportLoop(const std::vector<LoopStep>& loop);

// Forgets which loops were reported: the next run reports them again.
void forgetReportedLoops();

#endif  // LYNXVALE_PEDIGREE_INBREEDING_H_
