// The libzip wrapper: archives in memory, libzip's errors in our words.
#include "document/zip/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <new>

// The archive's bytes for libzip: read from the template, written into a string of ours.
// libzip's own buffer source would share the template's memory with the new archive and give
// it back as its own.
struct MemorySource {
  std::string_view original;
  uint64_t added = 0;  // the bytes of the members added, as far as they are known
  std::string written;
  bool committed = false;
  uint64_t readAt = 0;
  uint64_t writeAt = 0;
  zip_error_t error;

  std::string_view current() const { return committed ? std::string_view(written) : original; }
};

// A local header or a central directory entry without its name, and room for the end of the
// central directory and its extensions.
constexpr uint64_t kHeaderSize = 64;
constexpr uint64_t kRoomForHeaders = 64 << 10;

// The state of a member whose bytes come from a ZipMemberData while the archive is written.
struct AddedSource {
  ZipMemberData* data = nullptr;
  std::time_t mtime = 0;
  const std::string* bytes = nullptr;
  uint64_t readAt = 0;
  std::string why;  // why the bytes could not be had
  zip_error_t error;
};

namespace {

// libzip's sentence for an error; memory that ran out is thrown as std::bad_alloc instead, so that
// it ends the run as anywhere else.
std::string failure(zip_error_t* error) {
  if (zip_error_code_zip(error) == ZIP_ER_MEMORY) throw std::bad_alloc();
  return zip_error_strerror(error);
}

zip_int64_t addedSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<AddedSource*>(state);
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    case ZIP_SOURCE_OPEN:
      source->readAt = 0;
      // No exception may pass through libzip: memory that runs out is its error, and ours again
      // once libzip has returned (`failure`).
      try {
        source->bytes = source->data->bytes(&source->why);
      } catch (const std::bad_alloc&) {
        zip_error_set(&source->error, ZIP_ER_MEMORY, 0);
        return -1;
      }
      if (source->bytes == nullptr) {
        zip_error_set(&source->error, ZIP_ER_READ, 0);
        return -1;
      }
      if (source->bytes->size() != source->data->size()) {
        source->why = "its bytes are not as many as they were";
        zip_error_set(&source->error, ZIP_ER_INCONS, 0);
        return -1;
      }
      return 0;
    case ZIP_SOURCE_READ: {
      uint64_t left = source->bytes->size() - source->readAt;
      uint64_t taken = std::min<uint64_t>(left, length);
      if (taken > 0) std::memcpy(data, source->bytes->data() + source->readAt, taken);
      source->readAt += taken;
      return static_cast<zip_int64_t>(taken);
    }
    case ZIP_SOURCE_CLOSE:
      source->bytes = nullptr;
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* status = static_cast<zip_stat_t*>(data);
      if (length < sizeof *status) return -1;
      zip_stat_init(status);
      status->mtime = source->mtime;
      status->size = source->data->size();
      status->valid |= ZIP_STAT_MTIME | ZIP_STAT_SIZE;
      return sizeof *status;
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
      return 0;
    default:
      zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

zip_int64_t memorySource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<MemorySource*>(state);
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_OPEN:
      source->readAt = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      std::string_view bytes = source->current();
      uint64_t left = bytes.size() - std::min<uint64_t>(source->readAt, bytes.size());
      uint64_t taken = std::min<uint64_t>(left, length);
      if (taken > 0) std::memcpy(data, bytes.data() + source->readAt, taken);
      source->readAt += taken;
      return static_cast<zip_int64_t>(taken);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
    case ZIP_SOURCE_REMOVE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* status = static_cast<zip_stat_t*>(data);
      if (length < sizeof *status) return -1;
      zip_stat_init(status);
      status->size = source->current().size();
      status->valid |= ZIP_STAT_SIZE;
      return sizeof *status;
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_SEEK: {
      zip_int64_t at = zip_source_seek_compute_offset(source->readAt, source->current().size(),
                                                      data, length, &source->error);
      if (at < 0) return -1;
      source->readAt = static_cast<uint64_t>(at);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(source->readAt);
    case ZIP_SOURCE_BEGIN_WRITE:
      source->written.clear();
      source->writeAt = 0;
      // Room for the whole archive at once, with its headers: growing a large one would hold it
      // twice a while. As for an added member, no exception may pass through libzip.
      try {
        source->written.reserve(source->original.size() + source->added +
                                (source->added > 0 ? kRoomForHeaders : 0));
      } catch (const std::bad_alloc&) {
        zip_error_set(&source->error, ZIP_ER_MEMORY, 0);
        return -1;
      }
      return 0;
    case ZIP_SOURCE_WRITE: {
      try {
        if (source->writeAt + length > source->written.size()) {
          source->written.resize(source->writeAt + length);
        }
      } catch (const std::bad_alloc&) {
        zip_error_set(&source->error, ZIP_ER_MEMORY, 0);
        return -1;
      }
      std::memcpy(source->written.data() + source->writeAt, data, length);
      source->writeAt += length;
      return static_cast<zip_int64_t>(length);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
      zip_int64_t at = zip_source_seek_compute_offset(source->writeAt, source->written.size(), data,
                                                      length, &source->error);
      if (at < 0) return -1;
      source->writeAt = static_cast<uint64_t>(at);
      return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
      return static_cast<zip_int64_t>(source->writeAt);
    case ZIP_SOURCE_COMMIT_WRITE:
      source->committed = true;
      return 0;
    case ZIP_SOURCE_ROLLBACK_WRITE:
      source->written.clear();
      return 0;
    default:
      zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

bool looksLikeZip(std::string_view bytes) {
  return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4) ||
         bytes.substr(0, 4) == std::string_view("PK\x05\x06", 4);
}

ZipArchive::ZipArchive() : source_(std::make_unique<MemorySource>()) {
  zip_error_init(&source_->error);
}

ZipArchive::~ZipArchive() {
  if (archive_ != nullptr) zip_discard(archive_);
  zip_error_fini(&source_->error);
  for (const auto& added : added_) zip_error_fini(&added->error);
}

bool ZipArchive::open(std::string_view bytes, std::string* error) {
  source_->original = bytes;
  zip_error_t zipError;
  zip_error_init(&zipError);
  zip_source_t* source = zip_source_function_create(memorySource, source_.get(), &zipError);
  if (source != nullptr) {
    archive_ = zip_open_from_source(source, 0, &zipError);
    // The archive owns the source only once it is open.
    if (archive_ == nullptr) zip_source_free(source);
  }
  if (archive_ == nullptr) {
    *error = failure(&zipError);
    // libzip's sentences go inside ours.
    if (!error->empty() && (*error)[0] >= 'A' && (*error)[0] <= 'Z') (*error)[0] += 'a' - 'A';
    zip_error_fini(&zipError);
    return false;
  }
  zip_error_fini(&zipError);
  zip_int64_t entries = zip_get_num_entries(archive_, 0);
  count_ = entries < 0 ? 0 : static_cast<uint64_t>(entries);
  return true;
}

std::string_view ZipArchive::name(uint64_t index) const {
  const char* name = zip_get_name(archive_, index, ZIP_FL_ENC_RAW);
  return name == nullptr ? std::string_view() : std::string_view(name);
}

int64_t ZipArchive::find(const char* name) const {
  return zip_name_locate(archive_, name, ZIP_FL_ENC_RAW);
}

int64_t ZipArchive::findIgnoringCase(const char* name) const {
  return zip_name_locate(archive_, name, ZIP_FL_ENC_RAW | ZIP_FL_NOCASE);
}

bool unpackedSizeAllowed(uint64_t packed, uint64_t unpacked, std::string* error) {
  if (unpacked > kMaxUnpackedSize) {
    *error = "it would unpack to " + std::to_string(unpacked) + " bytes, beyond 1 GiB";
    return false;
  }
  // Here `unpacked` is at most 1 GiB, and so a `packed` that counts is too.
  if (unpacked > kUnpackedSizeBeyondRatio && packed < unpacked &&
      unpacked > packed * kMaxPackingRatio) {
    *error = "it would unpack to " + std::to_string(unpacked) + " bytes from " +
             std::to_string(packed) + ", more than 1,000 times as many";
    return false;
  }
  return true;
}

namespace {

// The member's sizes, if libzip knows them and they may be unpacked; else false with `error`.
bool statForUnpacking(zip* archive, uint64_t index, zip_stat_t* status, std::string* error) {
  if (zip_stat_index(archive, index, 0, status) != 0) {
    *error = failure(zip_get_error(archive));
    return false;
  }
  if ((status->valid & ZIP_STAT_SIZE) == 0 || (status->valid & ZIP_STAT_COMP_SIZE) == 0) {
    *error = "its size is not known";
    return false;
  }
  return unpackedSizeAllowed(status->comp_size, status->size, error);
}

}  // namespace

bool ZipArchive::read(uint64_t index, std::string* data, std::string* error) {
  zip_stat_t status;
  if (!statForUnpacking(archive_, index, &status, error)) return false;
  zip_file_t* file = zip_fopen_index(archive_, index, 0);
  if (file == nullptr) {
    *error = failure(zip_get_error(archive_));
    return false;
  }
  // A damaged archive may claim any size: room grows with the data actually read.
  data->clear();
  data->reserve(std::min<uint64_t>(status.size, uint64_t{1} << 20));
  char piece[1 << 16];
  zip_int64_t got;
  while ((got = zip_fread(file, piece, sizeof piece)) > 0 && data->size() <= status.size) {
    data->append(piece, static_cast<size_t>(got));
  }
  // The checksum is checked when the data has been read to its end.
  bool good = got == 0 && data->size() == status.size;
  if (!good)
    *error = got < 0 ? failure(zip_file_get_error(file)) : "its size is not what the archive says";
  zip_fclose(file);
  return good;
}

bool ZipArchive::check(uint64_t index, std::string* error) {
  zip_stat_t status;
  if (!statForUnpacking(archive_, index, &status, error)) return false;
  zip_file_t* file = zip_fopen_index(archive_, index, 0);
  if (file == nullptr) {
    *error = failure(zip_get_error(archive_));
    return false;
  }
  char piece[1 << 16];
  zip_int64_t got;
  uint64_t total = 0;
  // A damaged archive may unpack to more than it says: the check ends soon after.
  while ((got = zip_fread(file, piece, sizeof piece)) > 0 && total <= status.size) {
    total += static_cast<uint64_t>(got);
  }
  bool good = got == 0 && total == status.size;
  if (!good)
    *error = got < 0 ? failure(zip_file_get_error(file)) : "its size is not what the archive says";
  zip_fclose(file);
  return good;
}

bool ZipArchive::replace(uint64_t index, std::string data, std::string* error) {
  zip_stat_t status;
  if (zip_stat_index(archive_, index, 0, &status) != 0) {
    *error = failure(zip_get_error(archive_));
    return false;
  }
  return put(static_cast<int64_t>(index), {}, keptSource(std::move(data)),
             static_cast<int32_t>(status.comp_method), status.mtime, error);
}

zip_source_t* ZipArchive::keptSource(std::string data) {
  replacements_.push_back(std::make_unique<std::string>(std::move(data)));
  const std::string& kept = *replacements_.back();
  return zip_source_buffer(archive_, kept.data(), kept.size(), 0);
}

bool ZipArchive::put(int64_t index, const std::string& name, zip_source_t* source,
                     int32_t method, std::time_t mtime, std::string* error) {
  bool placed = false;
  if (source != nullptr && index >= 0) {
    placed = zip_file_replace(archive_, static_cast<zip_uint64_t>(index), source, 0) == 0;
  } else if (source != nullptr) {
    index = zip_file_add(archive_, name.c_str(), source, 0);
    placed = index >= 0;
  }
  if (!placed) {
    if (source != nullptr) zip_source_free(source);
    *error = failure(zip_get_error(archive_));
    return false;
  }
  if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), method, 0) != 0 ||
      zip_file_set_mtime(archive_, static_cast<zip_uint64_t>(index), mtime, 0) != 0) {
    *error = failure(zip_get_error(archive_));
    return false;
  }
  return true;
}

