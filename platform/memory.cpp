/*
 * Moves hand over the pointer and both sizes together, leaving the source null and zero.
 */
#include "platform/memory.h"

#include <utility>

namespace rtl {

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
  // Without this test, a self-move would call Release on the block it should keep.
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

LargeBlock::~LargeBlock() { Release(); }

}  // namespace rtl
