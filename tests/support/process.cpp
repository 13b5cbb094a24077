/*
 * Starts a program as a child process with chosen streams, environment, limits and user, feeds and
 * drains its pipes until its output ends, and gathers how it ended; the rest prepares and compares
 * the folders such runs work in. Run sets up pipes, environment and arguments before it forks,
 * learns over a separate pipe whether exec succeeded, then serves input, output and timeouts in a
 * single poll loop. The child is reaped only after that loop. TempDir, WriteFile and MakeDirs
 * build a folder, and Snapshot turns its state into a map that can be compared.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace e2e {

namespace {

// Used on the parent's pipe ends: a blocking write of a large input could wait on a child that
// itself waits for its output to be read.
void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// In the child, between fork and exec: only async-signal-safe calls. A
// failed step sends its errno to the parent through report_fd.
// Whether a kill option of the run has come due.
bool KillDue(const RunOptions& options, std::chrono::steady_clock::duration elapsed) {
  // A limit of 0 is due at the first test; a negative one turns this condition off.
  if (options.kill_after_ms >= 0 && elapsed >= std::chrono::milliseconds(options.kill_after_ms)) return true;
  if (options.kill_when_file.empty()) return false;
  struct stat st;
  // A file that does not exist yet counts as not due, and a kill_at_size of 0 fires as soon as it
  // exists. A relative path is resolved in this process's folder, not in options.cwd.
  return stat(options.kill_when_file.c_str(), &st) == 0 && st.st_size >= options.kill_at_size;
}

// errno is saved first because write may change it. _exit skips the exit handlers and stdio
// buffers that fork copied from the parent.
[[noreturn]] void ChildFails(int report_fd) {
  const int err = errno;
  (void)!write(report_fd, &err, sizeof err);
  _exit(127);
}

}  // namespace

RunResult Run(const std::vector<std::string>& command, const RunOptions& options) {
  int in_pipe[2], out_pipe[2], err_pipe[2], report_pipe[2];
  // Close-on-exec makes the report pipe tell success from failure: a successful exec closes the
  // write end, so the parent reads 0 bytes, while a failed step delivers a whole int.
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe2(report_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");

  // A pipe whose read end is closed before the child starts: every write
  // to it fails.
  int broken_pipe[2] = {-1, -1};
  if (options.stdout_broken_pipe) {
    if (pipe(broken_pipe) != 0) throw std::runtime_error("pipe failed");
    close(broken_pipe[0]);
    broken_pipe[0] = -1;
  }

  // The child's environment: ours, with the test's changes.
  std::vector<std::string> env_strings;
  // Inherited variables that the test sets are dropped as well as those it unsets, so that the old
  // value does not stand beside the new one. A name in both lists ends up set.
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool drop = false;
    for (const auto& u : options.unset_env) drop = drop || u == name;
    for (const auto& kv : options.env) drop = drop || kv.first == name;
    if (!drop) env_strings.push_back(entry);
  }
  for (const auto& kv : options.env) env_strings.push_back(kv.first + "=" + kv.second);
  // These pointers lead into env_strings, which must not change from here on. Both lists are built
  // before fork because allocating memory in the child is not async-signal-safe.
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> args = command;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork failed: ") + strerror(errno));
  if (pid == 0) {
    const int report = report_pipe[1];
    if (options.close_stdin) {
      close(0);
    } else if (dup2(in_pipe[0], 0) < 0) {
      ChildFails(report);
    }
    if (options.stdout_closed) {
      close(1);
    } else if (options.stdout_full) {
      const int full = open("/dev/full", O_WRONLY);
      // If descriptor 1 was free, open may return 1 itself; closing it then would undo the
      // redirection.
      if (full < 0 || (full != 1 && (dup2(full, 1) < 0 || close(full) != 0))) ChildFails(report);
    } else if (options.stdout_broken_pipe) {
      if (dup2(broken_pipe[1], 1) < 0) ChildFails(report);
      close(broken_pipe[1]);
    } else if (dup2(out_pipe[1], 1) < 0) {
      ChildFails(report);
    }
    if (dup2(err_pipe[1], 2) < 0) ChildFails(report);
    // The child must not keep the write end of its own standard input, or it would never see end
    // of file. The report pipe is left open for the steps below.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    // This process ignores SIGPIPE (below); the child must not inherit that.
    signal(SIGPIPE, SIG_DFL);
    if (options.file_size_limit >= 0) {
      // Soft and hard limit are equal, so an unprivileged child cannot raise its limit again.
      const rlimit limit = {static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) ChildFails(report);
      signal(SIGXFSZ, SIG_DFL);
    }
    // Groups change before the user: once setuid has given up root, setgroups and setgid would be
    // refused.
    if (options.gid >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(options.gid)) != 0))
      ChildFails(report);
    if (options.uid >= 0 && setuid(static_cast<uid_t>(options.uid)) != 0) ChildFails(report);
    // Entered with the new user's rights, so that user needs access to the folder.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) ChildFails(report);
    // Returns only on failure. The PATH searched is this process's, not one set through
    // options.env.
    execvpe(argv[0], argv.data(), envp.data());
    ChildFails(report);
  }

  // The parent gives up the child's ends; while it held a write end, the reads below would never
  // reach end of file.
  if (broken_pipe[1] >= 0) close(broken_pipe[1]);
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(report_pipe[1]);
  int child_errno = 0;
  ssize_t got;
  do {
    got = read(report_pipe[0], &child_errno, sizeof child_errno);
  } while (got < 0 && errno == EINTR);
  close(report_pipe[0]);
  // A whole int means that the child failed before its program ran. It is reaped here, since the
  // wait at the end is not reached.
  if (got == static_cast<ssize_t>(sizeof child_errno)) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    waitpid(pid, nullptr, 0);
    throw std::runtime_error("cannot start " + command[0] + ": " + strerror(child_errno));
  }

  // A tool may exit without reading its input; the write then fails with EPIPE instead of killing
  // the test process.
  signal(SIGPIPE, SIG_IGN);
  SetNonBlocking(in_pipe[1]);
  SetNonBlocking(out_pipe[0]);
  SetNonBlocking(err_pipe[0]);
  RunResult result;
  // Replies take precedence over options.input, and close_stdin over both.
  const bool dialogue = !options.replies.empty() && !options.close_stdin;
  std::string input = dialogue ? std::string() : options.input;
  size_t written = 0;
  int in_fd = in_pipe[1];
  if (options.close_stdin || (input.empty() && !dialogue)) {
    close(in_fd);
    in_fd = -1;
  }
  // In a dialogue: quiet while the tool must stay silent after prompt
  // number result.replies_sent, before its answer goes out; out_at_prompt is
  // the length of the output at the last prompt seen.
  bool quiet = false;
  size_t out_at_prompt = 0;
  auto quiet_since = std::chrono::steady_clock::now();
  const auto started = std::chrono::steady_clock::now();
  auto last_event = started;
  bool kill_pending = options.kill_after_ms >= 0 || !options.kill_when_file.empty();
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  char buf[65536];
  // Runs until both outputs reach end of file, not until the child exits, so output still in the
  // pipes is collected.
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    // Standard input is polled only while bytes are pending; an idle writable pipe would end each
    // poll at once.
    if (in_fd >= 0 && written < input.size()) fds[n++] = {in_fd, POLLOUT, 0};
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    const bool awaiting_prompt = dialogue && in_fd >= 0 && !quiet;
    const int wait_ms = quiet ? options.quiet_ms : awaiting_prompt ? 20000 : 120000;
    // With a kill pending, wake up often to test its condition.
    const bool watching = kill_pending;
    const int ready = poll(fds, n, watching ? std::min(wait_ms, 5) : wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    const auto now = std::chrono::steady_clock::now();
    if (kill_pending && KillDue(options, now - started)) {
      kill(pid, SIGKILL);
      result.killed = true;
      kill_pending = false;
    }
    if (ready > 0) last_event = now;
    // With a kill pending, an empty poll means only about 5 ms of silence. The real timeout counts
    // from last_event.
    if (ready == 0 && watching && now - last_event < std::chrono::milliseconds(wait_ms)) continue;
    if (ready == 0 && awaiting_prompt) {
      // The prompt never came: end the input so that the run can end.
      close(in_fd);
      in_fd = -1;
      continue;
    }
    // While quiet, a timeout is the silence hoped for, not a hang.
    if (ready == 0 && !quiet) {  // a tool that hangs for two minutes fails the test
      result.hung = true;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        const ssize_t w = write(in_fd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // The reader is gone, so the rest of the input counts as written and the end is closed
        // below.
        if (w < 0 && errno != EAGAIN) written = input.size();
      } else {
        const ssize_t r = read(fds[i].fd, buf, sizeof buf);
        if (r > 0) {
          (fds[i].fd == out_fd ? result.out : result.err).append(buf, static_cast<size_t>(r));
        } else if (r == 0 || errno != EAGAIN) {
          close(fds[i].fd);
          (fds[i].fd == out_fd ? out_fd : err_fd) = -1;
        }
      }
    }
    if (in_fd < 0) continue;
    if (dialogue) {
      const size_t step = result.replies_sent;
      if (quiet && result.out.size() != out_at_prompt) {
        result.ran_ahead = true;  // it went on without its answer
        close(in_fd);
        in_fd = -1;
        continue;
      }
      if (quiet) {
        const auto waited = std::chrono::steady_clock::now() - quiet_since;
        if (waited >= std::chrono::milliseconds(options.quiet_ms)) {
          // The answer only joins the pending input here; the next rounds of the loop write it.
          input += options.replies[step].answer;
          ++result.replies_sent;
          quiet = false;
        }
      } else if (step < options.replies.size() && written == input.size()) {
        const std::string& prompt = options.replies[step].prompt;
        // The search starts after the last prompt, so a repeated prompt is not matched twice. With
        // "Name? " answered at length 6, the next "Name? " is sought from 6 on.
        const size_t at = result.out.find(prompt, out_at_prompt);
        // For prompt "Name? " and output "Name? Bye", 0 + 6 differs from 9: the tool went on by
        // itself.
        if (at != std::string::npos && at + prompt.size() != result.out.size()) {
          result.ran_ahead = true;  // past the prompt without its answer
          close(in_fd);
          in_fd = -1;
          continue;
        }
        if (at != std::string::npos) {
          quiet = true;
          out_at_prompt = result.out.size();
          quiet_since = std::chrono::steady_clock::now();
        }
      }
    }
    if (written == input.size() && (!dialogue || result.replies_sent == options.replies.size())) {
      close(in_fd);
      in_fd = -1;
    }
  }
  if (in_fd >= 0) close(in_fd);
  if (out_fd >= 0) close(out_fd);
  if (err_fd >= 0) close(err_fd);
  // A hung child must be killed first, or wait4 would block.
  if (result.hung) {
    kill(pid, SIGKILL);
    result.killed = true;
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  // Exactly one of the two results tells the ending: exit status 3 gives 3 and 0, SIGKILL gives -1
  // and 9.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.term_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.peak_rss_kb = usage.ru_maxrss;
  return result;
}

std::vector<std::string> ToolCommand(const char* var, const std::string& fallback) {
  const char* value = std::getenv(var);
  // An empty variable counts as unset. There is no quoting, so a path with a blank becomes two
  // words.
  if (value == nullptr || *value == '\0') return {fallback};
  std::vector<std::string> words;
  std::istringstream in(value);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

bool UnderWine(const std::vector<std::string>& tool) {
  // Only the file name's start counts: "/usr/bin/wine64" matches, "/opt/wine/tool" does not.
  return !tool.empty() && std::filesystem::path(tool[0]).filename().string().rfind("wine", 0) == 0;
}

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "d3t-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Restore write bits so that read-only fixtures can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Rights are added before the iterator descends, so a locked folder can be entered; nofollow
    // keeps the targets of links unchanged.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string FolderMark() { return "<folder>"; }
std::string LinkMark(const std::string& target) { return "<link to " + target + ">"; }

FileMap Snapshot(const std::string& dir) {
  namespace fs = std::filesystem;
  FileMap files;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    // Lexically: fs::relative would follow a link to the file it names.
    const std::string name = it->path().lexically_relative(dir).generic_string();
    // Links are tested first because is_directory follows them, and a dangling link could not be
    // read as a file.
    if (it->is_symlink()) {
      files[name] = LinkMark(fs::read_symlink(it->path()).string());
    } else if (it->is_directory()) {
      files[name] = FolderMark();
    } else {
      files[name] = ReadFile(it->path().string());
    }
  }
  return files;
}

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling link exists too.
  return lstat(path.c_str(), &st) == 0;
}

// Replaces earlier content; the parent folder must exist, which MakeDirs can see to.
void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << content;
}

void MakeDirs(const std::string& path) { std::filesystem::create_directories(path); }

}  // namespace e2e
