/*
 * Moves a TTextBuffer to larger storage when a piece no longer fits, keeping the bytes already
 * appended.
 */
#include "lintomar/TextBuffer.h"

#include <algorithm>

void TTextBuffer::Grow(size_t more) {
  const size_t capacity = std::max({size_ + more, capacity_ * 2, size_t{4096}});
  auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
  // A fresh buffer has no storage yet, and memcpy must not be given a null pointer.
  if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  capacity_ = capacity;
}
