// Windows: the system's own lead-byte test of the ANSI code page.
#include <windows.h>

#include "platform/dbcs.h"

namespace rtl {

namespace {
int g_override = 0;
}  // namespace

int AnsiCodePage() { return g_override != 0 ? g_override : static_cast<int>(GetACP()); }

bool IsDBCSLeadByte(uint8_t byte) {
  if (g_override != 0) return IsLeadByteOf(g_override, byte);
  return ::IsDBCSLeadByte(byte) != 0;
}

void SetAnsiCodePageOverride(int code_page) { g_override = code_page; }

}  // namespace rtl
