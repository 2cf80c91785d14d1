// What one expansion takes from the run: the settings as they stand when its template is named.
#ifndef LYNXVALE_DOCUMENT_EXPANSION_SETTINGS_H_
#define LYNXVALE_DOCUMENT_EXPANSION_SETTINGS_H_

#include "document/core/branch.h"

class PhotoSource;

struct ExpansionSettings {
  bool compress = false;       // leave out the fill that keeps each placeholder's room
  BranchCode restriction = 0;  // replace only the placeholders in this branch (0: all)
  bool quiet = false;          // no progress messages
  bool rawBytes = false;       // expand every template as raw bytes, whatever its format
  // The name of the document's file, already completed with the template's extension
  // (`completeOutputName`): the expansion writes exactly this name.
  const char* outputName = nullptr;
  // The run's photos, for the pictures of templates read by their text; none leaves them as
  // they are.
  PhotoSource* photos = nullptr;
};

#endif  // LYNXVALE_DOCUMENT_EXPANSION_SETTINGS_H_
