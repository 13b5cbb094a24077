// Windows: the memchr of msvcrt compares one byte at a time, and its memcmp
// aligns byte by byte before it compares words, which for the short
// identifiers compared costs more than the comparison. These compare sixteen
// bytes at once with SSE2, which the build requires. FindByte's loads are
// aligned to sixteen bytes: the first and the last may take bytes before data
// and after its end, which lie in the same sixteen bytes and so on the same
// page, and which are left out of the result.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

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

namespace {

// Whether n (1 to 16) bytes from a and b are the same: the first and the last
// eight, four or one bytes, overlapping where n is not a whole load.
bool SameShort(const char* a, const char* b, size_t n) {
  auto load8 = [](const char* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
  auto load4 = [](const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  };
  if (n >= 8) {
    const __m128i diff =
        _mm_or_si128(_mm_xor_si128(load8(a), load8(b)), _mm_xor_si128(load8(a + n - 8), load8(b + n - 8)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) == 0xFFFF;
  }
  if (n >= 4) return ((load4(a) ^ load4(b)) | (load4(a + n - 4) ^ load4(b + n - 4))) == 0;
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

bool SameBytes(const char* a, const char* b, size_t size) {
  if (size <= 16) return SameShort(a, b, size);
  auto same16 = [&](size_t at) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) == 0xFFFF;
  };
  for (size_t at = 0; at + 16 < size; at += 16)
    if (!same16(at)) return false;
  return same16(size - 16);  // the last sixteen, over bytes compared already
}

}  // namespace rtl
