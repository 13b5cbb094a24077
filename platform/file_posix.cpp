// POSIX files over file descriptors.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/file.h"

namespace rtl {

namespace {

// The text is copied at once, because strerror may reuse its buffer on a later call.
std::string Reason(int err) { return strerror(err); }

// The failure of op on path with the system's error code err.
EFileError Failed(FileOp op, const std::string& path, int err) {
  return EFileError(op, path, Reason(err), err == EACCES || err == EPERM);
}

// A private read-only mapping. Released bytes are dropped in whole pages.
class PosixMapping : public MappedFile {
 public:
  // Takes over the mapping: size must be the length given to mmap, since the destructor unmaps
  // exactly that much.
  PosixMapping(char* bytes, size_t size) : bytes_(bytes), size_(size) {}
  ~PosixMapping() override { munmap(bytes_, size_); }
  std::string_view Bytes() const override { return std::string_view(bytes_, size_); }
  void Release(size_t end) override {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounded down, because the page that holds end may still be in use. With pages of 4096 bytes,
    // an end of 10000 releases up to 8192.
    const size_t upto = std::min(end, size_) / page * page;
    // An end at or before the last one does nothing. released_ thus only grows and stays a
    // multiple of the page size, as madvise needs for its start address.
    if (upto <= released_) return;
    madvise(bytes_ + released_, upto - released_, MADV_DONTNEED);  // advice: a refusal only costs memory
    released_ = upto;
  }

 private:
  char* bytes_;
  size_t size_;
  size_t released_ = 0;
};

class PosixFile : public File {
 public:
  // owned is false for the standard streams, which neither Close nor the destructor then closes.
  PosixFile(int fd, std::string name, bool owned) : fd_(fd), name_(std::move(name)), owned_(owned) {}
  ~PosixFile() override {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }

  size_t Read(void* buffer, size_t size) override {
    // Only a read interrupted before any byte arrived is tried again. A short count goes to the
    // caller as it is, and 0 means the end of the file.
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) throw EFileError(FileOp::Read, name_, Reason(errno));
    }
  }

  void Write(const void* data, size_t size) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t n = ::write(fd_, p, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw EFileError(FileOp::Write, name_, Reason(errno));
      }
      // A write may take only part of the block: after 4 of 10 bytes, the next round sends the
      // remaining 6.
      p += n;
      size -= static_cast<size_t>(n);
    }
  }

  void Close() override {
    if (!owned_ || fd_ < 0) return;
    const int fd = fd_;
    // Cleared before the close, so that after a throw the destructor does not close the number
    // again, which may by then belong to another file.
    fd_ = -1;
    // An interrupted close counts as done: Linux has freed the descriptor by then, and a second
    // try could hit another file.
    if (::close(fd) != 0 && errno != EINTR) throw EFileError(FileOp::Close, name_, Reason(errno));
  }

  const std::string& Name() const override { return name_; }

  std::shared_ptr<MappedFile> Map(MapUse) override {
    struct stat st;
    // Pipes and devices have no fixed size to map, and mmap refuses a length of 0, so the caller
    // reads these instead.
    if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return nullptr;
    if (static_cast<unsigned long long>(st.st_size) > SIZE_MAX / 2) return nullptr;
    const size_t size = static_cast<size_t>(st.st_size);
    // The mapping does not depend on the descriptor and outlives its close. It starts at offset 0,
    // wherever the read position is.
    void* bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (bytes == MAP_FAILED) return nullptr;
    return std::make_shared<PosixMapping>(static_cast<char*>(bytes), size);
  }

 private:
  int fd_;
  std::string name_;
  bool owned_;
};

// open() succeeds on a folder for reading; a folder is no text file.
void RejectDirectory(int fd, const std::string& path, FileOp op) {
  struct stat st;
  // No PosixFile owns the descriptor yet, so it is closed here before the throw.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw EFileError(op, path, Reason(EISDIR));
  }
}

}  // namespace

std::unique_ptr<File> OpenFileRead(const std::string& path, bool /*deny_write: no mandatory locks on POSIX*/) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failed(FileOp::Open, path, errno);
  RejectDirectory(fd, path, FileOp::Open);
  return std::make_unique<PosixFile>(fd, path, true);
}

std::unique_ptr<File> CreateFileWrite(const std::string& path) {
  // O_TRUNC empties an existing file at the open, before the first write. The mode 0666 is
  // narrowed by the process's umask.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw Failed(FileOp::Create, path, errno);
  return std::make_unique<PosixFile>(fd, path, true);
}

bool PrepareFileWrite(const std::string& path) {
  bool created = true;
  // O_EXCL makes the system itself tell whether this call created the file; asking first and
  // creating afterwards would leave a gap for another process.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);  // no O_TRUNC: the content stays
  }
  if (fd < 0) throw Failed(FileOp::Create, path, errno);
  ::close(fd);
  return created;
}

std::unique_ptr<File> CreateFileExclusive(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) throw Failed(FileOp::Create, path, errno);
  return std::make_unique<PosixFile>(fd, path, true);
}

std::unique_ptr<File> StdInFile() { return std::make_unique<PosixFile>(0, "standard input", false); }
std::unique_ptr<File> StdOutFile() { return std::make_unique<PosixFile>(1, "standard output", false); }
std::unique_ptr<File> StdErrFile() { return std::make_unique<PosixFile>(2, "standard error", false); }

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  // stat follows links, so a symbolic link equals its target. A missing path is never the same
  // file, not even as itself.
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

unsigned long long FileSizeHint(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<unsigned long long>(st.st_size);
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

void ReplaceFileWith(const std::string& from, const std::string& to) {
  // rename works within one file system only; across two it fails, and the error names the target.
  if (::rename(from.c_str(), to.c_str()) != 0) throw Failed(FileOp::Replace, to, errno);
}

void RemoveFile(const std::string& path) {
  // Removes the name only: a file that is still open keeps its data until the last descriptor is
  // closed.
  if (::unlink(path.c_str()) != 0) throw Failed(FileOp::Remove, path, errno);
}

}  // namespace rtl
