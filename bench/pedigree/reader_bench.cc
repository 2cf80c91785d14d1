// Times `readPedigreeFile` on a generated registry export of N cats (see registry.h).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "myio/output.h"
#include "pedigree/data_reader.h"
#include "pedigree/database.h"
#include "registry.h"

namespace {

// Writes the data file of `count` cats into a fresh temporary folder and gives its path.
std::string writeRegistryFile(uint32_t count) {
  char folder[] = "/tmp/pedigree-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  std::string path = std::string(folder) + "/registry.txt";
  if (!writeRegistry(count, path)) std::abort();
  return path;
}

void BM_ReadRegistry(benchmark::State& state) {
  std::string path = writeRegistryFile(static_cast<uint32_t>(state.range(0)));
  std::FILE* nowhere = std::fopen("/dev/null", "w");
  std::FILE* screen = setScreenStream(nowhere);
  for (auto _ : state) {
    state.PauseTiming();
    initDatabase();
    state.ResumeTiming();
    readPedigreeFile(path.c_str(), false);
  }
  if (findCat(registryCatName(static_cast<uint32_t>(state.range(0)) - 1).c_str()) !=
      catDatabase.head) {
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
