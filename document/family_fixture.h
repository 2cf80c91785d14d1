// The small family the document tests expand for: Kit, its sire Grand Tom and its dam Mia,
// whose parents are the two sentinels of the database.
#ifndef LYNXVALE_DOCUMENT_FAMILY_FIXTURE_H_
#define LYNXVALE_DOCUMENT_FAMILY_FIXTURE_H_

#include <cstring>

#include "pedigree/database.h"

struct Family {
  CatRecord kit, tom, mia;

  // Starts a fresh database, whose sentinels are the parents nobody knows.
  Family() {
    initDatabase();
    for (CatRecord* cat : {&kit, &tom, &mia}) {
      cat->sire = catDatabase.UnknownSire;
      cat->dam = catDatabase.UnknownDam;
      std::strcpy(cat->dateOfBirth, "Unknown");
      std::strcpy(cat->breed, "NA");
      std::strcpy(cat->registration, "None");
    }
    std::strcpy(kit.name, "Kit");
    kit.sire = &tom;
    kit.dam = &mia;
    std::strcpy(tom.name, "Tom");
    std::strcpy(tom.prefix, "Grand");
    tom.sex = kCertain;
    tom.merits = 3;
    std::strcpy(tom.dateOfBirth, "12Mar94");
    std::strcpy(tom.registration, "AB123");
    std::strcpy(mia.name, "Mia");
    mia.sex = 0;
    mia.merits = -2;
    mia.dateOfBirth[0] = '\0';
  }
};

#endif  // LYNXVALE_DOCUMENT_FAMILY_FIXTURE_H_
