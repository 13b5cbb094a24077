// Formatting with one string argument and decimal integer conversion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// Replaces every "%s" of fmt by arg and every "%%" by "%"; all else is kept.
std::string Format(std::string_view fmt, std::string_view arg);

// fmt cut at its "%s" conversions, with "%%" made "%": Format(fmt, arg) is
// the pieces joined with arg between them. For a format applied to many
// arguments without building each result.
std::vector<std::string> SplitFormat(std::string_view fmt);

// Decimal text with an optional leading "+" or "-" to a 32-bit integer.
// Anything else (blanks, an empty text, other bytes, overflow) throws
// EConvertError, whose message names the text.
int32_t StrToInt(std::string_view text);

}  // namespace rtl
