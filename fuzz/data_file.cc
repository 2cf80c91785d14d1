// Fuzzes the data-file reader: whatever a file says, the reader never ends the run, every
// record keeps its links and terminated fields, the unknown parents keep their names, and every
// name finds a cat. Half the inputs are read keeping where each statement came from and then
// checked as option v checks them, which must not end the run either.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "fuzz/fuzz_support.h"
#include "pedigree/data_check.h"
#include "pedigree/data_reader.h"
#include "pedigree/database.h"
#include "pedigree/origins.h"

namespace {

std::string folder;
std::string path;

void removeDataFile() {
  std::remove(path.c_str());
  rmdir(folder.c_str());
}

// A text of a record is terminated within its field's capacity.
void requireTerminated(const char* text, size_t capacity) {
  if (strnlen(text, capacity) == capacity) std::abort();
}

void checkDatabase() {
  std::unordered_set<const CatRecord*> records;
  for (const CatRecord* cat = catDatabase.head; cat != nullptr; cat = cat->next) {
    if (!records.insert(cat).second) std::abort();  // the list runs in a circle
  }
  if (!records.contains(catDatabase.UnknownSire) || !records.contains(catDatabase.UnknownDam)) {
    std::abort();
  }
  if (std::strcmp(catDatabase.UnknownSire->name(), "Unknown Sire") != 0 ||
      std::strcmp(catDatabase.UnknownDam->name(), "Unknown Dam") != 0) {
    std::abort();
  }
  for (const CatRecord* cat : records) {
    if (!records.contains(cat->sire) || !records.contains(cat->dam)) std::abort();
    requireTerminated(cat->dateOfBirth(), kDateOfBirthCapacity);
    requireTerminated(cat->breed(), kBreedCapacity);
    requireTerminated(cat->name(), kNameCapacity);
    requireTerminated(cat->colour(), kColourCapacity);
    requireTerminated(cat->prefix(), kPrefixCapacity);
    requireTerminated(cat->registration(), kRegistrationCapacity);
    requireTerminated(cat->website(), kWebsiteCapacity);
    requireTerminated(cat->image(), kImageCapacity);
    if (findCat(cat->name()) == nullptr) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lynxvale_fuzzing::setUpRun();
  char pattern[] = "/tmp/lynxvale-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  folder = pattern;
  path = folder + "/peddata";
  std::atexit(removeDataFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    std::abort();
  }
  // A fresh database for every input; quiet or not, checked or not, by the input's length.
  initDatabase();
  bool check = size % 4 >= 2;
  keepOrigins(check);
  readPedigreeFile(path.c_str(), size % 2 == 1);
  checkDatabase();
  if (check) checkPedigree({2026, 3, 1});
  return 0;
}
