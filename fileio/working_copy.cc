// A document made by changing a kernel-made copy of its template in place.
#include "fileio/working_copy.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "fileio/file_record.h"
#include "myio/output.h"

namespace {

// The working file of the copy not yet saved, for `discardWorkingCopy`.
std::string unsavedPath;

std::string folderOf(const char* path) {
  std::string name(path);
  size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// Whether the document may be replaced by renaming a new file over it: writing it in place
// would reach a device, the target of a link or the other names of the file.
bool replaceableByRename(const char* documentName, mode_t* permissions) {
  struct stat status;
  if (lstat(documentName, &status) != 0) {
    if (errno != ENOENT) return false;
    *permissions = newFilePermissions();
    return true;
  }
  if (!S_ISREG(status.st_mode) || status.st_nlink != 1) return false;
  *permissions = status.st_mode & 07777;
  return true;
}

// Copies `size` bytes in the kernel; false when the copy fell short.
bool copyInKernel(int from, int to, uint32_t size) {
  loff_t readAt = 0;
  loff_t writeAt = 0;
  while (writeAt < static_cast<loff_t>(size)) {
    ssize_t moved = copy_file_range(from, &readAt, to, &writeAt, size - writeAt, 0);
    if (moved > 0) continue;
    if (moved < 0 && errno == EINTR) continue;
    if (moved == 0) return false;
    // Across file systems, or where the call is missing, sendfile copies as well.
    off_t offset = readAt;
    while (writeAt < static_cast<loff_t>(size)) {
      ssize_t sent = sendfile(to, from, &offset, size - writeAt);
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) return false;
      writeAt += sent;
    }
  }
  return true;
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
  unsavedPath = path;
  bool copied = fchmod(target, permissions) == 0 && copyInKernel(source, target, size);
  close(source);
  void* mapped = MAP_FAILED;
  if (copied) mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, target, 0);
  // Making every page writable at once spares a fault per page, and a file system that cannot
  // take the writes (no room left) says so here instead of with a signal during the expansion.
  // An older kernel without the advice refuses it, which changes nothing else.
  bool writable =
      mapped != MAP_FAILED && (madvise(mapped, size, MADV_POPULATE_WRITE) == 0 || errno == EINVAL);
  if (!writable) {
    if (mapped != MAP_FAILED) munmap(mapped, size);
    close(target);
    discardWorkingCopy();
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

void saveWorkingCopy(WorkingCopy& copy, uint32_t length, const char* documentName) {
  if (copy.descriptor < 0) {
    saveWholeFile(copy.bytes.buffer, length, documentName);
    delete[] copy.bytes.buffer;
    copy = WorkingCopy{};
    return;
  }
  munmap(copy.bytes.buffer, copy.bytes.size);
  // Only a good cut and close mean that every byte of the document is stored.
  errno = 0;
  bool stored = length == copy.bytes.size || ftruncate(copy.descriptor, length) == 0;
  int error = errno;
  if (close(copy.descriptor) != 0 && stored) {
    stored = false;
    error = errno;
  }
  if (!stored) {
    discardWorkingCopy();
    endWithWriteFailure(documentName, error);
  }
  if (std::rename(copy.workingPath.c_str(), documentName) != 0) {
    discardWorkingCopy();
    pf("\n");
    pf("Can't Open %s", documentName);
    pf("\n");
  }
  unsavedPath.clear();
  copy = WorkingCopy{};
}

void discardWorkingCopy() {
  if (unsavedPath.empty()) return;
  std::remove(unsavedPath.c_str());
  unsavedPath.clear();
}
