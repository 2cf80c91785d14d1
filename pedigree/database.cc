// The cat database: the list of records with its sentinels, lookup by name through the name
// index, the print-out of a record and the arithmetic of probabilities.
#include "pedigree/database.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "myio/chars.h"
#include "myio/output.h"
#include "pedigree/arena.h"
#include "pedigree/name_index.h"

CatDatabase catDatabase;

namespace {

// A record of the database with what the index needs to find it again when its name changes.
struct CatEntry : CatRecord {
  NameIndexEntry indexEntry;
};

CatEntry* entryOf(CatRecord* cat) { return static_cast<CatEntry*>(cat); }

// Records made one after another lie one after another, but where the arena takes a new block:
// each such run, with the number of its first record, in the order made.
struct RecordRun {
  uintptr_t start;
  uint32_t firstNumber;
  uint32_t count;
};

// Every record lives here until the database is started afresh.
struct CatStore {
  Arena records;
  uint32_t nextAge = 0;
  NameIndex names;
  std::vector<RecordRun> runs;
};
CatStore store;

// Whether `text`, cut to a name's field, folds to the same as `name`.
bool sameFoldedName(const char* text, const char* name) {
  for (size_t at = 0;; ++at) {
    char c = at < kNameCapacity - 1 ? text[at] : '\0';
    if (foldNameChar(c) != foldNameChar(name[at])) return false;
    if (c == '\0') return true;
  }
}

}  // namespace

void initDatabase() {
  store.records.clear();
  forgetCatTexts();
  store.nextAge = 0;
  store.names.clear();
  store.runs.clear();
  catDatabase = CatDatabase{};

  CatRecord* sire = allocateCat();
  CatRecord* dam = allocateCat();
  catDatabase.UnknownSire = sire;
  catDatabase.UnknownDam = dam;
  for (CatRecord* sentinel : {sire, dam}) {
    sentinel->sire = sire;
    sentinel->dam = dam;
    sentinel->merits = 0;
    sentinel->registration_ = fixedCatTexts().dashes;
  }
  setCatSex(sire, kCertain);
  setCatSex(dam, 0);
  renameCat(sire, "Unknown Sire");
  renameCat(dam, "Unknown Dam");
}

namespace {

// A record at the head of the list, not yet in the name index.
CatEntry* allocateEntry() {
  void* place;
  try {
    place = store.records.allocate(sizeof(CatEntry), alignof(CatEntry));
  } catch (const std::bad_alloc&) {
    endWithoutCatStorage();
  }
  auto* entry = new (place) CatEntry;
  entry->indexEntry.cat = entry;
  entry->indexEntry.age = store.nextAge++;
  auto at = reinterpret_cast<uintptr_t>(entry);
  if (store.runs.empty() ||
      at != store.runs.back().start + store.runs.back().count * sizeof(CatEntry)) {
    try {
      store.runs.push_back({at, entry->indexEntry.age, 0});
    } catch (const std::bad_alloc&) {
      endWithoutCatStorage();
    }
  }
  ++store.runs.back().count;
  entry->next = catDatabase.head;
  catDatabase.head = entry;
  return entry;
}

// Puts the entry's record into the name index under its name as it stands.
void addToIndex(CatEntry* entry) {
  try {
    store.names.insert(&entry->indexEntry);
  } catch (const std::bad_alloc&) {
    endWithoutCatStorage();
  }
}

}  // namespace

CatRecord* allocateCat() {
  CatEntry* entry = allocateEntry();
  addToIndex(entry);
  return entry;
}

CatRecord* newCat() { return newCatNamed("Unnamed"); }

CatRecord* newCatNamed(const char* name) {
  CatEntry* entry = allocateEntry();
  CatRecord* cat = entry;
  cat->sire = catDatabase.UnknownSire;
  cat->dam = catDatabase.UnknownDam;
  cat->sex = kNotStated;
  cat->merits = 0;
  const FixedCatTexts& fixed = fixedCatTexts();
  cat->dateOfBirth_ = fixed.unknown;
  cat->breed_ = fixed.notApplicable;
  cat->registration_ = fixed.none;
  cat->setName(name);
  addToIndex(entry);
  return cat;
}

namespace {

// `text`, or a copy of it in `cut` cut to the name field: stored names are cut so, and the same
// long name must be cut alike to find them.
const char* cutToName(const char* text, char (&cut)[kNameCapacity]) {
  if (strnlen(text, kNameCapacity) < kNameCapacity) return text;
  std::memcpy(cut, text, kNameCapacity - 1);
  cut[kNameCapacity - 1] = '\0';
  return cut;
}

}  // namespace

CatRecord* findCat(const char* text) {
  if (text == nullptr) return nullptr;
  char cut[kNameCapacity];
  return store.names.find(cutToName(text, cut)).cat;
}

CatRecord* findCatNamed(const char* text) {
  if (text == nullptr) return nullptr;
  char cut[kNameCapacity];
  return store.names.findExact(cutToName(text, cut));
}

FoundCat findCatWithSex(const char* text, const CatRecord* other) {
  if (text == nullptr) return {};
  char cut[kNameCapacity];
  NameIndex::Found found = store.names.find(cutToName(text, cut), other);
  if (found.cat == nullptr) return {};
  return {found.cat, found.cat->sex, found.exact};
}

bool findCatsBeginning(const char* text, const CatRecord* other, size_t most,
                       std::vector<CatRecord*>* found) {
  char cut[kNameCapacity];
  try {
    return store.names.collect(cutToName(text, cut), other, most, found);
  } catch (const std::bad_alloc&) {
    endWithoutCatStorage();
  }
}

uint32_t catNumber(const CatRecord* cat) {
  return static_cast<const CatEntry*>(cat)->indexEntry.age;
}

uint32_t catCount() { return store.nextAge; }

CatNumbering::CatNumbering() {
  for (const RecordRun& run : store.runs) {
    runs_.push_back({run.start, run.firstNumber});
  }
  std::sort(runs_.begin(), runs_.end(),
            [](const Run& a, const Run& b) { return a.start < b.start; });
}

uint32_t CatNumbering::numberOf(const CatRecord* cat) const {
  auto at = reinterpret_cast<uintptr_t>(static_cast<const CatEntry*>(cat));
  auto run =
      std::upper_bound(runs_.begin(), runs_.end(), at,
                       [](uintptr_t address, const Run& run) { return address < run.start; });
  --run;
  return run->firstNumber + static_cast<uint32_t>((at - run->start) / sizeof(CatEntry));
}

void prefetchCats(const char* const* texts, size_t count) { store.names.prefetch(texts, count); }

void setCatSex(CatRecord* cat, Probability sex) { cat->sex = sex; }

void renameCat(CatRecord* cat, const char* name) {
  if (sameFoldedName(name, cat->name())) {
    cat->setName(name);
    return;
  }
  CatEntry* entry = entryOf(cat);
  // The index finds the entry by the name it was put in under.
  store.names.erase(&entry->indexEntry);
  cat->setName(name);
  addToIndex(entry);
}

void showCat(const CatRecord* cat) {
  pf("\n\nCat %s %s (%s)", cat->prefix(), cat->name(), cat->registration());
  pf("\nBreed %s Colour: %s", cat->breed(), cat->colour());
  if (cat->sex == 0) pf("\nFemale");
  if (cat->sex == kCertain) pf("\nMale");
  pf("\nSire: %s", cat->sire->name());
  pf("\nDam:  %s", cat->dam->name());
  pf("\nDOB:  %s", cat->dateOfBirth());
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
