// Zip archives made in memory for the tests, member by member in the order given.
#ifndef LYNXVALE_DOCUMENT_ZIP_TEST_ZIP_H_
#define LYNXVALE_DOCUMENT_ZIP_TEST_ZIP_H_

#include <zip.h>

#include <string>
#include <utility>
#include <vector>

namespace lynxvale_testing {

struct ZipMember {
  std::string name;
  std::string data;
  bool stored = false;  // else deflated
};

// The archive of `members`; empty when libzip fails.
inline std::string makeZip(const std::vector<ZipMember>& members) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  std::string bytes;
  if (buffer == nullptr) return bytes;
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive != nullptr) {
    for (const ZipMember& member : members) {
      zip_source_t* data = zip_source_buffer(archive, member.data.data(), member.data.size(), 0);
      zip_int64_t index = zip_file_add(archive, member.name.c_str(), data, ZIP_FL_ENC_RAW);
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                               member.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(archive) == 0) {
      zip_stat_t status;
      if (zip_source_stat(buffer, &status) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(status.size);
        zip_source_read(buffer, bytes.data(), status.size);
        zip_source_close(buffer);
      }
    } else {
      zip_discard(archive);
    }
  }
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

}  // namespace lynxvale_testing

#endif  // LYNXVALE_DOCUMENT_ZIP_TEST_ZIP_H_
