// The origins of the family tree's data, kept beside the records by their numbers, in chunks
// that are never moved, so that growing never copies what is kept nor needs twice its room.
#include "pedigree/origins.h"

#include <memory>
#include <new>
#include <utility>

#include "pedigree/database.h"

namespace {

struct CatOrigins {
  StatementPlace places[kOriginCount];
};

constexpr uint32_t kCatsInChunk = 1 << 16;

struct Kept {
  bool keeping = false;
  std::vector<std::unique_ptr<CatOrigins[]>> chunks;
  std::vector<std::string> files;  // file number - 1
  std::vector<ReadFinding> findings;
};
Kept kept;

}  // namespace

void keepOrigins(bool keep) {
  kept = Kept{};
  kept.keeping = keep;
}

bool keepingOrigins() { return kept.keeping; }

uint32_t beginOriginFile(const char* path) {
  kept.files.emplace_back(path);
  return static_cast<uint32_t>(kept.files.size());
}

const std::string& originFileName(uint32_t file) { return kept.files[file - 1]; }

void setOrigin(const CatRecord* cat, Origin origin, StatementPlace place) {
  uint32_t number = catNumber(cat);
  size_t chunk = number / kCatsInChunk;
  try {
    if (chunk >= kept.chunks.size()) kept.chunks.resize(chunk + 1);
    if (kept.chunks[chunk] == nullptr) {
      kept.chunks[chunk] = std::make_unique<CatOrigins[]>(kCatsInChunk);
    }
  } catch (const std::bad_alloc&) {
    endWithoutCatStorage();
  }
  kept.chunks[chunk][number % kCatsInChunk].places[static_cast<int>(origin)] = place;
}

StatementPlace originOf(const CatRecord* cat, Origin origin) {
  if (!kept.keeping) return kNoPlace;
  uint32_t number = catNumber(cat);
  size_t chunk = number / kCatsInChunk;
  if (chunk >= kept.chunks.size() || kept.chunks[chunk] == nullptr) return kNoPlace;
  return kept.chunks[chunk][number % kCatsInChunk].places[static_cast<int>(origin)];
}

void noteReadFinding(ReadFinding finding) {
  try {
    kept.findings.push_back(std::move(finding));
  } catch (const std::bad_alloc&) {
    endWithoutCatStorage();
  }
}

const std::vector<ReadFinding>& readFindings() { return kept.findings; }
