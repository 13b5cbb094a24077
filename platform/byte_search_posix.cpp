// POSIX: the C library's memchr, which is vectorised.
#include <cstring>

#include "platform/byte_search.h"

namespace rtl {

const char* FindByte(const char* data, char byte, size_t size) {
  return static_cast<const char*>(std::memchr(data, static_cast<unsigned char>(byte), size));
}

}  // namespace rtl
