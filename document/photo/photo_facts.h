// What a photo's header says of it, read without decoding the picture: whether it is a JPEG,
// PNG or GIF, its size in pixels, and for a JPEG the turn and the pixel density it asks for.
#ifndef LYNXVALE_DOCUMENT_PHOTO_PHOTO_FACTS_H_
#define LYNXVALE_DOCUMENT_PHOTO_PHOTO_FACTS_H_

#include <cstdint>
#include <string>
#include <string_view>

enum class PhotoKind : uint8_t { kJpeg, kPng, kGif };

struct PhotoFacts {
  PhotoKind kind = PhotoKind::kPng;
  uint32_t width = 0;  // in pixels, as stored; never 0
  uint32_t height = 0;
  // Exif's orientation, 1 to 8 (1 when not given): 5 to 8 show the picture turned a quarter,
  // so that its stored width is shown upright.
  uint8_t orientation = 1;
  // Pixels per unit across and down, in one unit whatever it is; both 0 when not given. Only
  // their ratio counts: unequal densities stretch the shown picture.
  uint32_t densityAcross = 0;
  uint32_t densityDown = 0;

  bool operator==(const PhotoFacts&) const = default;

  // The width over the height of the picture as shown: turned by its orientation and drawn at
  // its densities.
  double aspect() const;
  // The media type ("image/jpeg") and the usual extension of a file of its kind ("jpeg").
  const char* mediaType() const;
  const char* extension() const;
  // The kind's name for messages ("JPEG").
  const char* kindName() const;
};

// Reads the facts from the photo's first bytes (the whole file will do). Returns false when the
// bytes are no JPEG, PNG or GIF: `why` is then empty when they begin like none of them, or
// says what is wrong with a header that does ("its header is cut short"), with `facts->kind`
// the kind it began like.
bool readPhotoFacts(std::string_view bytes, PhotoFacts* facts, std::string* why);

#endif  // LYNXVALE_DOCUMENT_PHOTO_PHOTO_FACTS_H_
