// Tests of the photo headers: the kinds, sizes, turns and densities read, and the damage found.
#include "document/photo/photo_facts.h"

#include <gtest/gtest.h>

#include "document/photo/test_photos.h"

namespace {

using namespace lynxvale_testing;

TEST(ReadPhotoFacts, KindSizeTurnAndDensity) {
  static const struct {
    const char* name;
    std::string bytes;
    PhotoFacts facts;
    double aspect;
  } cases[] = {
      {"png", pngPhoto(300, 400), {PhotoKind::kPng, 300, 400, 1, 0, 0}, 0.75},
      {"gif", gifPhoto(64, 32), {PhotoKind::kGif, 64, 32, 1, 0, 0}, 2.0},
      {"jpeg", jpegPhoto(640, 480), {PhotoKind::kJpeg, 640, 480, 1, 0, 0}, 4.0 / 3},
      {"jfif density",
       jpegPhoto(200, 100, jfifSegment(72, 144)),
       {PhotoKind::kJpeg, 200, 100, 1, 72, 144},
       4.0},
      {"exif turned, Intel",
       jpegPhoto(640, 480, exifSegment(6, true)),
       {PhotoKind::kJpeg, 640, 480, 6, 0, 0},
       0.75},
      {"exif upright, Motorola",
       jpegPhoto(640, 480, jfifSegment(1, 1) + exifSegment(3, false)),
       {PhotoKind::kJpeg, 640, 480, 3, 1, 1},
       4.0 / 3},
      {"exif orientation out of range",
       jpegPhoto(640, 480, exifSegment(9, true)),
       {PhotoKind::kJpeg, 640, 480, 1, 0, 0},
       4.0 / 3},
      {"damaged exif",
       jpegPhoto(10, 10, jpegSegment(0xE1, std::string("Exif\0\0MM\0*\xFF\xFF", 12))),
       {PhotoKind::kJpeg, 10, 10, 1, 0, 0},
       1.0},
      {"fill bytes and a progressive frame",
       std::string("\xFF\xD8\xFF\xFF", 4) +
           jpegSegment(0xC2, std::string("\x08\x00\x02\x00\x03\x01", 6)).substr(1),
       {PhotoKind::kJpeg, 3, 2, 1, 0, 0},
       1.5},
  };
  for (const auto& c : cases) {
    PhotoFacts facts;
    std::string why;
    EXPECT_TRUE(readPhotoFacts(c.bytes, &facts, &why)) << c.name << ": " << why;
    EXPECT_EQ(facts, c.facts) << c.name;
    EXPECT_DOUBLE_EQ(facts.aspect(), c.aspect) << c.name;
  }
}

TEST(ReadPhotoFacts, NoPhotoOrADamagedHeader) {
  std::string png = pngPhoto(3, 4);
  std::string badDepth = png;
  badDepth[24] = 3;
  std::string jpeg = jpegPhoto(3, 4);
  static const struct {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"text", "CAT Tom", ""},
      {"empty", "", ""},
      {"html", "<html>", ""},
      {"png cut", png.substr(0, 20), "its header is cut short"},
      {"png depth", badDepth, "its header is damaged"},
      {"png of no width", pngPhoto(0, 4), "its header is damaged"},
      {"jpeg cut in a segment", jpeg.substr(0, 10), "its header is cut short"},
      {"jpeg cut after a segment", std::string("\xFF\xD8\xFF", 3), "its header is cut short"},
      {"jpeg without a frame", std::string("\xFF\xD8\xFF\xD9", 4), "it has no frame header"},
      {"jpeg scan first", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), "it has no frame header"},
      {"jpeg junk between", std::string("\xFF\xD8\xFF\xE0\x00\x02junk", 10),
       "its header is damaged"},
      {"jpeg of no size", jpegPhoto(0, 4), "its frame header gives no size"},
      {"gif cut", gifPhoto(3, 4).substr(0, 12), "its header is cut short"},
      {"gif without its colours", "GIF87a" + littleEndian(3, 2) + littleEndian(4, 2) + "\x87",
       "its header is cut short"},
  };
  for (const auto& c : cases) {
    PhotoFacts facts;
    std::string why = "left over";
    EXPECT_FALSE(readPhotoFacts(c.bytes, &facts, &why)) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
  }
}

}  // namespace
