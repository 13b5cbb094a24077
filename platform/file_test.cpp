#include "platform/file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A write to a pipe that blocks because the reader is slow returns early when
// a signal comes in (a stop and continue from the shell, a timer): only part
// of the bytes went out, and the rest must follow them, not the start again.
TEST(PosixFile, WriteInterruptedBySignalsGoesOnWhereItStopped) {
  e2e::TempDir dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct sigaction action {};
  action.sa_handler = Ignore;
  action.sa_flags = SA_RESTART;  // as a handler usually is: nothing fails with EINTR
  struct sigaction saved {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &saved), 0);

  std::string data(4 * 1024 * 1024, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + i / 65536);
  std::atomic<bool> done{false};
  std::string failure;
  std::thread writer([&] {
    try {
      auto file = CreateFileWrite(fifo);  // waits for the reader to open the pipe
      file->Write(data.data(), data.size());
      file->Close();
    } catch (const Exception& e) {
      failure = e.Message();
    }
    done = true;
  });
  const pthread_t writer_thread = writer.native_handle();
  std::thread interrupter([&] {
    while (!done) {
      ::pthread_kill(writer_thread, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });

  const int fd = ::open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::string received;
  char buffer[4096];
  for (;;) {  // a slow reader: the writer blocks on a full pipe again and again
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<size_t>(n));
    if (n == 0) break;
    if (n < 0 && errno != EINTR) break;
    if (received.size() % (64 * 1024) < sizeof buffer) std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  ::close(fd);
  writer.join();
  interrupter.join();
  ::sigaction(SIGUSR1, &saved, nullptr);
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(received == data) << FirstDifference(received, data);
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
  const char* const roots[] = {"/proc", "/sys", "/dev", "/dev/pts", "/dev/shm", "/sys/fs/cgroup", "/run", "/tmp", "/"};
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

#endif

}  // namespace
}  // namespace rtl
