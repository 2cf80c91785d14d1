// Tests of the zip archive wrapper: members that would unpack to too much are refused before a
// byte of them is unpacked.
#include "document/zip/zip_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/zip/test_zip.h"

namespace {

uint32_t get32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int k = 3; k >= 0; --k) value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

void put32(std::string& bytes, size_t at, uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>(value >> (8 * k));
}

// The archive whose member `name` says, in its local header and its central directory entry,
// that it unpacks to `unpacked` bytes; its data stays as it was.
std::string withDeclaredSize(std::string bytes, const std::string& name, uint32_t unpacked) {
  for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
       at = bytes.find("PK\x01\x02", at + 4)) {
    size_t nameLength = static_cast<unsigned char>(bytes[at + 28]) |
                        static_cast<unsigned char>(bytes[at + 29]) << 8;
    if (bytes.compare(at + 46, nameLength, name) != 0) continue;
    put32(bytes, at + 24, unpacked);
    put32(bytes, get32(bytes, at + 42) + 22, unpacked);
  }
  return bytes;
}

}  // namespace

TEST(ZipArchive, UnpackedSizeAllowed) {
  constexpr uint64_t kMiB = 1 << 20;
  static const struct {
    uint64_t packed;
    uint64_t unpacked;
    const char* error;  // empty when allowed
  } cases[] = {
      {1024 * kMiB, 1024 * kMiB, ""},
      {1024 * kMiB, 1024 * kMiB + 1, "it would unpack to 1073741825 bytes, beyond 1 GiB"},
      {UINT64_MAX, UINT64_MAX, "it would unpack to 18446744073709551615 bytes, beyond 1 GiB"},
      // Packed better than 1,000 to one, only beyond 64 MiB.
      {1, 64 * kMiB, ""},
      {67109, 64 * kMiB + 1, ""},
      {67108, 64 * kMiB + 1,
       "it would unpack to 67108865 bytes from 67108, more than 1,000 times as many"},
      {0, 64 * kMiB + 1, "it would unpack to 67108865 bytes from 0, more than 1,000 times as many"},
      {UINT64_MAX, 100 * kMiB, ""},
  };
  for (const auto& each : cases) {
    std::string error;
    EXPECT_EQ(*each.error == '\0', unpackedSizeAllowed(each.packed, each.unpacked, &error))
        << each.packed << " " << each.unpacked;
    EXPECT_EQ(each.error, error) << each.packed << " " << each.unpacked;
  }
}

TEST(ZipArchive, RefusesAMemberThatWouldUnpackToTooMuch) {
  using lynxvale_testing::makeZip;
  const std::string bomb = std::string(1 << 16, ' ');
  const std::string archive = makeZip({{"small.xml", "<a/>"}, {"big.xml", bomb}});
  // As a zip bomb says: a gigabyte and a byte, or 64 MiB and a byte from far fewer than 64 KiB.
  for (uint32_t declared : {(1u << 30) + 1, (64u << 20) + 1}) {
    std::string bytes = withDeclaredSize(archive, "big.xml", declared);
    ZipArchive zip;
    std::string error;
    ASSERT_TRUE(zip.open(bytes, &error)) << error;
    std::string data;
    EXPECT_FALSE(zip.read(1, &data, &error));
    EXPECT_EQ(0u, error.find("it would unpack to " + std::to_string(declared) + " bytes")) << error;
    EXPECT_TRUE(data.empty());
    error.clear();
    EXPECT_FALSE(zip.check(1, &error));
    EXPECT_EQ(0u, error.find("it would unpack to ")) << error;
    EXPECT_TRUE(zip.read(0, &data, &error)) << error;
  }
  // One that unpacks to more than it says is not read on to its end.
  std::string bytes = withDeclaredSize(archive, "big.xml", 100);
  ZipArchive zip;
  std::string error;
  ASSERT_TRUE(zip.open(bytes, &error)) << error;
  EXPECT_FALSE(zip.check(1, &error));
  EXPECT_EQ("its size is not what the archive says", error);
}
