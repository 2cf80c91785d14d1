// Applying byte edits in one pass over the original.
#include "document/text/splices.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace {

// A large result is written once from end to end: in huge pages it takes a fault every 2 MiB
// instead of every 4 KiB, which is a good part of the whole expansion's time. Where the kernel
// does not offer them, the advice is refused and nothing else changes.
void adviseHugePages(std::string& result) {
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  if (result.capacity() < 2 * kHugePage) return;
  auto begin = reinterpret_cast<uintptr_t>(result.data());
  uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  uintptr_t last = (begin + result.capacity()) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

std::string applySplices(std::string_view original, std::vector<Splice>& splices) {
  auto before = [](const Splice& a, const Splice& b) {
    return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
  };
  // Edits mostly come in the original's order; only nested paragraphs give theirs early.
  if (!std::is_sorted(splices.begin(), splices.end(), before)) {
    std::stable_sort(splices.begin(), splices.end(), before);
  }
  size_t grown = 0;
  for (const Splice& splice : splices) {
    grown += splice.bytes.size() + (splice.later != nullptr ? splice.later->size() : 0);
  }
  std::string result;
  result.reserve(original.size() + grown);
  adviseHugePages(result);
  size_t copied = 0;
  for (const Splice& splice : splices) {
    if (splice.begin < copied) continue;
    result.append(original.substr(copied, splice.begin - copied));
    result.append(splice.bytes);
    if (splice.later != nullptr) splice.later->appendTo(&result);
    copied = splice.end;
  }
  result.append(original.substr(copied));
  return result;
}
