// Windows: MoveFileExW with MOVEFILE_REPLACE_EXISTING (ReplaceFileWith)
// replaces in one step; the new content has the attributes of a new file, as
// a file that CREATE_ALWAYS empties gets them.
#include <windows.h>

#include "platform/pending_file.h"

namespace rtl::pending_file {

bool IsSpecialFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
  // A device (NUL, CON, COM1) is no file on a disk; no access is asked for.
  const HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool special = GetFileType(h) != FILE_TYPE_DISK;
  CloseHandle(h);
  return special;
}

std::string ReplacedFile(const std::string& path) { return path; }

void CarryOver(const std::string&, const std::string&) {}

void PutInPlace(const std::string& temporary, const std::string& replaced) { ReplaceFileWith(temporary, replaced); }

}  // namespace rtl::pending_file
