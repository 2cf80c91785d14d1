// Applying byte edits in one pass over the original.
#include "document/text/splices.h"

#include <algorithm>

std::string applySplices(std::string_view original, std::vector<Splice>& splices) {
  auto before = [](const Splice& a, const Splice& b) {
    return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
  };
  // Edits mostly come in the original's order; only nested paragraphs give theirs early.
  if (!std::is_sorted(splices.begin(), splices.end(), before)) {
    std::stable_sort(splices.begin(), splices.end(), before);
  }
  size_t grown = 0;
  for (const Splice& splice : splices) grown += splice.bytes.size();
  std::string result;
  result.reserve(original.size() + grown);
  size_t copied = 0;
  for (const Splice& splice : splices) {
    if (splice.begin < copied) continue;
    result.append(original.substr(copied, splice.begin - copied));
    result.append(splice.bytes);
    copied = splice.end;
  }
  result.append(original.substr(copied));
  return result;
}
