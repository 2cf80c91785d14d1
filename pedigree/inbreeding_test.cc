// Tests of the coefficient of inbreeding: textbook values, the known traps, the report and the
// rounding of its numbers.
#include "pedigree/inbreeding.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "myio/test_support.h"
#include "pedigree/database.h"
#include "pedigree/test_families.h"

namespace {

using Units = unsigned __int128;

using lynxvale_testing::family;
using lynxvale_testing::readData;

std::string text(std::optional<Dyadic> value) { return value ? fractionText(*value) : "none"; }

std::string percent(Dyadic value) {
  char text[kPercentTextSize];
  formatPercent(value, text);
  return text;
}

// The lines of a screen text that begins with a line end, as every report does.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  for (size_t at = 0; at < text.size() && text[at] == '\n';) {
    size_t end = std::min(text.find('\n', at + 1), text.size());
    found.push_back(text.substr(at + 1, end - at - 1));
    at = end;
  }
  return found;
}

Units sum(const std::vector<AncestorShare>& shares) {
  Units total = 0;
  for (const AncestorShare& share : shares) total += share.share.units;
  return total;
}

}  // namespace

TEST(Inbreeding, TextbookValuesAndSharesThatAddUp) {
  static const struct {
    const char* what;
    const char* family;
    const char* cat;
    const char* coefficient;
  } cases[] = {
      {"unrelated parents", "S, D, X S D", "X", "0"},
      {"parent x offspring", "P, M, K P M, X P K", "X", "1/4"},
      {"full siblings", "S, D, B S D, G S D, X B G", "X", "1/4"},
      {"half siblings", "S, D1, D2, B S D1, G S D2, X B G", "X", "1/8"},
      {"first cousins", "S, D, B S D, G S D, M1, M2, C1 B M1, C2 M2 G, X C1 C2", "X", "1/16"},
      {"double first cousins",
       "S1, D1, S2, D2, B1 S1 D1, G1 S1 D1, B2 S2 D2, G2 S2 D2, C1 B1 G2, C2 B2 G1, X C1 C2", "X",
       "1/8"},
      {"full-sib mating 1",
       "S, D, B1 S D, G1 S D, B2 B1 G1, G2 B1 G1, B3 B2 G2, G3 B2 G2, B4 B3 G3", "B2", "1/4"},
      {"full-sib mating 2",
       "S, D, B1 S D, G1 S D, B2 B1 G1, G2 B1 G1, B3 B2 G2, G3 B2 G2, B4 B3 G3", "B3", "3/8"},
      {"full-sib mating 3",
       "S, D, B1 S D, G1 S D, B2 B1 G1, G2 B1 G1, B3 B2 G2, G3 B2 G2, B4 B3 G3", "B4", "1/2"},
      {"backcross 0", "S, D, K1 S D, K2 S K1, K3 S K2, K4 S K3, K5 S K4", "K1", "0"},
      {"backcross 1", "S, D, K1 S D, K2 S K1, K3 S K2, K4 S K3, K5 S K4", "K2", "1/4"},
      {"backcross 2", "S, D, K1 S D, K2 S K1, K3 S K2, K4 S K3, K5 S K4", "K3", "3/8"},
      {"backcross 3", "S, D, K1 S D, K2 S K1, K3 S K2, K4 S K3, K5 S K4", "K4", "7/16"},
      {"backcross 4", "S, D, K1 S D, K2 S K1, K3 S K2, K4 S K3, K5 S K4", "K5", "15/32"},
      {"inbred common ancestor", "P, Q, A1 P Q, A2 P Q, A A1 A2, M1, M2, H1 A M1, H2 A M2, X H1 H2",
       "X", "5/32"},
      {"selfed line", "A, B A A, C B B", "C", "3/4"},
      {"one parent known", "S, X S", "X", "0"},
      {"kitten declared first", "X B G, B S D, G S D, S, D", "X", "1/4"},
  };
  for (const auto& c : cases) {
    auto cats = family(c.family);
    InbreedingCalculator calculator;
    EXPECT_EQ(text(calculator.coefficient(cats[c.cat])), c.coefficient) << c.what;
    InbreedingReport report = InbreedingCalculator().report(cats[c.cat]);
    EXPECT_TRUE(report.known && report.exact && !report.sharesLeftOut) << c.what;
    EXPECT_EQ(fractionText(report.coefficient), c.coefficient) << c.what;
    EXPECT_TRUE(sum(report.shares) == report.coefficient.units) << c.what;
  }
}

