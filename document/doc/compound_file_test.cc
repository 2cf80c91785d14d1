// Tests of the compound-file reader: streams read through scattered chains, the mini stream and
// the DIFAT, and every kind of damage reported, never followed.
#include "document/doc/compound_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "document/doc/test_support.h"

using lynxvale_testing::buildCompoundFile;
using lynxvale_testing::CompoundImage;
using lynxvale_testing::CompoundLayout;
using lynxvale_testing::kEnd;
using lynxvale_testing::TestStream;

namespace {

// Byte i is (i * 7 + seed) % 251, so bytes differ between streams and between sectors of one
// stream. A sector read from the wrong place then changes the result.
std::string pattern(size_t length, int seed) {
  std::string text(length, '\0');
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 7 + seed) % 251);
  return text;
}

const unsigned char* bytesOf(const CompoundImage& image) {
  return reinterpret_cast<const unsigned char*>(image.bytes.data());
}

// The whole stream `name` of the image, read through the reader, or "error: ..." .
std::string readStream(const CompoundImage& image, const std::string& name) {
  // Every failure comes back as "error: " plus the reader's phrase, so a test can compare one
  // string whether the file opened or not.
  CompoundFile file;
  std::string error;
  if (!file.open(bytesOf(image), image.bytes.size(), &error)) return "error: " + error;
  CompoundStream stream;
  if (!file.openStream(name, &stream, &error)) return "error: " + error;
  std::string data(stream.size(), '\0');
  EXPECT_TRUE(stream.read(bytesOf(image), 0, stream.size(), data.data()));
  return data;
}

// WordDocument and 1Table are at or above the 4096-byte cutoff and go through the FAT. The other
// three go to the mini stream, and "empty" has no sectors at all. The name beginning with byte
// 0x05 checks names that are not plain letters.
const std::vector<TestStream> kStreams = {
    {"WordDocument", pattern(9000, 1)},
    {"1Table", pattern(5000, 2)},
    {"small", pattern(300, 3)},
    {"\x05SummaryInformation", pattern(100, 4)},
    {"empty", ""},
};

}  // namespace

TEST(CompoundFile, ReadsStreamsThroughTheirChains) {
  // Each layout gives version, scatter and minimum FAT sectors. 120 and 1030 both exceed the
  // header's 109 slots, so the reader must follow DIFAT sectors at both sector sizes.
  static const CompoundLayout layouts[] = {
      {3, false, 0}, {3, true, 0}, {4, true, 0}, {3, true, 120}, {4, true, 1030}};
  for (const CompoundLayout& layout : layouts) {
    SCOPED_TRACE(testing::Message() << "version " << layout.version << " scatter " << layout.scatter
                                    << " FAT sectors " << layout.fatSectors);
    CompoundImage image = buildCompoundFile(kStreams, layout);
    if (layout.fatSectors > 109) {
      EXPECT_FALSE(image.difatSectorList.empty());
    }
    for (const TestStream& stream : kStreams) {
      EXPECT_EQ(readStream(image, stream.name), stream.data) << stream.name;
    }
  }
}

TEST(CompoundFile, MapsStreamOffsetsToTheFileItself) {
  CompoundImage image = buildCompoundFile(kStreams);
  CompoundFile file;
  std::string error;
  ASSERT_TRUE(file.open(bytesOf(image), image.bytes.size(), &error)) << error;
  CompoundStream word;
  // Asked in lower case: names match without regard to case.
  ASSERT_TRUE(file.openStream("worddocument", &word, &error)) << error;
  // 511 and 512 sit on either side of the first sector boundary; 8999 is the last byte.
  for (uint32_t offset : {0u, 511u, 512u, 4000u, 8999u}) {
    EXPECT_EQ(word.fileOffset(offset), image.streamByte("WordDocument", offset)) << offset;
  }
  // Scattered sectors never lie together; a stream written in order does.
  EXPECT_EQ(word.contiguous(10), 502u);
  CompoundImage inOrder = buildCompoundFile(kStreams, {3, false, 0});
  // The same object is opened again on another image; open rebinds bytes_ and the tables.
  ASSERT_TRUE(file.open(bytesOf(inOrder), inOrder.bytes.size(), &error)) << error;
  ASSERT_TRUE(file.openStream("WordDocument", &word, &error)) << error;
  // 9000 - 10 = 8990: the sectors run together, so the result is capped by the stream's end, not
  // by a sector.
  EXPECT_EQ(word.contiguous(10), 8990u);
  char tail[8];
  // 8995 + 8 passes the 9000-byte end, so read must refuse.
  EXPECT_FALSE(word.read(bytesOf(inOrder), 8995, 8, tail));
  EXPECT_TRUE(file.hasStream("1TABLE"));
  EXPECT_FALSE(file.hasStream("0Table"));
}

