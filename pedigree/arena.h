// Memory for the records, their texts and the name index: handed out in order from large
// blocks and given back only all at once, when the database is started afresh.
#ifndef LYNXVALE_PEDIGREE_ARENA_H_
#define LYNXVALE_PEDIGREE_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <vector>

// Blocks grow as the arena does, so a small database takes little memory and a large one few
// blocks. Blocks of 2 MiB and more are asked to be backed by huge pages where the kernel offers
// them, which spares a large database most of its page faults and address-translation misses;
// where it does not, they are ordinary pages.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() { clear(); }

  // REQUIRES: `bytes` > 0; `alignment` a power of two no larger than 4096.
  // `bytes` of memory at a multiple of `alignment`, not cleared. Throws std::bad_alloc when
  // no memory is left.
  void* allocate(size_t bytes, size_t alignment) {
    uintptr_t at = (next_ + alignment - 1) & ~(alignment - 1);
    if (at + bytes > end_) return allocateInNewBlock(bytes, alignment);
    next_ = at + bytes;
    return reinterpret_cast<void*>(at);
  }

  // Where the next piece would begin before its alignment.
  uintptr_t next() const { return next_; }

  // Gives every block back.
  void clear();

 private:
  void* allocateInNewBlock(size_t bytes, size_t alignment);

  struct Block {
    void* start;
    size_t size;
  };
  std::vector<Block> blocks_;
  uintptr_t next_ = 0;
  uintptr_t end_ = 0;
};

// One run of address space reserved once and filled from its start, so that a piece is named
// by its distance from the start in fewer bytes than a pointer takes. Memory is taken from the
// kernel as the run fills, in huge pages where it offers them, and given back when the run is
// cut short.
class ReservedRun {
 public:
  ReservedRun() = default;
  ReservedRun(const ReservedRun&) = delete;
  ReservedRun& operator=(const ReservedRun&) = delete;
  ~ReservedRun();

  // Reserves up to `most` bytes, fewer where the kernel refuses so many; false when it refuses
  // even a few megabytes.
  bool reserve(size_t most);

  // REQUIRES: `reserve` succeeded.
  char* start() const { return start_; }
  size_t used() const { return used_; }

  // REQUIRES: `reserve` succeeded.
  // The distance from the start of `bytes` more at the end of what is used. Throws
  // std::bad_alloc when the run is full or the kernel has no memory to give.
  size_t allocate(size_t bytes) {
    if (bytes > committed_ - used_) commit(bytes);
    size_t at = used_;
    used_ += bytes;
    return at;
  }

  // Keeps the first `bytes` and gives the memory of the rest back.
  void cutTo(size_t bytes);

 private:
  void commit(size_t bytes);

  char* start_ = nullptr;
  size_t reserved_ = 0;
  size_t committed_ = 0;  // readable and writable from the start
  size_t used_ = 0;
};

#endif  // LYNXVALE_PEDIGREE_ARENA_H_
