// A document made in a working file beside it while its template is read in blocks.
#include "fileio/working_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "fileio/file_record.h"
#include "myio/output.h"
#include "myio/signals.h"

namespace {

// The working file of the copy not yet saved, for `discardWorkingCopy`.
std::string unsavedPath;

// The same name where a signal handler can read it; `signalPathSet` is cleared before the
// name changes and set once it is whole.
char signalPath[PATH_MAX];
volatile std::sig_atomic_t signalPathSet = 0;

void removeOnSignal() {
  if (signalPathSet) unlink(signalPath);
}

void keepUnsavedPath(const std::string& path) {
  static bool guarded = false;
  if (!guarded) {
    guarded = true;
    cleanUpOnSignals(removeOnSignal);
  }
  signalPathSet = 0;
  unsavedPath = path;
  if (path.size() < sizeof signalPath) {
    path.copy(signalPath, path.size());
    signalPath[path.size()] = '\0';
    signalPathSet = 1;
  }
}

void forgetUnsavedPath() {
  signalPathSet = 0;
  unsavedPath.clear();
}

std::string folderOf(const char* path) {
  std::string name(path);
  size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// Whether the document may be replaced by renaming a new file over it. Writing it in place
// would reach a device, the target of a link or the other names of the file. A file that is
// not ours to write, or ours only to write and not to own, is left to a plain save, which
// refuses the one and keeps the owner of the other.
bool replaceableByRename(const char* documentName, mode_t* permissions) {
  struct stat status;
  if (lstat(documentName, &status) != 0) {
    if (errno != ENOENT) return false;
    *permissions = newFilePermissions();
    return true;
  }
  if (!S_ISREG(status.st_mode) || status.st_nlink != 1) return false;
  if (status.st_uid != geteuid() || faccessat(AT_FDCWD, documentName, W_OK, AT_EACCESS) != 0) {
    return false;
  }
  *permissions = status.st_mode & 07777;
  return true;
}

// The template opened for reading in blocks and a fresh working file beside the document, or
// false to load the template whole instead.
bool openStreams(const char* templateName, uint32_t size, const char* documentName,
                 WorkingCopy& copy) {
  mode_t permissions;
  if (!replaceableByRename(documentName, &permissions)) return false;
  int source = open(templateName, O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  std::string path = folderOf(documentName) + "/lynxvale-XXXXXX";
  int target = mkostemp(path.data(), O_CLOEXEC);
  if (target < 0) {
    close(source);
    return false;
  }
  keepUnsavedPath(path);
  if (fchmod(target, permissions) != 0) {
    close(source);
    close(target);
    discardWorkingCopy();
    return false;
  }
  copy.templateDescriptor = source;
  copy.templateSize = size;
  copy.descriptor = target;
  copy.workingPath = path;
  return true;
}

// Gives back what a streamed copy holds, the working file removed, and ends the run with the
// report of a read that stopped after `read` bytes for `reason`.
[[noreturn]] void endWithTemplateUnread(WorkingCopy& copy, uint32_t read, const char* reason) {
  close(copy.templateDescriptor);
  close(copy.descriptor);
  discardWorkingCopy();
  endWithShortRead(read, reason);
}

// Closes the working file, renames it over the document and gives the copy back; false when
// the document could not take it.
bool finishWorkingFile(WorkingCopy& copy, const char* documentName) {
  close(copy.templateDescriptor);
  delete[] copy.bytes.buffer;
  // Only a good close means that every byte of the document is stored.
  if (close(copy.descriptor) != 0) {
    int error = errno;
    discardWorkingCopy();
    endWithWriteFailure(documentName, error);
  }
  bool saved = std::rename(copy.workingPath.c_str(), documentName) == 0;
  if (!saved) {
    discardWorkingCopy();
    pf("\n");
    pf("Can't Open %s", documentName);
    pf("\n");
  }
  forgetUnsavedPath();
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
  while (count > 0) {
    ssize_t put = write(copy.descriptor, bytes, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A file system without room would fail a plain save too, after emptying the older
      // document; this way the older document stays as it was.
      int error = put < 0 ? errno : ENOSPC;
      close(copy.templateDescriptor);
      close(copy.descriptor);
      discardWorkingCopy();
      endWithShortWrite(copy.written, error);
    }
    copy.written += static_cast<uint32_t>(put);
    bytes += put;
    count -= static_cast<uint32_t>(put);
  }
}

bool saveWorkingCopy(WorkingCopy& copy, uint32_t length, const char* documentName) {
  if (!isStreamed(copy)) {
    bool saved = saveWholeFile(copy.bytes.buffer, length, documentName);
    delete[] copy.bytes.buffer;
    copy = WorkingCopy{};
    return saved;
  }
  if (copy.bytes.buffer != nullptr) writeDocument(copy, copy.bytes.buffer, length);
  return finishWorkingFile(copy, documentName);
}

bool saveOtherBytes(WorkingCopy& copy, const void* bytes, uint32_t length,
                    const char* documentName) {
  if (!isStreamed(copy)) {
    bool saved = saveWholeFile(bytes, length, documentName);
    delete[] copy.bytes.buffer;
    copy = WorkingCopy{};
    return saved;
  }
  writeDocument(copy, static_cast<const unsigned char*>(bytes), length);
  return finishWorkingFile(copy, documentName);
}

void discardWorkingCopy() {
  if (unsavedPath.empty()) return;
  std::remove(unsavedPath.c_str());
  forgetUnsavedPath();
}