std::time_t ZipArchive::mtime(uint64_t index) const {
  zip_stat_t status;
  if (zip_stat_index(archive_, index, 0, &status) != 0 || (status.valid & ZIP_STAT_MTIME) == 0) {
    return 0;
  }
  return status.mtime;
}

bool ZipArchive::add(const std::string& name, ZipMemberData* data, std::time_t mtime,
                     std::string* error) {
  // Each added member also takes a local header and an entry of the central directory.
  source_->added += data->size() + 2 * (kHeaderSize + name.size());
  auto added = std::make_unique<AddedSource>();
  added->data = data;
  added->mtime = mtime;
  zip_error_init(&added->error);
  zip_source_t* source = zip_source_function(archive_, addedSource, added.get());
  added_.push_back(std::move(added));
  return put(-1, name, source, ZIP_CM_STORE, mtime, error);
}

bool ZipArchive::add(const std::string& name, std::string data, std::time_t mtime,
                     std::string* error) {
  return put(-1, name, keptSource(std::move(data)), ZIP_CM_DEFLATE, mtime, error);
}

bool ZipArchive::write(std::string* archive, std::string* error) {
  int closed = zip_close(archive_);
  if (closed != 0) {
    *error = failure(zip_get_error(archive_));
    // A member's bytes that could not be had say best what went wrong.
    for (const auto& added : added_) {
      if (!added->why.empty()) *error = added->why;
    }
    zip_discard(archive_);
    archive_ = nullptr;
    return false;
  }
  archive_ = nullptr;
  *archive = std::move(source_->written);
  return true;
}
