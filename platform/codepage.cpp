/*
 * Formats a code point into a 16-byte buffer; eight hex digits would take 11.
 */
#include "platform/codepage.h"

#include <cstdio>

namespace rtl {

std::string UnicodeName(char32_t character) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04lX", static_cast<unsigned long>(character));
  return text;
}

}  // namespace rtl
