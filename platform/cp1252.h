// Code page 1252, the single-byte ANSI code page: the characters of bytes
// 0x80 to 0x9F (bytes below 0x80 and from 0xA0 on are their own code points).
// The five unassigned bytes keep their C1 control, as Windows converts them.
#pragma once

#include <cstdint>

namespace rtl {

inline constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Unicode character of one byte of code page 1252.
inline constexpr char32_t Cp1252ToUnicode(uint8_t byte) {
  return byte >= 0x80 && byte <= 0x9F ? char32_t{kCp1252High[byte - 0x80]} : char32_t{byte};
}

}  // namespace rtl
