// The reader of pedigree data files: each significant line is split into statements at its
// commas, and each statement's keyword word picks one action on the current cat.
#include "pedigree/data_reader.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "fileio/file_record.h"
#include "myio/chars.h"
#include "myio/fatal_exit.h"
#include "myio/output.h"
#include "pedigree/database.h"
#include "pedigree/origins.h"

namespace {

enum Keyword {
  kCat,
  kMale,
  kFemale,
  kShow,
  kBreed,
  kColour,
  kPrefix,
  kReg,
  kRef,
  kSire,
  kDam,
  kSibling,
  kUpdate,
  kDob,
  kNew,
  kMerits,
  kWebsite,
  kImage,
};

// The order is the order of matching: an abbreviation picks the first keyword it begins.
const char* const kKeywordTable[] = {
    "CAT", "MALE",    "FEMALE", "SHOW", "BREED", "COLOUR", "PREFIX",  "REG",   "REF", "SIRE",
    "DAM", "SIBLING", "UPDATE", "DOB",  "NEW",   "MERITS", "WEBSITE", "IMAGE", ""};

// The keywords that begin with each byte after folding, in table order, ending with -1: an
// abbreviation picks the first of them that it matches, as a walk of the whole table would,
// without trying the keywords that its first letter already rules out.
struct KeywordsByLetter {
  static constexpr int kMostWithOneLetter = 3;  // SHOW, SIRE, SIBLING
  int8_t candidates[256][kMostWithOneLetter + 1];

