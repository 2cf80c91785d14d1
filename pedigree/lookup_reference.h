// The lookup by name as the database list defines it, for the tests and fuzzing of the name
// index: whatever the index does, a lookup must find what this walk finds.
#ifndef LYNXVALE_PEDIGREE_LOOKUP_REFERENCE_H_
#define LYNXVALE_PEDIGREE_LOOKUP_REFERENCE_H_

#include <cstddef>

#include "myio/chars.h"
#include "pedigree/database.h"

// How the text (cut to the name field) compares with the name, both folded: 0 no match, 1 the
// text begins the name, 2 the text is the name.
inline int walkMatch(const char* text, const char* name) {
  constexpr size_t kLongest = kNameCapacity - 1;
  size_t at = 0;
  while (at < kLongest && text[at] != '\0' && foldNameChar(text[at]) == foldNameChar(name[at])) {
    ++at;
  }
  if (at < kLongest && text[at] != '\0') return 0;
  return name[at] == '\0' ? 2 : 1;
}

// Newest first: the first record named the text, else the first that the text begins; never
// `skip`. With `exactOnly`, only a record named the text.
inline CatRecord* walkFind(const char* text, const CatRecord* skip = nullptr,
                           bool exactOnly = false) {
  CatRecord* begun = nullptr;
  for (CatRecord* cat = catDatabase.head; cat != nullptr; cat = cat->next) {
    if (cat == skip) continue;
    int match = walkMatch(text, cat->name());
    if (match == 2) return cat;
    if (match == 1 && begun == nullptr) begun = cat;
  }
  return exactOnly ? nullptr : begun;
}

// Whether every lookup finds the walk's record and, with it, the sex the record holds and
// whether its name is the text; `skip` as the record a parent's lookup never takes.
inline bool findsAsTheWalk(const char* text, const CatRecord* skip = nullptr) {
  CatRecord* cat = walkFind(text);
  CatRecord* other = walkFind(text, skip);
  FoundCat found = findCatWithSex(text);
  FoundCat parent = findCatWithSex(text, skip);
  auto exact = [&](const CatRecord* record) {
    return record != nullptr && walkMatch(text, record->name()) == 2;
  };
  return found.cat == cat && findCat(text) == cat && (cat == nullptr || found.sex == cat->sex) &&
         found.exact == exact(cat) && parent.cat == other && parent.exact == exact(other) &&
         findCatNamed(text) == walkFind(text, nullptr, true);
}

#endif  // LYNXVALE_PEDIGREE_LOOKUP_REFERENCE_H_
