// Times `readPedigreeFile` on a generated data file of N cats, as a breeding registry's export
// would hold them: every cat declared with its sex, breed, date of birth and registration, and
// linked to a sire and a dam declared before it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "myio/output.h"
#include "pedigree/data_reader.h"
#include "pedigree/database.h"

namespace {

const char* const kCatteries[] = {"Bellavista", "Tovan",     "Rusty",    "Marla",
                                  "Silverpaw",  "Kingsmead", "Oakholme", "Zephyr"};
const char* const kGivenNames[] = {"Tom",  "Sue",   "Fred",  "Bella",  "Max",
                                   "Luna", "Oscar", "Misty", "Shadow", "Ginger"};

// Names in an order unrelated to their declaration; the fixed-width number keeps every name
// from being the beginning of another.
std::string catName(uint32_t index) {
  uint32_t mixed = index * 2654435761u;
  mixed ^= mixed >> 15;
  char name[64];
  std::snprintf(name, sizeof name, "%s %s %08X", kCatteries[mixed % 8], kGivenNames[mixed % 10],
                index * 2654435761u);
  return name;
}

// Writes the data file of `count` cats into a fresh temporary folder and gives its path.
std::string writeRegistry(uint32_t count) {
  char folder[] = "/tmp/pedigree-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  std::string path = std::string(folder) + "/registry.txt";
  std::FILE* file = std::fopen(path.c_str(), "w");
  std::mt19937 random(count);
  std::vector<uint32_t> males, females;
  for (uint32_t index = 0; index < count; ++index) {
    bool male = index % 2 == 0;
    std::fprintf(file, "CAT %s\n%s\nBREED 27%c\nDOB %02u.%02u.%04u\nREG GCCF %07u\n",
                 catName(index).c_str(), male ? "MALE" : "FEMALE", "abcdefghij"[index % 10],
                 unsigned(random() % 28 + 1), unsigned(random() % 12 + 1),
                 unsigned(random() % 30 + 1995), index);
    if (!males.empty())
      std::fprintf(file, "SIRE %s\n", catName(males[random() % males.size()]).c_str());
    if (!females.empty())
      std::fprintf(file, "DAM %s\n", catName(females[random() % females.size()]).c_str());
    (male ? males : females).push_back(index);
  }
  std::fclose(file);
  return path;
}

void BM_ReadRegistry(benchmark::State& state) {
  std::string path = writeRegistry(static_cast<uint32_t>(state.range(0)));
  std::FILE* nowhere = std::fopen("/dev/null", "w");
  std::FILE* screen = setScreenStream(nowhere);
  for (auto _ : state) {
    state.PauseTiming();
    initDatabase();
    state.ResumeTiming();
    readPedigreeFile(path.c_str(), false);
  }
  if (findCat(catName(static_cast<uint32_t>(state.range(0)) - 1).c_str()) != catDatabase.head) {
    state.SkipWithError("the newest cat is not found by its name");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  initDatabase();
  setScreenStream(screen);
  std::fclose(nowhere);
  std::remove(path.c_str());
  rmdir(path.substr(0, path.rfind('/')).c_str());
}
BENCHMARK(BM_ReadRegistry)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
