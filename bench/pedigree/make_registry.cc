// Writes a synthetic registry export for the whole-run benchmarks:
//   make_registry COUNT PATH
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "registry.h"

int main(int argc, char** argv) {
  uint32_t count = 0;
  if (argc != 3 ||
      std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), count).ec != std::errc{}) {
    std::fprintf(stderr, "usage: make_registry COUNT PATH\n");
    return 2;
  }
  if (!writeRegistry(count, argv[2])) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
