// Runs a command several times and prints the median wall time, the
// largest peak resident memory and the median processor time (user plus
// system, over all its threads) of its runs:
//
//   measure [-n runs] [-i stdin-file] [-o stdout-file] [-C folder] -- command args...
//
// Output: "<median ms> <max RSS KiB> <exit status of the last run> <median processor ms>".
// Standard input defaults to /dev/null and standard output to /dev/null.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  int runs = 5;
  std::string in = "/dev/null", out = "/dev/null", folder;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
    if (i + 1 >= argc) break;
    if (std::strcmp(argv[i], "-n") == 0) runs = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "-i") == 0) in = argv[i + 1];
    else if (std::strcmp(argv[i], "-o") == 0) out = argv[i + 1];
    else if (std::strcmp(argv[i], "-C") == 0) folder = argv[i + 1];
    else break;
  }
  if (i >= argc || std::strcmp(argv[i], "--") != 0 || i + 1 >= argc || runs < 1) {
    std::fprintf(stderr, "usage: measure [-n runs] [-i stdin] [-o stdout] [-C folder] -- command args...\n");
    return 2;
  }
  char** command = argv + i + 1;

  std::vector<double> times, cpu_times;
  long max_rss = 0;
  int status = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("measure: fork");
      return 1;
    }
    if (pid == 0) {
      if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
      const int fd_in = open(in.c_str(), O_RDONLY);
      const int fd_out = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd_in < 0 || fd_out < 0) _exit(126);
      dup2(fd_in, 0);
      dup2(fd_out, 1);
      execvp(command[0], command);
      _exit(127);
    }
    int wstatus = 0;
    rusage usage{};
    if (wait4(pid, &wstatus, 0, &usage) < 0) {
      std::perror("measure: wait4");
      return 1;
    }
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    max_rss = std::max(max_rss, usage.ru_maxrss);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    cpu_times.push_back(ms(usage.ru_utime) + ms(usage.ru_stime));
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  std::printf("%.3f %ld %d %.3f\n", median(times), max_rss, status, median(cpu_times));
  return 0;
}
