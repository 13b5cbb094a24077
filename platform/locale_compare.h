// Locale-aware comparison of ANSI code-page texts under the user's default
// locale. Both give a consistent total order; texts that differ only in
// letter case compare equal under AnsiCompareText.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

// <0, 0, >0; ignoring letter case.
int AnsiCompareText(std::string_view a, std::string_view b);
// <0, 0, >0; minding letter case.
int AnsiCompareStr(std::string_view a, std::string_view b);

// A key computed once per text: comparing two keys byte by byte (memcmp
// order, shorter first on a common prefix) gives the order and equality of
// AnsiCompareText on their texts.
std::string AnsiTextSortKey(std::string_view text);

}  // namespace rtl
