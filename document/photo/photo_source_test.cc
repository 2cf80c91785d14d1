// Tests of finding photos: beside the data file, from the current folder, as written; each file
// checked and warned about once; bytes read again, and a photo that changed meanwhile.
#include "document/photo/photo_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "document/photo/test_photos.h"
#include "fileio/test_support.h"
#include "pedigree/data_reader.h"
#include "pedigree/database.h"

namespace {

using namespace lynxvale_testing;

class PhotoSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    mkdir("data", 0777);
    mkdir("data/photos", 0777);
    mkdir("folder.jpg", 0777);
    writeFile("data/tom.png", pngPhoto(30, 40));
    writeFile("tom.png", gifPhoto(1, 1));  // beside the data file wins
    writeFile("data/photos/max.jpg", jpegPhoto(8, 8));
    writeFile("kit.gif", gifPhoto(5, 3));  // from the current folder
    writeFile(folder_.path() + "/abs.png", pngPhoto(2, 2));
    writeFile("notes.jpg", "Tom's best side");
    writeFile("data/cut.jpg", jpegPhoto(8, 8).substr(0, 9));
    // A frame header after 320 KiB of comments, beyond the first bytes that a check reads.
    std::string comments;
    for (int count = 0; count < 5; ++count) comments += jpegSegment(0xFE, std::string(65533, 'c'));
    writeFile("data/deep.jpg", jpegPhoto(640, 480, comments));
    writeFile("data/cats.txt",
              "IMAGE unknown.png\n"
              "CAT Tom, IMAGE tom.png\nCAT Max, IMAGE photos/max.jpg\nCAT Kit, IMAGE kit.gif\n"
              "CAT Abs, IMAGE " +
                  folder_.path() +
                  "/abs.png\n"
                  "CAT Gone, IMAGE gone.jpg\nCAT Lost, IMAGE gone.jpg\nCAT Notes, IMAGE notes.jpg\n"
                  "CAT Cut, IMAGE cut.jpg\nCAT Folder, IMAGE folder.jpg\nCAT Plain\n"
                  "CAT Deep, IMAGE deep.jpg\n");
    initDatabase();
    readPedigreeFile("data/cats.txt", true);
  }

  TempFolder folder_;
};

TEST_F(PhotoSourceTest, FindsChecksAndWarnsOnce) {
  static const struct {
    const char* cat;
    const char* path;  // null: no photo
    const char* warning;
  } cases[] = {
      {"Tom", "data/tom.png", ""},
      {"Max", "data/photos/max.jpg", ""},
      {"Kit", "kit.gif", ""},
      {"Deep", "data/deep.jpg", ""},
      {"Gone", nullptr, "\nPhoto of Gone: gone.jpg cannot be read (No such file or directory)\n"},
      // Another cat's name for a file already warned about.
      {"Lost", nullptr, ""},
      {"Notes", nullptr, "\nPhoto of Notes: notes.jpg is no JPEG, PNG or GIF picture\n"},
      {"Cut", nullptr,
       "\nPhoto of Cut: cut.jpg cannot be read as a JPEG picture (its header is cut short)\n"},
      {"Folder", nullptr, "\nPhoto of Folder: folder.jpg cannot be read (Is a directory)\n"},
      {"Plain", nullptr, "\nPhoto of Plain: no IMAGE in the data\n"},
      {"Unknown Sire", nullptr, "\nPhoto of Unknown Sire: it stands for a parent nobody knows\n"},
  };
  PhotoSource source;
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      Screen screen;
      const Photo* photo = source.photoOf(findCat(c.cat));
      EXPECT_EQ(photo == nullptr ? "" : photo->path, c.path == nullptr ? "" : c.path) << c.cat;
      EXPECT_EQ(screen.text(), round == 0 ? c.warning : "") << c.cat;
    }
  }
  const Photo* absolute = source.photoOf(findCat("Abs"));
  ASSERT_NE(absolute, nullptr);
  EXPECT_EQ(absolute->path, folder_.path() + "/abs.png");
  const Photo* tom = source.photoOf(findCat("Tom"));
  EXPECT_EQ(tom->facts, (PhotoFacts{PhotoKind::kPng, 30, 40, 1, 0, 0}));
  EXPECT_EQ(tom->size, pngPhoto(30, 40).size());
  const Photo* deep = source.photoOf(findCat("Deep"));
  EXPECT_EQ(deep->facts, (PhotoFacts{PhotoKind::kJpeg, 640, 480, 1, 0, 0}));
  EXPECT_EQ(deep->size, readFile("data/deep.jpg").size());
}

TEST_F(PhotoSourceTest, ReadsBytesAgainAndNoticesAChange) {
  PhotoSource source;
  const Photo* tom = source.photoOf(findCat("Tom"));
  const Photo* kit = source.photoOf(findCat("Kit"));
  ASSERT_NE(tom, nullptr);
  ASSERT_NE(kit, nullptr);
  // Kit's bytes are held since they were checked; Tom's are read again.
  writeFile("kit.gif", "changed after the check");
  EXPECT_EQ(*source.bytesOf(*kit), gifPhoto(5, 3));
  EXPECT_EQ(*source.bytesOf(*tom), pngPhoto(30, 40));
  EXPECT_EQ(source.lateFailure(), "");
  EXPECT_EQ(source.bytesOf(*kit), nullptr);
  EXPECT_EQ(source.lateFailure(), "photo kit.gif changed while the document was made");
  // The same picture in more bytes is a change too: the document announced their number.
  source.forgetLateFailure();
  writeFile("kit.gif", gifPhoto(5, 3) + "more bytes of the same picture");
  EXPECT_EQ(source.bytesOf(*kit), nullptr);
  EXPECT_EQ(source.lateFailure(), "photo kit.gif changed while the document was made");
  source.forgetLateFailure();
  writeFile("kit.gif", gifPhoto(5, 3));
  EXPECT_EQ(*source.bytesOf(*kit), gifPhoto(5, 3));
  std::remove("data/tom.png");
  EXPECT_EQ(source.bytesOf(*tom), nullptr);
  EXPECT_EQ(source.lateFailure(),
            "photo data/tom.png cannot be read again (No such file or directory)");
}

}  // namespace
