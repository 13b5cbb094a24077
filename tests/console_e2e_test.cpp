// End-to-end tests of the merge tool at a terminal: it runs on a
// pseudo-terminal, as in a terminal window, and what the terminal shows is
// compared byte for byte. Text of the ANSI code page is shown in the
// terminal's charset; a pipe gets the bytes as they are; and a DRC text read
// from a terminal is announced before the tool waits for it.
//
// The tool is taken from LINTOMAR_CMD, else the one built here; the Windows
// build's console is tested by tests/win32.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/file_checks.h"
#include "tests/support/process.h"

#ifndef LINTOMAR_BIN
#error "LINTOMAR_BIN must name the built merge tool"
#endif

extern char** environ;

namespace {

using e2e::Printable;

std::vector<std::string> Tool() { return e2e::ToolCommand("LINTOMAR_CMD", LINTOMAR_BIN); }

// ---- A run on a pseudo-terminal ----------------------------------------------

struct TerminalRun {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  bool stdout_piped = false;  // standard output a pipe; input and error stay on the terminal
  bool stdin_piped = false;   // standard input a pipe holding typed, closed at once
  // Typed at the terminal once it (or the piped output) shows wait_for;
  // at once when wait_for is empty.
  std::string wait_for;
  std::string typed;
};

struct TerminalResult {
  int exit_code = -1;
  std::string shown;    // what the terminal shows (output and error)
  std::string piped;    // standard output, when it is a pipe
  bool typed = false;   // wait_for was shown and the input typed
};

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Appends what fd has to out; false at its end.
bool Drain(int fd, std::string& out) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
      continue;
    }
    return n < 0 && errno == EAGAIN;
  }
}

// The terminal shows the output's bytes as they are (no "\n" made "\r\n")
// and does not echo what is typed. Typing is as at a keyboard: Enter is "\r",
// which ends a line, and Ctrl+D at the start of a line ends the input.
void PlainTerminal(int fd) {
  termios t;
  tcgetattr(fd, &t);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_iflag |= ICRNL;
  t.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR | IXON);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  t.c_lflag |= ICANON;
  tcsetattr(fd, TCSANOW, &t);
}

TerminalResult RunOnTerminal(const std::string& cwd, const TerminalRun& run) {
  TerminalResult result;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return result;
  }
  const std::string slave_name = ptsname(master);
  // Held open here too, so that the terminal stays until the child's output is read.
  const int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
  PlainTerminal(slave);
  int out_pipe[2] = {-1, -1}, in_pipe[2] = {-1, -1};
  if (run.stdout_piped && pipe(out_pipe) != 0) ADD_FAILURE() << "pipe failed";
  if (run.stdin_piped && pipe(in_pipe) != 0) ADD_FAILURE() << "pipe failed";

  std::vector<std::string> command = Tool();
  command.insert(command.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (auto& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "LC_ALL" && name != "LC_CTYPE" && name != "LANG" && run.env.count(name) == 0) env_strings.push_back(entry);
  }
  for (const auto& [name, value] : run.env) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    // The child: a session of its own with the terminal as its controlling one.
    setsid();
    const int tty = open(slave_name.c_str(), O_RDWR);
    if (tty < 0) _exit(126);
    dup2(run.stdin_piped ? in_pipe[0] : tty, 0);
    dup2(run.stdout_piped ? out_pipe[1] : tty, 1);
    dup2(tty, 2);
    for (const int fd : {tty, slave, master, out_pipe[0], out_pipe[1], in_pipe[0], in_pipe[1]})
      if (fd > 2) close(fd);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (run.stdout_piped) {
    close(out_pipe[1]);
    SetNonBlocking(out_pipe[0]);
  }
  if (run.stdin_piped) {
    close(in_pipe[0]);
    (void)!write(in_pipe[1], run.typed.data(), run.typed.size());
    close(in_pipe[1]);
  }
  SetNonBlocking(master);
  bool to_type = !run.stdin_piped;
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  for (;;) {
    pollfd fds[2] = {{master, POLLIN, 0}, {run.stdout_piped ? out_pipe[0] : -1, POLLIN, 0}};
    poll(fds, 2, 20);
    Drain(master, result.shown);
    if (run.stdout_piped) Drain(out_pipe[0], result.piped);
    if (to_type && (result.shown + result.piped).find(run.wait_for) != std::string::npos) {
      (void)!write(master, run.typed.data(), run.typed.size());
      to_type = false;
      result.typed = true;
    }
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the tool did not end; the terminal shows:\n" << Printable(result.shown);
      break;
    }
  }
  Drain(master, result.shown);
  if (run.stdout_piped) {
    // The rest of the pipe, until its writers are gone.
    fcntl(out_pipe[0], F_SETFL, fcntl(out_pipe[0], F_GETFL) & ~O_NONBLOCK);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0) result.piped.append(buffer, static_cast<size_t>(n));
    close(out_pipe[0]);
  }
  close(slave);
  close(master);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

