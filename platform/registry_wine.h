// The reading of a Wine prefix's system.reg text, apart from the file it
// comes from: the POSIX registry service reads the file and hands its bytes
// here, and the fuzz target hands any bytes here. Internal to the platform
// layer.
#pragma once

#ifndef _WIN32

#include <string>
#include <string_view>
#include <vector>

namespace rtl::wine_registry {

// Whether content (a whole system.reg) has key, in the 32-bit view: a
// section names it or a key below it. values receives the value lines of
// the key's own sections, in order (emptied first, and empty when the key
// is missing).
bool FindKey(std::string_view content, const std::string& key, std::vector<std::string>& values);

// The text of value name (empty: the default value "@") among the value
// lines of one key, as bytes of the ANSI code page up to its first NUL; the
// empty text when there is no such value. Throws Exception when the value
// holds no text or its entry is cut off; file_name names the file then.
std::string ReadValue(const std::vector<std::string>& values, const std::string& name, const std::string& file_name);

}  // namespace rtl::wine_registry

#endif
