// Raw byte files: the one service through which the tools touch the file
// system. Every failure throws EFileError naming the file and the system's
// reason; nothing is swallowed here.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/exceptions.h"

namespace rtl {

enum class FileOp { Open, Create, Read, Write, Close, Replace, Remove, Inspect };

class EFileError : public Exception {
 public:
  // access_denied: the system refused the access for want of rights (Win32
  // ERROR_ACCESS_DENIED; POSIX EACCES or EPERM), as a folder does that only
  // administrators may write to.
  EFileError(FileOp op, std::string path, std::string reason, bool access_denied = false);
  FileOp Op() const noexcept { return op_; }
  const std::string& Path() const noexcept { return path_; }
  const std::string& Reason() const noexcept { return reason_; }
  bool AccessDenied() const noexcept { return access_denied_; }

 private:
  FileOp op_;
  std::string path_;
  std::string reason_;
  bool access_denied_;
};

// The bytes of a whole file mapped into memory for reading, so that they are
// read where the system caches them, without a copy. Valid while the object
// lives, also after the file was closed. On POSIX the file must not be cut
// short by another program meanwhile (the read of a page beyond its new end
// would end the process); on Windows the system refuses such a cut.
class MappedFile {
 public:
  virtual ~MappedFile() = default;
  virtual std::string_view Bytes() const = 0;
  // The bytes before end will not be read again soon: the system may drop
  // them from the process's memory (a later read brings them back).
  virtual void Release(size_t end) = 0;
};

// How the bytes of a mapping are used: looked at anywhere for as long as it
// lives (kKept), or read once from start to end, each stretch released when
// done with (kReadOnce).
enum class MapUse { kKept, kReadOnce };

class File {
 public:
  virtual ~File() = default;
  // Reads up to size bytes; returns 0 only at the end of the file.
  virtual size_t Read(void* buffer, size_t size) = 0;
  // Writes all bytes or throws.
  virtual void Write(const void* data, size_t size) = 0;
  // Closes the file and reports a failure of the close itself. Later calls do
  // nothing; the destructor closes silently. Standard streams stay open.
  virtual void Close() = 0;
  // The name used in messages: the path, or "standard input"/"standard output".
  virtual const std::string& Name() const = 0;
  // The whole file mapped for reading, for a file not read yet: nullptr
  // when it cannot be (not a regular file, empty, too large for the address
  // space) or when reading it costs less for that use (on Windows, a file
  // read once: a view gives its pages back only as a whole), and the file is
  // then read as before.
  virtual std::shared_ptr<MappedFile> Map(MapUse) { return nullptr; }
};

// Opens an existing file for reading. With deny_write, other processes may
// read the file but not write it while it is open, where the platform can
// enforce that.
std::unique_ptr<File> OpenFileRead(const std::string& path, bool deny_write = false);
// Creates a file for writing; an existing file of that name is emptied.
std::unique_ptr<File> CreateFileWrite(const std::string& path);
// Makes sure that CreateFileWrite(path) can succeed without changing what
// exists: an existing file is opened for writing and closed again, its
// content kept; a missing one is created empty, and true says so, so that
// the caller can remove it again. Fails as CreateFileWrite would (Create).
bool PrepareFileWrite(const std::string& path);
// Creates a new file that must not exist yet (for temporary files).
std::unique_ptr<File> CreateFileExclusive(const std::string& path);
// The process's standard streams, in binary mode. Close() never closes them.
std::unique_ptr<File> StdInFile();
std::unique_ptr<File> StdOutFile();
std::unique_ptr<File> StdErrFile();

// True when both paths exist and name the same file (after links and, where
// the file system ignores it, letter case): device and inode, or volume and
// file index.
bool SameFile(const std::string& a, const std::string& b);
bool FileExists(const std::string& path);
// The size in bytes of an existing file, or 0 when it cannot be asked. A
// hint for sizing buffers and tables only: the file may change.
unsigned long long FileSizeHint(const std::string& path);
// The Windows read-only attribute; on POSIX, a file without any write bit.
bool IsReadOnlyFile(const std::string& path);
// Replaces to by from in one step (rename over an existing file).
void ReplaceFileWith(const std::string& from, const std::string& to);
void RemoveFile(const std::string& path);

}  // namespace rtl