// ---- Texts ---------------------------------------------------------------------

const std::string kDrc =
    "STRINGTABLE\r\n"
    "BEGIN\r\n"
    "\tUnit1_SHello,\t\"Hello\"\r\n"
    "\tUnit1_SBye,\t\"Bye\"\r\n"
    "END\r\n";
// In code page 1252: "Grüß Gott", "Tschüs – bis bald".
const std::string kCsv1252 = "Unit1_SHello,Gr\xFC\xDF Gott\r\nUnit1_SBye,Tsch\xFCs \x96 bis bald\r\n";
const std::string kMerged1252 =
    "STRINGTABLE\r\nBEGIN\r\n\tUnit1_SHello,\t\"Gr\xFC\xDF Gott\"\r\n\tUnit1_SBye,\t\"Tsch\xFCs \x96 bis bald\"\r\nEND\r\n";
// In code page 932: katakana "te su to".
const std::string kCsv932 = "Unit1_SHello,\x83\x65\x83\x58\x83\x67\r\n";

const std::string kListing = "TRANSLATION LIST\n----------------\r\n";
const std::string kPrompt = "Press ENTER to exit...\r\n";
const std::string kHint = "WARNING: The DRC text is read from standard input (a terminal) until ";

const std::string kHintLine = kHint + "Ctrl+D\r\n";
const std::string kEndOfInput = "\x04";
// The DRC text as typed: each line ends with Enter.
std::string Typed(const std::string& text) {
  std::string typed;
  for (const char c : text)
    if (c != '\n') typed += c;
  return typed;
}

struct Case {
  const char* name;
  std::map<std::string, std::string> files;
  TerminalRun run;
  std::string shown;
  std::string piped;
  int exit_code = 0;
  std::map<std::string, std::string> creates;
};

void RunCases(const std::vector<Case>& cases) {
  // Wine's console draws a screen on the terminal (tabs made blanks, lines
  // wrapped, cursor sequences, keys read raw) rather than passing the text
  // on: the Windows build's console is tested by tests/win32 instead.
  if (e2e::UnderWine(Tool())) GTEST_SKIP() << "Wine's console redraws the text on the terminal";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    for (const auto& [name, content] : c.files) e2e::WriteFile(dir / name, content);
    e2e::FileMap expected = e2e::Snapshot(dir.path());
    for (const auto& [name, content] : c.creates) expected[name] = content;
    const TerminalResult r = RunOnTerminal(dir.path(), c.run);
    EXPECT_TRUE(r.typed || c.run.stdin_piped) << "the terminal never showed:\n" << Printable(c.run.wait_for);
    EXPECT_EQ(Printable(r.shown), Printable(c.shown));
    EXPECT_EQ(Printable(r.piped), Printable(c.piped));
    EXPECT_EQ(r.exit_code, c.exit_code);
    e2e::ExpectFiles(expected, e2e::Snapshot(dir.path()));
  }
}

const std::map<std::string, std::string> kUtf8 = {{"LANG", "C.UTF-8"}};

