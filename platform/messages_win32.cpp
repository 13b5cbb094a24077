// Windows: the texts are the executable's string table, fetched with the
// system's string-resource call.
#include <windows.h>

#include "platform/messages.h"

namespace rtl {

bool FetchMessage(int id, std::string& text) {
  if (id < 0 || id > 0xFFFF) return false;
  const HINSTANCE module = GetModuleHandleA(nullptr);
  // With a buffer size of 0 the call hands out a pointer to the text inside
  // the loaded resource and its length in UTF-16 units, so a text of any
  // length is taken whole without a buffer of our own. An absent entry gives 0.
  const wchar_t* wide = nullptr;
  const int units = LoadStringW(module, static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&wide), 0);
  if (units <= 0 || wide == nullptr) return false;
  // Back to the ANSI code page, as the system's ANSI string call does.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  text.resize(static_cast<size_t>(bytes));
  WideCharToMultiByte(CP_ACP, 0, wide, units, text.data(), bytes, nullptr, nullptr);
  return true;
}

}  // namespace rtl
