// POSIX: the ANSI code page follows the language of the user's locale, the
// way Windows and Wine choose it.
#include <cstdlib>
#include <string>

#include "platform/dbcs.h"

namespace rtl {

namespace {

int g_override = 0;

int CodePageOfLocale(const std::string& name) {
  auto starts = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
  if (starts("ja")) return 932;
  if (starts("ko")) return 949;
  if (starts("zh_TW") || starts("zh_HK") || starts("zh_MO")) return 950;
  if (starts("zh")) return 936;
  return 1252;
}

int SystemCodePage() {
  static const int code_page = [] {
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(var);
      if (value != nullptr && *value != '\0') return CodePageOfLocale(value);
    }
    return 1252;
  }();
  return code_page;
}

}  // namespace

int AnsiCodePage() { return g_override != 0 ? g_override : SystemCodePage(); }

bool IsDBCSLeadByte(uint8_t byte) { return IsLeadByteOf(AnsiCodePage(), byte); }

void SetAnsiCodePageOverride(int code_page) { g_override = code_page; }

}  // namespace rtl
