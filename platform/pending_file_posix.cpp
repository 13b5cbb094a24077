// POSIX: rename(2) replaces in one step; a symbolic link is followed so that
// the link stays and the file it names gets the new content.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pending_file.h"

namespace rtl::pending_file {

bool IsSpecialFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::string ReplacedFile(const std::string& path) {
  // Each link is read in turn, so that a link whose file does not exist yet
  // (a dangling one) names where the new file goes, as opening it for
  // writing would create that file. A loop of links fails as opening it
  // would.
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return at;
    target.resize(static_cast<size_t>(n));
    if (target[0] != '/') {
      const size_t slash = at.find_last_of('/');
      if (slash != std::string::npos) target = at.substr(0, slash + 1) + target;
    }
    at = target;
  }
  throw EFileError(FileOp::Create, path, strerror(ELOOP), false);
}

void CarryOver(const std::string& replaced, const std::string& temporary) {
  struct stat st;
  if (::stat(replaced.c_str(), &st) != 0) return;  // a new file: the mode of any new file
  if (::chmod(temporary.c_str(), st.st_mode & 07777) != 0)
    throw EFileError(FileOp::Create, temporary, strerror(errno), errno == EACCES || errno == EPERM);
}

void PutInPlace(const std::string& temporary, const std::string& replaced) { ReplaceFileWith(temporary, replaced); }

}  // namespace rtl::pending_file
