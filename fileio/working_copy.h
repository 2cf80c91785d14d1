// A document made from its template while the template is read: the template is read in
// blocks, and the document is written into a working file beside it, which takes the
// document's name only when the document is whole. So a template of any size passes through
// a block of memory, and a run that ends early leaves the older document as it was. Where a
// working file cannot stand in for the document, the template is loaded whole as
// `loadWholeFile` loads it, changed in place and saved in place once it is whole.
#ifndef LYNXVALE_FILEIO_WORKING_COPY_H_
#define LYNXVALE_FILEIO_WORKING_COPY_H_

#include <cstdint>
#include <string>

#include "fileio/load_save.h"
#include "fileio/output_file.h"

struct WorkingCopy {
  // The template loaded whole: always for a document saved in place; for a document made in a
  // working file, only when its caller loads it (a format read whole). Owned by the copy.
  LoadedFile bytes;
  int templateDescriptor = -1;  // the template, read in blocks
  uint32_t templateSize = 0;    // its size when it was opened; no more is read
  uint32_t templateRead = 0;
  OutputFile document;  // the working file of the document, when it has one
};

// Whether the document is made in a working file: written as it goes (`writeDocument`) from
// the template read in blocks (`peekTemplate`, `readTemplate`). Otherwise the template is in
// `bytes` and the document is saved in place.
inline bool isStreamed(const WorkingCopy& copy) { return copy.document.descriptor >= 0; }

// Opens the template for the document `documentName`. Every failure of the template itself
// (missing, empty, too large, a folder, unreadable) ends the run with the messages of
// `loadWholeFile`. A document that takes no working file (see `openOutputFile`: a file with
// several names, one we may write but do not own, /dev/null, a folder that takes no working
// file, or an output that will be refused) gets the template loaded whole instead, and is saved
// in place with `saveInPlace`.
WorkingCopy openWorkingCopy(const char* templateName, const char* documentName);

// REQUIRES: `isStreamed(copy)`.
// Puts the template's first bytes, at most `size`, into `area` and gives their number, without
// moving on: `readTemplate` still begins at the start. A read that fails ends the run as in
// `readTemplate`.
uint32_t peekTemplate(WorkingCopy& copy, unsigned char* area, uint32_t size);

// REQUIRES: `isStreamed(copy)`.
// Puts the template's next bytes, at most `size`, into `area` and gives their number; 0 once
// the template's size at the open is read. A read that fails, or a template that ends sooner,
// ends the run with "File read failed after N bytes", pause number 1 and exit code 1.
uint32_t readTemplate(WorkingCopy& copy, unsigned char* area, uint32_t size);

// REQUIRES: `isStreamed(copy)`.
// Appends `count` bytes to the document. A write that fails (no room left) removes the working
// file and ends the run as `writeOutputFile` does; the older document stays as it was.
void writeDocument(WorkingCopy& copy, const unsigned char* bytes, uint32_t count);

// Makes the document `documentName` and gives the copy back. A document made in a working file
// is what `writeDocument` wrote, followed by the first `length` bytes of `bytes` when the
// template was loaded whole; it takes the document's place in one rename. Of a document saved
// in place, the first `length` bytes are written with `saveInPlace`. Data that cannot be stored
// ends the run as a failed write does; a document that cannot be written is warned about with
// "Can't Open %s" and gives false. True means the document is stored.
bool saveWorkingCopy(WorkingCopy& copy, uint32_t length, const char* documentName);

// Makes `length` bytes at `bytes`, of any length and not the copy's own, the document
// `documentName`, and gives the copy back; otherwise as `saveWorkingCopy`. A working file takes
// the bytes, so the document is still renamed over the older one only when it is whole.
bool saveOtherBytes(WorkingCopy& copy, const void* bytes, uint32_t length,
                    const char* documentName);

// Removes the working file of a copy that was opened but not saved, so that a run ended early
// leaves no half-made document behind (`discardOutputFile`).
void discardWorkingCopy();

#endif  // LYNXVALE_FILEIO_WORKING_COPY_H_
