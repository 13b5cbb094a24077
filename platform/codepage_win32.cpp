// Windows: MultiByteToWideChar refuses invalid UTF-8 (MB_ERR_INVALID_CHARS);
// WideCharToMultiByte without best-fit mapping (WC_NO_BEST_FIT_CHARS) puts
// the default character where the code page has none, which it reports, and
// the text is then refused. Code page 65001 (UTF-8 as the ANSI code page)
// takes the checked text as it is.
#include <windows.h>

#include <climits>
#include <new>
#include <string>

#include "platform/codepage.h"

namespace rtl {

namespace {

// The code point of the character that starts at wide[i] (a surrogate pair
// counts as one) and the number of UTF-16 units it takes.
char32_t CodePointAt(const std::wstring& wide, size_t i, int& units) {
  const char32_t high = wide[i];
  if (high >= 0xD800 && high <= 0xDBFF && i + 1 < wide.size()) {
    const char32_t low = wide[i + 1];
    if (low >= 0xDC00 && low <= 0xDFFF) {
      units = 2;
      return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  units = 1;
  return high;
}

// Encodes units of wide into out; false when the code page cannot be used.
bool Encode(UINT code_page, const wchar_t* wide, int units, std::string& out, BOOL& used_default) {
  used_default = FALSE;
  const int size = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide, units, nullptr, 0, nullptr, &used_default);
  if (size <= 0) return false;
  out.resize(static_cast<size_t>(size));
  used_default = FALSE;
  return WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide, units, out.data(), size, nullptr, &used_default) ==
         size;
}

}  // namespace

CodePageConversion Utf8ToCodePage(std::string_view utf8, int code_page, std::string& out) {
  // Storage of the call's own, not thread_local: the loader converts on its
  // workers, and this toolchain may run a thread_local object's destructor
  // after the thread's storage is gone.
  std::wstring wide;
  out.clear();
  if (utf8.size() > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();  // beyond a 32-bit process anyway
  const UINT page = static_cast<UINT>(code_page);
  if (utf8.empty()) {
    BOOL used = FALSE;
    // An empty text still needs a converter for the code page.
    if (page != CP_UTF8 && WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, L"A", 1, nullptr, 0, nullptr, &used) <= 0)
      return {CodePageConversion::kNoConverter, 0};
    return {};
  }
  const int length = static_cast<int>(utf8.size());
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (units <= 0) return {CodePageConversion::kInvalidUtf8, 0};
  wide.resize(static_cast<size_t>(units));
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), units) != units)
    return {CodePageConversion::kInvalidUtf8, 0};
  if (page == CP_UTF8) {
    out.assign(utf8);
    return {};
  }
  BOOL used_default = FALSE;
  if (!Encode(page, wide.data(), units, out, used_default)) {
    out.clear();
    return {CodePageConversion::kNoConverter, 0};
  }
  if (!used_default) return {};
  out.clear();
  // The first character that needed the default character.
  std::string one;
  for (size_t i = 0; i < wide.size();) {
    int n = 1;
    const char32_t character = CodePointAt(wide, i, n);
    BOOL used = FALSE;
    if (!Encode(page, wide.data() + i, n, one, used) || used) return {CodePageConversion::kNoCharacter, character};
    i += static_cast<size_t>(n);
  }
  // Not reached with the code pages that keep no state: a text needs the
  // default character only where one of its characters does.
  int n = 1;
  return {CodePageConversion::kNoCharacter, CodePointAt(wide, 0, n)};
}

CodePageConversion CodePageToUtf8(std::string_view bytes, int code_page, std::string& out) {
  out.clear();
  if (bytes.size() > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
  const UINT page = static_cast<UINT>(code_page);
  std::string back;
  if (bytes.empty()) {
    // An empty text still needs a converter for the code page.
    if (Utf8ToCodePage("", code_page, back).status == CodePageConversion::kNoConverter)
      return {CodePageConversion::kNoConverter, 0};
    return {};
  }
  const int length = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  if (units <= 0) {
    if (GetLastError() == ERROR_INVALID_PARAMETER) return {CodePageConversion::kNoConverter, 0};
    return {CodePageConversion::kNoUnicode, 0};
  }
  std::wstring wide(static_cast<size_t>(units), L'\0');
  if (MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), units) != units)
    return {CodePageConversion::kNoUnicode, 0};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {CodePageConversion::kNoUnicode, 0};
  out.resize(static_cast<size_t>(size));
  if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, out.data(), size, nullptr, nullptr) != size ||
      Utf8ToCodePage(out, code_page, back).status != CodePageConversion::kDone || back != bytes) {
    out.clear();
    return {CodePageConversion::kNoUnicode, 0};
  }
  return {};
}

}  // namespace rtl
