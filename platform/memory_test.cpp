#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

namespace rtl {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

// Whether every byte of the block is zero.
bool AllZero(const LargeBlock& block) {
  for (size_t i = 0; i < block.size(); ++i)
    if (block.data()[i] != 0) return false;
  return true;
}

// Writes a pattern over every byte, and reads it back.
bool HoldsEveryByte(LargeBlock& block) {
  for (size_t i = 0; i < block.size(); ++i) block.data()[i] = static_cast<char>(i * 131 + 7);
  for (size_t i = 0; i < block.size(); ++i)
    if (block.data()[i] != static_cast<char>(i * 131 + 7)) return false;
  return true;
}

// Small sizes, sizes around a page and a large page, and large ones.
const size_t kSizes[] = {1,       3,       4095,    4096,    4097,     100000,
                         2 * kMiB - 1, 2 * kMiB, 2 * kMiB + 1, 8 * kMiB, 8 * kMiB + 3};

TEST(LargeBlock, ZeroFilledAndAsLargeAsAsked) {
  for (const size_t size : kSizes) {
    LargeBlock block(size);
    ASSERT_NE(block.data(), nullptr) << size;
    EXPECT_EQ(block.size(), size);
    EXPECT_TRUE(AllZero(block)) << size;
    EXPECT_TRUE(HoldsEveryByte(block)) << size;
  }
}

// A block taken after one was written and released is zero again.
TEST(LargeBlock, FreshAfterAReleasedOne) {
  for (const size_t size : {size_t{4096}, 8 * kMiB}) {
    {
      LargeBlock first(size);
      HoldsEveryByte(first);
    }
    LargeBlock second(size);
    EXPECT_TRUE(AllZero(second)) << size;
  }
}

TEST(LargeBlock, EmptyOnes) {
  const LargeBlock none;
  EXPECT_EQ(none.data(), nullptr);
  EXPECT_EQ(none.size(), 0u);
  const LargeBlock zero(0);
  EXPECT_EQ(zero.size(), 0u);
  EXPECT_EQ(zero.data(), nullptr);
}

TEST(LargeBlock, MovesItsBytes) {
  for (const size_t size : {size_t{100}, 8 * kMiB}) {
    SCOPED_TRACE(size);
    LargeBlock a(size);
    HoldsEveryByte(a);
    const char* bytes = a.data();

    LargeBlock b(std::move(a));
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(b.data(), bytes);
    EXPECT_EQ(b.size(), size);

    // Assignment over a block that holds memory of its own.
    LargeBlock c(3 * kMiB);
    c = std::move(b);
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(c.data(), bytes);
    EXPECT_EQ(c.size(), size);
    for (size_t i = 0; i < size; i += 4093) ASSERT_EQ(c.data()[i], static_cast<char>(i * 131 + 7)) << i;

    // Onto itself: nothing changes.
    LargeBlock& same = c;
    c = std::move(same);
    EXPECT_EQ(c.data(), bytes);
    EXPECT_EQ(c.size(), size);

    // Assigning an empty block releases the bytes.
    c = LargeBlock();
    EXPECT_EQ(c.data(), nullptr);
    EXPECT_EQ(c.size(), 0u);
  }
}

}  // namespace
}  // namespace rtl
