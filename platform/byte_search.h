// The search for a byte in a run of bytes, which the tools do for every line
// and field they read, and the comparison of two runs of bytes, which they do
// for every identifier they look up. Each platform's side uses its fastest
// way: the C library's memchr and memcmp where those are fast, loops of its
// own where the C runtime's go byte by byte (memchr throughout, memcmp until
// it has aligned).
#pragma once

#include <cstddef>

namespace rtl {

// The first of the size bytes from data on that equals byte, or nullptr
// when there is none.
const char* FindByte(const char* data, char byte, size_t size);

// Whether the size bytes from a on are the size bytes from b on.
bool SameBytes(const char* a, const char* b, size_t size);

}  // namespace rtl
