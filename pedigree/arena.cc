// Arena blocks from the kernel, in huge pages where it offers them.
#include "pedigree/arena.h"

#include <sys/mman.h>

#include <new>

namespace {

constexpr size_t kFirstBlockSize = size_t{256} << 10;
constexpr size_t kLargestBlockSize = size_t{64} << 20;
constexpr size_t kHugePageSize = size_t{2} << 20;

size_t roundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

// A block of `size` bytes, at a multiple of the huge page size when it is that large; none when
// the kernel has no memory to give.
void* mapBlock(size_t size) {
  if (size < kHugePageSize) {
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
  }
  // Only memory that begins on a huge page boundary can be backed by huge pages: map more and
  // give back the ends.
  size_t mapped = size + kHugePageSize;
  void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<uintptr_t>(area);
  uintptr_t aligned = roundUp(start, kHugePageSize);
  if (aligned > start) munmap(area, aligned - start);
  uintptr_t end = start + mapped;
  munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  auto* block = reinterpret_cast<void*>(aligned);
  // Refused where the kernel has no huge pages to offer; ordinary pages serve as well.
  madvise(block, size, MADV_HUGEPAGE);
  return block;
}

}  // namespace

void* Arena::allocateInNewBlock(size_t bytes, size_t alignment) {
  size_t size = blocks_.empty() ? kFirstBlockSize : blocks_.back().size * 2;
  if (size > kLargestBlockSize) size = kLargestBlockSize;
  if (size < bytes + alignment) size = roundUp(bytes + alignment, kFirstBlockSize);
  if (size >= kHugePageSize) size = roundUp(size, kHugePageSize);
  blocks_.reserve(blocks_.size() + 1);
  void* block = mapBlock(size);
  if (block == nullptr) throw std::bad_alloc();
  blocks_.push_back({block, size});
  next_ = reinterpret_cast<uintptr_t>(block);
  end_ = next_ + size;
  return allocate(bytes, alignment);
}

void Arena::clear() {
  for (const Block& block : blocks_) munmap(block.start, block.size);
  blocks_.clear();
  next_ = 0;
  end_ = 0;
}
