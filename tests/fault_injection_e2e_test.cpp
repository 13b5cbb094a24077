// Faults and hostile input for the merge tool, end to end: files it may not
// read or create, writes that fail in the middle, lines of 100 MB, bytes of
// every kind, huge command lines, and a run killed half-way. The tool runs
// as a user runs it, in a folder of its own; every case checks the exit
// status, the one "ERROR: " line where there is a failure, that no signal
// ended the run, and every file of the folder before and after, byte for
// byte (inputs never change, no stray file appears).
//
// A native suite: the faults come from POSIX (file modes under another
// user, RLIMIT_FSIZE, SIGKILL) and the peak memory from wait4().
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/process.h"

#ifndef LINTOMAR_BIN
#error "LINTOMAR_BIN must name the built merge tool"
#endif

namespace {

namespace fs = std::filesystem;

using e2e::FileMap;
using e2e::Snapshot;

constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

std::vector<std::string> Tool() { return e2e::ToolCommand("LINTOMAR_CMD", LINTOMAR_BIN); }

#define SKIP_UNDER_WINE()                                                                                    \
  if (e2e::UnderWine(Tool()))                                                                                \
  GTEST_SKIP() << "native faults only (file modes under another user, RLIMIT_FSIZE, SIGKILL, wait4 memory); " \
                  "the Windows build is not run by this suite"

// Shown without its control bytes, and cut short when long.
std::string Shown(const std::string& text) {
  std::string s;
  for (const char c : text.substr(0, 400)) {
    if (c == '\r') s += "\\r";
    else if (c == '\n') s += "\\n";
    else if (c == '\t') s += "\\t";
    else if (c == '\0') s += "\\0";
    else s += c;
  }
  if (text.size() > 400) s += "... (" + std::to_string(text.size()) + " bytes)";
  return s;
}

// Equal bytes, or where they first differ (texts may be 100 MB long).
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const size_t from = at < 40 ? 0 : at - 40;
  return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                       << ", first difference at " << at << ": actual \""
                                       << Shown(actual.substr(from, 80)) << "\", expected \""
                                       << Shown(expected.substr(from, 80)) << "\"";
}


// Gives the owner all rights again below dir, so that it can be compared.
void Unlock(const std::string& dir) {
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
  // Each folder is opened to before the iterator enters it.
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it)
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add);
}

// The folder's files afterwards: the snapshot before, with the changes.
void ExpectFiles(const std::string& dir, FileMap expected) {
  Unlock(dir);
  const FileMap actual = Snapshot(dir);
  for (const auto& [name, content] : expected) {
    const auto it = actual.find(name);
    if (it == actual.end()) {
      ADD_FAILURE() << "missing file " << name;
    } else {
      EXPECT_TRUE(SameBytes(it->second, content)) << "file " << name;
    }
  }
  for (const auto& [name, content] : actual)
    if (expected.count(name) == 0) ADD_FAILURE() << "stray file " << name << ": " << Shown(content);
}

// Runs the tool in dir with a fixed single-byte locale unless options name
// another one.
e2e::RunResult RunIn(const std::string& dir, const std::vector<std::string>& args, e2e::RunOptions options = {}) {
  std::vector<std::string> command = Tool();
  command.insert(command.end(), args.begin(), args.end());
  options.cwd = dir;
  bool has_locale = false;
  for (const auto& kv : options.env) has_locale = has_locale || kv.first == "LC_ALL";
  if (!has_locale) options.env.emplace_back("LC_ALL", "C");
  return e2e::Run(command, options);
}

// A run that ended by itself, without signal and with standard error as
// given: unused, or the failure when the merged text goes to standard output.
void ExpectEndedNormally(const e2e::RunResult& r, const std::string& err = "") {
  EXPECT_FALSE(r.hung) << "the tool hung";
  EXPECT_EQ(r.term_signal, 0) << "ended by signal " << r.term_signal;
  EXPECT_EQ(Shown(r.err), Shown(err)) << "standard error";
}

std::string Error(const std::string& message) { return "ERROR: " + message + "\r\n"; }

