// Where the statements that made the family tree were written, for the data check: the data
// file and line of each cat's declaration, links, date of birth and registration, and what the
// reader met while it looked names up. Only a run that checks its data keeps them; any other
// pays one test of a flag per statement and no memory.
#ifndef LYNXVALE_PEDIGREE_ORIGINS_H_
#define LYNXVALE_PEDIGREE_ORIGINS_H_

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct CatRecord;

// A statement's place: the number of its data file in reading order (from 1), its line (from
// 1) and its number within the line (from 0). Places compare in reading order; 0 is none. The
// statements of a line beyond the 65,535th share its last place.
using StatementPlace = uint64_t;
constexpr StatementPlace kNoPlace = 0;

inline StatementPlace placeOf(uint32_t file, uint32_t line, uint32_t statement) {
  return static_cast<StatementPlace>(file) << 48 | static_cast<StatementPlace>(line) << 16 |
         std::min<StatementPlace>(statement, 0xFFFF);
}
inline uint32_t fileOfPlace(StatementPlace place) { return static_cast<uint32_t>(place >> 48); }
inline uint32_t lineOfPlace(StatementPlace place) { return static_cast<uint32_t>(place >> 16); }

// What of a cat a statement set. A SIBLING copies the sire, dam and date of birth with their
// origins, the statements that first wrote them, and is kept itself as kSibling: a link was made
// where the later of the two was written.
enum class Origin : uint8_t { kDeclaration, kSire, kDam, kDateOfBirth, kRegistration, kSibling };
constexpr int kOriginCount = 6;

// Forgets everything kept; with `keep`, keeps origins from now on. REQUIRES: the database was
// just started (`initDatabase`), so that every record made from now on is followed.
void keepOrigins(bool keep);
bool keepingOrigins();

// REQUIRES: keepingOrigins().
// Gives the number of a data file about to be read, as named on the command line. A file read
// twice gets two numbers.
uint32_t beginOriginFile(const char* path);

// The name of data file `file` as given to `beginOriginFile`.
const std::string& originFileName(uint32_t file);

// REQUIRES: keepingOrigins(); `cat` is a record of the database.
void setOrigin(const CatRecord* cat, Origin origin, StatementPlace place);

// The place of the statement that last set that of `cat`, or none: nothing set it, or origins
// are not kept.
StatementPlace originOf(const CatRecord* cat, Origin origin);

// What the reader met, to be reported by the check.
enum class ReadEvent : uint8_t {
  kAmbiguousName,      // a SIRE, DAM or UPDATE name that only begins the names of several cats
  kUnknownParent,      // a SIRE or DAM name that no cat has
  kSecondDeclaration,  // a cat declared again in the same file
};

struct ReadFinding {
  ReadEvent event = ReadEvent::kAmbiguousName;
  StatementPlace place = kNoPlace;
  // The finding holds while `cat`'s `origin` is still `place`: a link made anew later makes it
  // moot. With `cat` none it always holds.
  const CatRecord* cat = nullptr;
  Origin origin = Origin::kSire;
  const char* keyword = "";              // "SIRE", "DAM" or "UPDATE"
  std::string written;                   // the name as written
  const CatRecord* described = nullptr;  // the cat the statement describes
  // kAmbiguousName: the cat taken, then the others whose names begin so, newest first;
  // kSecondDeclaration: the cat declared.
  std::vector<const CatRecord*> cats;
  bool moreCats = false;              // there were more than `cats` holds
  StatementPlace earlier = kNoPlace;  // kSecondDeclaration: the first declaration in the file
};

// REQUIRES: keepingOrigins().
void noteReadFinding(ReadFinding finding);

const std::vector<ReadFinding>& readFindings();

#endif  // LYNXVALE_PEDIGREE_ORIGINS_H_
