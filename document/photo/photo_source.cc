// Finding a photo by the rules of its data file, checking it once, and reading it again.
#include "document/photo/photo_source.h"

#include <cstring>

#include "fileio/load_save.h"
#include "myio/output.h"
#include "pedigree/database.h"

namespace {

// A photo is checked by its first bytes: its header lies there, but for a JPEG whose frame header
// follows large metadata (Exif thumbnails, colour profiles), which is then read whole.
constexpr uint64_t kPhotoHeaderBytes = 256 << 10;

// The folder part of a file name with its '/', or empty for a name without one.
std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

PhotoSource::PhotoSource() = default;
PhotoSource::~PhotoSource() = default;

void PhotoSource::warn(const CatRecord* cat, const std::string& text) {
  pf("\n");
  pf("Photo of %s: %s", cat->name(), text.c_str());
  pf("\n");
}

const Photo* PhotoSource::photoOf(const CatRecord* cat) {
  if (isUnknownCat(cat) || cat->image()[0] == '\0') {
    if (warnedCats_.insert(cat).second) {
      warn(cat, cat->image()[0] == '\0' ? "no IMAGE in the data"
                                        : "it stands for a parent nobody knows");
    }
    return nullptr;
  }
  auto key = std::make_pair(std::string(cat->imageDataFile()), std::string(cat->image()));
  auto known = byImage_.find(key);
  if (known != byImage_.end()) return known->second;
  Found found = find(cat);
  byImage_.emplace(std::move(key), found);
  return found;
}

PhotoSource::Found PhotoSource::find(const CatRecord* cat) {
  std::string image = cat->image();
  std::string path = image;
  if (image[0] != '/') {
    std::string beside = folderOf(cat->imageDataFile()) + image;
    if (fileExists(beside.c_str())) path = beside;
  }
  // Another name for a file already checked (or warned about) finds it again.
  auto checked = byPath_.find(path);
  if (checked != byPath_.end()) return checked->second.get();
  std::unique_ptr<Photo>& entry = byPath_[path];
  std::string bytes;
  uint64_t size = 0;
  int error = readFileStart(path.c_str(), kMostPhotoBytes, kPhotoHeaderBytes, &bytes, &size);
  auto photo = std::make_unique<Photo>();
  std::string why;
  bool read = error == 0 && readPhotoFacts(bytes, &photo->facts, &why);
  if (error == 0 && !read && !why.empty() && bytes.size() < size) {
    error = readFileWhole(path.c_str(), kMostPhotoBytes, &bytes);
    size = bytes.size();
    read = error == 0 && readPhotoFacts(bytes, &photo->facts, &why);
  }
  if (error != 0) {
    warn(cat, image + " cannot be read (" + std::strerror(error) + ")");
    return nullptr;
  }
  if (!read) {
    warn(cat, why.empty() ? image + " is no JPEG, PNG or GIF picture"
                          : image + " cannot be read as a " + photo->facts.kindName() +
                                " picture (" + why + ")");
    return nullptr;
  }
  photo->path = path;
  photo->size = size;
  // A photo read whole is likely to be taken at once: its bytes stay until another's are read.
  if (bytes.size() == size) {
    held_ = photo.get();
    heldBytes_ = std::move(bytes);
  }
  entry = std::move(photo);
  return entry.get();
}

const std::string* PhotoSource::bytesOf(const Photo& photo) {
  if (held_ == &photo) return &heldBytes_;
  held_ = nullptr;
  int error = readFileWhole(photo.path.c_str(), kMostPhotoBytes, &heldBytes_);
  PhotoFacts facts;
  std::string why;
  if (error != 0) {
    lateFailure_ = "photo " + photo.path + " cannot be read again (" + std::strerror(error) + ")";
    return nullptr;
  }
  // The document already holds the frame fitted to what was checked.
  if (heldBytes_.size() != photo.size || !readPhotoFacts(heldBytes_, &facts, &why) ||
      !(facts == photo.facts)) {
    lateFailure_ = "photo " + photo.path + " changed while the document was made";
    heldBytes_.clear();
    return nullptr;
  }
  held_ = &photo;
  return &heldBytes_;
}
