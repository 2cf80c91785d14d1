// Placeholder bodies until the database lands.
#include <cstdlib>

#include "pedigree/data_reader.h"
#include "pedigree/database.h"

CatDatabase catDatabase;
void initDatabase() {}
CatRecord* findCat(const char*) { return nullptr; }
void readPedigreeFile(const char*) { std::abort(); }
