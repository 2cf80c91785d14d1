// Times the coefficient of inbreeding on generated closed breeds: 20,000 cats over 30
// generations, in which each generation's kittens come from a few studs and queens of the
// generation before; and a registry of 1,000,000 cats made of 50 such breeds, declared
// generation by generation, so that one cat's ancestry is as deep but lies among far more cats;
// and every cat's F at once in each.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "document/raw/raw_expansion.h"
#include "myio/output.h"
#include "pedigree/cat_figures.h"
#include "pedigree/data_reader.h"
#include "pedigree/database.h"
#include "pedigree/inbreeding.h"

namespace {

constexpr uint32_t kCatsPerBreed = 20000;
constexpr uint32_t kGenerations = 30;
constexpr uint32_t kStuds = 16;
constexpr uint32_t kQueens = 64;

// Fixed-width numbers keep every name from being the beginning of another.
std::string catName(uint32_t breed, uint32_t generation, uint32_t kitten) {
  char name[40];
  std::snprintf(name, sizeof name, "Breed%02u Gen%02u Cat%04u", breed, generation, kitten);
  return name;
}

uint32_t kittensIn(uint32_t generation) {
  return kCatsPerBreed / kGenerations + (generation < kCatsPerBreed % kGenerations ? 1 : 0);
}

// Writes the data file of `breeds` closed breeds and gives its path.
std::string writeBreeds(uint32_t breeds) {
  char folder[] = "/tmp/inbreeding-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  std::string path = std::string(folder) + "/breeds.txt";
  std::FILE* file = std::fopen(path.c_str(), "w");
  std::mt19937 random(breeds);
  for (uint32_t generation = 0; generation < kGenerations; ++generation) {
    for (uint32_t breed = 0; breed < breeds; ++breed) {
      // Even kittens are male: the studs are taken from them, the queens from the odd ones.
      uint32_t parents = generation == 0 ? 0 : kittensIn(generation - 1);
      std::vector<uint32_t> studs, queens;
      for (uint32_t at = 0; at < kStuds && parents > 0; ++at) {
        studs.push_back(2 * static_cast<uint32_t>(random() % (parents / 2)));
      }
      for (uint32_t at = 0; at < kQueens && parents > 0; ++at) {
        queens.push_back(2 * static_cast<uint32_t>(random() % (parents / 2)) + 1);
      }
      for (uint32_t kitten = 0; kitten < kittensIn(generation); ++kitten) {
        std::fprintf(file, "CAT %s\n%s\nBREED 27%c\nDOB %02u%s%04u\nREG GC %02u/%05u\n",
                     catName(breed, generation, kitten).c_str(), kitten % 2 ? "FEMALE" : "MALE",
                     "abcdefghij"[kitten % 10], kitten % 28 + 1, "Jun", 1990 + generation,
                     generation, kitten);
        if (generation == 0) continue;
        std::fprintf(file, "SIRE %s\nDAM %s\n",
                     catName(breed, generation - 1, studs[random() % studs.size()]).c_str(),
                     catName(breed, generation - 1, queens[random() % queens.size()]).c_str());
      }
    }
  }
  std::fclose(file);
  return path;
}

// The database holds the breeds of the last call; reading the larger file takes seconds, so
// it is read once for all the benchmarks that use it.
void loadBreeds(uint32_t breeds) {
  static uint32_t loaded = 0;
  if (loaded == breeds) return;
  std::string path = writeBreeds(breeds);
  std::FILE* nowhere = std::fopen("/dev/null", "w");
  std::FILE* screen = setScreenStream(nowhere);
  initDatabase();
  readPedigreeFile(path.c_str(), false);
  setScreenStream(screen);
  std::fclose(nowhere);
  std::remove(path.c_str());
  rmdir(path.substr(0, path.rfind('/')).c_str());
  loaded = breeds;
}

// Cats of the last generation of breed 0.
std::vector<CatRecord*> lastGeneration() {
  std::vector<CatRecord*> cats;
  for (uint32_t kitten = 0; kitten < 64; ++kitten) {
    cats.push_back(findCat(catName(0, kGenerations - 1, kitten).c_str()));
    if (cats.back() == nullptr) std::abort();
  }
  return cats;
}

size_t ancestorsOf(const CatRecord* cat) {
  std::set<const CatRecord*> seen;
  std::vector<const CatRecord*> open{cat};
  while (!open.empty()) {
    const CatRecord* at = open.back();
    open.pop_back();
    for (const CatRecord* parent : {at->sire, at->dam}) {
      if (parent != catDatabase.UnknownSire && parent != catDatabase.UnknownDam &&
          seen.insert(parent).second) {
        open.push_back(parent);
      }
    }
  }
  return seen.size();
}

// F of one cat of the last generation, with nothing known beforehand.
void BM_InbreedingOfOneCat(benchmark::State& state) {
  loadBreeds(static_cast<uint32_t>(state.range(0)) / kCatsPerBreed);
  std::vector<CatRecord*> cats = lastGeneration();
  size_t next = 0;
  Dyadic total;
  for (auto _ : state) {
    InbreedingCalculator calculator;
    total.units += calculator.coefficient(cats[next++ % cats.size()])->units;
  }
  benchmark::DoNotOptimize(total);
  state.counters["ancestors"] = static_cast<double>(ancestorsOf(cats[0]));
  state.counters["registry"] = static_cast<double>(state.range(0));
}

// F, as a certificate shows it, of a cat and the 30 ancestors of its four generations.
void BM_InbreedingOfACertificate(benchmark::State& state) {
  loadBreeds(static_cast<uint32_t>(state.range(0)) / kCatsPerBreed);
  std::vector<CatRecord*> cats = lastGeneration();
  size_t next = 0;
  for (auto _ : state) {
    InbreedingCalculator calculator;
    std::vector<const CatRecord*> generation{cats[next++ % cats.size()]};
    for (int depth = 0; depth <= 4; ++depth) {
      std::vector<const CatRecord*> parents;
      for (const CatRecord* cat : generation) {
        std::optional<Dyadic> value = calculator.coefficient(cat);
        char text[kPercentTextSize];
        if (value) formatPercent(*value, text);
        benchmark::DoNotOptimize(text);
        parents.push_back(cat->sire);
        parents.push_back(cat->dam);
      }
      generation.swap(parents);
    }
  }
}

// A four-generation certificate expanded in memory: the name and registration of the cat and of
// its 30 ancestors, with their F (range 1) or without (range 0).
void BM_Certificate(benchmark::State& state) {
  loadBreeds(1);
  std::vector<CatRecord*> cats = lastGeneration();
  std::string text = "<table>\n";
  std::vector<std::string> paths{""};
  for (size_t at = 0; at < paths.size() && paths[at].size() < 4; ++at) {
    paths.push_back(paths[at] + "S");
    paths.push_back(paths[at] + "D");
  }
  for (const std::string& path : paths) {
    text += "<tr><td>#" + path + "N                          #</td><td>#" + path +
            "R               #</td>";
    if (state.range(0) != 0) text += "<td>#" + path + "F      #</td>";
    text += "</tr>\n";
  }
  text += "</table>\n";
  std::vector<unsigned char> bytes(text.size());
  size_t next = 0;
  for (auto _ : state) {
    bytes.assign(text.begin(), text.end());
    Expansion expansion = expandInPlace(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                        cats[next++ % cats.size()], false, 0);
    benchmark::DoNotOptimize(expansion);
  }
  state.counters["placeholders"] = static_cast<double>(paths.size() * (state.range(0) ? 3 : 2));
}

// The report of the f option: F, generations, and the count of lines that leaves the shares
// out.
void BM_InbreedingReport(benchmark::State& state) {
  loadBreeds(static_cast<uint32_t>(state.range(0)) / kCatsPerBreed);
  std::vector<CatRecord*> cats = lastGeneration();
  size_t next = 0;
  for (auto _ : state) {
    InbreedingCalculator calculator;
    InbreedingReport report = calculator.report(cats[next++ % cats.size()]);
    benchmark::DoNotOptimize(report);
  }
}
// Every cat's figures at once, as the list shows them: F by the method for all cats, the
// generations and the kittens.
void BM_FiguresOfEveryCat(benchmark::State& state) {
  loadBreeds(static_cast<uint32_t>(state.range(0)) / kCatsPerBreed);
  for (auto _ : state) {
    CatFigures figures = figuresOfEveryCat();
    benchmark::DoNotOptimize(figures);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// In this order, so that each file is read once.
BENCHMARK(BM_InbreedingOfOneCat)->Arg(kCatsPerBreed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InbreedingOfACertificate)->Arg(kCatsPerBreed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InbreedingReport)->Arg(kCatsPerBreed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Certificate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiguresOfEveryCat)->Arg(kCatsPerBreed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InbreedingOfOneCat)->Arg(50 * kCatsPerBreed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InbreedingOfACertificate)->Arg(50 * kCatsPerBreed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiguresOfEveryCat)->Arg(50 * kCatsPerBreed)->Unit(benchmark::kMillisecond);

}  // namespace
