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

ReservedRun::~ReservedRun() {
  if (start_ != nullptr) munmap(start_, reserved_);
}

bool ReservedRun::reserve(size_t most) {
  constexpr size_t kFewest = size_t{64} << 20;
  for (size_t size = most; size >= kFewest; size /= 2) {
    // Reserved without memory behind it: only what is committed counts as taken.
    void* area = mmap(nullptr, size + kHugePageSize, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (area == MAP_FAILED) continue;
    auto begin = reinterpret_cast<uintptr_t>(area);
    uintptr_t aligned = roundUp(begin, kHugePageSize);
    if (aligned > begin) munmap(area, aligned - begin);
    munmap(reinterpret_cast<void*>(aligned + size), begin + kHugePageSize - aligned);
    start_ = reinterpret_cast<char*>(aligned);
    reserved_ = size;
    return true;
  }
  return false;
}

void ReservedRun::commit(size_t bytes) {
  // The run grows as an arena does: by more each time, from a small start for a small
  // database, and in huge pages once it is that large.
  size_t target = committed_ == 0 ? kFirstBlockSize : committed_ * 2;
  if (target > committed_ + kLargestBlockSize) target = committed_ + kLargestBlockSize;
  if (target < used_ + bytes) target = used_ + bytes;
  target = roundUp(target, target < kHugePageSize ? kFirstBlockSize : kHugePageSize);
  if (target > reserved_) target = reserved_;
  if (used_ + bytes > target) throw std::bad_alloc();
  if (mprotect(start_ + committed_, target - committed_, PROT_READ | PROT_WRITE) != 0) {
    throw std::bad_alloc();
  }
  // Refused where the kernel has no huge pages to offer; ordinary pages serve as well.
  if (target >= kHugePageSize) madvise(start_, target, MADV_HUGEPAGE);
  committed_ = target;
}

void ReservedRun::cutTo(size_t bytes) {
  size_t kept = roundUp(bytes, kHugePageSize);
  if (kept < committed_) madvise(start_ + kept, committed_ - kept, MADV_DONTNEED);
  used_ = bytes;
}
