// Arena blocks from the kernel.
#include "pedigree/arena.h"

#include <sys/mman.h>

#include <new>

namespace {

constexpr size_t kFirstBlockSize = size_t{256} << 10;
constexpr size_t kLargestBlockSize = size_t{64} << 20;

size_t roundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

// A block of `size` bytes; none when the kernel has no memory to give.
void* mapBlock(size_t size) {
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

}  // namespace

void* Arena::allocateInNewBlock(size_t bytes, size_t alignment) {
  size_t size = blocks_.empty() ? kFirstBlockSize : blocks_.back().size * 2;
  if (size > kLargestBlockSize) size = kLargestBlockSize;
  if (size < bytes + alignment) size = roundUp(bytes + alignment, kFirstBlockSize);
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
