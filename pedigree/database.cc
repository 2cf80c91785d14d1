// The cat database: the list of records with its sentinels, lookup by name through the name
// index, the print-out of a record and the arithmetic of probabilities.
#include "pedigree/database.h"

#include <cstring>
#include <new>

#include "myio/chars.h"
#include "myio/fatal_exit.h"
#include "myio/keyboard.h"
#include "myio/output.h"
#include "pedigree/arena.h"
#include "pedigree/name_index.h"

CatDatabase catDatabase;

namespace {
const char kNoText[1] = "";
}  // namespace
const char* catTextStart = kNoText;

const char* const kBreedCodes[] = {"27",  "27a", "27b", "27c", "27d", "27e", "27f",
                                   "27g", "27h", "27i", "27j", "72",  ""};
const char* const kBreedColours[] = {
    "Brown", "Blue",        "Chocolate",        "Lilac",  "Red",          "Brown Tortie",
    "Cream", "Blue Tortie", "Chocolate Tortie", "27i???", "Lilac Tortie", "Black"};

namespace {

// A record of the database with what the index needs to find it again when its name changes.
struct CatEntry : CatRecord {
  NameIndexEntry indexEntry;
};

CatEntry* entryOf(CatRecord* cat) { return static_cast<CatEntry*>(cat); }

// Every record lives here until the database is started afresh.
struct CatStore {
  Arena records;
  uint32_t nextAge = 0;
  NameIndex names;
};
CatStore store;

// Texts that records are given without a copy: they are kept at the start of the store of
// texts when it is made, and stay when the database is started afresh.
struct FixedTexts {
  TextPlace unknown = 0;
  TextPlace notApplicable = 0;
  TextPlace none = 0;
  TextPlace dashes = 0;
  TextPlace colours[sizeof kBreedColours / sizeof *kBreedColours] = {};
};

// The store of texts, made at its first use: a record names its texts by 32-bit places.
struct TextStore {
  ReservedRun run;
  FixedTexts fixed;
  size_t fixedEnd = 0;
};
TextStore* texts = nullptr;

TextStore& textStore();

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
  textStore().run.cutTo(textStore().fixedEnd);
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
    sentinel->registration_ = textStore().fixed.dashes;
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

TextStore& textStore() {
  if (texts != nullptr) return *texts;
  // Made once for the whole run, so that a place stays valid across fresh databases; 4 GiB is
  // as far as a 32-bit place reaches.
  auto* made = new (std::nothrow) TextStore;
  if (made == nullptr || !made->run.reserve(size_t{1} << 32)) endWithoutStorage();
  texts = made;
  // Place 0: the empty text.
  texts->run.start()[texts->run.allocate(1)] = '\0';
  FixedTexts& fixed = texts->fixed;
  fixed.unknown = keepText("Unknown", 8);
  fixed.notApplicable = keepText("NA", 3);
  fixed.none = keepText("None", 5);
  fixed.dashes = keepText("------", 7);
  for (size_t code = 0; code < sizeof fixed.colours / sizeof *fixed.colours; ++code) {
    fixed.colours[code] = keepText(kBreedColours[code], kColourCapacity);
  }
  texts->fixedEnd = texts->run.used();
  catTextStart = texts->run.start();
  return *texts;
}

// A record at the head of the list, not yet in the name index.
CatEntry* allocateEntry() {
  void* place;
  try {
    place = store.records.allocate(sizeof(CatEntry), alignof(CatEntry));
  } catch (const std::bad_alloc&) {
    endWithoutStorage();
  }
  auto* entry = new (place) CatEntry;
  entry->indexEntry.cat = entry;
  entry->indexEntry.age = store.nextAge++;
  entry->next = catDatabase.head;
  catDatabase.head = entry;
  return entry;
}

// Puts the entry's record into the name index under its name as it stands.
void addToIndex(CatEntry* entry) {
  try {
    store.names.insert(&entry->indexEntry);
  } catch (const std::bad_alloc&) {
    endWithoutStorage();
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
  const FixedTexts& fixed = textStore().fixed;
  cat->dateOfBirth_ = fixed.unknown;
  cat->breed_ = fixed.notApplicable;
  cat->registration_ = fixed.none;
  cat->setName(name);
  addToIndex(entry);
  return cat;
}

CatRecord* findCat(const char* text) {
  if (text == nullptr) return nullptr;
  // Stored names are cut to their field, so the same long name must be cut alike to find them.
  if (strnlen(text, kNameCapacity) < kNameCapacity) return store.names.findNewest(text);
  char cut[kNameCapacity];
  std::memcpy(cut, text, kNameCapacity - 1);
  cut[kNameCapacity - 1] = '\0';
  return store.names.findNewest(cut);
}

FoundCat findCatWithSex(const char* text) {
  CatRecord* cat = findCat(text);
  return {cat, cat == nullptr ? kNotStated : cat->sex};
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

void CatRecord::setColourOfBreed(int code) { colour_ = textStore().fixed.colours[code]; }

TextPlace keepText(const char* text, size_t capacity) {
  size_t length = strnlen(text, capacity - 1);
  if (length == 0) return 0;
  ReservedRun& run = textStore().run;
  size_t place;
  try {
    place = run.allocate(length + 1);
  } catch (const std::bad_alloc&) {
    endWithoutStorage();
  }
  char* kept = run.start() + place;
  std::memcpy(kept, text, length);
  kept[length] = '\0';
  return static_cast<TextPlace>(place);
}

void CatRecord::setImage(const char* text, TextPlace dataFile) {
  size_t length = strnlen(text, kImageCapacity - 1);
  if (length == 0) {
    image_ = 0;
    return;
  }
  ReservedRun& run = textStore().run;
  size_t place;
  try {
    place = run.allocate(sizeof dataFile + length + 1);
  } catch (const std::bad_alloc&) {
    endWithoutStorage();
  }
  char* kept = run.start() + place;
  std::memcpy(kept, &dataFile, sizeof dataFile);
  std::memcpy(kept + sizeof dataFile, text, length);
  kept[sizeof dataFile + length] = '\0';
  image_ = static_cast<TextPlace>(place + sizeof dataFile);
}

const char* CatRecord::imageDataFile() const {
  if (image_ == 0) return catTextStart;
  TextPlace dataFile;
  std::memcpy(&dataFile, catTextStart + image_ - sizeof dataFile, sizeof dataFile);
  return catTextStart + dataFile;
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
