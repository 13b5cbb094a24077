// Windows: the system's locale comparison under the user's default locale.
//
// The system's comparison may call texts equal that differ in more than
// letter case (characters without weight, for instance). A tie-break keeps
// the order total: texts the system calls equal are ordered by their bytes,
// after folding letter case for the comparison that ignores it, so that
// only texts equal up to letter case compare equal there, and those always.
#include <windows.h>

#include <array>
#include <cstring>

#include "platform/locale_compare.h"

namespace rtl {

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

int CompareBytes(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  const int r = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (r != 0) return Sign(r);
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int SystemCompare(DWORD flags, std::string_view a, std::string_view b) {
  const int r = CompareStringA(LOCALE_USER_DEFAULT, flags, a.data(), static_cast<int>(a.size()), b.data(),
                               static_cast<int>(b.size()));
  if (r == 0) return 0;  // the call failed: let the tie-break decide
  return r - CSTR_EQUAL;
}

// Upper case of each single-byte character of the ANSI code page.
const std::array<char, 256>& SingleByteFold() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b) {
      char c = static_cast<char>(b);
      if (b != 0 && !::IsDBCSLeadByte(static_cast<BYTE>(b))) CharUpperBuffA(&c, 1);
      t[static_cast<size_t>(b)] = c;
    }
    return t;
  }();
  return table;
}

// Upper case of one double-byte character; unchanged when the pair is no
// valid character or its upper case is not a double-byte character again.
void FoldPair(char* pair) {
  wchar_t wc = 0;
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, pair, 2, &wc, 1) != 1) return;
  CharUpperBuffW(&wc, 1);
  char out[4];
  BOOL defaulted = FALSE;
  if (WideCharToMultiByte(CP_ACP, 0, &wc, 1, out, sizeof out, nullptr, &defaulted) != 2 || defaulted) return;
  pair[0] = out[0];
  pair[1] = out[1];
}

// The text with letter case folded character by character, so that texts
// differing only in letter case give the same bytes and any other
// difference stays a difference.
std::string Fold(std::string_view text) {
  const auto& table = SingleByteFold();
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (::IsDBCSLeadByte(b) && i + 1 < out.size()) {
      FoldPair(&out[i]);
      ++i;
    } else {
      out[i] = table[b];
    }
  }
  return out;
}

}  // namespace

int AnsiCompareText(std::string_view a, std::string_view b) {
  // Equal exactly when the folded texts are, whatever the system would say.
  const std::string folded_a = Fold(a), folded_b = Fold(b);
  if (folded_a == folded_b) return 0;
  const int r = SystemCompare(NORM_IGNORECASE, a, b);
  if (r != 0) return r;
  return CompareBytes(folded_a, folded_b);
}

void AnsiFoldCase(std::string_view text, std::string& out) { out = Fold(text); }

const AnsiFoldBytes& AnsiFoldTable() {
  static const AnsiFoldBytes table = [] {
    AnsiFoldBytes t{};
    const auto& single = SingleByteFold();
    for (int b = 0; b < 256; ++b) {
      t.fold[static_cast<size_t>(b)] = ::IsDBCSLeadByte(static_cast<BYTE>(b))
                                           ? AnsiFoldBytes::kFoldLead
                                           : static_cast<uint8_t>(single[static_cast<size_t>(b)]);
    }
    t.SetAscii();
    return t;
  }();
  return table;
}

int AnsiCompareStr(std::string_view a, std::string_view b) {
  const int r = SystemCompare(0, a, b);
  if (r != 0) return r;
  return CompareBytes(a, b);
}

std::string AnsiTextSortKey(std::string_view text) {
  // The system's sort key ends with a zero byte and holds no other, so no
  // key is a prefix of another and the tie-break bytes behind it only
  // matter between texts whose keys are equal.
  std::string key;
  const int len = static_cast<int>(text.size());
  const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
  int size = len == 0 ? 1 : LCMapStringA(LOCALE_USER_DEFAULT, flags, text.data(), len, nullptr, 0);
  if (size > 0 && len > 0) {
    key.resize(static_cast<size_t>(size));
    size = LCMapStringA(LOCALE_USER_DEFAULT, flags, text.data(), len, key.data(), size);
    key.resize(size > 0 ? static_cast<size_t>(size) : 0);
  }
  if (key.empty() || key.back() != '\0') key.push_back('\0');
  key.append(Fold(text));
  return key;
}

}  // namespace rtl
