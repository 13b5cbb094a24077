// POSIX: the C library's memchr and memcmp, which are vectorised.
#include <cstring>

#include "platform/byte_search.h"

namespace rtl {

const char* FindByte(const char* data, char byte, size_t size) {
  return static_cast<const char*>(std::memchr(data, static_cast<unsigned char>(byte), size));
}

bool SameBytes(const char* a, const char* b, size_t size) { return size == 0 || std::memcmp(a, b, size) == 0; }

}  // namespace rtl
