// The libzip wrapper: archives in memory, libzip's errors in our words.
#include "document/zip/zip_archive.h"

#include <zip.h>

namespace {

std::string errorText(zip_error_t* error) {
  std::string text = zip_error_strerror(error);
  return text;
}

std::string codeText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

bool looksLikeZip(std::string_view bytes) {
  return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4) ||
         bytes.substr(0, 4) == std::string_view("PK\x05\x06", 4);
}

ZipArchive::~ZipArchive() {
  if (archive_ != nullptr) zip_discard(archive_);
  if (source_ != nullptr) zip_source_free(source_);
}

bool ZipArchive::open(std::string_view bytes, std::string* error) {
  zip_error_t zipError;
  zip_error_init(&zipError);
  source_ = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zipError);
  if (source_ == nullptr) {
    *error = errorText(&zipError);
    zip_error_fini(&zipError);
    return false;
  }
  // The archive takes the source and gives it back when closed; it is kept for the result.
  zip_source_keep(source_);
  archive_ = zip_open_from_source(source_, ZIP_CHECKCONS, &zipError);
  if (archive_ == nullptr) {
    *error = errorText(&zipError);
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

bool ZipArchive::read(uint64_t index, std::string* data, std::string* error) {
  zip_stat_t status;
  if (zip_stat_index(archive_, index, 0, &status) != 0) {
    *error = zip_strerror(archive_);
    return false;
  }
  if ((status.valid & ZIP_STAT_SIZE) == 0 || status.size > (uint64_t{1} << 32)) {
    *error = "its size is not known or is too large";
    return false;
  }
  zip_file_t* file = zip_fopen_index(archive_, index, 0);
  if (file == nullptr) {
    *error = zip_strerror(archive_);
    return false;
  }
  data->resize(status.size);
  zip_int64_t got = zip_fread(file, data->data(), status.size);
  // The checksum is checked when the data has been read to its end.
  char extra;
  bool good = got == static_cast<zip_int64_t>(status.size) && zip_fread(file, &extra, 1) == 0;
  if (!good) *error = zip_file_strerror(file);
  zip_fclose(file);
  return good;
}

bool ZipArchive::replace(uint64_t index, std::string data, std::string* error) {
  zip_stat_t status;
  if (zip_stat_index(archive_, index, 0, &status) != 0) {
    *error = zip_strerror(archive_);
    return false;
  }
  replacements_.push_back(std::make_unique<std::string>(std::move(data)));
  const std::string& kept = *replacements_.back();
  zip_source_t* source = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
  if (source == nullptr || zip_file_replace(archive_, index, source, 0) != 0) {
    if (source != nullptr) zip_source_free(source);
    *error = zip_strerror(archive_);
    return false;
  }
  if (zip_set_file_compression(archive_, index, static_cast<zip_int32_t>(status.comp_method), 0) !=
          0 ||
      zip_file_set_mtime(archive_, index, status.mtime, 0) != 0) {
    *error = zip_strerror(archive_);
    return false;
  }
  return true;
}

bool ZipArchive::write(std::string* archive, std::string* error) {
  int closed = zip_close(archive_);
  if (closed != 0) {
    *error = zip_strerror(archive_);
    zip_discard(archive_);
    archive_ = nullptr;
    return false;
  }
  archive_ = nullptr;
  zip_stat_t status;
  if (zip_source_stat(source_, &status) != 0 || zip_source_open(source_) != 0) {
    *error = codeText(zip_error_code_zip(zip_source_error(source_)));
    return false;
  }
  archive->resize(status.size);
  zip_int64_t got = zip_source_read(source_, archive->data(), status.size);
  zip_source_close(source_);
  if (got != static_cast<zip_int64_t>(status.size)) {
    *error = codeText(zip_error_code_zip(zip_source_error(source_)));
    return false;
  }
  return true;
}
