// JPEG's markers up to its frame header (with JFIF's density and Exif's orientation and
// resolution on the way), PNG's IHDR chunk and GIF's logical screen.
#include "document/photo/photo_facts.h"

#include <utility>

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

uint32_t bigEndian16(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at]) << 8 |
                               static_cast<unsigned char>(bytes[at + 1]));
}

uint32_t bigEndian32(std::string_view bytes, size_t at) {
  return bigEndian16(bytes, at) << 16 | bigEndian16(bytes, at + 2);
}

// The numbers of a TIFF structure (Exif's) in the byte order its header gives.
class TiffReader {
 public:
  explicit TiffReader(std::string_view tiff) : tiff_(tiff) {}

  bool readHeader() {
    if (tiff_.size() < 8) return false;
    if (tiff_.substr(0, 4) == std::string_view("II*\0", 4)) {
      little_ = true;
    } else if (tiff_.substr(0, 4) != std::string_view("MM\0*", 4)) {
      return false;
    }
    return true;
  }
  bool has(size_t at, size_t count) const {
    return at <= tiff_.size() && count <= tiff_.size() - at;
  }
  uint32_t u16(size_t at) const {
    uint32_t value = bigEndian16(tiff_, at);
    return little_ ? (value >> 8 | (value & 0xFF) << 8) : value;
  }
  uint32_t u32(size_t at) const {
    return little_ ? (u16(at + 2) << 16 | u16(at)) : (u16(at) << 16 | u16(at + 2));
  }
  // A RATIONAL at `at` as a whole number, or 0 when it is none.
  uint32_t rational(size_t at) const {
    if (!has(at, 8)) return 0;
    uint32_t denominator = u32(at + 4);
    return denominator == 0 ? 0 : u32(at) / denominator;
  }

 private:
  std::string_view tiff_;
  bool little_ = false;
};

// Exif's first directory: the orientation, and the resolution where JFIF gave none. Damage in
// the Exif data leaves the facts it did not reach as they were: the picture still shows.
void readExif(std::string_view tiff, PhotoFacts* facts, bool densityGiven) {
  TiffReader reader(tiff);
  if (!reader.readHeader()) return;
  size_t directory = reader.u32(4);
  if (!reader.has(directory, 2)) return;
  uint32_t entries = reader.u16(directory);
  uint32_t across = 0;
  uint32_t down = 0;
  for (uint32_t index = 0; index < entries; ++index) {
    size_t entry = directory + 2 + size_t{index} * 12;
    if (!reader.has(entry, 12)) break;
    uint32_t tag = reader.u16(entry);
    uint32_t type = reader.u16(entry + 2);
    if (tag == 0x0112 && type == 3) {
      uint32_t orientation = reader.u16(entry + 8);
      if (orientation >= 1 && orientation <= 8)
        facts->orientation = static_cast<uint8_t>(orientation);
    } else if ((tag == 0x011A || tag == 0x011B) && type == 5) {
      (tag == 0x011A ? across : down) = reader.rational(reader.u32(entry + 8));
    }
  }
  if (!densityGiven && across > 0 && down > 0) {
    facts->densityAcross = across;
    facts->densityDown = down;
  }
}

