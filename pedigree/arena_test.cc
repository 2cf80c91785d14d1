// Tests of the arena: pieces aligned as asked, apart from each other, larger than a block.
#include "pedigree/arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

TEST(Arena, PiecesAreAlignedAndApart) {
  static const struct {
    size_t bytes;
    size_t alignment;
  } cases[] = {{1, 1}, {3, 1}, {24, 8}, {7, 64}, {100, 4096}, {1 << 20, 8}, {5 << 20, 64}, {1, 8}};
  Arena arena;
  std::vector<std::pair<unsigned char*, size_t>> pieces;
  for (int round = 0; round < 3; ++round) {
    for (const auto& c : cases) {
      auto* piece = static_cast<unsigned char*>(arena.allocate(c.bytes, c.alignment));
      EXPECT_EQ(reinterpret_cast<uintptr_t>(piece) % c.alignment, 0u)
          << c.bytes << " bytes at " << c.alignment;
      std::memset(piece, static_cast<int>(pieces.size()), c.bytes);
      pieces.emplace_back(piece, c.bytes);
    }
  }
  // Every piece still holds what was written into it, so none overlaps a later one.
  for (size_t at = 0; at < pieces.size(); ++at) {
    auto [piece, bytes] = pieces[at];
    EXPECT_EQ(piece[0], static_cast<unsigned char>(at)) << "piece " << at;
    EXPECT_EQ(piece[bytes - 1], static_cast<unsigned char>(at)) << "piece " << at;
  }
  arena.clear();
  EXPECT_NE(arena.allocate(16, 8), nullptr);
}

TEST(ReservedRun, PlacesFollowEachOtherAndACutRunIsFilledAgain) {
  ReservedRun run;
  constexpr size_t kReserved = size_t{64} << 20;
  ASSERT_TRUE(run.reserve(kReserved));
  EXPECT_EQ(run.allocate(5), 0u);
  EXPECT_EQ(run.allocate(3 << 20), 5u);  // past the first huge page
  std::memset(run.start(), 'a', 5 + (3 << 20));
  EXPECT_EQ(run.allocate(1), 5u + (3 << 20));
  run.cutTo(5);
  EXPECT_EQ(run.used(), 5u);
  EXPECT_EQ(run.allocate(2), 5u);
  EXPECT_EQ(run.start()[0], 'a');
  EXPECT_THROW(run.allocate(kReserved), std::bad_alloc);
}