TEST(Inbreeding, PercentRoundsTheExactValueTiesToEven) {
  static const struct {
    Dyadic value;
    const char* text;
  } cases[] = {
      {Dyadic::ratio(0, 0), "0.00%"},
      {Dyadic::ratio(1, 0), "100.00%"},
      {Dyadic::ratio(1, 2), "25.00%"},
      {Dyadic::ratio(1, 4), "6.25%"},
      {Dyadic::ratio(1, 5), "3.12%"},
      {Dyadic::ratio(3, 5), "9.38%"},
      {Dyadic::ratio(5, 5), "15.62%"},
      {Dyadic::ratio(15, 5), "46.88%"},
      {Dyadic::ratio(1, 14), "0.01%"},
      {Dyadic::ratio(1, 15), "0.00%"},
      {{Dyadic::ratio(1, 5).units + 1}, "3.13%"},  // a tie only in a double
      {{Dyadic::kOne - 1}, "100.00%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percent(c.value), c.text) << fractionText(c.value);
  }
  // Wherever a double holds the value exactly, %.2f agrees.
  for (uint64_t numerator = 0; numerator <= 4096; ++numerator) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f%%", numerator * 100.0 / 4096);
    ASSERT_EQ(percent(Dyadic::ratio(numerator, 12)), expected) << numerator << "/4096";
  }
}

// The trial mating of a cat's parents shows the cat's F and common ancestors, as f does.
TEST(Inbreeding, TrialMatingOfTheParentsShowsTheKittensReport) {
  static const char* const families[] = {
      "S, D, B S D, G S D, X B G",
      "Q, R, R2, P Q R2, M Q R, K P M, X P K",
      "P, Q, A1 P Q, A2 P Q, A A1 A2, M1, M2, H1 A M1, H2 A M2, X H1 H2",
      "A, B A A, X B B",
      "S, D, X S D",
  };
  for (const char* text : families) {
    auto cats = family(text);
    CatRecord* sire = cats["X"]->sire;
    CatRecord* dam = cats["X"]->dam;
    lynxvale_testing::Screen screen;
    printInbreedingReport(cats["X"]);
    size_t reportEnd = screen.text().size();
    printTrialMating(sire, dam);
    std::vector<std::string> report = lines(screen.text().substr(0, reportEnd));
    std::vector<std::string> mating = lines(screen.text().substr(reportEnd));
    ASSERT_GE(report.size(), 3u) << text;
    ASSERT_GE(mating.size(), 2u) << text;
    // The same F; the generations are the kitten's own and left out; the rest alike.
    std::string value = report[0].substr(report[0].find(": ") + 2);
    EXPECT_EQ(mating[0], std::string("Trial mating of ") + sire->name() + " and " + dam->name() +
                             ": kittens' inbreeding coefficient " + value)
        << text;
    EXPECT_EQ(std::vector<std::string>(mating.begin() + 1, mating.end()),
              std::vector<std::string>(report.begin() + 2, report.end()))
        << text;
  }
  // Neither the family tree nor its loops change: a parent in a loop gives no F.
  readData("CAT Tom, MALE\nCAT Max, MALE, SIRE Tom\nUPDATE Tom, SIRE Max\nCAT Mia, FEMALE\n");
  lynxvale_testing::Screen screen;
  CatRecord* head = catDatabase.head;
  printTrialMating(findCat("Max"), findCat("Mia"));
  EXPECT_EQ(screen.text(),
            "\nPedigree loop: Max -sire-> Tom -sire-> Max\n"
            "\nTrial mating of Max and Mia: no inbreeding coefficient, the pedigree of a parent "
            "has a loop");
  EXPECT_EQ(catDatabase.head, head);
}

