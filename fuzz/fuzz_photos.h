// Photos for the fuzz targets of documents with pictures: three small files whose headers read
// (a PNG, a JPEG, a GIF), held in memory and named by the images of a family's cats.
#ifndef LYNXVALE_FUZZ_FUZZ_PHOTOS_H_
#define LYNXVALE_FUZZ_FUZZ_PHOTOS_H_

#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "document/family_fixture.h"
#include "document/photo/photo_source.h"

namespace lynxvale_fuzzing {

// A file in memory with `bytes`, named by a path that opens it; it goes with the process, however
// the process ends.
inline std::string memoryFile(const std::string& bytes) {
  int file = memfd_create("lynxvale-fuzz-photo", 0);
  if (file < 0 || write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    return "/nonexistent";
  }
  return "/proc/self/fd/" + std::to_string(file);
}

// REQUIRES: called with the same family every time; the family lives to the end of the run.
// Gives Kit, Tom and Mia photos and the source that finds them.
inline PhotoSource* photosOf(Family& family) {
  static PhotoSource* source = [&family] {
    family.kit.setImage(
        memoryFile(std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x30\0\0\0\x20\x08\x02\0\0\0"
                               "\0\0\0\0\0\0\0\0IEND\xae\x42\x60\x82",
                               45))
            .c_str());
    family.tom.setImage(
        memoryFile(std::string("\xff\xd8\xff\xc0\0\x0b\x08\0\x40\0\x20\x01\x01\x11\0\xff\xd9", 17))
            .c_str());
    family.mia.setImage(memoryFile(std::string("GIF89a\x10\0\x10\0\0\0\0;", 14)).c_str());
    return new PhotoSource;
  }();
  return source;
}

}  // namespace lynxvale_fuzzing

#endif  // LYNXVALE_FUZZ_FUZZ_PHOTOS_H_
