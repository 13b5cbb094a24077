// Locale-aware comparison of ANSI code-page texts under the user's default
// locale. Both give a consistent total order; texts that differ only in
// letter case compare equal under AnsiCompareText.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

// <0, 0, >0; ignoring letter case.
int AnsiCompareText(std::string_view a, std::string_view b);
// <0, 0, >0; minding letter case.
int AnsiCompareStr(std::string_view a, std::string_view b);

// The text with letter case folded the way AnsiCompareText ignores it, into
// out (its storage reused): two texts compare equal under AnsiCompareText
// exactly when their folded forms are the same bytes. The folded form is as
// long as the text. Lets a hash table decide that equality without a locale
// comparison.
void AnsiFoldCase(std::string_view text, std::string& out);

// The byte-wise part of AnsiFoldCase, so that a text can be hashed and
// compared folded without a folded copy: fold[b] is the folded byte of b,
// or kFoldLead for a lead byte of a double-byte code page. A text with no
// lead byte folds byte by byte; one with a lead byte needs AnsiFoldCase.
// Follows the current code page: ask again after it may have changed.
struct AnsiFoldBytes {
  static constexpr uint16_t kFoldLead = 0x100;
  std::array<uint16_t, 256> fold;
  // How fold maps the bytes below 0x80, so that they can be folded eight at
  // a time: as ASCII to lower case, to upper case, or otherwise.
  enum AsciiFold : uint8_t { kAsciiOther, kAsciiToLower, kAsciiToUpper };
  AsciiFold ascii = kAsciiOther;
  // Sets ascii from fold.
  void SetAscii() {
    bool lower = true, upper = true;
    for (int b = 0; b < 0x80; ++b) {
      const bool is_upper = b >= 'A' && b <= 'Z', is_lower = b >= 'a' && b <= 'z';
      lower = lower && fold[static_cast<size_t>(b)] == (is_upper ? b + 0x20 : b);
      upper = upper && fold[static_cast<size_t>(b)] == (is_lower ? b - 0x20 : b);
    }
    ascii = lower ? kAsciiToLower : upper ? kAsciiToUpper : kAsciiOther;
  }
};
const AnsiFoldBytes& AnsiFoldTable();

// A key computed once per text: comparing two keys byte by byte (memcmp
// order, shorter first on a common prefix) gives the order and equality of
// AnsiCompareText on their texts.
std::string AnsiTextSortKey(std::string_view text);

}  // namespace rtl
