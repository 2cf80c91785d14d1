// What one expansion takes from the run: the settings as they stand when its template is named.
#ifndef LYNXVALE_DOCUMENT_EXPANSION_SETTINGS_H_
#define LYNXVALE_DOCUMENT_EXPANSION_SETTINGS_H_

#include "document/core/branch.h"

// The size of the output name's buffer: at most 255 characters and a terminator.
constexpr int kOutputNameSize = 256;

struct ExpansionSettings {
  bool compress = false;       // leave out the fill that keeps each placeholder's room
  BranchCode restriction = 0;  // replace only the placeholders in this branch (0: all)
  bool quiet = false;          // no progress messages
  bool rawBytes = false;       // expand every template as raw bytes, whatever its format
  // The run's output name, a buffer of kOutputNameSize bytes. The expansion completes it with
  // the template's extension in place, and the run keeps it so for later templates.
  char* outputName = nullptr;
};

#endif  // LYNXVALE_DOCUMENT_EXPANSION_SETTINGS_H_