const std::string kCsv = "Unit1_SHello,Hallo\r\nUnit1_SBye,Tschuess\r\n";
const std::string kDrc =
    "#define Unit1_SHello 65535\r\n#define Unit1_SBye 65534\r\n#define Unit1_SLeft 65533\r\n"
    "STRINGTABLE\r\nBEGIN\r\n\tUnit1_SHello,\t\"Hello\"\r\n\tUnit1_SBye,\t\"Bye\"\r\n\tUnit1_SLeft,\t\"Left\"\r\nEND\r\n";
const std::string kMerged =
    "#define Unit1_SHello 65535\r\n#define Unit1_SBye 65534\r\n#define Unit1_SLeft 65533\r\n"
    "STRINGTABLE\r\nBEGIN\r\n\tUnit1_SHello,\t\"Hallo\"\r\n\tUnit1_SBye,\t\"Tschuess\"\r\n\tUnit1_SLeft,\t\"Left\"\r\nEND\r\n";
const std::string kLog = "No translation for Unit1_SLeft,\t\"Left\"\r\n";

// ---- Files that cannot be read or created ------------------------------------

// A file or folder of a case, with the mode it gets once everything is
// written (a folder's mode applies after the files in it).
struct Item {
  std::string name;
  std::string content;
  bool folder = false;
  fs::perms mode = fs::perms::none;
  bool set_mode = false;
};
Item In(std::string name, std::string content) { return {std::move(name), std::move(content)}; }
Item In(std::string name, std::string content, fs::perms mode) {
  return {std::move(name), std::move(content), false, mode, true};
}
Item Dir(std::string name, fs::perms mode) { return {std::move(name), "", true, mode, true}; }

constexpr fs::perms kNone = fs::perms::none;
constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kAllRead = kReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
constexpr fs::perms kAllWrite = fs::perms::all;
constexpr fs::perms kFileAllWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;

struct PermissionCase {
  std::string name;
  std::vector<Item> items;
  fs::perms folder_mode;  // the current folder's mode for the run
  std::vector<std::string> args;
  std::string input;  // the DRC text on standard input
  std::string out;    // exact
  int exit_code;
  FileMap creates;  // files new or changed afterwards
  std::string err = "";  // standard error, exact
};

// Root reads and creates whatever the modes say; the tool then runs as the
// unprivileged user 65534, for whom the case's folder is readable.
void RunPermissionCase(const PermissionCase& c) {
  SCOPED_TRACE(c.name);
  e2e::TempDir dir;
  for (const Item& item : c.items) {
    if (item.folder) {
      e2e::MakeDirs(dir / item.name);
    } else {
      e2e::WriteFile(dir / item.name, item.content);
      fs::permissions(dir / item.name, kReadOnly | fs::perms::owner_write);
    }
  }
  FileMap expected = Snapshot(dir.path());
  for (const auto& [name, content] : c.creates) expected[name] = content;
  for (auto it = c.items.rbegin(); it != c.items.rend(); ++it)
    if (it->set_mode) fs::permissions(dir / it->name, it->mode);
  fs::permissions(dir.path(), c.folder_mode);

  e2e::RunOptions options;
  options.input = c.input;
  if (geteuid() == 0) options.uid = options.gid = 65534;
  const e2e::RunResult r = RunIn(dir.path(), c.args, options);
  ExpectEndedNormally(r, c.err);
  EXPECT_EQ(Shown(r.out), Shown(c.out));
  EXPECT_EQ(r.exit_code, c.exit_code);
  ExpectFiles(dir.path(), expected);
}

