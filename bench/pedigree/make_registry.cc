// Writes a synthetic registry export for the whole-run benchmarks: a registry mated at random
// across its history, with --breeds a registry of many breeds mated within them, or with
// --closed a closed breed of 40 generations:
//   make_registry [--breeds | --closed] COUNT PATH | make_registry COUNT PATH tidy
// where tidy asks the registry for dates of birth that agree with the parents' (see registry.h).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "registry.h"

int main(int argc, char** argv) {
  bool closed = argc > 1 && std::strcmp(argv[1], "--closed") == 0;
  bool breeds = argc > 1 && std::strcmp(argv[1], "--breeds") == 0;
  if (closed || breeds) {
    --argc;
    ++argv;
  }
  uint32_t count = 0;
  bool tidy = !closed && !breeds && argc == 4 && std::strcmp(argv[3], "tidy") == 0;
  if ((argc != 3 && !tidy) ||
      std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), count).ec != std::errc{}) {
    std::fprintf(stderr,
                 "usage: make_registry [--breeds | --closed] COUNT PATH | make_registry COUNT PATH "
                 "tidy\n");
    return 2;
  }
  bool written = closed   ? writeClosedBreed(count, 40, argv[2])
                 : breeds ? writeBreedRegistry(count, argv[2])
                          : writeRegistry(count, argv[2], tidy);
  if (!written) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
