/*
 * Swaps separators in a copy of the path without consulting any file system.
 */
#include "platform/windows_path.h"

namespace rtl {

std::string SlashPathMapper::ToFilePath(const std::string& windows_path) const {
  std::string path = windows_path;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace rtl
