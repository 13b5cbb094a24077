// The merge tool's entry.
#include "lintomar/Lintomar.h"
#include "platform/cmdline.h"

#ifndef _WIN32
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// A standard stream that the caller closed stays closed to the tool. Its
// descriptor is taken at once by one on which every read (standard input)
// or write (standard output, standard error) fails as on a closed one, so
// that no file opened later gets that number: the merged text meant for a
// closed standard output would otherwise land in the error log.
void KeepClosedStandardStreamsClosed() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int stand_in = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (stand_in >= 0 && stand_in != fd) {
      dup2(stand_in, fd);
      close(stand_in);
    }
  }
}

}  // namespace
#endif

int main(int argc, char** argv) {
#ifndef _WIN32
  KeepClosedStandardStreamsClosed();
  // A write to a pipe whose reader has gone fails like any failed write
  // (reported, exit status 1) instead of ending the run before the error
  // log is written and closed.
  signal(SIGPIPE, SIG_IGN);
#endif
  rtl::SetProgramArguments(argc, argv);
  return RunLintomar();
}
