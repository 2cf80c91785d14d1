// The small family the document tests expand for: Kit, its sire Grand Tom and its dam Mia,
// whose parents are the two sentinels of the database.
#ifndef LYNXVALE_DOCUMENT_FAMILY_FIXTURE_H_
#define LYNXVALE_DOCUMENT_FAMILY_FIXTURE_H_

#include "pedigree/database.h"

struct Family {
  CatRecord kit, tom, mia;

  // Starts a fresh database, whose sentinels are the parents nobody knows. The three records
  // stand outside it but keep their texts in its store, so the family lives no longer than
  // this database.
  Family() {
    initDatabase();
    for (CatRecord* cat : {&kit, &tom, &mia}) {
      cat->sire = catDatabase.UnknownSire;
      cat->dam = catDatabase.UnknownDam;
      cat->setDateOfBirth("Unknown");
      cat->setBreed("NA");
      cat->setRegistration("None");
    }
    kit.setName("Kit");
    kit.sire = &tom;
    kit.dam = &mia;
    tom.setName("Tom");
    tom.setPrefix("Grand");
    tom.sex = kCertain;
    tom.merits = 3;
    tom.setDateOfBirth("12Mar94");
    tom.setRegistration("AB123");
    mia.setName("Mia");
    mia.sex = 0;
    mia.merits = -2;
    mia.setDateOfBirth("");
  }
};

#endif  // LYNXVALE_DOCUMENT_FAMILY_FIXTURE_H_
