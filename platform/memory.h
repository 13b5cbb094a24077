// Large blocks of zeroed memory for tables that are reached at random. Where
// the system offers it, a block is backed by large pages, which spares most
// of the address-translation misses that random access over tens of
// megabytes otherwise costs.
#pragma once

#include <cstddef>

namespace rtl {

class LargeBlock {
 public:
  LargeBlock() = default;
  // size bytes, all zero; throws std::bad_alloc when there is no memory.
  explicit LargeBlock(size_t size);
  ~LargeBlock();
  LargeBlock(LargeBlock&& other) noexcept;
  LargeBlock& operator=(LargeBlock&& other) noexcept;
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;

  char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  void Release() noexcept;
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;  // the size the system reserved for it
};

}  // namespace rtl
