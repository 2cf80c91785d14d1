// The photos of a run: each cat's photo found beside the data file that named it, checked once
// and warned about once, and its bytes read when a document takes them.
#ifndef LYNXVALE_DOCUMENT_PHOTO_PHOTO_SOURCE_H_
#define LYNXVALE_DOCUMENT_PHOTO_PHOTO_SOURCE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/photo/photo_facts.h"

struct CatRecord;

// A photo file found and checked: a JPEG, PNG or GIF whose header reads.
struct Photo {
  std::string path;  // the file, as it was found
  PhotoFacts facts;
  uint64_t size = 0;  // its bytes when it was checked
};

// A photo file larger than this is not read: no photo is, and it would be held whole.
constexpr uint64_t kMostPhotoBytes = uint64_t{256} << 20;

// Finds and checks the photos that pictures ask for. A photo is looked for beside the data file
// whose IMAGE statement named it, then from the current folder (as written); an absolute name
// only as written. Each file is checked once a run however many pictures and documents show it;
// what cannot be shown is warned about once, through `pf`, and never changes the exit code.
//
// Memory: the facts of every photo are kept for the run, the bytes of one photo at a time: the
// last read. A photo is checked by its header (its first bytes), and read whole when a document
// takes its bytes as it is made, so that a document of many photos holds, beside itself, no
// more than one of them, and each photo is read once for each document that shows it.
class PhotoSource {
 public:
  PhotoSource();
  ~PhotoSource();
  PhotoSource(const PhotoSource&) = delete;
  PhotoSource& operator=(const PhotoSource&) = delete;

  // The photo of `cat` for a picture, or null when the template's picture stays: the cat is an
  // unknown parent or has no image, or its image cannot be read or is no JPEG, PNG or GIF.
  // REQUIRES: `cat` is a record of the database, which lives as long as this source.
  const Photo* photoOf(const CatRecord* cat);

  // The bytes of `photo`, read again unless they were the last read; valid until the next
  // call. Null when the file no longer reads as the photo that was checked (gone, changed):
  // `lateFailure` then says why, and the document being made must not be saved.
  const std::string* bytesOf(const Photo& photo);

  // Why a photo could not be read again since the last `forgetLateFailure`, or empty.
  const std::string& lateFailure() const { return lateFailure_; }
  void forgetLateFailure() { lateFailure_.clear(); }

 private:
  // What came of a name in a data file: the photo, or null once warned about.
  using Found = const Photo*;

  Found find(const CatRecord* cat);
  void warn(const CatRecord* cat, const std::string& text);

  std::map<std::pair<std::string, std::string>, Found> byImage_;  // (data file, image)
  std::map<std::string, std::unique_ptr<Photo>> byPath_;          // null: warned about
  std::set<const CatRecord*> warnedCats_;
  const Photo* held_ = nullptr;
  std::string heldBytes_;
  std::string lateFailure_;
};

#endif  // LYNXVALE_DOCUMENT_PHOTO_PHOTO_SOURCE_H_
