// Windows: the memchr of msvcrt compares one byte at a time; this compares
// sixteen at once with SSE2, which the build requires. The loads are aligned
// to sixteen bytes: the first and the last may take bytes before data and
// after its end, which lie in the same sixteen bytes and so on the same page,
// and which are left out of the result.
#include <emmintrin.h>

#include <cstdint>

#include "platform/byte_search.h"

namespace rtl {

const char* FindByte(const char* data, char byte, size_t size) {
  if (size == 0) return nullptr;
  const __m128i wanted = _mm_set1_epi8(byte);
  const uintptr_t start = reinterpret_cast<uintptr_t>(data);
  const auto* block = reinterpret_cast<const __m128i*>(start & ~uintptr_t{15});
  auto matches = [&](const __m128i* at) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(at), wanted)));
  };
  unsigned bits = matches(block) >> (start & 15);
  size_t base = 0;                   // the byte of data that bit 0 stands for
  size_t next = 16 - (start & 15);   // the byte of data that the next block starts with
  while (bits == 0) {
    if (next >= size) return nullptr;
    bits = matches(++block);
    base = next;
    next += 16;
  }
  const size_t at = base + static_cast<size_t>(__builtin_ctz(bits));
  return at < size ? data + at : nullptr;
}

}  // namespace rtl