TEST(ConsoleE2E, ATerminalOfAnotherCharsetShowsTheCodePagesCharacters) {
  const std::string listing_1252 = kListing + "Unit1_SBye, \"Tsch\xFCs \x96 bis bald\"\r\nUnit1_SHello, \"Gr\xFC\xDF Gott\"\r\n";
  const std::string listing_utf8 =
      kListing + "Unit1_SBye, \"Tsch\xC3\xBCs \xE2\x80\x93 bis bald\"\r\nUnit1_SHello, \"Gr\xC3\xBC\xC3\x9F Gott\"\r\n";
  const std::string log = "";
  RunCases({
      {"the listing of /d on a UTF-8 terminal",
       {{"de.csv", kCsv1252}, {"app.drc", kDrc}},
       {{"/d", "de.csv", "app.drc"}, kUtf8, false, false, kPrompt, "\r"},
       listing_utf8 + kPrompt,
       "",
       0,
       {{"app.drc.txt", kMerged1252}, {"errordrc.txt", log}}},
      {"the same listing piped: the code page's bytes",
       {{"de.csv", kCsv1252}, {"app.drc", kDrc}},
       {{"/d", "de.csv", "app.drc"}, kUtf8, true, false, kPrompt, "\r"},
       "",
       listing_1252 + kPrompt,
       0,
       {{"app.drc.txt", kMerged1252}, {"errordrc.txt", log}}},
      {"the merged text on a UTF-8 terminal",
       {{"de.csv", kCsv1252}},
       {{"de.csv"}, kUtf8, false, true, "", kDrc},
       "STRINGTABLE\r\nBEGIN\r\n\tUnit1_SHello,\t\"Gr\xC3\xBC\xC3\x9F Gott\"\r\n"
       "\tUnit1_SBye,\t\"Tsch\xC3\xBCs \xE2\x80\x93 bis bald\"\r\nEND\r\n",
       "",
       0,
       {{"errordrc.txt", log}}},
      {"a terminal of the C locale: the bytes as they are",
       {{"de.csv", kCsv1252}, {"app.drc", kDrc}},
       {{"/d", "de.csv", "app.drc"}, {{"LC_ALL", "C"}}, false, false, kPrompt, "\r"},
       listing_1252 + kPrompt,
       "",
       0,
       {{"app.drc.txt", kMerged1252}, {"errordrc.txt", log}}},
      {"code page 932 on a UTF-8 terminal",
       {{"ja.csv", kCsv932}, {"app.drc", kDrc}},
       {{"/d", "ja.csv", "app.drc"}, {{"LANG", "ja_JP.UTF-8"}}, false, false, kPrompt, "\r"},
       kListing + "Unit1_SHello, \"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\"\r\n" + kPrompt,
       "",
       0,
       {{"app.drc.txt",
         "STRINGTABLE\r\nBEGIN\r\n\tUnit1_SHello,\t\"\x83\x65\x83\x58\x83\x67\"\r\n\tUnit1_SBye,\t\"Bye\"\r\nEND\r\n"},
        {"errordrc.txt", "No translation for Unit1_SBye,\t\"Bye\"\r\n"}}},
      {"a file name in an error line",
       {{"app.drc", kDrc}},
       {{"d\xE4.csv", "app.drc"}, kUtf8, false, true, "", ""},
       "ERROR: Cannot open 'd\xC3\xA4.csv': No such file or directory\r\n",
       "",
       1,
       {}},
      {"a file name in an error line, piped",
       {{"app.drc", kDrc}},
       {{"d\xE4.csv", "app.drc"}, kUtf8, true, true, "", ""},
       "",
       "ERROR: Cannot open 'd\xE4.csv': No such file or directory\r\n",
       1,
       {}},
      {"the statistics on a UTF-8 terminal, the merged text piped",
       {{"d\xE4.csv", "Unit1_SHello,Hallo\r\nUnit1_SOther,Andere\r\n"}},
       {{"/s", "d\xE4.csv"}, kUtf8, true, true, "", kDrc},
       "2 entries, 1 translated, 1 untranslated, 1 translations unused\r\n"
       "Unused translation 'Unit1_SOther' in CSV file 'd\xC3\xA4.csv' at line 2\r\n",
       "STRINGTABLE\r\nBEGIN\r\n\tUnit1_SHello,\t\"Hallo\"\r\n\tUnit1_SBye,\t\"Bye\"\r\nEND\r\n",
       0,
       {{"errordrc.txt", "No translation for Unit1_SBye,\t\"Bye\"\r\n"}}},
      {"a byte without a character shows as the replacement character",
       {{"de.csv", "Unit1_SHello,a\x81z\r\n"}, {"app.drc", kDrc}},
       {{"/d", "de.csv", "app.drc"}, kUtf8, false, false, kPrompt, "\r"},
       kListing + "Unit1_SHello, \"a\xEF\xBF\xBDz\"\r\n" + kPrompt,
       "",
       0,
       {{"app.drc.txt", "STRINGTABLE\r\nBEGIN\r\n\tUnit1_SHello,\t\"a\x81z\"\r\n\tUnit1_SBye,\t\"Bye\"\r\nEND\r\n"},
        {"errordrc.txt", "No translation for Unit1_SBye,\t\"Bye\"\r\n"}}},
  });
}

