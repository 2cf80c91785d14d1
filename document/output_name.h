// The output file: the run's output name completed with the template's extension, and the
// saving of the expanded document under it.
#ifndef LYNXVALE_DOCUMENT_OUTPUT_NAME_H_
#define LYNXVALE_DOCUMENT_OUTPUT_NAME_H_

#include <cstdint>
#include <string>

#include "document/expansion_settings.h"
#include "fileio/working_copy.h"

// When the file name of `name` has no extension, appends the extension of `templatePath`'s file
// name: its last '.' and all that follows, whole however long the name grows. A '.' in a
// folder's name does not count, nor does the only '.' of a file name that begins with it.
void completeOutputName(std::string& name, const char* templatePath);

// Why `name` can be no output name, as the end of "Option o needs the name of the output file
// after it, ...": "not an empty word", or "not a folder: NAME" for one that ends in '/' or whose
// file name is "." or "..". Empty for a name that may be completed and written.
std::string outputNameRefusal(const char* name);

// Announces the output name, already completed with `completeOutputName`, unless quiet, and
// makes the first `length` bytes of the working copy the document of that name; gives the
// copy back. A file that cannot be written is warned about and gives false; the run goes on.
bool savePedigree(WorkingCopy& document, uint32_t length, const ExpansionSettings& settings);

// As `savePedigree`, for a document made anew as `length` bytes at `bytes` rather than in the
// working copy.
bool savePedigreeBytes(WorkingCopy& document, const void* bytes, uint32_t length,
                       const ExpansionSettings& settings);

#endif  // LYNXVALE_DOCUMENT_OUTPUT_NAME_H_
