// POSIX: an anonymous mapping, aligned to the large-page size and, on Linux,
// advised to be backed by large pages (transparent huge pages).
#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "platform/memory.h"

namespace rtl {

namespace {
constexpr size_t kLargePage = size_t{2} << 20;
constexpr size_t kSmallPage = 4096;
}  // namespace

LargeBlock::LargeBlock(size_t size) {
  if (size == 0) return;
  // Blocks of a large page or more start on a large-page boundary.
  const size_t unit = size >= kLargePage ? kLargePage : kSmallPage;
  const size_t rounded = (size + unit - 1) & ~(unit - 1);
  const size_t extra = size >= kLargePage ? kLargePage : 0;
  void* mapping = mmap(nullptr, rounded + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  char* start = static_cast<char*>(mapping);
  if (extra != 0) {
    const auto address = reinterpret_cast<uintptr_t>(start);
    const size_t head = ((address + kLargePage - 1) & ~(kLargePage - 1)) - address;
    if (head != 0) munmap(start, head);
    if (extra - head != 0) munmap(start + head + rounded, extra - head);
    start += head;
#ifdef MADV_HUGEPAGE
    madvise(start, rounded, MADV_HUGEPAGE);  // advice only: no large pages is no failure
#endif
  }
  data_ = start;
  size_ = size;
  mapped_ = rounded;
}

void LargeBlock::Release() noexcept {
  if (data_ != nullptr) munmap(data_, mapped_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

}  // namespace rtl
