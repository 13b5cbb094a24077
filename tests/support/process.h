// Support for end-to-end tests: run a tool as a user would, in a folder of
// its own, with standard input given and standard output captured.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct RunResult {
  int exit_code = -1;   // the process's exit status; -1 when it did not exit normally
  std::string out;      // everything written to standard output
  std::string err;      // everything written to standard error
  // A run with replies: the answers sent, and whether the tool wrote more
  // after a prompt before it had its answer.
  size_t replies_sent = 0;
  bool ran_ahead = false;
  int term_signal = 0;      // the signal that ended the process, 0 when it exited
  bool killed = false;      // ended by the runner: a kill option fired, or it hung
  bool hung = false;        // silent for two minutes; killed then
  long peak_rss_kb = 0;     // the child's peak resident memory (wait4's ru_maxrss)
};

// One exchange of a dialogue: the tool's prompt (the end of its output so
// far) and the input sent once it has been shown.
struct Reply {
  std::string prompt;
  std::string answer;
};

struct RunOptions {
  std::string cwd;                                         // empty: the test's own folder
  std::string input;                                       // bytes fed to standard input
  bool close_stdin = false;                                // no standard input at all
  bool stdout_full = false;                                // standard output is /dev/full
  bool stdout_closed = false;                              // no standard output at all
  bool stdout_broken_pipe = false;                         // standard output is a pipe nobody reads
  std::vector<std::pair<std::string, std::string>> env;    // variables set for the child
  std::vector<std::string> unset_env;                      // variables removed for the child
  // Input given one answer at a time instead of input: answer k goes out
  // once standard output ends with prompt k and nothing more has come for
  // quiet_ms; after the last answer standard input is closed.
  std::vector<Reply> replies;
  int quiet_ms = 300;
  // The child runs as this user and group (no supplementary groups); -1
  // keeps ours. Dropping to another user needs root.
  int uid = -1;
  int gid = -1;
  // RLIMIT_FSIZE of the child in bytes, -1 for the inherited limit. The
  // child starts with the default action for SIGXFSZ, as from a shell: a
  // tool that does not ignore it is killed by a write past the limit.
  long long file_size_limit = -1;
  // SIGKILL for the child after kill_after_ms, or once the file
  // kill_when_file has at least kill_at_size bytes (checked every few
  // milliseconds); -1 / empty: never.
  int kill_after_ms = -1;
  std::string kill_when_file;
  long long kill_at_size = 0;
};

// Runs command (program and arguments, no shell; searched in PATH) and
// waits for it. The child starts with the default action for SIGPIPE, as
// from a shell. A child that stays silent for two minutes is killed.
RunResult Run(const std::vector<std::string>& command, const RunOptions& options = {});

// The command prefix that starts a tool: the words of the environment
// variable var (split at blanks, e.g. "wine /opt/x/lintomar.exe"), or
// fallback when it is unset.
std::vector<std::string> ToolCommand(const char* var, const std::string& fallback);

// True when the tool runs under Wine (the prefix starts with a wine command).
bool UnderWine(const std::vector<std::string>& tool);

// A fresh empty folder, removed with its content when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);          // throws when it cannot be read
bool Exists(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
void MakeDirs(const std::string& path);

// Every file, folder and symbolic link below dir by its name relative to
// dir: files by their bytes, folders and links by these marks (a link's
// target is never read).
using FileMap = std::map<std::string, std::string>;
std::string FolderMark();
std::string LinkMark(const std::string& target);
FileMap Snapshot(const std::string& dir);

}  // namespace e2e