TEST(LintomarFaults, FilesThatCannotBeReadOrCreated) {
  SKIP_UNDER_WINE();
  const std::vector<Item> inputs = {In("de.csv", kCsv), In("app.drc", kDrc)};
  auto with = [&](std::vector<Item> more) {
    std::vector<Item> items = inputs;
    items.insert(items.end(), more.begin(), more.end());
    return items;
  };
  const std::string denied = ": Permission denied";
  const std::vector<PermissionCase> cases = {
      {"read-only current folder: the error log cannot be created (DRC from standard input)",
       {In("de.csv", kCsv)}, kAllRead, {"de.csv"}, kDrc,
       "", 1, {}, Error("Cannot create 'errordrc.txt'" + denied)},
      {"read-only current folder: an existing writable output keeps its content",
       with({In("app.drc.txt", "old output", kFileAllWrite)}), kAllRead, {"de.csv", "app.drc"}, "",
       Error("Cannot create 'errordrc.txt'" + denied), 1, {}},
      {"read-only current folder: the output cannot be created, an existing log keeps its content",
       with({In("errordrc.txt", "old log", kFileAllWrite)}), kAllRead, {"de.csv", "app.drc"}, "",
       Error("Cannot create 'app.drc.txt'" + denied), 1, {}},
      {"read-only current folder: output beside the DRC in a writable folder, no output left behind",
       {In("de.csv", kCsv), Dir("out", kAllWrite), In("out/app.drc", kDrc)}, kAllRead, {"de.csv", "out/app.drc"}, "",
       Error("Cannot create 'errordrc.txt'" + denied), 1, {}},
      {"read-only error log", with({In("errordrc.txt", "old log", kReadOnly)}), kAllWrite, {"de.csv", "app.drc"}, "",
       Error("Cannot create 'errordrc.txt'" + denied), 1, {}},
      {"read-only output", with({In("app.drc.txt", "old output", kReadOnly)}), kAllWrite, {"de.csv", "app.drc"}, "",
       Error("Cannot create 'app.drc.txt'" + denied), 1, {}},
      {"unreadable CSV file (mode 000)", {In("de.csv", kCsv, kNone), In("app.drc", kDrc)}, kAllWrite,
       {"de.csv", "app.drc"}, "", Error("Cannot open 'de.csv'" + denied), 1, {}},
      {"unreadable second CSV file: existing outputs kept",
       with({In("fr.csv", "Unit1_SLeft,Gauche\r\n", kNone), In("app.drc.txt", "old output"),
             In("errordrc.txt", "old log")}),
       kAllWrite, {"de.csv", "fr.csv", "app.drc"}, "", Error("Cannot open 'fr.csv'" + denied), 1, {}},
      {"CSV file in a folder that cannot be entered", {Dir("locked", kNone), In("locked/de.csv", kCsv)}, kAllWrite,
       {"locked/de.csv"}, kDrc, "", 1, {}, Error("Cannot open 'locked/de.csv'" + denied)},
      {"unreadable DRC file (mode 000): no output created", {In("de.csv", kCsv), In("app.drc", kDrc, kNone)},
       kAllWrite, {"de.csv", "app.drc"}, "", Error("Cannot open 'app.drc'" + denied), 1, {}},
      // The same runs with the rights they need: the cases above fail for
      // the modes alone.
      {"control: readable inputs, writable folder", inputs, kAllWrite, {"de.csv", "app.drc"}, "", "", 0,
       {{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}},
      {"control: read-only folder, writable existing outputs",
       with({In("app.drc.txt", "old", kFileAllWrite), In("errordrc.txt", "old", kFileAllWrite)}), kAllRead,
       {"de.csv", "app.drc"}, "", "", 0, {{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}},
  };
  for (const auto& c : cases) RunPermissionCase(c);
}

// ---- Standard output that fails ------------------------------------------------

TEST(LintomarFaults, FailureWhileStandardOutputFails) {
  SKIP_UNDER_WINE();
  // A DRC of many blocks: the merge fails at its first full block, not at
  // the end.
  std::string big_drc = "STRINGTABLE\r\nBEGIN\r\n";
  for (int i = 0; i < 40000; ++i) big_drc += "\tUnit1_SHello,\t\"Hello\"\r\n";
  big_drc += "END\r\n";
  const struct {
    const char* name;
    bool closed;  // else full
    std::vector<std::string> args;
    std::string input;
    FileMap creates;
    std::string err;  // the failure, on standard error
  } cases[] = {
      {"failure report to a closed standard output", true, {"missing.csv"}, "", {},
       Error("Cannot open 'missing.csv': No such file or directory")},
      {"failure report to a full standard output", false, {"missing.csv"}, "", {},
       Error("Cannot open 'missing.csv': No such file or directory")},
      {"duplicate report to a full standard output", false, {"dup.csv"}, "", {},
       Error("Duplicate identifier 'a' in CSV file 'dup.csv' at line 2")},
      {"large merge to a full standard output", false, {"de.csv"}, big_drc, {},
       Error("Cannot write standard output: No space left on device")},
      {"large merge to a closed standard output", true, {"de.csv"}, big_drc, {},
       Error("Cannot write standard output: Bad file descriptor")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    e2e::WriteFile(dir / "de.csv", kCsv);
    e2e::WriteFile(dir / "dup.csv", "A,x\r\na,y\r\n");
    FileMap expected = Snapshot(dir.path());
    for (const auto& [name, content] : c.creates) expected[name] = content;
    e2e::RunOptions options;
    options.input = c.input;
    options.stdout_closed = c.closed;
    options.stdout_full = !c.closed;
    const e2e::RunResult r = RunIn(dir.path(), c.args, options);
    ExpectEndedNormally(r, c.err);
    EXPECT_EQ(r.exit_code, 1);
    ExpectFiles(dir.path(), expected);
  }
}

// ---- A write that fails in the middle --------------------------------------------

TEST(LintomarFaults, OutputWriteFailingInTheMiddle) {
  SKIP_UNDER_WINE();
  // Every entry translated: the error log stays empty, the output grows
  // past the file-size limit of the run.
  constexpr long long kLimit = 256 * 1024;
  std::string drc = "STRINGTABLE\r\nBEGIN\r\n";
  for (int i = 0; i < 30000; ++i) drc += "\tUnit1_SHello,\t\"Hello\"\r\n";
  drc += "END\r\n";
  e2e::TempDir dir;
  e2e::WriteFile(dir / "de.csv", kCsv);
  e2e::WriteFile(dir / "app.drc", drc);
  FileMap expected = Snapshot(dir.path());
  e2e::RunOptions options;
  options.file_size_limit = kLimit;
  const e2e::RunResult r = RunIn(dir.path(), {"de.csv", "app.drc"}, options);
  ExpectEndedNormally(r);
  EXPECT_EQ(Shown(r.out), Shown(Error("Cannot write 'app.drc.txt': File too large")));
  EXPECT_EQ(r.exit_code, 1);
  // The merge stopped in the middle of the output, which was written beside
  // its place: neither output is left, nor a temporary file.
  ExpectFiles(dir.path(), expected);
}

// A user's "ulimit -f 50": the merge of a large DRC file
// fails at 51,200 bytes, and the earlier outputs stay as they were.
TEST(LintomarFaults, WriteFailingInTheMiddleKeepsTheEarlierOutputs) {
  SKIP_UNDER_WINE();
  std::string drc = "STRINGTABLE\r\nBEGIN\r\n";
  for (int i = 0; i < 30000; ++i) drc += "\tUnit1_SHello,\t\"Hello\"\r\n";
  drc += "END\r\n";
  e2e::TempDir dir;
  e2e::WriteFile(dir / "de.csv", kCsv);
  e2e::WriteFile(dir / "app.drc", drc);
  e2e::WriteFile(dir / "app.drc.txt", kMerged);
  e2e::WriteFile(dir / "errordrc.txt", kLog);
  const FileMap expected = Snapshot(dir.path());
  e2e::RunOptions options;
  options.file_size_limit = 50 * 1024;
  const e2e::RunResult r = RunIn(dir.path(), {"de.csv", "app.drc"}, options);
  ExpectEndedNormally(r);
  EXPECT_EQ(Shown(r.out), Shown(Error("Cannot write 'app.drc.txt': File too large")));
  EXPECT_EQ(r.exit_code, 1);
  ExpectFiles(dir.path(), expected);
}

// A replaced output keeps the permission bits it had, as when it was
// emptied in place; a new one gets those of any new file.
TEST(LintomarFaults, ReplacedOutputsKeepTheirMode) {
  SKIP_UNDER_WINE();
  e2e::TempDir dir;
  e2e::WriteFile(dir / "de.csv", kCsv);
  e2e::WriteFile(dir / "app.drc", kDrc);
  e2e::WriteFile(dir / "app.drc.txt", "old");
  e2e::WriteFile(dir / "errordrc.txt", "old");
  const fs::perms output_mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  const fs::perms log_mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write;
  fs::permissions(dir / "app.drc.txt", output_mode);
  fs::permissions(dir / "errordrc.txt", log_mode);
  const e2e::RunResult r = RunIn(dir.path(), {"de.csv", "app.drc"});
  ExpectEndedNormally(r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(fs::status(dir / "app.drc.txt").permissions(), output_mode);
  EXPECT_EQ(fs::status(dir / "errordrc.txt").permissions(), log_mode);
  ExpectFiles(dir.path(), {{"de.csv", kCsv}, {"app.drc", kDrc}, {"app.drc.txt", kMerged}, {"errordrc.txt", kLog}});
}

// ---- Lines of 100 MB -------------------------------------------------------------------

// The resident memory of this process, in MB.
long OwnResidentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

TEST(LintomarFaults, HugeLinesInBoundedMemory) {
  SKIP_UNDER_WINE();
  constexpr size_t kLine = 100u << 20;
  // The texts of a case are made when needed and dropped before the run:
  // a child's peak memory (wait4) counts what this process holds at the
  // fork.
  using Text = std::function<std::string()>;
  struct HugeCase {
    std::string name;
    Text csv, drc, merged, log;
    std::string err;  // standard error
  };
  const auto body = [] { return std::string(kLine, 'x'); };
  const Text abc = [] { return std::string("STRINGTABLE\r\nBEGIN\r\n\tA,\t\"a\"\r\n\tB,\t\"b\"\r\nEND\r\n"); };
  const Text b_left = [] { return std::string("No translation for B,\t\"b\"\r\n"); };
  const std::vector<HugeCase> cases = {
      // One DRC entry line of 100 MB: an identifier without end, not found,
      // copied and reported whole.
      {"DRC line of 100 MB", [] { return std::string("A,y\r\n"); },
       [&] { return "STRINGTABLE\r\nBEGIN\r\n\t" + body() + "\r\n\tA,\t\"a\"\r\nEND\r\n"; },
       [&] { return "STRINGTABLE\r\nBEGIN\r\n\t" + body() + "\r\n\tA,\t\"y\"\r\nEND\r\n"; },
       [&] { return "No translation for " + body() + "\r\n"; }, ""},
      // A CSV line of one field of 100 MB after the identifier: the field
      // keeps its first 1023 bytes.
      {"CSV translation of 100 MB", [&] { return "A," + body(); }, abc,
       [] { return "STRINGTABLE\r\nBEGIN\r\n\tA,\t\"" + std::string(1023, 'x') + "\"\r\n\tB,\t\"b\"\r\nEND\r\n"; },
       b_left,
       "WARNING: CSV file 'big.csv' at line 1: the translation is longer than 1023 bytes and is cut there\r\n"},
      {"CSV line of 50 million fields",
       [] {
         std::string fields = "A";
         fields.reserve(kLine + 1);
         while (fields.size() < kLine) fields += ",x";
         return fields;
       },
       abc, [] { return std::string("STRINGTABLE\r\nBEGIN\r\n\tA,\t\"x\"\r\n\tB,\t\"b\"\r\nEND\r\n"); }, b_left, ""},
  };

  std::vector<std::pair<std::string, long>> peaks;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    e2e::WriteFile(dir / "big.csv", c.csv());
    e2e::WriteFile(dir / "big.drc", c.drc());
    const long own_mb = OwnResidentMb();
    const auto started = std::chrono::steady_clock::now();
    const e2e::RunResult r = RunIn(dir.path(), {"big.csv", "big.drc"});
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_FALSE(r.hung) << "the tool hung";
    EXPECT_EQ(r.term_signal, 0) << "ended by signal " << r.term_signal;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exit_code, 0);
    ExpectFiles(dir.path(), {{"big.csv", c.csv()}, {"big.drc", c.drc()}, {"big.drc.txt", c.merged()}, {"errordrc.txt", c.log()}});
    std::printf("[ measured ] %s: %.1f s, peak resident memory %ld MB (this process held %ld MB at the start)\n",
                c.name.c_str(), seconds, r.peak_rss_kb / 1024, own_mb);
    peaks.emplace_back(c.name, r.peak_rss_kb);
  }
  if (kSanitized) GTEST_SKIP() << "outputs checked; peak memory not held to its bound under ASan (shadow memory, quarantine)";
  for (const auto& [name, peak_kb] : peaks) {
    EXPECT_LT(static_cast<long long>(peak_kb) * 1024, 4LL * static_cast<long long>(kLine) + (64LL << 20))
        << name << ": peak resident memory " << peak_kb / 1024 << " MB";
  }
}

// ---- Bytes of every kind ------------------------------------------------------------------

struct BytesCase {
  std::string name;
  std::string csv;
  std::string drc;
  std::string out;  // standard output, exact
  int exit_code;
  FileMap creates;
};

void RunBytesCase(const BytesCase& c) {
  SCOPED_TRACE(c.name);
  e2e::TempDir dir;
  e2e::WriteFile(dir / "t.csv", c.csv);
  e2e::WriteFile(dir / "t.drc", c.drc);
  FileMap expected = Snapshot(dir.path());
  for (const auto& [name, content] : c.creates) expected[name] = content;
  const e2e::RunResult r = RunIn(dir.path(), {"t.csv", "t.drc"});
  ExpectEndedNormally(r);
  EXPECT_EQ(Shown(r.out), Shown(c.out));
  EXPECT_EQ(r.exit_code, c.exit_code);
  ExpectFiles(dir.path(), expected);
}

std::string Bytes(const char* text, size_t n) { return std::string(text, n); }
#define BYTES(literal) Bytes(literal, sizeof(literal) - 1)

TEST(LintomarFaults, ControlBytesInLines) {
  SKIP_UNDER_WINE();
  const std::vector<BytesCase> cases = {
      // A CSV field ends at its first NUL byte; a DRC identifier goes on
      // past it, so "A\0B" is not "A".
      {"NUL bytes", BYTES("A\0B,x\r\nC,y\0z\r\n\0,w\r\nD,\0\r\n"),
       BYTES("STRINGTABLE\r\nBEGIN\r\n\tA\0B,\t\"a\"\r\n\tC,\t\"c\0\"\r\n\tD,\t\"d\"\r\n\t\0\r\nEND\r\n"), "", 0,
       {{"t.drc.txt", BYTES("STRINGTABLE\r\nBEGIN\r\n\tA\0B,\t\"a\"\r\n\tC,\t\"y\"\r\n\tD,\t\"d\"\r\n\t\0\r\nEND\r\n")},
        {"errordrc.txt",
         BYTES("No translation for A\0B,\t\"a\"\r\nNo translation for D,\t\"d\"\r\nNo translation for \0\r\n")}}},
      // Ctrl+Z is an ordinary byte, except at the very end of a file, where
      // it ends the file's text.
      {"Ctrl+Z bytes", "A,x\x1a\r\n\x1a\r\nB,\x1a\x1a\r\n\x1a",
       "STRINGTABLE\r\nBEGIN\r\n\tA,\t\"a\"\r\n\x1a\r\n\tB,\t\"b\"\r\nEND\r\n\x1a", "", 0,
       {{"t.drc.txt", "STRINGTABLE\r\nBEGIN\r\n\tA,\t\"x\x1a\"\r\n\x1a\r\n\tB,\t\"\x1a\x1a\"\r\nEND\r\n"},
        {"errordrc.txt", "No translation for \r\n"}}},
      // A lone "\r" is an ordinary byte: a line of "\r" is no blank line; its
      // report starts after the first byte.
      {"lines of only \\r", "\r\r\n\r\nA,x\r\n\r\r\r\n\r",
       "STRINGTABLE\r\nBEGIN\r\n\r\r\n\tA,\t\"a\"\r\n\r\r\r\nEND\r\n\r", "", 0,
       {{"t.drc.txt", "STRINGTABLE\r\nBEGIN\r\n\r\r\n\tA,\t\"x\"\r\n\r\r\r\nEND\r\n\r\r\n"},
        {"errordrc.txt", "No translation for \r\nNo translation for \r\r\nNo translation for \r\n"}}},
      {"files of only \\r", "\r\r\r", "\r\r\r", Error("No translations"), 1, {}},
  };
  for (const auto& c : cases) RunBytesCase(c);
}

// Bytes from a fixed seed: the same file on every run.
std::string RandomBytes(uint32_t seed, size_t size) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(generator() & 0xFF);
  return bytes;
}

TEST(LintomarFaults, RandomBytesAsCsvAndAsDrc) {
  SKIP_UNDER_WINE();
  // Under code page 932 lead bytes pair with the byte after them, also
  // at the end of a line or of the file.
  for (const char* locale : {"C", "ja_JP.UTF-8"}) {
    for (const uint32_t seed : {1u, 2u, 3u}) {
      const std::string noise = RandomBytes(seed, 256 * 1024);
      for (const bool as_csv : {true, false}) {
        SCOPED_TRACE(std::string(locale) + ", seed " + std::to_string(seed) + (as_csv ? ", as CSV" : ", as DRC"));
        e2e::TempDir dir;
        e2e::WriteFile(dir / "t.csv", as_csv ? noise : kCsv);
        e2e::WriteFile(dir / "t.drc", as_csv ? kDrc : noise);
        FileMap before = Snapshot(dir.path());
        e2e::RunOptions options;
        options.env = {{"LC_ALL", locale}};
        const e2e::RunResult r = RunIn(dir.path(), {"t.csv", "t.drc"}, options);
        // Noise opens no string table: a warning says so, and that is all.
        ExpectEndedNormally(r, as_csv ? "" : "WARNING: the DRC text of 't.drc' has no STRINGTABLE line after its "
                                             "defines and comments\r\n");
        Unlock(dir.path());
        const FileMap after = Snapshot(dir.path());
        EXPECT_TRUE(SameBytes(after.at("t.csv"), before.at("t.csv")));
        EXPECT_TRUE(SameBytes(after.at("t.drc"), before.at("t.drc")));
        for (const auto& [name, content] : after)
          EXPECT_TRUE(before.count(name) != 0 || name == "t.drc.txt" || name == "errordrc.txt") << "stray " << name;
        if (as_csv && r.exit_code == 1) {
          // Random identifiers repeat, and random quotes are left open at
          // the end of a line; the report names the file and line.
          if (r.out.rfind("ERROR: Cannot read 't.csv' at line ", 0) == 0) {
            EXPECT_NE(r.out.find(": a quoted field is not closed on its line"), std::string::npos) << Shown(r.out);
          } else {
            EXPECT_EQ(r.out.rfind("ERROR: Duplicate identifier '", 0), 0u) << Shown(r.out);
            EXPECT_NE(r.out.find("' in CSV file 't.csv' at line "), std::string::npos) << Shown(r.out);
          }
          EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
          EXPECT_EQ(after.count("t.drc.txt"), 0u);
          continue;
        }
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.exit_code, 0);
        ASSERT_EQ(after.count("t.drc.txt"), 1u);
        const std::string& merged = after.at("t.drc.txt");
        EXPECT_FALSE(merged.empty());
        EXPECT_EQ(merged.substr(merged.size() - 2), "\r\n");
        if (as_csv) {
          const std::string defines = kDrc.substr(0, kDrc.find("STRINGTABLE"));
          EXPECT_EQ(merged.substr(0, defines.size()), defines) << "define block copied";
        }
      }
    }
  }
}

