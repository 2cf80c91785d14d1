// Template expansion: a template document becomes a pedigree document for one cat, its
// placeholders replaced by data of the cat or of its ancestors.
#ifndef LYNXVALE_DOCUMENT_EXPAND_H_
#define LYNXVALE_DOCUMENT_EXPAND_H_

#include "document/expansion_settings.h"

struct CatRecord;

// Reads the template, expands it for `cat` (none: no cat selected) with `settings`, and saves
// the document under the settings' output name, which the caller has completed. Raw bytes are read,
// expanded and written a block at a time; a format read by its text, and the template of a document
// saved in place, are loaded whole, and the memory is given back after the save. A template with a
// placeholder that names a cat's data or a parent, expanded while no cat is selected, ends the run
// with exit code 1 and no file is written. Gives false when the document could not be written (it
// was warned about).
bool expandTemplate(const char* path, CatRecord* cat, const ExpansionSettings& settings);

#endif  // LYNXVALE_DOCUMENT_EXPAND_H_
