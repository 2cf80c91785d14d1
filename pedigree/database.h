// The cat database: records linked to their sire and dam, lookup by name, the print-out of a
// record and the arithmetic of probabilities.
#ifndef LYNXVALE_PEDIGREE_DATABASE_H_
#define LYNXVALE_PEDIGREE_DATABASE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pedigree/cat_record.h"

struct CatDatabase {
  CatRecord* head = nullptr;  // the newest record
  CatRecord* UnknownSire = nullptr;
  CatRecord* UnknownDam = nullptr;
  CatRecord* selectedCat = nullptr;
};

// The single database of the run. Records live until the program ends.
extern CatDatabase catDatabase;

// Whether `cat` is no cat of its own: none, or a sentinel. The sentinels stand for parents nobody
// knows; taken as one real cat they would make every two founders full siblings.
inline bool isUnknownCat(const CatRecord* cat) {
  return cat == nullptr || cat == catDatabase.UnknownSire || cat == catDatabase.UnknownDam;
}

// Creates the empty database with its two sentinels. A second call starts a fresh database:
// the records and texts of the earlier one are released, so no reference to them may be kept.
void initDatabase();

// A new record at the head of the list with no field but `next` set. When no storage is left,
// reports the failed check and ends the run.
CatRecord* allocateCat();

// A new record at the head of the list with the defaults of a freshly declared cat.
CatRecord* newCat();

// As `newCat`, with `name` (cut to its field) in place of "Unnamed": a declaration in one step.
CatRecord* newCatNamed(const char* name);

// Lookups by name compare after `foldNameChar`, with a text longer than the name field cut to
// it first, as stored names are.

// The newest record whose name is `text`; when no name is, the newest whose name begins with
// it; none when no name does.
CatRecord* findCat(const char* text);

// The newest record whose name is `text`, not only begins with it; none when no name is.
CatRecord* findCatNamed(const char* text);

// Changes nothing and finds nothing: asks for the memory that lookups of the `count` texts will
// read, for all of them at once. A reader that knows its next lookups calls this first, so that
// in a large database their waits for memory overlap instead of following one another.
void prefetchCats(const char* const* texts, size_t count);

struct FoundCat {
  CatRecord* cat = nullptr;
  Probability sex = kNotStated;  // the sex of `cat`, when there is one
  bool exact = false;            // the name of `cat` is the text, not only begins with it
};

// As `findCat`, with the found record's sex, never taking `other`: the newest other record
// that the rules give is taken (a cat is not its own parent).
FoundCat findCatWithSex(const char* text, const CatRecord* other = nullptr);

// Up to `most` records whose names begin with `text` (their own name included), newest first,
// never `other`, appended to `found`; true when there were more.
bool findCatsBeginning(const char* text, const CatRecord* other, size_t most,
                       std::vector<CatRecord*>* found);

// REQUIRES: `cat` is a record of the database.
// The number of `cat` in the order records were made since the database was started: 0 for
// Unknown Sire, 1 for Unknown Dam, then one more for each record.
uint32_t catNumber(const CatRecord* cat);

// How many records were made since the database was started, the sentinels included.
uint32_t catCount();

// Gives the numbers of records (as `catNumber`) from where they lie in memory, without reading
// them: a walk over a large database that follows links to parents would otherwise wait on
// memory for each. REQUIRES: no record is made while it is used.
class CatNumbering {
 public:
  CatNumbering();
  // REQUIRES: `cat` is a record of the database.
  uint32_t numberOf(const CatRecord* cat) const;

 private:
  struct Run {
    uintptr_t start;  // of a run of records that lie one after another
    uint32_t firstNumber;
  };
  std::vector<Run> runs_;  // by address
};

// REQUIRES: `cat` is a record of the database.
// Sets the sex of `cat`.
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

// Copies at most `capacity` - 1 characters of `source`, removes trailing blanks and
// terminates the copy.
void copyTrimmed(char* destination, const char* source, int capacity);

#endif  // LYNXVALE_PEDIGREE_DATABASE_H_