TEST(LintomarFaults, MillionDuplicateLinesFailAtTheSecondLine) {
  SKIP_UNDER_WINE();
  std::string csv;
  csv.reserve(5000000);
  for (int i = 0; i < 1000000; ++i) csv += "Unit1_SHello,Hallo\r\n";
  e2e::TempDir dir;
  e2e::WriteFile(dir / "dup.csv", csv);
  e2e::WriteFile(dir / "app.drc", kDrc);
  e2e::WriteFile(dir / "app.drc.txt", "old output");
  const FileMap before = Snapshot(dir.path());
  const auto started = std::chrono::steady_clock::now();
  const e2e::RunResult r = RunIn(dir.path(), {"dup.csv", "app.drc"});
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ExpectEndedNormally(r);
  EXPECT_EQ(Shown(r.out), Shown(Error("Duplicate identifier 'Unit1_SHello' in CSV file 'dup.csv' at line 2")));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_LT(seconds, 2.0) << "the run ends at the second line";
  ExpectFiles(dir.path(), before);
}

// ---- Huge command lines ----------------------------------------------------------------------

TEST(LintomarFaults, ParametersOf100KB) {
  SKIP_UNDER_WINE();
  const std::string long_name(100 * 1024, 'n');
  const std::string digits(100 * 1024, '7');
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    std::string err = "";  // with one CSV file named, the failure
  } cases[] = {
      {"CSV name too long for the file system", {long_name + ".csv", "app.drc"},
       Error("Cannot open '" + long_name + ".csv': File name too long")},
      {"DRC name too long for the file system", {"de.csv", long_name},
       Error("Cannot open '" + long_name + "': File name too long")},
      {"column of 100 KB of digits", {"/t", digits, "de.csv"}, "",
       Error("'" + digits + "' is not a valid translation column number")},
      {"column of 100 KB of letters", {"/t", long_name, "de.csv"}, "",
       Error("'" + long_name + "' is not a valid translation column number")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    e2e::WriteFile(dir / "de.csv", kCsv);
    e2e::WriteFile(dir / "app.drc", kDrc);
    const FileMap before = Snapshot(dir.path());
    const e2e::RunResult r = RunIn(dir.path(), c.args);
    ExpectEndedNormally(r, c.err);
    EXPECT_TRUE(SameBytes(r.out, c.out));
    EXPECT_EQ(r.exit_code, 1);
    ExpectFiles(dir.path(), before);
  }
}

