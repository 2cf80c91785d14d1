// Photos for the fuzz targets of documents with pictures: three small files whose headers read
// (a PNG, a JPEG, a GIF), in a folder of their own, named by the images of a family's cats.
#ifndef LYNXVALE_FUZZ_FUZZ_PHOTOS_H_
#define LYNXVALE_FUZZ_FUZZ_PHOTOS_H_

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/family_fixture.h"
#include "document/photo/photo_source.h"

namespace lynxvale_fuzzing {

// REQUIRES: called with the same family every time; the family lives to the end of the run.
// Gives Kit, Tom and Mia photos and the source that finds them.
inline PhotoSource* photosOf(Family& family) {
  static PhotoSource* source = [&family] {
    static std::string folder = [] {
      char pattern[] = "/tmp/lynxvale-fuzz-photos-XXXXXX";
      return std::string(mkdtemp(pattern) != nullptr ? pattern : "/tmp");
    }();
    static const struct {
      const char* name;
      std::string bytes;
    } photos[] = {
        {"/kit.png",
         std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x30\0\0\0\x20\x08\x02\0\0\0\0\0\0\0"
                     "\0\0\0\0IEND\xae\x42\x60\x82",
                     45)},
        {"/tom.jpg",
         std::string("\xff\xd8\xff\xc0\0\x0b\x08\0\x40\0\x20\x01\x01\x11\0\xff\xd9", 17)},
        {"/mia.gif", std::string("GIF89a\x10\0\x10\0\0\0\0;", 14)},
    };
    for (const auto& photo : photos) {
      std::FILE* file = std::fopen((folder + photo.name).c_str(), "wb");
      if (file == nullptr) continue;
      std::fwrite(photo.bytes.data(), 1, photo.bytes.size(), file);
      std::fclose(file);
    }
    std::atexit([] {
      for (const auto& photo : photos) std::remove((folder + photo.name).c_str());
      rmdir(folder.c_str());
    });
    family.kit.setImage((folder + "/kit.png").c_str());
    family.tom.setImage((folder + "/tom.jpg").c_str());
    family.mia.setImage((folder + "/mia.gif").c_str());
    return new PhotoSource;
  }();
  return source;
}

}  // namespace lynxvale_fuzzing

#endif  // LYNXVALE_FUZZ_FUZZ_PHOTOS_H_
