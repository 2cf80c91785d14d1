// A synthetic registry export of N cats.
#include "registry.h"

#include <cstdio>
#include <random>
#include <vector>

namespace {

const char* const kCatteries[] = {"Bellavista", "Tovan",     "Rusty",    "Marla",
                                  "Silverpaw",  "Kingsmead", "Oakholme", "Zephyr"};
const char* const kGivenNames[] = {"Tom",  "Sue",   "Fred",  "Bella",  "Max",
                                   "Luna", "Oscar", "Misty", "Shadow", "Ginger"};

}  // namespace

// The fixed-width number keeps every name from being the beginning of another.
std::string registryCatName(uint32_t index) {
  uint32_t mixed = index * 2654435761u;
  mixed ^= mixed >> 15;
  char name[64];
  std::snprintf(name, sizeof name, "%s %s %08X", kCatteries[mixed % 8], kGivenNames[mixed % 10],
                index * 2654435761u);
  return name;
}

bool writeRegistry(uint32_t count, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  std::mt19937 random(count);
  std::vector<uint32_t> males, females;
  for (uint32_t index = 0; index < count; ++index) {
    bool male = index % 2 == 0;
    std::fprintf(file, "CAT %s\n%s\nBREED 27%c\nDOB %02u.%02u.%04u\nREG GCCF %07u\n",
                 registryCatName(index).c_str(), male ? "MALE" : "FEMALE", "abcdefghij"[index % 10],
                 unsigned(random() % 28 + 1), unsigned(random() % 12 + 1),
                 unsigned(random() % 30 + 1995), index);
    if (!males.empty()) {
      std::fprintf(file, "SIRE %s\n", registryCatName(males[random() % males.size()]).c_str());
    }
    if (!females.empty()) {
      std::fprintf(file, "DAM %s\n", registryCatName(females[random() % females.size()]).c_str());
    }
    (male ? males : females).push_back(index);
  }
  return std::fclose(file) == 0;
}
