// The lookup by name as the database list defines it, for the tests and fuzzing of the name
// index: whatever the index does, a lookup must find what this walk finds.
#ifndef LYNXVALE_PEDIGREE_LOOKUP_REFERENCE_H_
#define LYNXVALE_PEDIGREE_LOOKUP_REFERENCE_H_

#include <cstddef>

#include "myio/chars.h"
#include "pedigree/database.h"

// Newest first, the text (cut to the name field) a folded beginning of the name.
inline CatRecord* walkFind(const char* text) {
  constexpr size_t kLongest = kNameCapacity - 1;
  for (CatRecord* cat = catDatabase.head; cat != nullptr; cat = cat->next) {
    size_t at = 0;
    while (at < kLongest && text[at] != '\0' &&
           foldNameChar(text[at]) == foldNameChar(cat->name()[at])) {
      ++at;
    }
    if (at == kLongest || text[at] == '\0') return cat;
  }
  return nullptr;
}

// Whether both lookups find the walk's record and, with it, the sex the record holds.
inline bool findsAsTheWalk(const char* text) {
  CatRecord* cat = walkFind(text);
  FoundCat found = findCatWithSex(text);
  return found.cat == cat && findCat(text) == cat && (cat == nullptr || found.sex == cat->sex);
}

#endif  // LYNXVALE_PEDIGREE_LOOKUP_REFERENCE_H_
