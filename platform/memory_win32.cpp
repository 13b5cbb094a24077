// Windows: committed pages of the system's allocator. Large pages need a
// privilege that ordinary users lack, so plain pages are used.
#include <windows.h>

#include <new>

#include "platform/memory.h"

namespace rtl {

LargeBlock::LargeBlock(size_t size) {
  if (size == 0) return;
  void* block = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) throw std::bad_alloc();
  data_ = static_cast<char*>(block);
  size_ = size;
  mapped_ = size;
}

void LargeBlock::Release() noexcept {
  if (data_ != nullptr) VirtualFree(data_, 0, MEM_RELEASE);
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

}  // namespace rtl
