#include "platform/file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#endif

#include "tests/support/process.h"

namespace rtl {
namespace {

#ifndef _WIN32

// Where two byte strings first differ, for a message that does not print
// megabytes.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
         std::to_string(i);
}

void Ignore(int) {}

// A read or a write on a pipe that blocks and is interrupted by a signal (a
// stop and continue from the shell, a timer) returns early. A write returns
// with part of its bytes out, and the rest must follow them, not the start
// again. With nothing moved yet it fails with EINTR when the handler was
// installed without SA_RESTART, and is to be tried again, as is such a read.
// Both ends go through the file layer; the writer writes one large block
// (it blocks on a full pipe), then small ones with pauses (the reader blocks
// on an empty pipe).
TEST(PosixFile, PipeReadsAndWritesGoOnThroughSignals) {
  std::string data(4 * 1024 * 1024, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + i / 65536);
  const size_t first_block = data.size() / 2, small_block = 64 * 1024;
  for (const int flags : {SA_RESTART, 0}) {
    SCOPED_TRACE(flags == SA_RESTART ? "handler with SA_RESTART" : "handler without SA_RESTART");
    e2e::TempDir dir;
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct sigaction action {};
    action.sa_handler = Ignore;
    action.sa_flags = flags;
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &saved), 0);
    // A reader that gives up must fail the writer, not end the test program.
    struct sigaction ignore_pipe {}, saved_pipe {};
    ignore_pipe.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore_pipe, &saved_pipe), 0);

    std::atomic<int> open_ends{0};
    std::atomic<bool> done{false};
    std::string write_failure, read_failure, received;
    std::thread writer([&] {
      try {
        auto file = CreateFileWrite(fifo);  // waits for the reader to open the pipe
        ++open_ends;
        file->Write(data.data(), first_block);
        for (size_t at = first_block; at < data.size(); at += small_block) {
          std::this_thread::sleep_for(std::chrono::microseconds(500));
          file->Write(data.data() + at, std::min(small_block, data.size() - at));
        }
        file->Close();
      } catch (const Exception& e) {
        write_failure = e.Message();
      }
      done = true;
    });
    std::thread reader([&] {
      try {
        auto file = OpenFileRead(fifo);
        ++open_ends;
        char buffer[4096];
        while (const size_t n = file->Read(buffer, sizeof buffer)) {
          received.append(buffer, n);
          // A slow reader while the large block goes out.
          if (received.size() < first_block && received.size() % (64 * 1024) < sizeof buffer)
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
      } catch (const Exception& e) {
        read_failure = e.Message();
      }
    });
    // Signals only once both ends are open: opening is not what is tested.
    while (open_ends < 2 && !done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while (!done) {
      ::pthread_kill(writer.native_handle(), SIGUSR1);
      ::pthread_kill(reader.native_handle(), SIGUSR1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    writer.join();
    reader.join();
    ::sigaction(SIGUSR1, &saved, nullptr);
    ::sigaction(SIGPIPE, &saved_pipe, nullptr);
    EXPECT_EQ(write_failure, "");
    EXPECT_EQ(read_failure, "");
    EXPECT_TRUE(received == data) << FirstDifference(received, data);
  }
}

// Two names are one file only when device and inode are both the same.
TEST(PosixFile, SameFileNeedsTheSameDeviceAndInode) {
  e2e::TempDir dir;
  e2e::WriteFile(dir / "a", "a");
  e2e::WriteFile(dir / "b", "a");
  ASSERT_EQ(::link((dir / "a").c_str(), (dir / "hard").c_str()), 0);
  ASSERT_EQ(::symlink("a", (dir / "soft").c_str()), 0);
  e2e::MakeDirs(dir / "sub");
  const struct {
    std::string x, y;
    bool same;
  } cases[] = {
      {dir / "a", dir / "a", true},
      {dir / "a", dir / "sub/../a", true},
      {dir / "a", dir / "hard", true},
      {dir / "soft", dir / "a", true},
      {dir / "a", dir / "b", false},  // same content, another file
      {dir / "a", dir / "missing", false},
      {dir / "missing", dir / "missing", false},
      {dir / "sub", dir / "a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SameFile(c.x, c.y), c.same) << c.x << " / " << c.y;
}

// Each file system counts its inodes from its own start, so files on two of
// them may have the same number: the roots of the system's virtual file
// systems do (inode 1 on each).
TEST(PosixFile, SameInodeOnAnotherFileSystemIsAnotherFile) {
  const char* const roots[] = {"/proc", "/sys", "/dev", "/dev/pts", "/dev/shm", "/sys/fs/cgroup", "/run", "/"};
  std::vector<std::pair<std::string, std::string>> pairs;
  for (size_t i = 0; i < std::size(roots); ++i) {
    for (size_t k = i + 1; k < std::size(roots); ++k) {
      struct stat sa, sb;
      if (::stat(roots[i], &sa) != 0 || ::stat(roots[k], &sb) != 0) continue;
      if (sa.st_ino == sb.st_ino && sa.st_dev != sb.st_dev) pairs.emplace_back(roots[i], roots[k]);
    }
  }
  if (pairs.empty()) GTEST_SKIP() << "no two file systems here whose roots share an inode number";
  for (const auto& [a, b] : pairs) {
    EXPECT_FALSE(SameFile(a, b)) << a << " / " << b;
    EXPECT_TRUE(SameFile(a, a)) << a;
  }
}

// A file closed twice closes its descriptor once: the second close must not
// close the descriptor that a file opened in between was given (the same
// number), nor may the destructor.
TEST(PosixFile, SecondCloseLeavesAFileOpenedMeanwhileAlone) {
  e2e::TempDir dir;
  auto first = CreateFileWrite(dir / "first");
  first->Close();
  auto second = CreateFileWrite(dir / "second");
  EXPECT_NO_THROW(first->Close());
  first.reset();
  EXPECT_NO_THROW(second->Write("kept", 4));
  EXPECT_NO_THROW(second->Close());
  EXPECT_EQ(e2e::ReadFile(dir / "second"), "kept");
}

// The size hint is the size of a regular file and 0 for anything else.
TEST(PosixFile, SizeHintOfRegularFilesOnly) {
  e2e::TempDir dir;
  e2e::WriteFile(dir / "five", "12345");
  e2e::WriteFile(dir / "empty", "");
  e2e::MakeDirs(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    std::string path;
    unsigned long long size;
  } cases[] = {{dir / "five", 5}, {dir / "empty", 0}, {dir / "folder", 0}, {dir / "fifo", 0}, {dir / "missing", 0}};
  for (const auto& c : cases) EXPECT_EQ(FileSizeHint(c.path), c.size) << c.path;
}

// Read-only is a file without any write bit: a bit for the group or the
// others alone still makes it writable.
TEST(PosixFile, ReadOnlyIsNoWriteBitAtAll) {
  e2e::TempDir dir;
  const std::string path = dir / "f";
  e2e::WriteFile(path, "x");
  const struct {
    mode_t mode;
    bool read_only;
  } cases[] = {{0444, true}, {0555, true}, {0000, true}, {0644, false}, {0464, false}, {0446, false}, {0200, false}};
  for (const auto& c : cases) {
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    EXPECT_EQ(IsReadOnlyFile(path), c.read_only) << std::oct << c.mode;
  }
  EXPECT_FALSE(IsReadOnlyFile(dir / "missing"));
}

#endif

}  // namespace
}  // namespace rtl
