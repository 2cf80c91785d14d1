// A document made by changing a copy of a template in place. Where it can, the copy is made by
// the kernel into a working file beside the document and changed through a shared mapping, so
// a large template never passes through the program's own memory; the document takes its name
// only when it is saved. Elsewhere the template is loaded whole as `loadWholeFile` loads it.
#ifndef LYNXVALE_FILEIO_WORKING_COPY_H_
#define LYNXVALE_FILEIO_WORKING_COPY_H_

#include <cstdint>
#include <string>

#include "fileio/load_save.h"

struct WorkingCopy {
  LoadedFile bytes;         // the template's bytes, to be changed in place
  int descriptor = -1;      // the working file; -1 when `bytes` is a loaded block
  std::string workingPath;  // the working file's name
};

// Copies the template for the document `documentName`. Every failure of the template itself
// (missing, empty, too large, unreadable) ends the run with the messages of `loadWholeFile`.
// A document that is not a plain file of its own (a device, a link, a folder, a file with
// several names), one we may not write or do not own, or a folder that takes no working file
// gets a loaded block instead, so that saving it behaves as `saveWholeFile` does. A copy that
// fails for want of room ends the run with the write-failure report, the older document left
// as it was.
WorkingCopy openWorkingCopy(const char* templateName, const char* documentName);

// Makes the first `length` bytes the document `documentName` and gives the bytes back. A
// working file is cut to `length` and renamed over the document; a loaded block is written
// with `saveWholeFile`. Data that cannot be stored ends the run as a failed write does; a
// document that cannot take the new file is warned about with "Can't Open %s" and gives false.
// True means the document is stored.
bool saveWorkingCopy(WorkingCopy& copy, uint32_t length, const char* documentName);

// Makes `length` bytes at `bytes`, of any length and not the copy's own, the document
// `documentName`, and gives the copy back; otherwise as `saveWorkingCopy`. A working file takes
// the bytes in place of the template's, so the document is still renamed over the older one
// only when it is whole.
bool saveOtherBytes(WorkingCopy& copy, const void* bytes, uint32_t length,
                    const char* documentName);

// Removes the working file of a copy that was opened but not saved, so that a run ended early
// leaves no half-made document behind.
void discardWorkingCopy();

#endif  // LYNXVALE_FILEIO_WORKING_COPY_H_
