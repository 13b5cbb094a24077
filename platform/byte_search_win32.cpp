// Windows: the memchr of msvcrt compares one byte at a time; this compares
// sixteen at once with SSE2, which the build requires.
#include <emmintrin.h>

#include "platform/byte_search.h"

namespace rtl {

const char* FindByte(const char* data, char byte, size_t size) {
  const char* p = data;
  const char* const end = data + size;
  if (size >= 16) {
    const __m128i wanted = _mm_set1_epi8(byte);
    auto match = [&](const char* at) {
      return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), wanted));
    };
    for (; end - p >= 16; p += 16) {
      if (const int bits = match(p)) return p + __builtin_ctz(static_cast<unsigned>(bits));
    }
    // The last bytes in one more load that ends at the end, partly over
    // bytes already looked at (they held no match).
    if (p != end) {
      p = end - 16;
      if (const int bits = match(p)) return p + __builtin_ctz(static_cast<unsigned>(bits));
    }
    return nullptr;
  }
  for (; p != end; ++p) {
    if (*p == byte) return p;
  }
  return nullptr;
}

}  // namespace rtl
