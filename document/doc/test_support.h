// Test support for Word files: compound files built in memory with the layout a test needs
// (scattered chains, small streams in the mini stream, a FAT long enough for DIFAT sectors), and
// the Word text stream of given pieces, so that each kind of damage can be made on purpose.
#ifndef LYNXVALE_DOCUMENT_DOC_TEST_SUPPORT_H_
#define LYNXVALE_DOCUMENT_DOC_TEST_SUPPORT_H_

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lynxvale_testing {

inline void put16(std::string& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<char>(value);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

inline void put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

struct TestStream {
  std::string name;
  std::string data;
};

struct CompoundLayout {
  int version = 3;          // 3: 512-byte sectors, 4: 4096-byte sectors
  bool scatter = true;      // deal the sectors of all chains out in turn, so none is contiguous
  uint32_t fatSectors = 0;  // at least this many FAT sectors (more than 109 need the DIFAT)
};

constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFree = 0xFFFFFFFF;

// A compound file image and where its parts went.
struct CompoundImage {
  std::string bytes;
  uint32_t sectorSize = 512;
  std::vector<uint32_t> fat;                                // as written, for reference
  std::map<std::string, std::vector<uint32_t>> chains;      // sectors of "directory", "minifat",
                                                            // "ministream" and each large stream
  std::map<std::string, std::vector<uint32_t>> miniChains;  // mini sectors of each small stream
  std::vector<uint32_t> fatSectorList;
  std::vector<uint32_t> difatSectorList;

  size_t sectorOffset(uint32_t sector) const { return (size_t{sector} + 1) * sectorSize; }
  // Changes the FAT's entry for `sector` in the image.
  void setFat(uint32_t sector, uint32_t next) {
    uint32_t perSector = sectorSize / 4;
    put32(bytes, sectorOffset(fatSectorList[sector / perSector]) + 4 * (sector % perSector), next);
  }
  // Changes the mini FAT's entry for `miniSector`.
  void setMiniFat(uint32_t miniSector, uint32_t next) {
    uint32_t perSector = sectorSize / 4;
    put32(bytes,
          sectorOffset(chains["minifat"][miniSector / perSector]) + 4 * (miniSector % perSector),
          next);
  }
  // The file offset of byte `offset` of the large stream `name`.
  size_t streamByte(const std::string& name, uint32_t offset) {
    return sectorOffset(chains[name][offset / sectorSize]) + offset % sectorSize;
  }
};

inline CompoundImage buildCompoundFile(const std::vector<TestStream>& streams,
                                       const CompoundLayout& layout = {}) {
  CompoundImage image;
  const uint32_t sectorSize = layout.version == 4 ? 4096 : 512;
  image.sectorSize = sectorSize;
  const uint32_t perSector = sectorSize / 4;

  // Small streams go to the mini stream, their 64-byte sectors dealt out in turn as well.
  std::string miniStream;
  std::vector<uint32_t> miniFat;
  {
    std::vector<const TestStream*> small;
    for (const TestStream& stream : streams) {
      if (stream.data.size() < 4096) small.push_back(&stream);
    }
    std::vector<size_t> taken(small.size());
    bool more = true;
    while (more) {
      more = false;
      for (size_t i = 0; i < small.size(); ++i) {
        size_t length = small[i]->data.size();
        if (taken[i] >= length) continue;
        uint32_t sector = static_cast<uint32_t>(miniStream.size() / 64);
        std::vector<uint32_t>& chain = image.miniChains[small[i]->name];
        if (!chain.empty()) miniFat[chain.back()] = sector;
        chain.push_back(sector);
        miniFat.push_back(kEnd);
        std::string piece = small[i]->data.substr(taken[i], 64);
        piece.resize(64, '\0');
        miniStream += piece;
        taken[i] += 64;
        more = more || taken[i] < length;
        if (!layout.scatter) {
          while (taken[i] < length) {
            uint32_t next = static_cast<uint32_t>(miniStream.size() / 64);
            miniFat[chain.back()] = next;
            chain.push_back(next);
            miniFat.push_back(kEnd);
            std::string rest = small[i]->data.substr(taken[i], 64);
            rest.resize(64, '\0');
            miniStream += rest;
            taken[i] += 64;
          }
        }
      }
    }
  }

  // The directory: the root, then every stream a child of the root, linked as right siblings.
  std::string directory;
  auto addEntry = [&](const std::string& name, uint8_t type, uint32_t child, uint32_t right,
                      uint32_t start, uint64_t size) {
    std::string entry(128, '\0');
    for (size_t i = 0; i < name.size(); ++i) entry[2 * i] = name[i];
    put16(entry, 0x40, static_cast<uint32_t>(2 * (name.size() + 1)));
    entry[0x42] = static_cast<char>(type);
    entry[0x43] = 1;
    put32(entry, 0x44, kFree);
    put32(entry, 0x48, right);
    put32(entry, 0x4C, child);
    put32(entry, 0x74, start);
    put32(entry, 0x78, static_cast<uint32_t>(size));
    put32(entry, 0x7C, static_cast<uint32_t>(size >> 32));
    directory += entry;
  };

  // Chains of whole sectors: their contents first, their sector numbers dealt out below.
  std::vector<std::pair<std::string, std::string>> contents;
  contents.push_back({"ministream", miniStream});
  for (const TestStream& stream : streams) {
    if (stream.data.size() >= 4096) contents.push_back({stream.name, stream.data});
  }
  std::string miniFatBytes(miniFat.size() * 4, '\0');
  for (size_t i = 0; i < miniFat.size(); ++i) put32(miniFatBytes, 4 * i, miniFat[i]);
  contents.push_back({"minifat", miniFatBytes});
  // The directory's size is known before its sectors are: one entry for the root and each stream.
  size_t directoryBytes = 128 * (streams.size() + 1);
  contents.push_back({"directory", std::string(directoryBytes, '\0')});

  std::vector<uint32_t> counts;
  uint32_t dataSectors = 0;
  for (const auto& [name, data] : contents) {
    uint32_t count = static_cast<uint32_t>((data.size() + sectorSize - 1) / sectorSize);
    counts.push_back(count);
    dataSectors += count;
  }
  std::vector<std::vector<uint32_t>> sectors(contents.size());
  uint32_t next = 0;
  if (layout.scatter) {
    bool more = true;
    for (uint32_t round = 0; more; ++round) {
      more = false;
      for (size_t i = 0; i < contents.size(); ++i) {
        if (round < counts[i]) sectors[i].push_back(next++);
        more = more || round + 1 < counts[i];
      }
    }
  } else {
    for (size_t i = 0; i < contents.size(); ++i) {
      for (uint32_t k = 0; k < counts[i]; ++k) sectors[i].push_back(next++);
    }
  }
  for (size_t i = 0; i < contents.size(); ++i) image.chains[contents[i].first] = sectors[i];

  // Now the directory can say where each chain starts.
  auto firstOf = [&](const std::string& name) {
    const std::vector<uint32_t>& chain = image.chains[name];
    return chain.empty() ? kEnd : chain.front();
  };
  addEntry("Root Entry", 5, streams.empty() ? kFree : 1, kFree, firstOf("ministream"),
           miniStream.size());
  for (size_t i = 0; i < streams.size(); ++i) {
    const TestStream& stream = streams[i];
    uint32_t right = i + 1 < streams.size() ? static_cast<uint32_t>(i + 2) : kFree;
    uint32_t start =
        stream.data.size() >= 4096
            ? firstOf(stream.name)
            : (image.miniChains[stream.name].empty() ? kEnd : image.miniChains[stream.name][0]);
    addEntry(stream.name, 2, kFree, right, start, stream.data.size());
  }
  contents.back().second = directory;

  uint32_t fatCount = std::max<uint32_t>(layout.fatSectors, 1);
  uint32_t difatCount = 0;
  for (;;) {
    difatCount = fatCount > 109 ? (fatCount - 109 + perSector - 2) / (perSector - 1) : 0;
    uint32_t needed = (dataSectors + fatCount + difatCount + perSector - 1) / perSector;
    if (needed <= fatCount) break;
    fatCount = needed;
  }
  uint32_t total = dataSectors + fatCount + difatCount;
  image.fat.assign(fatCount * perSector, kFree);
  for (const auto& chain : sectors) {
    for (size_t k = 0; k < chain.size(); ++k) {
      image.fat[chain[k]] = k + 1 < chain.size() ? chain[k + 1] : kEnd;
    }
  }
  for (uint32_t k = 0; k < fatCount; ++k) {
    image.fatSectorList.push_back(dataSectors + k);
    image.fat[dataSectors + k] = 0xFFFFFFFD;
  }
  for (uint32_t k = 0; k < difatCount; ++k) {
    image.difatSectorList.push_back(dataSectors + fatCount + k);
    image.fat[dataSectors + fatCount + k] = 0xFFFFFFFC;
  }

  image.bytes.assign(size_t{total + 1} * sectorSize, '\0');
  std::string& out = image.bytes;
  const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(signature[i]);
  put16(out, 0x18, 0x3E);
  put16(out, 0x1A, layout.version);
  put16(out, 0x1C, 0xFFFE);
  put16(out, 0x1E, layout.version == 4 ? 12 : 9);
  put16(out, 0x20, 6);
  put32(out, 0x2C, fatCount);
  put32(out, 0x30, firstOf("directory"));
  put32(out, 0x38, 4096);
  put32(out, 0x3C, firstOf("minifat"));
  put32(out, 0x40, counts[counts.size() - 2]);
  put32(out, 0x44, difatCount > 0 ? image.difatSectorList[0] : kEnd);
  put32(out, 0x48, difatCount);
  for (uint32_t k = 0; k < 109; ++k) {
    put32(out, 0x4C + 4 * k, k < fatCount ? image.fatSectorList[k] : kFree);
  }
  for (size_t i = 0; i < contents.size(); ++i) {
    const std::string& data = contents[i].second;
    for (size_t k = 0; k < sectors[i].size(); ++k) {
      std::string piece = data.substr(k * sectorSize, sectorSize);
      out.replace(image.sectorOffset(sectors[i][k]), piece.size(), piece);
    }
  }
  for (uint32_t k = 0; k < fatCount; ++k) {
    size_t base = image.sectorOffset(image.fatSectorList[k]);
    for (uint32_t e = 0; e < perSector; ++e) put32(out, base + 4 * e, image.fat[k * perSector + e]);
  }
  for (uint32_t k = 0; k < difatCount; ++k) {
    size_t base = image.sectorOffset(image.difatSectorList[k]);
    for (uint32_t e = 0; e + 1 < perSector; ++e) {
      uint32_t index = 109 + k * (perSector - 1) + e;
      put32(out, base + 4 * e, index < fatCount ? image.fatSectorList[index] : kFree);
    }
    put32(out, base + 4 * (perSector - 1),
          k + 1 < difatCount ? image.difatSectorList[k + 1] : kEnd);
  }
  return image;
}

// A piece of a test document's text: 8-bit (Windows-1252) or UTF-16LE.
struct TestPiece {
  std::u32string text;
  bool eightBit = false;
};

struct WordOptions {
  uint16_t nFib = 0xC1;  // Word 97
  bool tableOne = true;  // the piece table in 1Table, else in 0Table
  bool encrypted = false;
  size_t minimumSize = 6000;  // of the WordDocument stream, padded with stray '#' bytes
};

// Where the FIB's fcClx lies in the WordDocument stream of `wordStreams`.
constexpr size_t kFcClx = 0x1A2;
// Where the first piece's text begins in the WordDocument stream of `wordStreams` (the pieces
// are laid in reverse order, so this is the last piece's).
constexpr size_t kTextStart = 1024;

// The streams of a Word 97 document whose text is `pieces` in this order. Their bytes are laid
// in the WordDocument stream in the reverse order, so that the file's order is not the text's,
// and the rest of the stream holds stray '#' bytes that no reader may take for text.
inline std::vector<TestStream> wordStreams(const std::vector<TestPiece>& pieces,
                                           const WordOptions& options = {}) {
  std::string word(kTextStart, '\0');
  put16(word, 0, 0xA5EC);
  put16(word, 2, options.nFib);
  put16(word, 0x0A, (options.tableOne ? 0x0200 : 0) | (options.encrypted ? 0x0100 : 0));
  put16(word, 0x20, 14);
  put16(word, 0x3E, 22);
  put16(word, 0x98, 0x5D);
  std::vector<uint32_t> fcs(pieces.size());
  for (size_t i = pieces.size(); i-- > 0;) {
    const TestPiece& piece = pieces[i];
    if (word.size() % 2) word.push_back('#');
    uint32_t at = static_cast<uint32_t>(word.size());
    for (char32_t c : piece.text) {
      if (piece.eightBit) {
        word.push_back(static_cast<char>(c));
      } else if (c > 0xFFFF) {
        uint32_t high = 0xD800 + ((c - 0x10000) >> 10), low = 0xDC00 + ((c - 0x10000) & 0x3FF);
        word += {static_cast<char>(high), static_cast<char>(high >> 8), static_cast<char>(low),
                 static_cast<char>(low >> 8)};
      } else {
        word += {static_cast<char>(c), static_cast<char>(c >> 8)};
      }
    }
    fcs[i] = piece.eightBit ? (at * 2) | 0x40000000 : at;
    word += "\x22\0\0\0#\0\0\0\x24";
  }
  while (word.size() < options.minimumSize) word += "##SN#";

  std::string table(100, '#');
  uint32_t clxAt = static_cast<uint32_t>(table.size());
  table += std::string("\x01\x04\0abcd", 7);
  std::string plc;
  uint32_t cp = 0;
  std::string cps(4, '\0'), pcds;
  for (size_t i = 0; i < pieces.size(); ++i) {
    uint32_t units = 0;
    for (char32_t c : pieces[i].text) units += !pieces[i].eightBit && c > 0xFFFF ? 2 : 1;
    cp += units;
    std::string each(4, '\0'), pcd(8, '\0');
    put32(each, 0, cp);
    cps += each;
    put32(pcd, 2, fcs[i]);
    pcds += pcd;
  }
  plc = cps + pcds;
  std::string header("\x02\0\0\0\0", 5);
  put32(header, 1, static_cast<uint32_t>(plc.size()));
  table += header + plc;
  put32(word, kFcClx, clxAt);
  put32(word, kFcClx + 4, static_cast<uint32_t>(table.size() - clxAt));
  return {{"WordDocument", word},
          {options.tableOne ? "1Table" : "0Table", table},
          {"\x05SummaryInformation", std::string(200, '#')}};
}

}  // namespace lynxvale_testing

#endif  // LYNXVALE_DOCUMENT_DOC_TEST_SUPPORT_H_