TEST(ConsoleE2E, ADrcTextTypedAtTheTerminalIsAnnouncedBeforeTheToolWaits) {
  const std::string merged =
      "STRINGTABLE\r\nBEGIN\r\n\tUnit1_SHello,\t\"Hallo\"\r\n\tUnit1_SBye,\t\"Bye\"\r\nEND\r\n";
  const std::string log = "No translation for Unit1_SBye,\t\"Bye\"\r\n";
  const std::map<std::string, std::string> c_locale = {{"LC_ALL", "C"}};
  RunCases({
      {"no DRC file named: the note, then the merge of what is typed",
       {{"de.csv", "Unit1_SHello,Hallo\r\n"}},
       {{"de.csv"}, c_locale, false, false, kHintLine, Typed(kDrc) + kEndOfInput},
       kHintLine + merged,
       "",
       0,
       {{"errordrc.txt", log}}},
      {"a switch named last: the DRC file is taken as a CSV file, the text is typed",
       {{"de.csv", "Unit1_SHello,Hallo\r\n"}, {"ledger.csv", "Unit1_SOther,Andere\r\n"}},
       {{"de.csv", "ledger.csv", "/q"}, c_locale, false, false, kHintLine, Typed(kDrc) + kEndOfInput},
       kHintLine + merged,
       "",
       0,
       {{"errordrc.txt", log}}},
      {"the merged text piped: the note on the terminal only",
       {{"de.csv", "Unit1_SHello,Hallo\r\n"}},
       {{"de.csv"}, c_locale, true, false, kHintLine, Typed(kDrc) + kEndOfInput},
       kHintLine,
       merged,
       0,
       {{"errordrc.txt", log}}},
      {"standard input a pipe: no note",
       {{"de.csv", "Unit1_SHello,Hallo\r\n"}},
       {{"de.csv"}, c_locale, false, true, "", kDrc},
       merged,
       "",
       0,
       {{"errordrc.txt", log}}},
      {"a DRC file named: no note, also with /d reading ENTER",
       {{"de.csv", "Unit1_SHello,Hallo\r\n"}, {"app.drc", kDrc}},
       {{"/d", "de.csv", "app.drc"}, c_locale, false, false, kPrompt, "\r"},
       kListing + "Unit1_SHello, \"Hallo\"\r\n" + kPrompt,
       "",
       0,
       {{"app.drc.txt", merged}, {"errordrc.txt", log}}},
      {"a failure before the DRC is read: no note",
       {{"empty.csv", "; nothing\r\n"}},
       {{"empty.csv"}, c_locale, false, false, "", ""},
       "ERROR: No translations\r\n",
       "",
       1,
       {}},
  });
}

}  // namespace