bool isFrameHeader(unsigned marker) {
  // SOF0 to SOF15, but for DHT (C4), JPG (C8) and DAC (CC), which share the range.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool readJpeg(std::string_view bytes, PhotoFacts* facts, std::string* why) {
  bool densityGiven = false;
  size_t at = 2;
  for (;;) {
    // Fill bytes 0xFF may stand before a marker.
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF &&
           at + 1 < bytes.size() && static_cast<unsigned char>(bytes[at + 1]) == 0xFF) {
      ++at;
    }
    if (at + 2 > bytes.size()) {
      *why = "its header is cut short";
      return false;
    }
    if (static_cast<unsigned char>(bytes[at]) != 0xFF) {
      *why = "its header is damaged";
      return false;
    }
    unsigned marker = static_cast<unsigned char>(bytes[at + 1]);
    at += 2;
    // Markers without a segment.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x00) {
      *why = "it has no frame header";
      return false;
    }
    if (at + 2 > bytes.size()) {
      *why = "its header is cut short";
      return false;
    }
    size_t length = bigEndian16(bytes, at);
    if (length < 2) {
      *why = "its header is damaged";
      return false;
    }
    if (length > bytes.size() - at) {
      *why = "its header is cut short";
      return false;
    }
    std::string_view segment = bytes.substr(at + 2, length - 2);
    at += length;
    if (isFrameHeader(marker)) {
      if (segment.size() < 6) {
        *why = "its frame header is damaged";
        return false;
      }
      facts->height = bigEndian16(segment, 1);
      facts->width = bigEndian16(segment, 3);
      if (facts->width == 0 || facts->height == 0) {
        *why = "its frame header gives no size";
        return false;
      }
      return true;
    }
    if (marker == 0xE0 && segment.size() >= 12 &&
        segment.substr(0, 5) == std::string_view("JFIF\0", 5)) {
      uint32_t across = bigEndian16(segment, 8);
      uint32_t down = bigEndian16(segment, 10);
      if (across > 0 && down > 0) {
        facts->densityAcross = across;
        facts->densityDown = down;
        densityGiven = true;
      }
    } else if (marker == 0xE1 && segment.substr(0, 6) == std::string_view("Exif\0\0", 6)) {
      readExif(segment.substr(6), facts, densityGiven);
    }
  }
}

bool readPng(std::string_view bytes, PhotoFacts* facts, std::string* why) {
  if (bytes.size() < 33) {
    *why = "its header is cut short";
    return false;
  }
  if (bigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") {
    *why = "its header is damaged";
    return false;
  }
  facts->width = bigEndian32(bytes, 16);
  facts->height = bigEndian32(bytes, 20);
  unsigned depth = static_cast<unsigned char>(bytes[24]);
  unsigned colour = static_cast<unsigned char>(bytes[25]);
  // The depths each colour type allows.
  bool depthFits =
      (colour == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
      (colour == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
      ((colour == 2 || colour == 4 || colour == 6) && (depth == 8 || depth == 16));
  if (facts->width == 0 || facts->height == 0 || facts->width > 0x7FFFFFFF ||
      facts->height > 0x7FFFFFFF || !depthFits) {
    *why = "its header is damaged";
    return false;
  }
  return true;
}

bool readGif(std::string_view bytes, PhotoFacts* facts, std::string* why) {
  if (bytes.size() < 13) {
    *why = "its header is cut short";
    return false;
  }
  auto little16 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  facts->width = little16(6);
  facts->height = little16(8);
  unsigned flags = static_cast<unsigned char>(bytes[10]);
  size_t colourTable = (flags & 0x80) != 0 ? 3 * (size_t{2} << (flags & 7)) : 0;
  if (facts->width == 0 || facts->height == 0) {
    *why = "its header gives no size";
    return false;
  }
  if (bytes.size() < 13 + colourTable + 1) {
    *why = "its header is cut short";
    return false;
  }
  return true;
}

}  // namespace

double PhotoFacts::aspect() const {
  double across = width;
  double down = height;
  if (densityAcross > 0 && densityDown > 0) {
    across /= densityAcross;
    down /= densityDown;
  }
  if (orientation >= 5) std::swap(across, down);
  return across / down;
}

const char* PhotoFacts::mediaType() const {
  switch (kind) {
    case PhotoKind::kJpeg:
      return "image/jpeg";
    case PhotoKind::kPng:
      return "image/png";
    case PhotoKind::kGif:
      break;
  }
  return "image/gif";
}

const char* PhotoFacts::extension() const { return mediaType() + 6; }

const char* PhotoFacts::kindName() const {
  switch (kind) {
    case PhotoKind::kJpeg:
      return "JPEG";
    case PhotoKind::kPng:
      return "PNG";
    case PhotoKind::kGif:
      break;
  }
  return "GIF";
}

bool readPhotoFacts(std::string_view bytes, PhotoFacts* facts, std::string* why) {
  *facts = PhotoFacts{};
  why->clear();
  if (bytes.substr(0, 3) == "\xFF\xD8\xFF") {
    facts->kind = PhotoKind::kJpeg;
    return readJpeg(bytes, facts, why);
  }
  if (bytes.substr(0, 8) == kPngSignature) {
    facts->kind = PhotoKind::kPng;
    return readPng(bytes, facts, why);
  }
  if (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a") {
    facts->kind = PhotoKind::kGif;
    return readGif(bytes, facts, why);
  }
  return false;
}
