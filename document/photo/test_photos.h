// Test helpers: the first bytes of JPEG, PNG and GIF files, as much as their headers need, with
// the sizes and facts a test asks for. No picture can be decoded from them.
#ifndef LYNXVALE_DOCUMENT_PHOTO_TEST_PHOTOS_H_
#define LYNXVALE_DOCUMENT_PHOTO_TEST_PHOTOS_H_

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "document/core/branch.h"
#include "document/family_fixture.h"
#include "document/photo/photo_source.h"
#include "document/text/text_view.h"
#include "fileio/test_support.h"

namespace lynxvale_testing {

inline std::string bigEndian(uint32_t value, int bytes) {
  std::string text;
  for (int at = bytes - 1; at >= 0; --at) text.push_back(static_cast<char>(value >> (8 * at)));
  return text;
}

inline std::string littleEndian(uint32_t value, int bytes) {
  std::string text;
  for (int at = 0; at < bytes; ++at) text.push_back(static_cast<char>(value >> (8 * at)));
  return text;
}

inline std::string pngPhoto(uint32_t width, uint32_t height) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13, 4) + "IHDR" + bigEndian(width, 4) +
         bigEndian(height, 4) + std::string("\x08\x02\x00\x00\x00", 5) + bigEndian(0, 4) +
         bigEndian(0, 4) + "IEND" + bigEndian(0xAE426082, 4);
}

inline std::string gifPhoto(uint32_t width, uint32_t height) {
  return "GIF89a" + littleEndian(width, 2) + littleEndian(height, 2) + std::string("\0\0\0;", 4);
}

// A JPEG segment: its marker and its data with their length.
inline std::string jpegSegment(unsigned marker, const std::string& data) {
  return std::string{'\xFF', static_cast<char>(marker)} +
         bigEndian(static_cast<uint32_t>(data.size() + 2), 2) + data;
}

// A JFIF segment with the densities; an Exif segment in Intel or Motorola byte order with the
// orientation (0: none).
inline std::string jfifSegment(uint32_t across, uint32_t down) {
  return jpegSegment(0xE0, std::string("JFIF\0\x01\x01\x01", 8) + bigEndian(across, 2) +
                               bigEndian(down, 2) + std::string("\0\0", 2));
}

inline std::string exifSegment(uint32_t orientation, bool intel) {
  auto number = [&](uint32_t value, int bytes) {
    return intel ? littleEndian(value, bytes) : bigEndian(value, bytes);
  };
  std::string tiff = intel ? std::string("II*\0", 4) : std::string("MM\0*", 4);
  tiff += number(8, 4) + number(1, 2);
  tiff += number(0x0112, 2) + number(3, 2) + number(1, 4) + number(orientation, 2) + number(0, 2);
  tiff += number(0, 4);
  return jpegSegment(0xE1, std::string("Exif\0\0", 6) + tiff);
}

// A JPEG with `segments` before its baseline frame header, and a scan after it.
inline std::string jpegPhoto(uint32_t width, uint32_t height, const std::string& segments = "") {
  return std::string("\xFF\xD8", 2) + segments +
         jpegSegment(0xC0, std::string("\x08", 1) + bigEndian(height, 2) + bigEndian(width, 2) +
                               std::string("\x01\x01\x11\x00", 4)) +
         jpegSegment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) +
         std::string("\0\xFF\xD9", 3);
}

// The family of the document tests with photos, in a fresh folder that the test runs in: Kit's
// a PNG of 100 by 100 pixels, Tom's a JPEG of 200 by 100 in a folder, Mia without one.
struct PhotoFamily : Family {
  TempFolder folder;
  PhotoSource photos;

  PhotoFamily() {
    mkdir("photos", 0777);
    writeFile("kit.png", pngPhoto(100, 100));
    writeFile("photos/tom.jpg", jpegPhoto(200, 100));
    kit.setImage("kit.png");
    tom.setImage("photos/tom.jpg");
  }

  ViewSettings settings(bool compress = false, const char* restriction = "") {
    return {&kit, compress, parseBranch(restriction), &photos};
  }
};

}  // namespace lynxvale_testing

#endif  // LYNXVALE_DOCUMENT_PHOTO_TEST_PHOTOS_H_
