// Tests of every cat's figures at once: on the reference pedigrees they are what the calculator
// and the f report give cat by cat; the order, the kittens and the loops.
#include "pedigree/cat_figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "myio/test_support.h"
#include "pedigree/database.h"
#include "pedigree/test_families.h"

namespace {

std::string percent(Dyadic value) {
  char text[kPercentTextSize];
  formatPercent(value, text);
  return text;
}

// Every cat's F against one calculator; for every `step`th cat its generations, and the trial
// mating of its parents where it is inbred.
void expectWhatTheCalculatorGives(const std::string& what, size_t step = 1) {
  lynxvale_testing::Screen screen;
  CatFigures figures = figuresOfEveryCat();
  InbreedingCalculator calculator;
  for (size_t at = 0; at < figures.cats.size(); ++at) {
    const CatRecord* cat = figures.cats[at];
    std::optional<Dyadic> coefficient = calculator.coefficient(cat);
    ASSERT_EQ(coefficient.has_value(), !figures.looped[at]) << what << ": " << cat->name();
    if (!coefficient) continue;
    ASSERT_TRUE(*coefficient == figures.coefficient[at])
        << what << ": " << cat->name() << " " << fractionText(figures.coefficient[at]) << " for "
        << fractionText(*coefficient);
    ASSERT_EQ(percent(*coefficient), percent(figures.coefficient[at]));
    if (at % step != 0) continue;
    // The trial mating of an inbred cat's parents shows its F.
    if (figures.coefficient[at].units != 0) {
      size_t before = screen.text().size();
      printTrialMating(cat->sire, cat->dam);
      std::string shown = "kittens' inbreeding coefficient " + percent(*coefficient) + " (" +
                          fractionText(*coefficient) + ")";
      EXPECT_NE(screen.text().find(shown, before), std::string::npos)
          << what << ": " << cat->name() << screen.text().substr(before);
    }
    InbreedingReport report = calculator.report(cat);
    EXPECT_EQ(figures.completeGenerations[at], report.completeGenerations)
        << what << ": " << cat->name();
    EXPECT_EQ(figures.equivalentHundredths[at],
              roundedTimes(report.equivalentWhole, report.equivalentPart, 100))
        << what << ": " << cat->name();
  }
}

}  // namespace

TEST(CatFigures, AgreeWithTheCalculatorOnTheReferencePedigrees) {
  static const char* const families[] = {
      "S, D, X S D",
      "P, M, K P M, X P K",
      "S, D1, D2, B S D1, G S D2, X B G",
      "S1, D1, S2, D2, B1 S1 D1, G1 S1 D1, B2 S2 D2, G2 S2 D2, C1 B1 G2, C2 B2 G1, X C1 C2",
      "S, D, B1 S D, G1 S D, B2 B1 G1, G2 B1 G1, B3 B2 G2, G3 B2 G2, B4 B3 G3",
      "S, D, K1 S D, K2 S K1, K3 S K2, K4 S K3, K5 S K4",
      "P, Q, A1 P Q, A2 P Q, A A1 A2, M1, M2, H1 A M1, H2 A M2, X H1 H2",
      "A, B A A, C B B",
      "X B G, B S D, G S D, S, D",
      "Q, R, R2, P Q R2, M Q R, K P M, X P K",
  };
  for (const char* text : families) {
    lynxvale_testing::family(text);
    expectWhatTheCalculatorGives(text);
  }
  // The sentinels given parents of their own stay no ancestors.
  auto cats = lynxvale_testing::family("A, B, C, D, K1 A B, K2 C D, X K1 K2");
  catDatabase.UnknownSire->sire = cats["A"];
  catDatabase.UnknownDam->sire = cats["A"];
  expectWhatTheCalculatorGives("sentinels");
  // Two unrelated cats named Fred, the older renamed by a second declaration.
  lynxvale_testing::readData(
      "CAT Fred, MALE\nCAT Ann, FEMALE\nCAT Son, MALE, SIRE Fred, DAM Ann\n"
      "CAT Freddie, MALE\nCAT Fred\nCAT Bea, FEMALE\nCAT Girl, FEMALE, SIRE Fred, DAM Bea\n"
      "CAT Kit, SIRE Son, DAM Girl\nCAT Half, SIRE Son, DAM Ann\n"
      "CAT Mia, FEMALE\nCAT Tom, MALE\nUPDATE Mia, SIRE Tom\nCAT Late, SIRE Tom, DAM Mia\n");
  expectWhatTheCalculatorGives("renamed cats");
  lynxvale_testing::readData(
      "CAT Tom, MALE\nCAT Max, MALE, SIRE Tom\nUPDATE Tom, SIRE Max\nCAT Kit, SIRE Max\n"
      "CAT Solo, MALE\nCAT Sue, FEMALE\nCAT Other, SIRE Solo, DAM Sue\n"
      "CAT Mia, FEMALE\nCAT Leo, MALE, DAM Mia\nUPDATE Mia, SIRE Leo\nCAT QZ11, SIRE QZ1\n");
  expectWhatTheCalculatorGives("loops");
  lynxvale_testing::closedBreed(30, 667, 16, 64);
  expectWhatTheCalculatorGives("closed breed", 97);
}

