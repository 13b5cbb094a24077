// The search for a byte in a run of bytes, which the tools do for every line
// and field they read. Each platform's side uses its fastest way: the C
// library's memchr where that is fast, a loop of its own where the C
// runtime's is a byte-by-byte loop.
#pragma once

#include <cstddef>

namespace rtl {

// The first of the size bytes from data on that equals byte, or nullptr
// when there is none.
const char* FindByte(const char* data, char byte, size_t size);

}  // namespace rtl