TEST(LintomarFaults, ThreeThousandCsvFilesAllLoaded) {
  SKIP_UNDER_WINE();
  constexpr int kFiles = 3000;  // about 40 KB of arguments, far below the system's limit
  e2e::TempDir dir;
  std::vector<std::string> args;
  std::string drc = "STRINGTABLE\r\nBEGIN\r\n", merged = drc;
  for (int i = 0; i < kFiles; ++i) {
    const std::string n = std::to_string(i);
    args.push_back("f" + n + ".csv");
    e2e::WriteFile(dir / args.back(), "Id" + n + ",T" + n + "\r\n");
    drc += "\tId" + n + ",\t\"o\"\r\n";
    merged += "\tId" + n + ",\t\"T" + n + "\"\r\n";
  }
  drc += "\tLeft,\t\"o\"\r\nEND\r\n";
  merged += "\tLeft,\t\"o\"\r\nEND\r\n";
  e2e::WriteFile(dir / "app.drc", drc);
  args.push_back("app.drc");
  FileMap expected = Snapshot(dir.path());
  expected["app.drc.txt"] = merged;
  expected["errordrc.txt"] = "No translation for Left,\t\"o\"\r\n";
  const e2e::RunResult r = RunIn(dir.path(), args);
  ExpectEndedNormally(r);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 0);
  ExpectFiles(dir.path(), expected);
}

