// A document made in a working file beside it while its template is read in blocks.
#include "fileio/working_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The template opened for reading in blocks and a working file for the document, or false to
// load the template whole instead.
bool openStreams(const char* templateName, uint32_t size, const char* documentName,
                 WorkingCopy& copy) {
  int source = open(templateName, O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  OutputFile document = openOutputFile(documentName);
  if (document.descriptor < 0) {
    close(source);
    return false;
  }
  copy.templateDescriptor = source;
  copy.templateSize = size;
  copy.document = std::move(document);
  return true;
}

// Gives back what a streamed copy holds, the working file removed, and ends the run with the
// report of a read that stopped after `read` bytes for `reason`.
[[noreturn]] void endWithTemplateUnread(WorkingCopy& copy, uint32_t read, const char* reason) {
  close(copy.templateDescriptor);
  close(copy.document.descriptor);
  discardWorkingCopy();
  endWithShortRead(read, reason);
}

// Gives the working file the document's place and the copy back; false when the document could
// not take it.
bool finishWorkingFile(WorkingCopy& copy) {
  close(copy.templateDescriptor);
  delete[] copy.bytes.buffer;
  bool saved = finishOutputFile(copy.document);
  copy = WorkingCopy{};
  return saved;
}

}  // namespace

WorkingCopy openWorkingCopy(const char* templateName, const char* documentName) {
  WorkingCopy copy;
  uint32_t size = loadableSize(templateName);
  if (!openStreams(templateName, size, documentName, copy))
    copy.bytes = loadWholeFile(templateName);
  return copy;
}

uint32_t peekTemplate(WorkingCopy& copy, unsigned char* area, uint32_t size) {
  if (size > copy.templateSize) size = copy.templateSize;
  ssize_t got;
  do {
    got = pread(copy.templateDescriptor, area, size, 0);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) endWithTemplateUnread(copy, 0, got == 0 ? "end of file" : std::strerror(errno));
  return static_cast<uint32_t>(got);
}

uint32_t readTemplate(WorkingCopy& copy, unsigned char* area, uint32_t size) {
  uint32_t left = copy.templateSize - copy.templateRead;
  if (size > left) size = left;
  if (size == 0) return 0;
  ssize_t got;
  do {
    got = read(copy.templateDescriptor, area, size);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    endWithTemplateUnread(copy, copy.templateRead, got == 0 ? "end of file" : std::strerror(errno));
  }
  copy.templateRead += static_cast<uint32_t>(got);
  return static_cast<uint32_t>(got);
}

void writeDocument(WorkingCopy& copy, const unsigned char* bytes, uint32_t count) {
  writeOutputFile(copy.document, bytes, count);
}

bool saveWorkingCopy(WorkingCopy& copy, uint32_t length, const char* documentName) {
  if (!isStreamed(copy)) {
    bool saved = saveInPlace(copy.bytes.buffer, length, documentName);
    delete[] copy.bytes.buffer;
    copy = WorkingCopy{};
    return saved;
  }
  if (copy.bytes.buffer != nullptr) writeDocument(copy, copy.bytes.buffer, length);
  return finishWorkingFile(copy);
}

bool saveOtherBytes(WorkingCopy& copy, const void* bytes, uint32_t length,
                    const char* documentName) {
  if (!isStreamed(copy)) {
    bool saved = saveInPlace(bytes, length, documentName);
    delete[] copy.bytes.buffer;
    copy = WorkingCopy{};
    return saved;
  }
  writeDocument(copy, static_cast<const unsigned char*>(bytes), length);
  return finishWorkingFile(copy);
}

void discardWorkingCopy() { discardOutputFile(); }
