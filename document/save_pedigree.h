// Naming and saving of the expanded document.
#ifndef LYNXVALE_DOCUMENT_SAVE_PEDIGREE_H_
#define LYNXVALE_DOCUMENT_SAVE_PEDIGREE_H_

#include <cstdint>

#include "app/run.h"
#include "fileio/working_copy.h"

// Completes `outputName` with the template's extension when it has no '.', announces it and
// writes the document with `saveWholeFile`. A file that cannot be opened is warned about there
// and the run goes on.
void savePedigree(const char* templatePath, const unsigned char* buffer, uint32_t length);

// The same for a document expanded in a working copy of its template; gives the copy back.
void savePedigree(const char* templatePath, WorkingCopy& document, uint32_t length);

// When `name` holds no '.', appends the first '.' of `templatePath` and at most three
// characters after it. `name` is a buffer of kOutputNameSize bytes and stays terminated within
// it: of a name too long for the whole extension only the characters that fit are appended.
void completeOutputName(char* name, const char* templatePath);

#endif  // LYNXVALE_DOCUMENT_SAVE_PEDIGREE_H_
