// Naming and saving of the expanded document.
#ifndef LYNXVALE_DOCUMENT_SAVE_PEDIGREE_H_
#define LYNXVALE_DOCUMENT_SAVE_PEDIGREE_H_

#include <cstdint>

// Completes `outputName` with the template's extension when it has no '.', announces it and
// writes the document with `saveWholeFile`.
void savePedigree(const char* templatePath, const unsigned char* buffer, uint32_t length);

#endif  // LYNXVALE_DOCUMENT_SAVE_PEDIGREE_H_
