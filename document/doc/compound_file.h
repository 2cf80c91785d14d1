// The compound file that holds a Word 97-2003 document: a small file system inside one file,
// its streams kept in chains of sectors. It is read where it lies: a stream is a map from its
// own offsets to the file's, so its bytes can be read and changed in place.
#ifndef LYNXVALE_DOCUMENT_DOC_COMPOUND_FILE_H_
#define LYNXVALE_DOCUMENT_DOC_COMPOUND_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where the bytes of one stream lie in the file, a sector (or mini sector) at a time.
class CompoundStream {
 public:
  uint32_t size() const { return size_; }

  // The file offset of the stream's byte `offset`. REQUIRES: offset < size().
  uint32_t fileOffset(uint32_t offset) const {
    return starts_[offset >> shift_] + (offset & ((1u << shift_) - 1));
  }

  // How many bytes from `offset` on follow each other in the file, up to the stream's end.
  // REQUIRES: offset < size().
  uint32_t contiguous(uint32_t offset) const;

  // Copies `length` bytes of the stream from `offset` on out of `file`. Returns false, copying
  // nothing, when they pass the stream's end.
  bool read(const unsigned char* file, uint32_t offset, uint32_t length, void* out) const;

 private:
  friend class CompoundFile;
  uint32_t size_ = 0;
  uint32_t shift_ = 9;            // log2 of the sector size
  std::vector<uint32_t> starts_;  // the file offset of each sector of the stream
};

// The compound file's header, allocation tables and directory, read in place.
class CompoundFile {
 public:
  // Whether the file begins with the compound file's signature.
  static bool hasSignature(const unsigned char* bytes, size_t size);

  // Reads the header, the FAT with its DIFAT, the directory and the mini FAT. Returns false
  // with `error` (a phrase such as "the chain of the directory loops") when the file is damaged.
  // REQUIRES: the `size` bytes at `bytes` outlive this object and every stream opened from it.
  bool open(const unsigned char* bytes, size_t size, std::string* error);

  // The file's bytes, as given to `open`.
  const unsigned char* bytes() const { return bytes_; }

  // Whether the root storage holds a stream named `name` (compared as the format does, without
  // regard to case).
  bool hasStream(std::string_view name) const;

  // Opens the stream `name` of the root storage. Returns false with `error` when it is missing
  // ("the stream 1Table is missing") or its chain is damaged.
  bool openStream(std::string_view name, CompoundStream* stream, std::string* error) const;

 private:
  struct Entry {
    uint32_t start;
    uint64_t size;
  };

  uint32_t read32(uint32_t offset) const;
  bool sectorInFile(uint32_t sector, uint32_t bytesNeeded) const;
  uint32_t sectorOffset(uint32_t sector) const { return (sector + 1) << shift_; }
  // The FAT's entry for `sector`; false when the FAT does not reach it.
  bool nextSector(uint32_t sector, uint32_t* next) const;
  // Follows a chain of the FAT from `first` for `size` bytes, or to its end when `size` is
  // kWholeChain, into `stream`. `what` names the chain in errors.
  bool followChain(uint32_t first, uint64_t size, const std::string& what, CompoundStream* stream,
                   std::string* error) const;
  bool followMiniChain(uint32_t first, uint32_t size, const std::string& what,
                       CompoundStream* stream, std::string* error) const;
  bool readDifat(uint32_t fatSectors, uint32_t firstDifat, uint32_t difatSectors,
                 std::string* error);
  // Finds the entry `name` among the root storage's children; -1 when it is missing, -2 when
  // the directory's tree is damaged.
  int64_t findEntry(std::string_view name) const;

  static constexpr uint64_t kWholeChain = ~uint64_t{0};

  const unsigned char* bytes_ = nullptr;
  size_t size_ = 0;
  uint32_t shift_ = 9;
  uint32_t sectorCount_ = 0;  // sectors that begin inside the file
  uint32_t miniCutoff_ = 4096;
  std::vector<uint32_t> fatSectors_;  // file offsets of the FAT's sectors, in order
  CompoundStream directory_;
  CompoundStream miniFat_;
  CompoundStream miniStream_;
  uint32_t rootChild_ = 0;
};

#endif  // LYNXVALE_DOCUMENT_DOC_COMPOUND_FILE_H_
