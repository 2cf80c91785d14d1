// A document made by changing a kernel-made copy of its template in place.
#include "fileio/working_copy.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>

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

struct KernelCopy {
  uint32_t copied = 0;
  int error = 0;  // why the copy stopped short; 0 when the template ended early
};

// Copies `size` bytes in the kernel.
KernelCopy copyInKernel(int from, int to, uint32_t size) {
  loff_t readAt = 0;
  loff_t writeAt = 0;
  KernelCopy result;
  while (writeAt < static_cast<loff_t>(size)) {
    ssize_t moved = copy_file_range(from, &readAt, to, &writeAt, size - writeAt, 0);
    if (moved > 0) continue;
    if (moved < 0 && errno == EINTR) continue;
    if (moved == 0) break;
    // Across file systems, or where the call is missing, sendfile copies as well; it writes
    // at the working file's own position, so that goes where the copy has reached.
    off_t offset = readAt;
    if (lseek(to, writeAt, SEEK_SET) != writeAt) {
      result.error = errno;
      break;
    }
    while (writeAt < static_cast<loff_t>(size)) {
      ssize_t sent = sendfile(to, from, &offset, size - writeAt);
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0) result.error = errno;
      if (sent <= 0) break;
      writeAt += sent;
    }
    break;
  }
  result.copied = static_cast<uint32_t>(writeAt);
  return result;
}

// The working copy in a fresh file beside the document, or false to load the template instead.
bool makeWorkingFile(const char* templateName, uint32_t size, const char* documentName,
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
  KernelCopy copied;
  if (fchmod(target, permissions) == 0) copied = copyInKernel(source, target, size);
  close(source);
  void* mapped = MAP_FAILED;
  if (copied.copied == size) {
    mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, target, 0);
  }
  // Making every page writable at once spares a fault per page, and a file system that cannot
  // take the writes (no room left) says so here instead of with a signal during the expansion.
  // An older kernel without the advice refuses it, which changes nothing else.
  int refusal = 0;
  if (mapped != MAP_FAILED && madvise(mapped, size, MADV_POPULATE_WRITE) != 0 && errno != EINVAL) {
    refusal = errno;
  }
  if (mapped == MAP_FAILED || refusal != 0) {
    if (mapped != MAP_FAILED) munmap(mapped, size);
    close(target);
    discardWorkingCopy();
    // A file system without room would fail a plain save too, after emptying the older
    // document; this way the older document stays as it was.
    if (copied.error != 0) endWithShortWrite(copied.copied, copied.error);
    if (refusal != 0) endWithShortWrite(0, refusal);
    return false;
  }
  copy.bytes = LoadedFile{static_cast<unsigned char*>(mapped), size};
  copy.descriptor = target;
  copy.workingPath = path;
  return true;
}

}  // namespace

WorkingCopy openWorkingCopy(const char* templateName, const char* documentName) {
  WorkingCopy copy;
  uint32_t size = loadableSize(templateName);
  if (!makeWorkingFile(templateName, size, documentName, copy)) {
    copy.bytes = loadWholeFile(templateName);
  }
  return copy;
}

namespace {

// Cuts the unmapped working file to `length`, closes it and renames it over the document; false
// when the document could not take it.
bool finishWorkingFile(WorkingCopy& copy, uint32_t length, bool cut, const char* documentName) {
  // Only a good cut and close mean that every byte of the document is stored.
  errno = 0;
  bool stored = !cut || ftruncate(copy.descriptor, length) == 0;
  int error = errno;
  if (close(copy.descriptor) != 0 && stored) {
    stored = false;
    error = errno;
  }
  if (!stored) {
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

bool saveWorkingCopy(WorkingCopy& copy, uint32_t length, const char* documentName) {
  if (copy.descriptor < 0) {
    bool saved = saveWholeFile(copy.bytes.buffer, length, documentName);
    delete[] copy.bytes.buffer;
    copy = WorkingCopy{};
    return saved;
  }
  munmap(copy.bytes.buffer, copy.bytes.size);
  return finishWorkingFile(copy, length, length != copy.bytes.size, documentName);
}

bool saveOtherBytes(WorkingCopy& copy, const void* bytes, uint32_t length,
                    const char* documentName) {
  if (copy.descriptor < 0) {
    bool saved = saveWholeFile(bytes, length, documentName);
    delete[] copy.bytes.buffer;
    copy = WorkingCopy{};
    return saved;
  }
  munmap(copy.bytes.buffer, copy.bytes.size);
  const auto* from = static_cast<const unsigned char*>(bytes);
  uint32_t written = 0;
  while (written < length) {
    ssize_t moved = pwrite(copy.descriptor, from + written, length - written, written);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) {
      int error = moved < 0 ? errno : ENOSPC;
      close(copy.descriptor);
      discardWorkingCopy();
      endWithShortWrite(written, error);
    }
    written += static_cast<uint32_t>(moved);
  }
  return finishWorkingFile(copy, length, length != copy.bytes.size, documentName);
}

void discardWorkingCopy() {
  if (unsavedPath.empty()) return;
  std::remove(unsavedPath.c_str());
  forgetUnsavedPath();
}
