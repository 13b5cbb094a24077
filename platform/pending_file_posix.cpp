// POSIX: rename(2) replaces in one step; a symbolic link is followed so that
// the link stays and the file it names gets the new content.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "platform/pending_file.h"

namespace rtl::pending_file {

bool IsSpecialFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::string ReplacedFile(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;  // a dangling link: replaced itself
  std::string target(resolved);
  ::free(resolved);
  return target;
}

void CarryOver(const std::string& replaced, const std::string& temporary) {
  struct stat st;
  if (::stat(replaced.c_str(), &st) != 0) return;  // a new file: the mode of any new file
  if (::chmod(temporary.c_str(), st.st_mode & 07777) != 0)
    throw EFileError(FileOp::Create, temporary, strerror(errno), errno == EACCES || errno == EPERM);
}

void PutInPlace(const std::string& temporary, const std::string& replaced) { ReplaceFileWith(temporary, replaced); }

}  // namespace rtl::pending_file
