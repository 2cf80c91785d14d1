// Naming and saving of the expanded document.
#ifndef LYNXVALE_DOCUMENT_SAVE_PEDIGREE_H_
#define LYNXVALE_DOCUMENT_SAVE_PEDIGREE_H_

#include <cstdint>

#include "app/run.h"
#include "fileio/working_copy.h"

// Announces `outputName`, already completed with `completeOutputName`, and makes the first
// `length` bytes of the working copy the document of that name; gives the copy back. A file
// that cannot be written is warned about and the run goes on.
void savePedigree(WorkingCopy& document, uint32_t length);

// When `name` holds no '.', appends the first '.' of `templatePath` and at most three
// characters after it. `name` is a buffer of kOutputNameSize bytes and stays terminated within
// it: of a name too long for the whole extension only the characters that fit are appended.
void completeOutputName(char* name, const char* templatePath);

#endif  // LYNXVALE_DOCUMENT_SAVE_PEDIGREE_H_
