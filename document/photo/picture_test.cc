// Tests of pictures marked for photos: the alternative text as a placeholder, the fit, and the
// encodings of a photo's bytes.
#include "document/photo/picture.h"

#include <gtest/gtest.h>

#include "document/family_fixture.h"
#include "document/photo/test_photos.h"

namespace {

using namespace lynxvale_testing;

TEST(ReadAlternativeText, OnePlaceholderOfTheImageMarksAPicture) {
  Family family;
  family.kit.setImage("kit.jpg");
  family.tom.setImage("tom & me.png");
  static const struct {
    const char* text;
    bool compress;
    const char* restriction;
    bool marked;
    const char* cat;        // whose photo: empty when none
    const char* rewritten;  // null: left as it is
  } cases[] = {
      {"#I#", false, "", true, "Kit", "ki "},
      {"#I        #", true, "", true, "Kit", "kit.jpg"},
      {" \t#SI_          #\n", false, "", true, "Tom", " \ttom & me.png   \n"},
      {"#dsi#", false, "", true, "Unknown Sire", "     "},
      {"#NI#", false, "", true, "Kit", "kit "},
      {"#I|@@@#", false, "", true, "Kit", "   kit "},
      {"#SI#", false, "D", true, "", nullptr},
      {"#SI#", true, "D", true, "", ""},
      {"#DI#", false, "D", true, "Mia", "    "},
      {"#IN#", false, "", false, "", nullptr},
      {"#N#", false, "", false, "", nullptr},
      {"Photo #I#", false, "", false, "", nullptr},
      {"#I# #I#", false, "", false, "", nullptr},
      {"#I", false, "", false, "", nullptr},
      {"#", false, "", false, "", nullptr},
      {"", false, "", false, "", nullptr},
      {"Honey Bee", false, "", false, "", nullptr},
  };
  for (const auto& c : cases) {
    ViewSettings settings{&family.kit, c.compress, parseBranch(c.restriction)};
    PictureRequest request = readAlternativeText(c.text, settings);
    EXPECT_EQ(request.marked, c.marked) << c.text;
    EXPECT_FALSE(request.missingCat) << c.text;
    EXPECT_STREQ(request.cat == nullptr ? "" : request.cat->name(), c.cat) << c.text;
    EXPECT_EQ(request.rewrite, c.rewritten != nullptr) << c.text;
    if (c.rewritten != nullptr) {
      EXPECT_EQ(request.text, c.rewritten) << c.text;
    }
  }
  EXPECT_TRUE(readAlternativeText("#SI#", ViewSettings{}).missingCat);
  EXPECT_FALSE(readAlternativeText("Tom", ViewSettings{}).missingCat);
}

TEST(FitPhoto, LargestSizeWithTheShownAspectCentred) {
  static const struct {
    double width, height;
    PhotoFacts facts;
    PhotoFit fit;
  } cases[] = {
      {400, 300, {PhotoKind::kPng, 100, 100}, {300, 300, 50, 0}},
      {300, 400, {PhotoKind::kPng, 100, 100}, {300, 300, 0, 50}},
      {400, 300, {PhotoKind::kJpeg, 800, 600}, {400, 300, 0, 0}},
      {300, 400, {PhotoKind::kJpeg, 800, 600}, {300, 225, 0, 87.5}},
      // Turned a quarter by Exif: shown as 600 by 800.
      {300, 400, {PhotoKind::kJpeg, 800, 600, 6}, {300, 400, 0, 0}},
      // Pixels twice as high as wide.
      {400, 400, {PhotoKind::kJpeg, 100, 100, 1, 144, 72}, {200, 400, 100, 0}},
  };
  for (const auto& c : cases) {
    PhotoFit fit = fitPhoto(c.width, c.height, c.facts);
    EXPECT_DOUBLE_EQ(fit.width, c.fit.width);
    EXPECT_DOUBLE_EQ(fit.height, c.fit.height);
    EXPECT_DOUBLE_EQ(fit.left, c.fit.left);
    EXPECT_DOUBLE_EQ(fit.top, c.fit.top);
  }
}

TEST(FitPhoto, LengthsAreWrittenInTheirUnitAndReadBack) {
  EXPECT_EQ(writeLength(1.5, "cm"), "1.5cm");
  EXPECT_EQ(writeLength(2, "in"), "2in");
  EXPECT_EQ(writeLength(151.25, ""), "151.25");
  EXPECT_EQ(writeLength(1.23456789, "mm"), "1.2346mm");
  // A frame of an absurd size is written in full, not cut off or filled with noise.
  for (double value : {1e300, 1.7976931348623157e308}) {
    Length length;
    ASSERT_TRUE(readLength(writeLength(value, "cm"), &length));
    EXPECT_EQ(length.value, value);
    EXPECT_EQ(length.unit, "cm");
  }
}

TEST(PhotoEncodings, Base64HexAndAttributes) {
  static const struct {
    const char* bytes;
    const char* base64;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    std::string out = "<";
    appendBase64(c.bytes, &out);
    EXPECT_EQ(out, std::string("<") + c.base64) << c.bytes;
  }
  // A photo's bytes written later take exactly the room they announce, at every line's end.
  PhotoFamily family;
  for (size_t length : {64, 65, 127, 128, 129, 1000}) {
    std::string name = "photo" + std::to_string(length) + ".png";
    std::string bytes = pngPhoto(10, 10);
    bytes.resize(length, '\0');
    writeFile(name, bytes);
    family.kit.setImage(name.c_str());
    const Photo* photo = family.photos.photoOf(&family.kit);
    ASSERT_NE(photo, nullptr) << length;
    for (PhotoEncoding encoding : {PhotoEncoding::kBase64, PhotoEncoding::kHex}) {
      PhotoBytes later(family.photos, *photo, encoding);
      std::string out;
      later.appendTo(&out);
      EXPECT_EQ(out.size(), later.size()) << length;
    }
  }
  std::string attribute;
  appendAttributeText("Tom & \"Mia\" <'Kit'>", &attribute);
  EXPECT_EQ(attribute, "Tom &amp; &quot;Mia&quot; &lt;&#39;Kit&#39;&gt;");
}

}  // namespace
