// A zip archive read and changed in memory through libzip. Members keep their order, names,
// compression methods, dates and attributes; a replaced member gets new data only, and every
// other member is copied with its compressed bytes as they were.
#ifndef LYNXVALE_DOCUMENT_ZIP_ZIP_ARCHIVE_H_
#define LYNXVALE_DOCUMENT_ZIP_ZIP_ARCHIVE_H_

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zip;
struct zip_source;
struct MemorySource;
struct AddedSource;

// The bytes of a member added to an archive, asked for only while the archive is written, one
// member after another, so that no more than one of them need be held at a time.
class ZipMemberData {
 public:
  virtual ~ZipMemberData() = default;
  // The member's bytes, valid until the next call for any member; null with `error` (a
  // sentence) when they cannot be had.
  virtual const std::string* bytes(std::string* error) = 0;
  // How many bytes they will be: the archive takes its room at once, and a member known to be
  // small is written without the fields of a large one, which some readers refuse. Bytes of
  // another size are refused when they come.
  virtual uint64_t size() const = 0;
};

class ZipArchive {
 public:
  ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;
  ~ZipArchive();

  // Opens the archive whose bytes are `bytes`, which must outlive this object. Returns false
  // with `error` (a sentence) when they are no readable zip archive.
  bool open(std::string_view bytes, std::string* error);

  uint64_t count() const { return count_; }
  // The member's name, or empty when it has none that libzip can give.
  std::string_view name(uint64_t index) const;
  // The index of the member `name`, or -1.
  int64_t find(const char* name) const;
  // The index of the first member named `name` without regard to ASCII case, or -1.
  int64_t findIgnoringCase(const char* name) const;

  // Reads a member whole, checking its checksum. Returns false with `error` when it cannot
  // (encrypted, damaged, compressed by a method libzip lacks, refused by `unpackedSizeAllowed`
  // before a byte is unpacked, or unpacking to more than the archive says).
  bool read(uint64_t index, std::string* data, std::string* error);

  // Reads a member through to check its checksum, keeping nothing. Returns false with `error`
  // as `read` does.
  bool check(uint64_t index, std::string* error);

  // Gives the member new data, to be compressed by its own method, with its own date.
  bool replace(uint64_t index, std::string data, std::string* error);

  // The member's date.
  std::time_t mtime(uint64_t index) const;

  // Adds the member `name`, not in the archive, after the others, stored as it is (its bytes are
  // a compressed picture) and dated `mtime`. `data`, which must live until `write` returns,
  // gives its bytes when the archive is written.
  bool add(const std::string& name, ZipMemberData* data, std::time_t mtime, std::string* error);

  // Adds the member `name`, not in the archive, after the others, compressed, dated `mtime`.
  bool add(const std::string& name, std::string data, std::time_t mtime, std::string* error);

  // The whole archive with its replacements. Returns false with `error` when it cannot be
  // written. The archive is closed afterwards, whatever the result.
  bool write(std::string* archive, std::string* error);

 private:
  // Puts `source` in as the member `index`, or as a new member `name` where `index` is -1,
  // packed by `method` and dated `mtime`; the archive owns `source` from here on.
  bool put(int64_t index, const std::string& name, zip_source* source, int32_t method,
           std::time_t mtime, std::string* error);
  // A source of `data`, kept until the archive is written; null where libzip has none.
  zip_source* keptSource(std::string data);

  zip* archive_ = nullptr;
  std::unique_ptr<MemorySource> source_;
  uint64_t count_ = 0;
  std::vector<std::unique_ptr<std::string>> replacements_;
  std::vector<std::unique_ptr<AddedSource>> added_;
};

// A member is unpacked only if it says it unpacks to at most this many bytes,
constexpr uint64_t kMaxUnpackedSize = uint64_t{1} << 30;
// and, beyond this many, to at most this many times its packed size: a compressed document
// seldom packs better than a hundred to one, and a zip bomb far better.
constexpr uint64_t kUnpackedSizeBeyondRatio = uint64_t{64} << 20;
constexpr uint64_t kMaxPackingRatio = 1000;

// Whether a member of `packed` bytes that says it unpacks to `unpacked` may be unpacked; if not,
// `error` says why ("it would unpack to N bytes, beyond 1 GiB").
bool unpackedSizeAllowed(uint64_t packed, uint64_t unpacked, std::string* error);

// Whether the bytes begin as a zip archive does (a local header or an empty archive's end).
bool looksLikeZip(std::string_view bytes);

#endif  // LYNXVALE_DOCUMENT_ZIP_ZIP_ARCHIVE_H_