// ---- Interruption ---------------------------------------------------------------------------------

TEST(LintomarFaults, MergeKilledHalfWayLeavesTheInputs) {
  SKIP_UNDER_WINE();
  constexpr int kEntries = 300000;
  std::string csv, drc = "STRINGTABLE\r\nBEGIN\r\n", merged = drc;
  for (int i = 0; i < kEntries; ++i) {
    const std::string n = std::to_string(i);
    csv += "Form" + n + "_Caption,Beschriftung " + n + "\r\n";
    drc += "\tForm" + n + "_Caption,\t\"Caption " + n + "\"\r\n";
    merged += "\tForm" + n + "_Caption,\t\"Beschriftung " + n + "\"\r\n";
  }
  drc += "END\r\n";
  e2e::TempDir dir;
  e2e::WriteFile(dir / "big.csv", csv);
  e2e::WriteFile(dir / "big.drc", drc);
  e2e::RunOptions options;
  // The merged text grows beside its place, under a temporary name.
  options.kill_when_file = dir / "big.drc.txt.lintomar-0.tmp";
  options.kill_at_size = 512 * 1024;  // of about 10 MB
  const e2e::RunResult r = RunIn(dir.path(), {"big.csv", "big.drc"}, options);
  EXPECT_TRUE(r.killed);
  EXPECT_EQ(r.term_signal, SIGKILL) << "the merge had ended before the kill (exit " << r.exit_code << ")";
  Unlock(dir.path());
  const FileMap after = Snapshot(dir.path());
  EXPECT_TRUE(SameBytes(after.at("big.csv"), csv));
  EXPECT_TRUE(SameBytes(after.at("big.drc"), drc));
  // Nothing that looks like an output: only the temporary files, which a
  // kill leaves.
  for (const auto& [name, content] : after)
    EXPECT_TRUE(name == "big.csv" || name == "big.drc" || name == "big.drc.txt.lintomar-0.tmp" ||
                name == "errordrc.txt.lintomar-0.tmp")
        << "stray " << name;
  // What was written is the start of the merged text.
  const std::string& partial = after.at("big.drc.txt.lintomar-0.tmp");
  EXPECT_GE(partial.size(), 512u * 1024);
  EXPECT_LT(partial.size(), merged.size());
  EXPECT_TRUE(SameBytes(partial, merged.substr(0, partial.size())));
}

}  // namespace
