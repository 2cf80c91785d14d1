// The compound file: header, FAT with DIFAT, directory, mini FAT and mini stream. Every chain
// is checked as it is followed: a sector outside the file, a chain that comes back to a sector
// it passed, or one that ends before its stream does is damage, never a crash or a hang.
#include "document/doc/compound_file.h"

#include <cstring>

namespace {

// The eight bytes a compound file begins with; hasSignature compares them, and open rejects any
// file that lacks them.
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Ends a chain in the FAT or the mini FAT. In the header's first-mini-FAT field (0x3C) it means
// the file has no mini FAT.
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
// In a directory entry's sibling or child link, it means no entry is linked there.
constexpr uint32_t kNoStream = 0xFFFFFFFF;
// The header lists the first 109 FAT sectors from 0x4C on: 0x4C + 4 * 109 = 512, the end of the
// header.
constexpr uint32_t kHeaderDifatEntries = 109;
// Mini sectors are 1 << 6 = 64 bytes. open accepts only headers that give this shift.
constexpr uint32_t kMiniShift = 6;
constexpr uint32_t kEntrySize = 128;
constexpr uint8_t kStreamEntry = 2;
constexpr uint8_t kRootEntry = 5;

uint32_t littleEndian32(const unsigned char* at) {
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

uint16_t littleEndian16(const unsigned char* at) {
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// Folds only ASCII a to z; every other code unit is compared as it is.
char32_t upper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; }

}  // namespace

// Walks on while the next sector of the stream starts where this one ends in the file. Example
// with 512-byte sectors and offset 10: the first sector gives 502 bytes, and each adjacent sector
// after it adds 512. The total is capped at the stream's end, because the last sector can hold
// slack past size_.
uint32_t CompoundStream::contiguous(uint32_t offset) const {
  uint32_t sectorSize = 1u << shift_;
  uint32_t sector = offset >> shift_;
  uint32_t length = sectorSize - (offset & (sectorSize - 1));
  while (sector + 1 < starts_.size() && starts_[sector + 1] == starts_[sector] + sectorSize) {
    ++sector;
    length += sectorSize;
  }
  uint32_t left = size_ - offset;
  return length < left ? length : left;
}

// The bounds are checked before anything is copied, in a form that cannot overflow: size_ - offset
// is taken only after offset <= size_ holds. Each pass copies up to the end of one sector, mapped
// by fileOffset. Example: offset 500, length 30, 512-byte sectors: 12 bytes, then 18 from the next
// sector's start.
bool CompoundStream::read(const unsigned char* file, uint32_t offset, uint32_t length,
                          void* out) const {
  if (offset > size_ || length > size_ - offset) return false;
  auto* to = static_cast<unsigned char*>(out);
  while (length > 0) {
    uint32_t sectorSize = 1u << shift_;
    uint32_t inSector = sectorSize - (offset & (sectorSize - 1));
    uint32_t taken = inSector < length ? inSector : length;
    std::memcpy(to, file + fileOffset(offset), taken);
    to += taken;
    offset += taken;
    length -= taken;
  }
  return true;
}

bool CompoundFile::hasSignature(const unsigned char* bytes, size_t size) {
  return size >= sizeof kSignature && std::memcmp(bytes, kSignature, sizeof kSignature) == 0;
}

uint32_t CompoundFile::read32(uint32_t offset) const { return littleEndian32(bytes_ + offset); }

// Sector n starts at (n + 1) << shift_, after the 512-byte header. The sum is taken in 64 bits so
// a large sector cannot wrap past size_. Callers index their seen vectors only after this check,
// which keeps the sector below sectorCount_.
bool CompoundFile::sectorInFile(uint32_t sector, uint32_t bytesNeeded) const {
  return sector < sectorCount_ && uint64_t{sectorOffset(sector)} + bytesNeeded <= size_;
}

// The steps must run in this order: nextSector needs fatSectors_ from readDifat, the directory
// chain needs the FAT, and the mini stream's start and size come from the root entry.
bool CompoundFile::open(const unsigned char* bytes, size_t size, std::string* error) {
  bytes_ = bytes;
  size_ = size;
  if (size < 512 || !hasSignature(bytes, size)) {
    *error = "the file is too short for a compound file's header";
    return false;
  }
  uint16_t major = littleEndian16(bytes + 0x1A);
  uint16_t byteOrder = littleEndian16(bytes + 0x1C);
  uint16_t sectorShift = littleEndian16(bytes + 0x1E);
  uint16_t miniShift = littleEndian16(bytes + 0x20);
  // Only version 3 with 512-byte sectors or version 4 with 4096-byte sectors is accepted, and both
  // need 64-byte mini sectors.
  if (byteOrder != 0xFFFE ||
      !((major == 3 && sectorShift == 9) || (major == 4 && sectorShift == 12)) ||
      miniShift != kMiniShift) {
    *error = "the compound file's header is not one of version 3 or 4";
    return false;
  }
  shift_ = sectorShift;
  uint32_t sectorSize = 1u << shift_;
  // Counts only sectors that begin inside the file. Example: 2048 bytes at 512 gives 2047 / 512 =
  // 3 sectors, at offsets 512, 1024 and 1536. A file no longer than one sector has none.
  sectorCount_ = size > sectorSize ? static_cast<uint32_t>((size - 1) / sectorSize) : 0;
  miniCutoff_ = read32(0x38);

  // Header fields: 0x2C holds the number of FAT sectors, 0x44 the first DIFAT sector, and 0x48 the
  // DIFAT's sector count.
  if (!readDifat(read32(0x2C), read32(0x44), read32(0x48), error)) return false;
  if (!followChain(read32(0x30), kWholeChain, "the directory", &directory_, error)) return false;
  if (directory_.size() < kEntrySize) {
    *error = "the directory is empty";
    return false;
  }
  // Entry 0 is the root. Its type byte is at 0x42, and its child link at 0x4C is where findEntry
  // starts.
  uint32_t root = directory_.fileOffset(0);
  if (bytes_[root + 0x42] != kRootEntry) {
    *error = "the directory has no root entry";
    return false;
  }
  rootChild_ = read32(root + 0x4C);
  uint32_t firstMiniFat = read32(0x3C);
  if (firstMiniFat != kEndOfChain &&
      !followChain(firstMiniFat, kWholeChain, "the mini FAT", &miniFat_, error)) {
    return false;
  }
  // Only the low 32 bits of the root's size are read. The mini stream is followed for exactly that
  // many bytes, so followMiniChain can bound every mini sector by it.
  uint64_t miniSize = read32(root + 0x78);
  return followChain(read32(root + 0x74), miniSize, "the mini stream", &miniStream_, error);
}

bool CompoundFile::readDifat(uint32_t fatSectors, uint32_t firstDifat, uint32_t difatSectors,
                             std::string* error) {
  // A FAT can have no more sectors than the file holds. This bounds the loops below before any
  // table is read.
  if (fatSectors > sectorCount_) {
    *error = "the FAT is larger than the file";
    return false;
  }
  fatSectors_.clear();
  auto addFatSector = [&](uint32_t sector) {
    if (!sectorInFile(sector, 1u << shift_)) {
      *error = "a sector of the FAT lies outside the file";
      return false;
    }
    fatSectors_.push_back(sectorOffset(sector));
    return true;
  };
  for (uint32_t at = 0; at < fatSectors && at < kHeaderDifatEntries; ++at) {
    if (!addFatSector(read32(0x4C + 4 * at))) return false;
  }
  // The rest of the FAT's sectors are listed in DIFAT sectors, each ending with the next one.
  uint32_t perDifatSector = (1u << (shift_ - 2)) - 1;
  // Sized to sectorCount_; each index is used only after sectorInFile has passed.
  std::vector<bool> seen(sectorCount_);
  uint32_t difat = firstDifat;
  uint32_t difatRead = 0;
  while (fatSectors_.size() < fatSectors) {
    if (!sectorInFile(difat, 1u << shift_)) {
      *error = "the DIFAT leaves the file";
      return false;
    }
    // Reading more DIFAT sectors than the header declares is also reported as a loop.
    if (seen[difat] || difatRead == difatSectors) {
      *error = "the DIFAT loops";
      return false;
    }
    seen[difat] = true;
    ++difatRead;
    uint32_t base = sectorOffset(difat);
    for (uint32_t at = 0; at < perDifatSector && fatSectors_.size() < fatSectors; ++at) {
      if (!addFatSector(read32(base + 4 * at))) return false;
    }
    // The last slot of each DIFAT sector holds the next DIFAT sector.
    difat = read32(base + 4 * perDifatSector);
  }
  return true;
}

// Each FAT sector holds 1 << (shift_ - 2) entries. Example at 512 bytes: sector 300 is entry 44 of
// FAT sector 2, at byte 176.
bool CompoundFile::nextSector(uint32_t sector, uint32_t* next) const {
  uint32_t perSector = 1u << (shift_ - 2);
  uint32_t fatSector = sector / perSector;
  if (fatSector >= fatSectors_.size()) return false;
  *next = read32(fatSectors_[fatSector] + 4 * (sector % perSector));
  return true;
}

// With kWholeChain the walk runs to kEndOfChain and left is never reduced. Otherwise it stops once
// size bytes are covered, so no end marker is needed, and the last sector need only hold its
// remaining bytes inside the file.
bool CompoundFile::followChain(uint32_t first, uint64_t size, const std::string& what,
                               CompoundStream* stream, std::string* error) const {
  uint32_t sectorSize = 1u << shift_;
  stream->shift_ = shift_;
  stream->starts_.clear();
  // Rejects sizes the file cannot hold before any walking or allocating is done.
  if (size != kWholeChain && size > uint64_t{sectorCount_} * sectorSize) {
    *error = what + " is larger than the file";
    return false;
  }
  std::vector<bool> seen(sectorCount_);
  uint64_t left = size;
  uint32_t sector = first;
  while (size == kWholeChain ? sector != kEndOfChain : left > 0) {
    if (sector == kEndOfChain) {
      *error = "the chain of " + what + " ends before its stream does";
      return false;
    }
    uint32_t needed = left < sectorSize ? static_cast<uint32_t>(left) : sectorSize;
    // Any value that is no sector in the file ends here, including 0xFFFFFFFF or another marker
    // read from the FAT.
    if (!sectorInFile(sector, needed)) {
      *error = "the chain of " + what + " leaves the file";
      return false;
    }
    if (seen[sector]) {
      *error = "the chain of " + what + " loops";
      return false;
    }
    seen[sector] = true;
    stream->starts_.push_back(sectorOffset(sector));
    if (size != kWholeChain) left -= needed;
    // nextSector writes the next sector into `sector` itself. A FAT that does not cover the sector
    // is accepted only when a sized stream has just been filled.
    if (!nextSector(sector, &sector)) {
      if (size != kWholeChain && left == 0) break;
      *error = "the chain of " + what + " leaves the file";
      return false;
    }
  }
  // A whole chain's size is its sector count times the sector size. Example: two directory sectors
  // at shift 9 give 1024 bytes.
  stream->size_ = size == kWholeChain ? static_cast<uint32_t>(stream->starts_.size() << shift_)
                                      : static_cast<uint32_t>(size);
  return true;
}

// Mini sectors are taken from the mini stream, and their file offsets are stored, so the result
// reads like any other stream with a shift of 6. A size of zero leaves the stream empty with no
// sectors, whatever `first` is.
bool CompoundFile::followMiniChain(uint32_t first, uint32_t size, const std::string& what,
                                   CompoundStream* stream, std::string* error) const {
  constexpr uint32_t kMiniSize = 1u << kMiniShift;
  stream->shift_ = kMiniShift;
  stream->starts_.clear();
  uint32_t miniSectors = miniStream_.size() >> kMiniShift;
  uint32_t miniFatEntries = miniFat_.size() / 4;
  std::vector<bool> seen(miniSectors);
  uint32_t left = size;
  uint32_t sector = first;
  while (left > 0) {
    if (sector == kEndOfChain) {
      *error = "the chain of " + what + " ends before its stream does";
      return false;
    }
    uint32_t needed = left < kMiniSize ? left : kMiniSize;
    // Every mini sector must be whole inside the mini stream and must have a mini FAT entry. The
    // product is taken in 64 bits so it cannot wrap.
    if (sector >= miniSectors || uint64_t{sector} * kMiniSize + needed > miniStream_.size() ||
        sector >= miniFatEntries) {
      *error = "the chain of " + what + " leaves the mini stream";
      return false;
    }
    if (seen[sector]) {
      *error = "the chain of " + what + " loops";
      return false;
    }
    seen[sector] = true;
    // A mini sector never straddles two sectors of the mini stream: 64 divides their size.
    stream->starts_.push_back(miniStream_.fileOffset(sector * kMiniSize));
    left -= needed;
    // The entry lies at sector * 4 inside miniFat_. A 4-byte entry never crosses a sector boundary
    // there, because sector sizes are multiples of 4.
    sector = read32(miniFat_.fileOffset(sector * 4));
  }
  stream->size_ = size;
  return true;
}

// Searches depth first, with an explicit stack, over the left (0x44) and right (0x48) links only,
// so just the root storage's own children are searched. An index out of range, or an entry reached
// twice, makes the tree damaged.
int64_t CompoundFile::findEntry(std::string_view name) const {
  uint32_t entries = directory_.size() / kEntrySize;
  std::vector<bool> seen(entries);
  std::vector<uint32_t> pending;
  if (rootChild_ != kNoStream) pending.push_back(rootChild_);
  // Every child of the root is visited, whatever order the tree keeps: some writers sort the
  // names in ways of their own.
  while (!pending.empty()) {
    uint32_t index = pending.back();
    pending.pop_back();
    if (index >= entries || seen[index]) return -2;
    seen[index] = true;
    uint32_t entry = directory_.fileOffset(index * kEntrySize);
    uint16_t nameBytes = littleEndian16(bytes_ + entry + 0x40);
    // The length at 0x40 counts UTF-16 bytes with the terminating null. Example: "1Table" is
    // stored as 14, and 14 / 2 - 1 = 6. A limit of 64 keeps every read inside the 64-byte name
    // field.
    if (nameBytes >= 2 && nameBytes <= 64 && size_t{nameBytes} / 2 - 1 == name.size()) {
      bool same = true;
      for (size_t at = 0; at < name.size() && same; ++at) {
        char32_t c = littleEndian16(bytes_ + entry + 2 * at);
        same = upper(c) == upper(static_cast<unsigned char>(name[at]));
      }
      if (same) return index;
    }
    for (uint32_t link : {read32(entry + 0x44), read32(entry + 0x48)}) {
      if (link != kNoStream) pending.push_back(link);
    }
  }
  return -1;
}

// A damaged tree (-2) counts as no stream here.
bool CompoundFile::hasStream(std::string_view name) const {
  int64_t index = findEntry(name);
  return index >= 0 &&
         bytes_[directory_.fileOffset(static_cast<uint32_t>(index) * kEntrySize) + 0x42] ==
             kStreamEntry;
}

bool CompoundFile::openStream(std::string_view name, CompoundStream* stream,
                              std::string* error) const {
  std::string what = "the stream " + std::string(name);
  int64_t index = findEntry(name);
  if (index == -2) {
    *error = "the directory's tree is damaged";
    return false;
  }
  // Entry 0 only stands in when the index is negative, so that fileOffset never receives one.
  uint32_t entry = index < 0 ? 0 : directory_.fileOffset(static_cast<uint32_t>(index) * kEntrySize);
  if (index < 0 || bytes_[entry + 0x42] != kStreamEntry) {
    *error = what + " is missing";
    return false;
  }
  uint32_t start = read32(entry + 0x74);
  // Version 3 files keep only the low half of the size; writers leave junk in the high half.
  uint64_t size = read32(entry + 0x78);
  // Version 4 (4096-byte sectors) adds the high half from 0x7C.
  if (shift_ == 12) size |= uint64_t{read32(entry + 0x7C)} << 32;
  // Streams below the cutoff live in the mini stream. Example with the cutoff at 4096: 300 bytes
  // go through the mini FAT, and 9000 bytes go through the FAT. The cast cannot truncate, because
  // the size is below a 32-bit cutoff.
  if (size < miniCutoff_)
    return followMiniChain(start, static_cast<uint32_t>(size), what, stream, error);
  return followChain(start, size, what, stream, error);
}