TEST(CatFigures, TheDeepLine) {
  // 100,000 generations on the sire's side, with a kitten whose parents meet at the top.
  initDatabase();
  CatRecord* founder = newCatNamed("Founder");
  CatRecord* line = founder;
  for (int generation = 1; generation < 100000; ++generation) {
    CatRecord* cat = newCatNamed("L");
    cat->sire = line;
    line = cat;
  }
  CatRecord* kitten = newCatNamed("Kit");
  kitten->sire = line;
  kitten->dam = founder;
  CatFigures figures = figuresOfEveryCat();
  ASSERT_EQ(figures.cats.size(), 100001u);
  EXPECT_EQ(figures.cats.back(), kitten);
  EXPECT_EQ(fractionText(figures.coefficient.back()), "0");
  EXPECT_EQ(figures.completeGenerations.back(), 1);
  EXPECT_EQ(figures.equivalentHundredths.back(), 150u);  // 1/2 + 1/4 + ... and 1/2
  EXPECT_EQ(figures.equivalentHundredths[1], 50u);
  EXPECT_EQ(figures.kittens[0], 2u);
}

TEST(CatFigures, OrderKittensAndLoops) {
  lynxvale_testing::readData(
      "CAT Tom, MALE\nCAT Max, MALE, SIRE Tom\nUPDATE Tom, SIRE Max\nCAT Kit, SIRE Max\n"
      "CAT Sue, FEMALE\nCAT Self, SIRE Sue, DAM Sue\nCAT Pip, SIRE Self, DAM Sue\n"
      "CAT Tom\n");
  lynxvale_testing::Screen screen;
  CatFigures figures = figuresOfEveryCat();
  std::vector<std::string> names;
  for (const CatRecord* cat : figures.cats) names.push_back(cat->name());
  // A second declaration keeps the cat's first place; the sentinels are no cats of the list.
  EXPECT_EQ(names, (std::vector<std::string>{"Tom", "Max", "Kit", "Sue", "Self", "Pip"}));
  EXPECT_EQ(figures.kittens, (std::vector<uint32_t>{1, 2, 0, 2, 1, 0}));
  EXPECT_EQ(figures.looped, (std::vector<bool>{true, true, true, false, false, false}));
  EXPECT_EQ(fractionText(figures.coefficient[4]), "1/2");
  EXPECT_EQ(fractionText(figures.coefficient[5]), "1/2");
  EXPECT_EQ(screen.text(), "\nPedigree loop: Tom -sire-> Max -sire-> Tom\n");
  // Reported once in a run.
  figuresOfEveryCat();
  EXPECT_EQ(screen.text(), "\nPedigree loop: Tom -sire-> Max -sire-> Tom\n");
}