TEST(Inbreeding, DecimalTextRoundsTheExactValueToTwelveDigits) {
  static const struct {
    Dyadic value;
    const char* text;
  } cases[] = {
      {Dyadic::ratio(0, 0), "0"},
      {Dyadic::ratio(1, 0), "1"},
      {Dyadic::ratio(1, 4), "0.0625"},
      {Dyadic::ratio(5, 5), "0.15625"},
      {Dyadic::ratio(1, 81), "0.000000000000000000000000413590306277"},
      {{1}, "0.0000000000000000000000000000000000000117549435082"},
      {Dyadic::ratio(167, 14), "0.0101928710938"},    // a tie, up to the even digit
      {Dyadic::ratio(1, 18), "0.00000381469726562"},  // a tie, down to the even digit
      {{Dyadic::ratio(1, 18).units + 1}, "0.00000381469726563"},
      {{Dyadic::kOne - 1}, "1"},  // carried into the whole
      {Dyadic::ratio(3, 1), "1.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(decimalText(c.value), c.text) << fractionText(c.value);
  EXPECT_EQ(decimalText(Dyadic::ratio(5, 5), 3), "0.156");
}

TEST(Inbreeding, FractionText) {
  static const struct {
    Dyadic value;
    const char* text;
  } cases[] = {
      {Dyadic::ratio(0, 0), "0"},       {Dyadic::ratio(1, 0), "1"},
      {Dyadic::ratio(2, 0), "2"},       {Dyadic::ratio(4, 4), "1/4"},
      {Dyadic::ratio(5, 5), "5/32"},    {Dyadic::ratio(1, 32), "1/4294967296"},
      {Dyadic::ratio(3, 33), "3/2^33"}, {{1}, "1/2^126"},
  };
  for (const auto& c : cases) EXPECT_EQ(fractionText(c.value), c.text);
}

// Against the whole table of kinships, filled in declaration order, on random pedigrees whose
// cats are declared in an order unrelated to their age.
TEST(Inbreeding, AgreesWithTheFullKinshipTable) {
  std::mt19937 random(12);
  for (int round = 0; round < 40; ++round) {
    const int count = 40;
    std::vector<int> sire(count, -1), dam(count, -1);
    for (int cat = 4; cat < count; ++cat) {
      if (random() % 6 != 0) sire[cat] = static_cast<int>(random() % cat);
      if (random() % 6 != 0) dam[cat] = static_cast<int>(random() % cat);
    }
    // Appending, not `"C" + ...`, which g++ 12 misreads as an overlapping copy when optimising.
    auto name = [](int who) {
      std::string text = "C";
      text += std::to_string(who);
      return text;
    };
    auto parent = [&](int who) { return who < 0 ? std::string("-") : name(who); };
    std::vector<int> order(count);
    for (int cat = 0; cat < count; ++cat) order[cat] = cat;
    std::shuffle(order.begin(), order.end(), random);
    std::string pedigree;
    for (int cat : order) {
      pedigree += name(cat) + " " + parent(sire[cat]) + " " + parent(dam[cat]) + ",";
    }
    auto cats = family(pedigree);

    // kinship[a][b] for a >= b, a cat's parents always older than it.
    std::vector<std::vector<Units>> kinship(count, std::vector<Units>(count));
    auto get = [&](int a, int b) -> Units {
      if (a < 0 || b < 0) return 0;
      return a >= b ? kinship[a][b] : kinship[b][a];
    };
    for (int a = 0; a < count; ++a) {
      for (int b = 0; b < a; ++b) kinship[a][b] = (get(sire[a], b) + get(dam[a], b)) >> 1;
      kinship[a][a] = (Dyadic::kOne + get(sire[a], dam[a])) >> 1;
    }
    // A calculator that keeps few kinships works out the rest from whole ancestries.
    InbreedingCalculator shared, few(round % 7);
    for (int cat = count - 1; cat >= 0; --cat) {
      CatRecord* record = cats[name(cat)];
      Dyadic expected{get(sire[cat], dam[cat])};
      ASSERT_EQ(text(shared.coefficient(record)), fractionText(expected))
          << pedigree << " C" << cat;
      ASSERT_EQ(text(few.coefficient(record)), fractionText(expected)) << pedigree << " C" << cat;
      for (size_t kept : {kMaxKinships, size_t{3}}) {
        InbreedingReport report = InbreedingCalculator(kept).report(record);
        ASSERT_TRUE(report.coefficient == expected) << pedigree << " C" << cat;
        if (!report.sharesLeftOut) {
          ASSERT_TRUE(sum(report.shares) == expected.units) << pedigree;
        }
      }
    }
  }
}

TEST(Inbreeding, UnknownParentsAreNoAncestors) {
  // Taken as one cat, the sentinels would make K1 and K2 relatives, and each a kitten of two
  // full siblings.
  auto cats = family("A, B, C, D, K1 A B, K2 C D, X K1 K2");
  catDatabase.UnknownSire->sire = cats["A"];
  catDatabase.UnknownDam->sire = cats["A"];
  InbreedingCalculator calculator;
  EXPECT_EQ(text(calculator.coefficient(cats["K1"])), "0");
  EXPECT_EQ(text(calculator.coefficient(cats["X"])), "0");
  EXPECT_EQ(text(calculator.coefficient(catDatabase.UnknownSire)), "none");
  EXPECT_EQ(text(calculator.coefficient(nullptr)), "none");
}

TEST(Inbreeding, RecordsNotNamesAreTheCats) {
  // Two unrelated cats are called Fred.
  auto cats =
      family("Fred, Ann, Son Fred Ann, Fred2, Bea, Girl Fred2 Bea, Kit Son Girl, Half Son Ann");
  renameCat(cats["Fred2"], "Fred");
  ASSERT_STREQ(cats["Son"]->sire->name(), "Fred");
  ASSERT_STREQ(cats["Girl"]->sire->name(), "Fred");
  InbreedingCalculator calculator;
  EXPECT_EQ(text(calculator.coefficient(cats["Kit"])), "0");
  EXPECT_EQ(text(calculator.coefficient(cats["Half"])), "1/4");
}

TEST(Inbreeding, GenerationsComeFromTheLinksNotTheDeclarationOrder) {
  // Tom is declared after his daughter Mia and linked to her by UPDATE.
  readData(
      "CAT Mia, FEMALE\nCAT Tom, MALE\nUPDATE Mia, SIRE Tom\nCAT Kit, SIRE Tom, DAM Mia\n"
      "CAT Sam, MALE, SIRE Tom, DAM Kit\n");
  InbreedingCalculator calculator;
  EXPECT_EQ(text(calculator.coefficient(findCat("Kit"))), "1/4");
  EXPECT_EQ(text(calculator.coefficient(findCat("Sam"))), "3/8");
}

TEST(Inbreeding, TheWholeKnownPedigreeCounts) {
  // One common ancestor, far above each parent; past 31 generations a kinship needs more than
  // 64 binary places.
  static const struct {
    int above;
    const char* coefficient;
  } cases[] = {{12, "1/33554432"}, {40, "1/2^81"}};
  for (const auto& c : cases) {
    std::string text = "A";
    for (int side : {0, 1}) {
      std::string above = "A";
      for (int generation = 1; generation <= c.above; ++generation) {
        std::string name = side == 0 ? "S" : "D";
        name += std::to_string(generation);
        text += ", " + name + (side == 0 ? " " + above : " - " + above);
        above = name;
      }
    }
    std::string top = std::to_string(c.above);
    auto cats = family(text + ", X S" + top + " D" + top);
    InbreedingReport report = InbreedingCalculator().report(cats["X"]);
    EXPECT_EQ(fractionText(report.coefficient), c.coefficient);
    ASSERT_EQ(report.shares.size(), 1u);
    EXPECT_EQ(report.shares[0].ancestor, cats["A"]);
    EXPECT_TRUE(report.shares[0].share == report.coefficient);
    EXPECT_EQ(report.deepestGeneration, c.above + 1);
    EXPECT_EQ(report.completeGenerations, 1);
  }
}

// A line of 200,000 generations: no recursion per generation, and a value that stays a lower
// bound past the exact places.
TEST(Inbreeding, DeepLinesWork) {
  initDatabase();
  const int depth = 200000;
  CatRecord* top = newCatNamed("Founder");
  CatRecord* line[2] = {top, top};
  for (int generation = 1; generation < depth; ++generation) {
    CatRecord* cat = newCatNamed("L");
    cat->sire = line[0];
    line[0] = cat;
    if (generation <= depth / 2) {
      CatRecord* other = newCatNamed("R");
      other->dam = line[1];
      line[1] = other;
    }
  }
  InbreedingCalculator calculator;
  InbreedingReport deep = calculator.report(line[0]);
  EXPECT_TRUE(deep.known);
  EXPECT_FALSE(deep.exact);
  EXPECT_EQ(deep.deepestGeneration, depth - 1);
  EXPECT_EQ(deep.completeGenerations, 0);
  EXPECT_EQ(roundedTimes(deep.equivalentWhole, deep.equivalentPart, 100), 100u);
  EXPECT_TRUE(deep.shares.empty());

  // The common ancestor lies 100,000 generations above each parent.
  CatRecord* kitten = newCatNamed("Kit");
  CatRecord* middle = line[0];
  for (int generation = 0; generation < depth / 2; ++generation) middle = middle->sire;
  kitten->sire = middle;
  kitten->dam = line[1];
  EXPECT_EQ(text(calculator.coefficient(kitten)), "0");
}

TEST(Inbreeding, LoopsAreReportedOnceAndOnlyTheirDescendantsLoseF) {
  readData(
      "CAT Tom, MALE\nCAT Max, MALE, SIRE Tom\nUPDATE Tom, SIRE Max\nCAT Kit, SIRE Max\n"
      "CAT Solo, MALE\nCAT Sue, FEMALE\nCAT Other, SIRE Solo, DAM Sue\n"
      "CAT Mia, FEMALE\nCAT Leo, MALE, DAM Mia\nUPDATE Mia, SIRE Leo\n"
      "CAT QZ1, MALE\nCAT QZ11, SIRE QZ1\nUPDATE QZ1, SIBLING\n");
  lynxvale_testing::Screen screen;
  {
    InbreedingCalculator calculator;
    EXPECT_EQ(text(calculator.coefficient(findCat("Tom"))), "none");
    EXPECT_EQ(text(calculator.coefficient(findCat("Max"))), "none");
    EXPECT_EQ(text(calculator.coefficient(findCat("Kit"))), "none");
    EXPECT_EQ(text(calculator.coefficient(findCat("Other"))), "0");
    EXPECT_EQ(text(calculator.coefficient(findCat("Mia"))), "none");
    EXPECT_EQ(text(calculator.coefficient(findCat("QZ11"))), "none");
    InbreedingReport report = calculator.report(findCat("Leo"));
    EXPECT_FALSE(report.known);
    EXPECT_EQ(report.why, NoCoefficient::kLoop);
  }
  EXPECT_EQ(text(InbreedingCalculator().coefficient(findCat("Kit"))), "none");
  EXPECT_EQ(screen.text(),
            "\nPedigree loop: Tom -sire-> Max -sire-> Tom\n"
            "\nPedigree loop: Mia -sire-> Leo -dam-> Mia\n"
            "\nPedigree loop: QZ1 -sire-> QZ1\n");
  forgetReportedLoops();
  EXPECT_EQ(text(InbreedingCalculator().coefficient(findCat("Kit"))), "none");
  EXPECT_EQ(screen.text().substr(screen.text().rfind("\nPedigree")),
            "\nPedigree loop: Max -sire-> Tom -sire-> Max\n");
}

TEST(Inbreeding, ReportGenerationsAndSharesLargestFirst) {
  // P mated to his daughter K, whose dam M is P's half sister through Q.
  auto cats = family("Q, R, R2, P Q R2, M Q R, K P M, X P K");
  InbreedingReport report = InbreedingCalculator().report(cats["X"]);
  EXPECT_EQ(fractionText(report.coefficient), "5/16");
  EXPECT_EQ(report.completeGenerations, 2);
  EXPECT_EQ(report.deepestGeneration, 3);
  EXPECT_EQ(report.equivalentWhole, 2u);
  EXPECT_EQ(fractionText(report.equivalentPart), "1/2");
  ASSERT_EQ(report.shares.size(), 2u);
  EXPECT_EQ(report.shares[0].ancestor, cats["P"]);
  EXPECT_EQ(fractionText(report.shares[0].share), "1/4");
  EXPECT_EQ(report.shares[1].ancestor, cats["Q"]);
  EXPECT_EQ(fractionText(report.shares[1].share), "1/16");

  lynxvale_testing::Screen screen;
  printInbreedingReport(cats["X"]);
  printInbreedingReport(cats["Q"]);
  printInbreedingReport(catDatabase.UnknownDam);
  EXPECT_EQ(screen.text(),
            "\nInbreeding coefficient of X: 31.25% (5/16)"
            "\nGenerations: 2 complete, deepest 3, 2.50 equivalent complete"
            "\nCommon ancestors and their shares:"
            "\n   25.00%  P (1/4)"
            "\n    6.25%  Q (1/16)"
            "\nInbreeding coefficient of Q: 0.00% (0)"
            "\nGenerations: 0 complete, deepest 0, 0.00 equivalent complete"
            "\nNo common ancestors"
            "\nNo inbreeding coefficient for Unknown Dam: it stands for a parent nobody knows");
}

TEST(Inbreeding, TooManyLinesLeaveTheSharesOutAndTooManyPairsTakeTheWholeAncestry) {
  // Twenty generations of full-sib mating: F follows F(t) = (1 + 2 F(t-1) + F(t-2)) / 4.
  std::string text = "B0, G0";
  for (int generation = 1; generation <= 20; ++generation) {
    std::string parents =
        " B" + std::to_string(generation - 1) + " G" + std::to_string(generation - 1);
    text +=
        ", B" + std::to_string(generation) + parents + ", G" + std::to_string(generation) + parents;
  }
  auto cats = family(text);
  Units before = 0, last = 0;
  for (int generation = 2; generation <= 20; ++generation) {
    Units next = (Dyadic::kOne + 2 * last + before) >> 2;
    before = last;
    last = next;
  }
  InbreedingReport report = InbreedingCalculator().report(cats["B20"]);
  EXPECT_TRUE(report.coefficient.units == last);
  InbreedingReport past = InbreedingCalculator(50).report(cats["B20"]);
  EXPECT_TRUE(past.known && past.coefficient == report.coefficient);
  EXPECT_TRUE(report.sharesLeftOut);
  EXPECT_TRUE(report.shares.empty());
  EXPECT_EQ(report.completeGenerations, 20);

  lynxvale_testing::Screen screen;
  printInbreedingReport(cats["B20"]);
  EXPECT_EQ(screen.text().substr(screen.text().rfind('\n')),
            "\nCommon ancestors left out: too many lines of descent to follow");
}