TEST(CompoundFile, ReportsDamage) {
  static const struct {
    const char* what;
    std::function<void(CompoundImage&)> damage;
    const char* stream;
    const char* error;
  } cases[] = {
      {"a chain that loops",
       [](CompoundImage& image) {
         auto& chain = image.chains["WordDocument"];
         // WordDocument has 18 sectors, so pointing its third back to its second closes a loop.
         image.setFat(chain[2], chain[1]);
       },
       "WordDocument", "the chain of the stream WordDocument loops"},
      {"a chain that leaves the file",
       [](CompoundImage& image) { image.setFat(image.chains["WordDocument"][0], 70000); },
       "WordDocument", "the chain of the stream WordDocument leaves the file"},
      {"a chain that ends too soon",
       [](CompoundImage& image) { image.setFat(image.chains["1Table"][0], kEnd); }, "1Table",
       "the chain of the stream 1Table ends before its stream does"},
      {"a free sector inside a chain",
       [](CompoundImage& image) { image.setFat(image.chains["1Table"][0], 0xFFFFFFFF); }, "1Table",
       "the chain of the stream 1Table leaves the file"},
      {"a file cut short", [](CompoundImage& image) { image.bytes.resize(image.sectorOffset(14)); },
       "WordDocument", "a sector of the FAT lies outside the file"},
      {"a directory chain that loops",
       [](CompoundImage& image) {
         auto& chain = image.chains["directory"];
         // The directory has two sectors; pointing the second back to the first makes a loop.
         image.setFat(chain[1], chain[0]);
       },
       "WordDocument", "the chain of the directory loops"},
      {"a mini chain that loops",
       [](CompoundImage& image) {
         auto& chain = image.miniChains["small"];
         image.setMiniFat(chain[2], chain[0]);
       },
       "small", "the chain of the stream small loops"},
      {"a mini chain that leaves the mini stream",
       [](CompoundImage& image) { image.setMiniFat(image.miniChains["small"][0], 4000); }, "small",
       "the chain of the stream small leaves the mini stream"},
      {"a FAT sector outside the file",
       [](CompoundImage& image) { lynxvale_testing::put32(image.bytes, 0x4C, 90000); },
       "WordDocument", "a sector of the FAT lies outside the file"},
      {"a FAT larger than the file",
       [](CompoundImage& image) { lynxvale_testing::put32(image.bytes, 0x2C, 90000); },
       "WordDocument", "the FAT is larger than the file"},
      {"a strange byte order",
       [](CompoundImage& image) { lynxvale_testing::put16(image.bytes, 0x1C, 0xFEFF); },
       "WordDocument", "the compound file's header is not one of version 3 or 4"},
      {"a directory tree that loops",
       [](CompoundImage& image) {
         // Entry 2's right link now points back to entry 1, whose right link is 2. Searching for
         // the missing "0Table" visits every entry and meets entry 1 twice.
         size_t entry = image.sectorOffset(image.chains["directory"][0]) + 128 * 2;
         lynxvale_testing::put32(image.bytes, entry + 0x48, 1);
       },
       "0Table", "the directory's tree is damaged"},
      {"a missing stream", [](CompoundImage&) {}, "0Table", "the stream 0Table is missing"},
      {"a stream larger than the file",
       [](CompoundImage& image) {
         // Entry 1 is WordDocument. Its declared size now exceeds every sector of the file, so
         // followChain rejects it before walking.
         size_t entry = image.sectorOffset(image.chains["directory"][0]) + 128 * 1;
         lynxvale_testing::put32(image.bytes, entry + 0x78, 0x7FFFFFFF);
       },
       "WordDocument", "the stream WordDocument is larger than the file"},
  };
  for (const auto& each : cases) {
    CompoundImage image = buildCompoundFile(kStreams);
    each.damage(image);
    std::string result = readStream(image, each.stream);
    // Checks for the error phrase anywhere in the result; the output shows only the first 80
    // characters.
    EXPECT_NE(result.find(std::string("error: ") + each.error), std::string::npos)
        << each.what << ": " << result.substr(0, 80);
  }
}

TEST(CompoundFile, ReportsALoopingDifat) {
  // 400 FAT sectors need several DIFAT sectors, 127 FAT entries each at 512 bytes.
  CompoundImage image = buildCompoundFile(kStreams, {3, true, 400});
  ASSERT_GE(image.difatSectorList.size(), 2u);
  uint32_t first = image.difatSectorList[0];
  // Byte 508 = 4 * 127 is the first DIFAT sector's next-sector slot; pointing it at itself makes a
  // loop.
  lynxvale_testing::put32(image.bytes, image.sectorOffset(first) + 508, first);
  EXPECT_EQ(readStream(image, "small"), "error: the DIFAT loops");
}

TEST(CompoundFile, RefusesWhatIsNoCompoundFile) {
  std::string text = "{\\rtf1 not a compound file}" + std::string(600, ' ');
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  EXPECT_FALSE(CompoundFile::hasSignature(bytes, text.size()));
  CompoundImage image = buildCompoundFile(kStreams);
  EXPECT_TRUE(CompoundFile::hasSignature(bytesOf(image), image.bytes.size()));
  CompoundFile file;
  std::string error;
  // The signature is present, but 300 bytes are fewer than the 512-byte header.
  EXPECT_FALSE(file.open(bytesOf(image), 300, &error));
  EXPECT_EQ(error, "the file is too short for a compound file's header");
}
