// The output file: the run's output name completed with the template's extension, and the
// saving of the expanded document under it.
#ifndef LYNXVALE_DOCUMENT_OUTPUT_NAME_H_
#define LYNXVALE_DOCUMENT_OUTPUT_NAME_H_

#include <cstdint>

#include "document/expansion_settings.h"
#include "fileio/working_copy.h"

// When the file name of `name` has no extension, appends the extension of `templatePath`'s file
// name: its last '.' and all that follows. A '.' in a folder's name does not count, nor does
// the only '.' of a file name that begins with it. `name` is a buffer of kOutputNameSize bytes
// and stays terminated within it: of a name too long for the whole extension only the
// characters that fit are appended.
void completeOutputName(char* name, const char* templatePath);

// Announces the output name, already completed with `completeOutputName`, unless quiet, and
// makes the first `length` bytes of the working copy the document of that name; gives the
// copy back. A file that cannot be written is warned about and gives false; the run goes on.
bool savePedigree(WorkingCopy& document, uint32_t length, const ExpansionSettings& settings);

// As `savePedigree`, for a document made anew as `length` bytes at `bytes` rather than in the
// working copy.
bool savePedigreeBytes(WorkingCopy& document, const void* bytes, uint32_t length,
                       const ExpansionSettings& settings);

#endif  // LYNXVALE_DOCUMENT_OUTPUT_NAME_H_
