// An output file made in a working file and renamed over the older one, or written in place
// once its room is reserved.
#include "fileio/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <random>

#include "fileio/file_record.h"
#include "fileio/load_save.h"
#include "myio/output.h"
#include "myio/signals.h"

namespace {

constexpr const char* kNameTooLong = "name too long";

bool everyWorkingFileNamed = false;

// The named working file of the output not yet finished, for `discardOutputFile`.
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

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// As many links as the system itself follows before it gives up with ELOOP.
constexpr int kMostLinks = 40;

// Follows the symbolic links of the last part of `name` to the file they lead to, which need not
// exist (`exists` false then; its status is in `status` otherwise). False, with errno set, when
// they cannot be followed: a name too long, a loop of links, a folder that cannot be searched.
bool followLinks(const char* name, std::string* target, struct stat* status, bool* exists) {
  *target = name;
  for (int links = 0; links <= kMostLinks; ++links) {
    if (lstat(target->c_str(), status) != 0) {
      if (errno != ENOENT) return false;
      *exists = false;
      return true;
    }
    if (!S_ISLNK(status->st_mode)) {
      *exists = true;
      return true;
    }
    char link[PATH_MAX];
    ssize_t length = readlink(target->c_str(), link, sizeof link);
    if (length <= 0) return false;
    if (length == sizeof link) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::string next(link, static_cast<size_t>(length));
    *target = next[0] == '/' ? next : folderOf(*target) + "/" + next;
  }
  errno = ELOOP;
  return false;
}

bool isNullDevice(const struct stat& status) {
  struct stat null;
  return S_ISCHR(status.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
         status.st_rdev == null.st_rdev;
}

// Why a file of this status takes no output: a named pipe would wait for a reader, and a socket
// or a device is no document.
const char* refusalOf(const struct stat& status) {
  if (S_ISFIFO(status.st_mode)) return "it is a named pipe, not a file";
  if (S_ISSOCK(status.st_mode)) return "it is a socket, not a file";
  if ((S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) && !isNullDevice(status)) {
    return "it is a device, not a file";
  }
  return nullptr;
}

enum class Way { kRename, kInPlace, kRefused };

struct Plan {
  Way way = Way::kInPlace;
  const char* refusal = nullptr;
  std::string target;
  mode_t permissions = 0;
  bool older = false;
};

Plan planOutput(const char* name) {
  Plan plan;
  struct stat status;
  bool exists = false;
  if (!followLinks(name, &plan.target, &status, &exists)) {
    if (errno == ENAMETOOLONG) {
      plan.way = Way::kRefused;
      plan.refusal = kNameTooLong;
    }
    // Otherwise writing in place meets the same trouble and reports it.
    return plan;
  }
  if (!exists) {
    plan.way = Way::kRename;
    plan.permissions = newFilePermissions();
    return plan;
  }
  plan.refusal = refusalOf(status);
  if (plan.refusal != nullptr) {
    plan.way = Way::kRefused;
    return plan;
  }
  plan.older = S_ISREG(status.st_mode);
  // A new file renamed over the older one would not reach the file's other names, and would
  // be ours: a file that is not ours to write, or not ours to own, is written in place, which
  // refuses the one and keeps the owner of the other.
  if (plan.older && status.st_nlink == 1 && status.st_uid == geteuid() &&
      faccessat(AT_FDCWD, plan.target.c_str(), W_OK, AT_EACCESS) == 0) {
    plan.way = Way::kRename;
    plan.permissions = status.st_mode & 07777;
  }
  return plan;
}

// A working file without a name in `folder`, or -1 where the file system makes none. It is
// named through /proc when it is whole, so it is made only where /proc is there.
int openUnnamed(const std::string& folder) {
  if (everyWorkingFileNamed || access("/proc/self/fd", X_OK) != 0) return -1;
  return open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// Gives the unnamed working file a fresh name beside its target: a link cannot replace a file,
// the rename after it does. False, with errno set, when it gets none.
bool nameWorkingFile(OutputFile& file) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  std::string descriptorPath = "/proc/self/fd/" + std::to_string(file.descriptor);
  std::string folder = folderOf(file.target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = folder + "/lynxvale-";
    for (int at = 0; at < 6; ++at) path += kLetters[random() % (sizeof kLetters - 1)];
    CleanupSignalsHeld held;
    if (linkat(AT_FDCWD, descriptorPath.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      keepUnsavedPath(path);
      file.workingPath = path;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

const char* keptName(const OutputFile& file) { return file.older ? file.name.c_str() : nullptr; }

void warnCannotOpen(const char* name, const char* reason) {
  pf("\n");
  if (reason != nullptr) {
    pf("Can't Open %s: %s", name, reason);
  } else {
    pf("Can't Open %s", name);
  }
  pf("\n");
}

}  // namespace

const char* outputRefusal(const char* name) {
  Plan plan = planOutput(name);
  return plan.way == Way::kRefused ? plan.refusal : nullptr;
}

OutputFile openOutputFile(const char* name) {
  OutputFile file;
  file.name = name;
  Plan plan = planOutput(name);
  if (plan.way != Way::kRename) return file;
  file.target = plan.target;
  file.older = plan.older;
  std::string folder = folderOf(plan.target);
  CleanupSignalsHeld held;
  int descriptor = openUnnamed(folder);
  if (descriptor < 0) {
    std::string path = folder + "/lynxvale-XXXXXX";
    descriptor = mkostemp(path.data(), O_CLOEXEC);
    if (descriptor < 0) return file;
    keepUnsavedPath(path);
    file.workingPath = path;
  }
  if (fchmod(descriptor, plan.permissions) != 0) {
    close(descriptor);
    discardOutputFile();
    file.workingPath.clear();
    return file;
  }
  file.descriptor = descriptor;
  return file;
}

void writeOutputFile(OutputFile& file, const void* bytes, uint32_t count) {
  auto* next = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    ssize_t put = write(file.descriptor, next, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A file system without room would fail a write in place too, after emptying the older
      // file; this way the older file stays as it was.
      int error = put < 0 ? errno : ENOSPC;
      close(file.descriptor);
      discardOutputFile();
      endWithShortWrite(file.written, error, keptName(file));
    }
    file.written += static_cast<uint32_t>(put);
    next += put;
    count -= static_cast<uint32_t>(put);
  }
}

bool finishOutputFile(OutputFile& file) {
  if (file.workingPath.empty() && !nameWorkingFile(file)) {
    int error = errno;
    close(file.descriptor);
    endWithWriteFailure(file.name.c_str(), error, keptName(file));
  }
  // Only a good close means that every byte of the file is stored.
  if (close(file.descriptor) != 0) {
    int error = errno;
    discardOutputFile();
    endWithWriteFailure(file.name.c_str(), error, keptName(file));
  }
  file.descriptor = -1;
  bool placed = std::rename(file.workingPath.c_str(), file.target.c_str()) == 0;
  if (placed) {
    forgetUnsavedPath();
  } else {
    discardOutputFile();
    warnCannotOpen(file.name.c_str(), nullptr);
  }
  return placed;
}

void discardOutputFile() {
  if (unsavedPath.empty()) return;
  std::remove(unsavedPath.c_str());
  forgetUnsavedPath();
}

bool saveInPlace(const void* bytes, uint32_t length, const char* name) {
  struct stat status;
  bool older = stat(name, &status) == 0 && S_ISREG(status.st_mode);
  // Opened without waiting: a named pipe would wait for a reader here. It fails to open, or is
  // seen for what it is and refused.
  int descriptor = open(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    bool tooLong = errno == ENAMETOOLONG;
    warnCannotOpen(name, tooLong                    ? kNameTooLong
                         : stat(name, &status) == 0 ? refusalOf(status)
                                                    : nullptr);
    return false;
  }
  const char* refusal = fstat(descriptor, &status) == 0 ? refusalOf(status) : nullptr;
  if (refusal != nullptr) {
    close(descriptor);
    warnCannotOpen(name, refusal);
    return false;
  }
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  const char* kept = older ? name : nullptr;
  bool regular = S_ISREG(status.st_mode);
  // The room is reserved before a byte of the older file changes: without it the file would be
  // emptied first and left a fragment when the disk is full.
  if (regular && length > 0) {
    int error = posix_fallocate(descriptor, 0, length);
    if (error != 0) {
      // The reservation may have grown the file before it failed.
      if (ftruncate(descriptor, status.st_size) != 0) kept = nullptr;
      close(descriptor);
      endWithShortWrite(0, error, kept);
    }
  }
  auto* next = static_cast<const unsigned char*>(bytes);
  uint32_t written = 0;
  while (written < length) {
    ssize_t put = write(descriptor, next + written, length - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      int error = put < 0 ? errno : ENOSPC;
      if (written > 0 || (regular && ftruncate(descriptor, status.st_size) != 0)) kept = nullptr;
      close(descriptor);
      endWithShortWrite(written, error, kept);
    }
    written += static_cast<uint32_t>(put);
  }
  // What the older file held beyond the new bytes goes only now.
  if (regular && ftruncate(descriptor, length) != 0) {
    int error = errno;
    close(descriptor);
    endWithWriteFailure(name, error);
  }
  if (close(descriptor) != 0) endWithWriteFailure(name, errno);
  return true;
}

bool saveOutputFile(const void* bytes, uint32_t length, const char* name) {
  OutputFile file = openOutputFile(name);
  if (file.descriptor < 0) return saveInPlace(bytes, length, name);
  writeOutputFile(file, bytes, length);
  return finishOutputFile(file);
}

void nameEveryWorkingFile(bool named) { everyWorkingFileNamed = named; }
