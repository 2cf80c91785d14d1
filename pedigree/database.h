// The cat database: records linked to their sire and dam, lookup by abbreviated name, the
// breed-code table and the arithmetic of probabilities.
#ifndef LYNXVALE_PEDIGREE_DATABASE_H_
#define LYNXVALE_PEDIGREE_DATABASE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

// Fixed point: 16384 is certainty, 0 impossibility, -1 not stated.
using Probability = int32_t;
constexpr Probability kCertain = 0x4000;
constexpr Probability kNotStated = -1;

struct CatRecord {
  CatRecord* sire = nullptr;
  CatRecord* dam = nullptr;
  CatRecord* next = nullptr;  // the next older record
  Probability sex = kNotStated;
  int32_t merits = 0;
  char dateOfBirth[20] = {};
  char breed[30] = {};
  char name[128] = {};
  char colour[128] = {};
  char prefix[128] = {};
  char registration[24] = {};
  char website[128] = {};
  char image[128] = {};
};

struct CatDatabase {
  CatRecord* head = nullptr;  // the newest record
  CatRecord* UnknownSire = nullptr;
  CatRecord* UnknownDam = nullptr;
  CatRecord* selectedCat = nullptr;
};

// The single database of the run. Records live until the program ends.
extern CatDatabase catDatabase;

// Creates the empty database with its two sentinels. A second call starts a fresh database:
// the records of the earlier one are released, so no reference to them may be kept.
void initDatabase();

// A new record at the head of the list with no field but `next` set. When no storage is left,
// reports the failed check and ends the run.
CatRecord* allocateCat();

// A new record at the head of the list with the defaults of a freshly declared cat.
CatRecord* newCat();

// As `newCat`, with `name` (cut to its field) in place of "Unnamed": a declaration in one step.
CatRecord* newCatNamed(const char* name);

// The newest record whose name begins with `text`, compared after `foldNameChar`; none when no
// name does. A text longer than the name field is cut to it first, as stored names are.
CatRecord* findCat(const char* text);

struct FoundCat {
  CatRecord* cat = nullptr;
  Probability sex = kNotStated;  // the sex of `cat`, when there is one
};

// As `findCat`, with the found record's sex, given without reading the record: a lookup
// that needs only these stays in the index, which is far smaller than the records.
FoundCat findCatWithSex(const char* text);

// REQUIRES: `cat` is a record of the database.
// Sets the sex of `cat`, keeping lookups in step. Every change of a sex goes through here.
void setCatSex(CatRecord* cat, Probability sex);

// REQUIRES: `cat` is a record of the database.
// Gives `cat` a new name (cut to its field), keeping lookups by name in step. Every change of
// a name goes through here.
void renameCat(CatRecord* cat, const char* name);

// Prints the record as the data-file keyword SHOW does.
void showCat(const CatRecord* cat);

// -1 when either is -1, else a * b / 16384 rounded down.
Probability multiplyProbability(Probability a, Probability b);
// -1 when either is -1, else the sum; a sum above certainty is reported and gives certainty.
Probability addProbability(Probability a, Probability b);

// Copies `text` into a text field of a record, cut to the field's capacity less one and always
// terminated.
template <size_t capacity>
void storeText(char (&field)[capacity], const char* text) {
  size_t length = strnlen(text, capacity - 1);
  std::memcpy(field, text, length);
  field[length] = '\0';
}

// Copies at most `capacity` - 1 characters of `source`, removes trailing blanks and
// terminates the copy.
void copyTrimmed(char* destination, const char* source, int capacity);

// Breed codes with the colour each one gives, in table order; the codes end with an empty entry.
extern const char* const kBreedCodes[];
extern const char* const kBreedColours[];

#endif  // LYNXVALE_PEDIGREE_DATABASE_H_
