// The cat database: the list of records with its sentinels, lookup by name through the name
// index, the print-out of a record and the arithmetic of probabilities.
#include "pedigree/database.h"

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "myio/chars.h"
#include "myio/fatal_exit.h"
#include "myio/keyboard.h"
#include "myio/output.h"
#include "pedigree/name_index.h"

CatDatabase catDatabase;

const char* const kBreedCodes[] = {"27",  "27a", "27b", "27c", "27d", "27e", "27f",
                                   "27g", "27h", "27i", "27j", "72",  ""};
const char* const kBreedColours[] = {
    "Brown", "Blue",        "Chocolate",        "Lilac",  "Red",          "Brown Tortie",
    "Cream", "Blue Tortie", "Chocolate Tortie", "27i???", "Lilac Tortie", "Black"};

namespace {

// A record with what the index needs to find it again when its name changes.
struct CatEntry {
  CatRecord record;  // first, so a record of the database is also its entry
  NameIndexEntry* indexEntry = nullptr;
  uint32_t age = 0;
};
static_assert(std::is_standard_layout_v<CatEntry>);

CatEntry* entryOf(CatRecord* cat) { return reinterpret_cast<CatEntry*>(cat); }

constexpr size_t kEntriesPerChunk = 4096;

// Every record lives in one of these chunks until the database is started afresh.
struct CatStore {
  std::vector<std::unique_ptr<CatEntry[]>> chunks;
  size_t usedInChunk = kEntriesPerChunk;
  uint32_t nextAge = 0;
  NameIndex names;
};
CatStore store;

bool sameFolded(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (foldNameChar(*a) != foldNameChar(*b)) return false;
    if (*a == '\0') return true;
  }
}

}  // namespace

void initDatabase() {
  store.chunks.clear();
  store.usedInChunk = kEntriesPerChunk;
  store.nextAge = 0;
  store.names.clear();
  catDatabase = CatDatabase{};

  CatRecord* sire = allocateCat();
  CatRecord* dam = allocateCat();
  catDatabase.UnknownSire = sire;
  catDatabase.UnknownDam = dam;
  for (CatRecord* sentinel : {sire, dam}) {
    sentinel->sire = sire;
    sentinel->dam = dam;
    sentinel->merits = 0;
    storeText(sentinel->registration, "------");
  }
  setCatSex(sire, kCertain);
  setCatSex(dam, 0);
  renameCat(sire, "Unknown Sire");
  renameCat(dam, "Unknown Dam");
}

namespace {

[[noreturn]] void endWithoutStorage() {
  assertReport("LYNXVALE", 180);
  // There is no record to go on with, so the run cannot continue.
  errorExit(kExitFatal);
}

// A record at the head of the list, not yet in the name index.
CatEntry* allocateEntry() {
  if (store.usedInChunk == kEntriesPerChunk) {
    std::unique_ptr<CatEntry[]> chunk(new (std::nothrow) CatEntry[kEntriesPerChunk]);
    if (chunk == nullptr) endWithoutStorage();
    try {
      store.chunks.push_back(std::move(chunk));
    } catch (const std::bad_alloc&) {
      endWithoutStorage();
    }
    store.usedInChunk = 0;
  }
  CatEntry* entry = &store.chunks.back()[store.usedInChunk++];
  entry->age = store.nextAge++;
  entry->record.next = catDatabase.head;
  catDatabase.head = &entry->record;
  return entry;
}

// Puts the entry's record into the name index under its name as it stands.
void addToIndex(CatEntry* entry) {
  try {
    entry->indexEntry = store.names.insert(&entry->record, entry->age);
  } catch (const std::bad_alloc&) {
    endWithoutStorage();
  }
}

}  // namespace

CatRecord* allocateCat() {
  CatEntry* entry = allocateEntry();
  addToIndex(entry);
  return &entry->record;
}

CatRecord* newCat() { return newCatNamed("Unnamed"); }

CatRecord* newCatNamed(const char* name) {
  CatEntry* entry = allocateEntry();
  CatRecord* cat = &entry->record;
  cat->sire = catDatabase.UnknownSire;
  cat->dam = catDatabase.UnknownDam;
  // The record is not in the index yet, which takes the sex from it.
  cat->sex = kNotStated;
  cat->merits = 0;
  storeText(cat->dateOfBirth, "Unknown");
  storeText(cat->breed, "NA");
  storeText(cat->registration, "None");
  storeText(cat->name, name);
  addToIndex(entry);
  return cat;
}

CatRecord* findCat(const char* text) { return findCatWithSex(text).cat; }

FoundCat findCatWithSex(const char* text) {
  if (text == nullptr) return {};
  // Stored names are cut to their field, so the same long name must be cut alike to find them.
  char cut[sizeof CatRecord::name];
  storeText(cut, text);
  return store.names.findNewest(cut);
}

void setCatSex(CatRecord* cat, Probability sex) {
  cat->sex = sex;
  store.names.setSex(entryOf(cat)->indexEntry, sex);
}

void renameCat(CatRecord* cat, const char* name) {
  CatEntry* entry = entryOf(cat);
  char cut[sizeof cat->name];
  storeText(cut, name);
  if (sameFolded(cut, cat->name)) {
    std::memcpy(cat->name, cut, sizeof cut);
    return;
  }
  store.names.erase(entry->indexEntry);
  std::memcpy(cat->name, cut, sizeof cut);
  addToIndex(entry);
}

void showCat(const CatRecord* cat) {
  pf("\n\nCat %s %s (%s)", cat->prefix, cat->name, cat->registration);
  pf("\nBreed %s Colour: %s", cat->breed, cat->colour);
  if (cat->sex == 0) pf("\nFemale");
  if (cat->sex == kCertain) pf("\nMale");
  pf("\nSire: %s", cat->sire->name);
  pf("\nDam:  %s", cat->dam->name);
  pf("\nDOB:  %s", cat->dateOfBirth);
}

Probability multiplyProbability(Probability a, Probability b) {
  if (a == kNotStated || b == kNotStated) return kNotStated;
  return static_cast<Probability>(static_cast<int64_t>(a) * b / kCertain);
}

Probability addProbability(Probability a, Probability b) {
  if (a == kNotStated || b == kNotStated) return kNotStated;
  int64_t sum = static_cast<int64_t>(a) + b;
  if (sum <= kCertain) return static_cast<Probability>(sum);
  pf("\n");
  pf("Bad probability add");
  pf("\n");
  return kCertain;
}

void copyTrimmed(char* destination, const char* source, int capacity) {
  if (capacity <= 0) return;
  size_t length = 0;
  while (length + 1 < static_cast<size_t>(capacity) && source[length] != '\0') {
    destination[length] = source[length];
    ++length;
  }
  while (length > 0 && isBlank(destination[length - 1])) --length;
  destination[length] = '\0';
}