  KeywordsByLetter() {
    for (int c = 0; c < 256; ++c) {
      int count = 0;
      for (int at = 0; kKeywordTable[at][0] != '\0'; ++at) {
        if (foldNameChar(kKeywordTable[at][0]) == foldNameChar(c)) {
          candidates[c][count++] = static_cast<int8_t>(at);
        }
      }
      candidates[c][count] = -1;
    }
  }
};
const KeywordsByLetter kKeywordsByLetter;

// An optional sign and the digits after it; reading stops at any other character. A number
// beyond the 32-bit range is held at the nearest limit.
int32_t readMerits(const char* value) {
  bool negative = *value == '-';
  if (*value == '-' || *value == '+') ++value;
  int64_t magnitude = 0;
  constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
  for (; *value >= '0' && *value <= '9'; ++value) {
    magnitude = magnitude * 10 + (*value - '0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  int64_t merits = negative ? -magnitude : magnitude;
  if (merits > INT32_MAX) merits = INT32_MAX;
  return static_cast<int32_t>(merits);
}

// A statement split off its line and looked at, not yet carried out.
struct Statement {
  const char* text;   // as written, from after the comma before it, its own comma cut off
  int keyword;        // -1 for a statement that is ignored
  const char* value;  // none when the statement has no value
  StatementPlace place = kNoPlace;  // where it was written, when origins are kept
};

// Whether the `length` characters at `written` are the beginning of `word`, both folded.
// The end of `word` equals no character of a keyword word, which holds no terminator.
bool abbreviates(const char* written, int length, const char* word) {
  for (int at = 0; at < length; ++at) {
    if (foldNameChar(written[at]) != foldNameChar(word[at])) return false;
  }
  return true;
}

// The keyword that the keyword word of `length` (at least 1) characters at `word` abbreviates,
// or -1.
int keywordOfWord(const char* word, int length) {
  for (const int8_t* keyword = kKeywordsByLetter.candidates[static_cast<unsigned char>(word[0])];
       *keyword >= 0; ++keyword) {
    if (abbreviates(word, length, kKeywordTable[*keyword])) return *keyword;
  }
  return -1;
}

// The keyword word, looked up, and the value, found as `findValue` finds it, in one pass.
Statement lookAt(const char* statement) {
  int keywordStart = 0;
  while (isBlank(statement[keywordStart])) ++keywordStart;
  // Nothing between two commas is a slip of the pen, not a declaration of a cat.
  if (statement[keywordStart] == '\0') return {statement, -1, nullptr};
  int wordEnd = keywordStart + 1;
  while (statement[wordEnd] != '\0' && !isBlank(statement[wordEnd])) ++wordEnd;
  int keyword = keywordOfWord(statement + keywordStart, wordEnd - keywordStart);
  if (keyword < 0 || statement[wordEnd] == '\0') return {statement, keyword, nullptr};
  int valueStart = wordEnd + 1;
  while (isBlank(statement[valueStart])) ++valueStart;
  return {statement, keyword, statement + valueStart};
}

// A line of 511 characters holds at most this many statements: one more than its commas, and
// an empty statement takes only its comma, so a line of commas holds one for every character.
constexpr int kMostStatementsInLine = kDataLineSize - 1;

// Splits `line` into its statements, each cut off where its comma was, and stores them from
// `statements` on; gives their number.
int splitLine(char* line, Statement* statements) {
  int count = 0;
  for (char* statement = line;;) {
    char* comma = std::strchr(statement, ',');
    if (comma != nullptr) *comma = '\0';
    statements[count++] = lookAt(statement);
    // A comma at the end of a line adds no statement.
    if (comma == nullptr || comma[1] == '\0') return count;
    statement = comma + 1;
  }
}

// A name that is missing or empty names no cat: an empty text would find the newest record
// of all, and a declaration would then rename it.
bool isName(const char* value) { return value != nullptr && value[0] != '\0'; }

// The state of one file being read. `current` is none after a declaration that found no cat
// to act on; the statements that act on a cat are then ignored until the next declaration.
class Reader {
 public:
  Reader(const char* path, bool quiet)
      : path_(path),
        quiet_(quiet),
        keepOrigins_(keepingOrigins()),
        current_(catDatabase.UnknownSire),
        previous_(catDatabase.UnknownSire) {}

  // Whether carrying out the statement looks a name up.
  static bool looksUpName(const Statement& statement) {
    switch (statement.keyword) {
      case kCat:
      case kNew:
      case kUpdate:
      case kSire:
      case kDam:
        return isName(statement.value);
    }
    return false;
  }

  void carryOut(const Statement& parsed) {
    const char* statement = parsed.text;
    int keyword = parsed.keyword;
    const char* value = parsed.value;
    if (keyword < 0) return;
    place_ = parsed.place;
    switch (keyword) {
      case kCat:
      case kNew:
        declare(statement, value);
        return;
      case kUpdate:
        update(value);
        return;
    }
    if (current_ == nullptr) return;
    CatRecord& cat = *current_;
    switch (keyword) {
      case kMale:
        setCatSex(&cat, kCertain);
        return;
      case kFemale:
        setCatSex(&cat, 0);
        return;
      case kShow:
        showCat(&cat);
        return;
      case kSibling:
        sibling(cat);
        return;
      case kSire:
        linkParent(statement, value, true);
        return;
      case kDam:
        linkParent(statement, value, false);
        return;
    }
    if (value == nullptr) return;
    switch (keyword) {
      case kBreed:
        cat.setBreed(value);
        if (cat.colour()[0] == '\0') {
          int code = lookupWord(cat.breed(), kBreedCodes);
          if (code >= 0) cat.setColourOfBreed(code);
        }
        return;
      case kColour:
        cat.setColour(value);
        return;
      case kPrefix:
        cat.setPrefix(value);
        return;
      case kReg:
      case kRef:
        cat.setRegistration(value);
        if (keepOrigins_) setOrigin(&cat, Origin::kRegistration, place_);
        return;
      case kDob:
        cat.setDateOfBirth(value);
        if (keepOrigins_) setOrigin(&cat, Origin::kDateOfBirth, place_);
        return;
      case kMerits:
        cat.merits = readMerits(value);
        return;
      case kWebsite:
        cat.setWebsite(value);
        return;
      case kImage:
        // The file's name is kept once, at its first image: a registry without images keeps
        // nothing more.
        if (pathPlace_ == 0) pathPlace_ = keepText(path_, kDataFileNameCapacity);
        cat.setImage(value, pathPlace_);
        return;
    }
  }

  void declare(const char* statement, const char* value) {
    previous_ = current_;
    if (!isName(value)) {
      current_ = nullptr;
      pf("\n");
      pf("\nNo name for the cat in %s", statement);
      pf("\n");
      return;
    }
    // Only the cat of this very name is declared again: a name that only begins an earlier
    // cat's name is a cat of its own.
    current_ = findCatNamed(value);
    // The unknown parents stand in for every missing parent: renaming one, or giving it a sex,
    // would change every cat that lacks that parent. A name that only they begin is a new cat.
    if (isUnknownCat(current_)) {
      current_ = newCatNamed(value);
      if (keepOrigins_) setOrigin(current_, Origin::kDeclaration, place_);
      return;
    }
    if (!quiet_) pf("\nSecond declaration of cat %s", value);
    renameCat(current_, value);
    if (keepOrigins_) noteSecondDeclaration();
  }

  // A cat declared again in the file that first declared it is a slip; in a later file it is
  // the normal way to change a cat, and the declaration there counts as the first of that file.
  void noteSecondDeclaration() {
    StatementPlace first = originOf(current_, Origin::kDeclaration);
    if (first == kNoPlace || fileOfPlace(first) != fileOfPlace(place_)) {
      setOrigin(current_, Origin::kDeclaration, place_);
      return;
    }
    ReadFinding finding;
    finding.event = ReadEvent::kSecondDeclaration;
    finding.place = place_;
    finding.cats = {current_};
    finding.earlier = first;
    noteReadFinding(std::move(finding));
  }

  void update(const char* value) {
    previous_ = current_;
    FoundCat found;
    if (isName(value)) found = keepOrigins_ ? findCatWithSex(value) : FoundCat{findCat(value)};
    current_ = found.cat;
    if (current_ == nullptr) {
      pf("\n");
      pf("\nAttempt to update unknown cat %s", value == nullptr ? "" : value);
      pf("\n");
      return;
    }
    if (keepOrigins_ && !found.exact) noteIfAmbiguous("UPDATE", value, found.cat, nullptr);
  }

  // An abbreviated name that several cats' names begin with: the finding names the cat taken
  // and the others. For a parent it holds while the link stands.
  void noteIfAmbiguous(const char* keyword, const char* value, CatRecord* taken, CatRecord* child,
                       Origin origin = Origin::kSire) {
    constexpr size_t kMostNamed = 6;
    std::vector<CatRecord*> others;
    bool more = findCatsBeginning(value, child, kMostNamed, &others);
    if (others.size() < 2) return;
    ReadFinding finding;
    finding.event = ReadEvent::kAmbiguousName;
    finding.place = place_;
    finding.cat = child;
    finding.origin = origin;
    finding.keyword = keyword;
    finding.written = value;
    finding.described = child;
    finding.cats.push_back(taken);
    for (CatRecord* other : others) {
      if (other != taken) finding.cats.push_back(other);
    }
    finding.moreCats = more;
    noteReadFinding(std::move(finding));
  }

  void linkParent(const char* statement, const char* value, bool isSire) {
    if (!isName(value)) return;
    CatRecord& cat = *current_;
    // The parent's record is likely far from the cache; the index gives all that is needed.
    // A cat is never its own parent, even where its name is the one written.
    FoundCat parent = findCatWithSex(value, &cat);
    if (keepOrigins_) noteLink(value, parent, isSire);
    if (parent.cat == nullptr) {
      if (!quiet_) {
        pf("\n");
        pf(isSire ? "Unrecognised Sire (%s) for %s" : "Unrecognised Dam (%s) for %s", value,
           cat.name());
        pf("\n");
      }
      parent.cat = isSire ? catDatabase.UnknownSire : catDatabase.UnknownDam;
      parent.sex = parent.cat->sex;
    }
    (isSire ? cat.sire : cat.dam) = parent.cat;
    if (parent.sex != (isSire ? kCertain : 0)) {
      pf("\n");
      pf(isSire ? "\nSire (%s) for %s has wrong sex" : "\nDam (%s) for %s has wrong sex", statement,
         cat.name());
      pf("\n");
    }
  }

  void noteLink(const char* value, const FoundCat& parent, bool isSire) {
    Origin origin = isSire ? Origin::kSire : Origin::kDam;
    setOrigin(current_, origin, place_);
    if (parent.cat == nullptr) {
      ReadFinding finding;
      finding.event = ReadEvent::kUnknownParent;
      finding.place = place_;
      finding.cat = current_;
      finding.origin = origin;
      finding.keyword = isSire ? "SIRE" : "DAM";
      finding.written = value;
      finding.described = current_;
      noteReadFinding(std::move(finding));
    } else if (!parent.exact) {
      noteIfAmbiguous(isSire ? "SIRE" : "DAM", value, parent.cat, current_, origin);
    }
  }

  void sibling(CatRecord& cat) {
    if (previous_ == nullptr) return;
    cat.dam = previous_->dam;
    cat.sire = previous_->sire;
    cat.setDateOfBirth(previous_->dateOfBirth());
    // What is copied was written where the earlier cat's came from.
    if (keepOrigins_) {
      for (Origin origin : {Origin::kSire, Origin::kDam, Origin::kDateOfBirth}) {
        setOrigin(&cat, origin, originOf(previous_, origin));
      }
      setOrigin(&cat, Origin::kSibling, place_);
    }
  }

  const char* path_;
  TextPlace pathPlace_ = 0;
  bool quiet_;
  bool keepOrigins_;
  CatRecord* current_;
  CatRecord* previous_;
  StatementPlace place_ = kNoPlace;  // of the statement being carried out
};

}  // namespace

namespace {

// Lines read ahead of the statements carried out: their statements' names are looked up in the
// index together first, so that in a large database the waits for memory overlap. What the
// statements do, and in which order, is the same.
struct LinesAhead {
  static constexpr int kMostLines = 64;
  static constexpr int kMostStatements = 4 * kMostStatementsInLine;
  char lines[kMostLines][kDataLineSize];
  Statement statements[kMostStatements];
  const char* names[kMostStatements];
};

}  // namespace

void readPedigreeFile(const char* path, bool quiet) {
  // The record lives only while the file is read, so it needs no storage of its own.
  FileRecord file;
  openForRead(&file, path, 0);
  Reader reader(path, quiet);
  uint32_t fileNumber = keepingOrigins() ? beginOriginFile(path) : 0;
  LinesAhead ahead;
  // A line longer than a piece comes in several: its statements are counted across them all.
  uint32_t placedLine = 0, statementsOfLine = 0;
  // Someone typing the data sees each line carried out before typing the next.
  int mostLines = readsFromTerminal(&file) ? 1 : LinesAhead::kMostLines;
  for (bool more = true; more;) {
    int statementCount = 0;
    for (int lineCount = 0; lineCount < mostLines &&
                            statementCount + kMostStatementsInLine <= LinesAhead::kMostStatements;
         ++lineCount) {
      char* line = ahead.lines[lineCount];
      int start = readDataLine(line, &file);
      if (start < 0) {
        more = false;
        break;
      }
      int count = splitLine(line + start, ahead.statements + statementCount);
      if (fileNumber != 0) {
        if (file.lineNumber != placedLine) {
          placedLine = file.lineNumber;
          statementsOfLine = 0;
        }
        for (int at = 0; at < count; ++at) {
          ahead.statements[statementCount + at].place =
              placeOf(fileNumber, placedLine, statementsOfLine++);
        }
      }
      statementCount += count;
    }
    int nameCount = 0;
    for (int at = 0; at < statementCount; ++at) {
      if (Reader::looksUpName(ahead.statements[at])) {
        ahead.names[nameCount++] = ahead.statements[at].value;
      }
    }
    prefetchCats(ahead.names, nameCount);
    for (int at = 0; at < statementCount; ++at) reader.carryOut(ahead.statements[at]);
  }
  closeFile(&file);
}

bool matchesAbbreviation(const char* written, const char* word) {
  for (size_t at = 0;; ++at) {
    if (written[at] == '\0' || isBlank(written[at])) return true;
    if (foldNameChar(written[at]) != foldNameChar(word[at])) return false;
  }
}

int lookupWord(const char* written, const char* const* table) {
  // A word that begins with a blank or is empty abbreviates every entry.
  bool any = written[0] == '\0' || isBlank(written[0]);
  int first = foldNameChar(written[0]);
  for (int at = 0; table[at][0] != '\0'; ++at) {
    if (!any && foldNameChar(table[at][0]) != first) continue;
    if (matchesAbbreviation(written, table[at])) return at;
  }
  return -1;
}

int lookupKeyword(const char* written) {
  // An empty word abbreviates every keyword, so it picks the first.
  if (written[0] == '\0' || isBlank(written[0])) return 0;
  int length = 1;
  while (written[length] != '\0' && !isBlank(written[length])) ++length;
  return keywordOfWord(written, length);
}

int findValue(const char* statement, int keywordStart) {
  int at = keywordStart;
  while (statement[at] != '\0' && !isBlank(statement[at])) ++at;
  if (statement[at] == '\0') return -1;
  while (isBlank(statement[at])) ++at;
  return at;
}
