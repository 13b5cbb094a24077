/*
 * Scans a format for "%s" and "%%", and turns decimal text into an integer. Format and SplitFormat
 * walk the bytes by the same rules and must change together: where one appends the argument, the
 * other starts a new piece.
 */
#include "platform/format.h"

#include <limits>

#include "platform/exceptions.h"

namespace rtl {

std::string Format(std::string_view fmt, std::string_view arg) {
  std::string out;
  out.reserve(fmt.size() + arg.size());
  for (size_t i = 0; i < fmt.size(); ++i) {
    // A "%" at the very end, or before any other byte, falls through and is copied as text.
    if (fmt[i] == '%' && i + 1 < fmt.size()) {
      if (fmt[i + 1] == 's') {
        out.append(arg);
        ++i;
        continue;
      }
      if (fmt[i + 1] == '%') {
        out.push_back('%');
        ++i;
        continue;
      }
    }
    out.push_back(fmt[i]);
  }
  return out;
}

std::vector<std::string> SplitFormat(std::string_view fmt) {
  // Starting with one empty piece keeps back() valid; n conversions give n + 1 pieces.
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == '%' && i + 1 < fmt.size()) {
      if (fmt[i + 1] == 's') {
        pieces.emplace_back();
        ++i;
        continue;
      }
      if (fmt[i + 1] == '%') {
        pieces.back().push_back('%');
        ++i;
        continue;
      }
    }
    pieces.back().push_back(fmt[i]);
  }
  return pieces;
}

int32_t StrToInt(std::string_view text) {
  auto fail = [&]() -> int32_t {
    throw EConvertError("\"" + std::string(text) + "\" is not a valid integer", std::string(text));
  };
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return fail();
  int64_t value = 0;
  // Negated in 64 bits, since 2147483648 does not fit int32_t.
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : std::numeric_limits<int32_t>::max();
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return fail();
    value = value * 10 + (c - '0');
    // Checking after each digit keeps value far below the int64_t range, however long the text.
    if (value > limit) return fail();
  }
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace rtl
