// End-to-end tests of the merge tool, run as a user runs it: each case gets
// a fresh folder as the current directory, its files, a command line and
// standard input, and compares standard output, the exit status and every
// file of the folder afterwards, byte for byte.
//
// The tool to run is taken from LINTOMAR_CMD (for example
// "wine path/lintomar.exe"), else the one built here. File names are
// relative, so the same cases hold for the Windows build under Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/file_checks.h"
#include "tests/support/process.h"

#ifndef LINTOMAR_BIN
#error "LINTOMAR_BIN must name the built merge tool"
#endif

namespace {

using e2e::Printable;

namespace fs = std::filesystem;

using e2e::FileMap;

// ---- What a case sets up ---------------------------------------------------

struct Entry {
  // Selects what SetUpFolder creates and thereby how content is read: bytes for a file, a target
  // for the links, nothing for a folder.
  enum Kind { kFile, kFolder, kSymlink, kHardLink } kind;
  // Relative to the folder of the case. It may contain a subfolder, which the cases list as an
  // entry of its own before the files in it.
  std::string name;
  std::string content;  // file: its bytes; links: their target
};

Entry File(std::string name, std::string content) { return {Entry::kFile, std::move(name), std::move(content)}; }
Entry Folder(std::string name) { return {Entry::kFolder, std::move(name), ""}; }
// The target is stored in the link as given, so it may be absolute, such as /dev/full, or name a
// file that does not exist.
Entry Symlink(std::string name, std::string target) { return {Entry::kSymlink, std::move(name), std::move(target)}; }
// The second argument names an entry that must come earlier in the same list, because a hard link
// can only be made to a file that exists.
Entry HardLink(std::string name, std::string existing) { return {Entry::kHardLink, std::move(name), std::move(existing)}; }

// How the folder's content is compared (e2e::Snapshot).
using e2e::FolderMark;
using e2e::LinkMark;

// Built by chained calls: each setter changes the object and returns it, so a case names just the
// parts it needs and the order of the calls is free. What a case leaves out is still checked: no
// output, exit status 0, nothing on standard error and no changed file. A setter called twice
// replaces the earlier value, except Env, which adds.
struct Case {
  explicit Case(std::string n) : name(std::move(n)) {}
  Case& Files(std::vector<Entry> e) { setup = std::move(e); return *this; }
  Case& Args(std::vector<std::string> a) { args = std::move(a); return *this; }
  Case& Input(std::string i) { input = std::move(i); return *this; }
  Case& Out(std::string o) { out = std::move(o); return *this; }
  Case& Exit(int e) { exit_code = e; return *this; }
  Case& Creates(FileMap c) { creates = std::move(c); return *this; }
  // Pairs are collected here and put over the default environment in RunCase; of two pairs for the
  // same variable the later one counts.
  Case& Env(std::string var, std::string value) { env.emplace_back(std::move(var), std::move(value)); return *this; }
  Case& StdoutFull() { stdout_full = true; return *this; }
  Case& StdoutBrokenPipe() { stdout_broken_pipe = true; return *this; }
  Case& StdinClosed() { stdin_closed = true; return *this; }
  Case& StdoutClosed() { stdout_closed = true; return *this; }
  // Takes the exact text, unlike Out: the "<reason>" mark is not understood here, so cases write
  // the system's wording in full, for example "Broken pipe".
  Case& Err(std::string e) { err = std::move(e); return *this; }

  std::string name;
  std::vector<Entry> setup;
  std::vector<std::string> args;
  // Given to the tool as its standard input: the DRC text when no DRC file is named, or the line
  // end that answers the debug pause.
  std::string input;
  // Expected standard output. "<reason>" stands for the system's wording of
  // a failure: any text up to the end of its line.
  std::string out;
  int exit_code = 0;
  // Expected standard error (natively; under Wine it is not compared).
  std::string err;
  // Files that are new or changed afterwards; every other file must be as
  // it was set up.
  FileMap creates;
  std::vector<std::pair<std::string, std::string>> env;
  // Standard output refuses the data for lack of room, so that a write fails although the stream
  // is open.
  bool stdout_full = false;
  // The reading end of the pipe is gone. The tool must report this as a failed write and end with
  // status 1.
  bool stdout_broken_pipe = false;
  bool stdin_closed = false;
  // Unlike the other stream settings this one is not a run option: RunCase puts a shell in front
  // of the command to close the stream.
  bool stdout_closed = false;
};

// ---- Running a case --------------------------------------------------------

std::vector<std::string> Tool() { return e2e::ToolCommand("LINTOMAR_CMD", LINTOMAR_BIN); }

// Creates the entries in the order given. That order matters for hard links, whose target must be
// there already; the filesystem calls for links throw on failure, so a wrong setup ends the test
// instead of running the tool in a half-built folder.
void SetUpFolder(const e2e::TempDir& dir, const std::vector<Entry>& setup) {
  for (const auto& e : setup) {
    const fs::path path = dir / e.name;
    switch (e.kind) {
      case Entry::kFile: e2e::WriteFile(path, e.content); break;
      case Entry::kFolder: e2e::MakeDirs(path); break;
      case Entry::kSymlink: fs::create_symlink(e.content, path); break;
      // The target is taken relative to the case's folder, while a symbolic link above keeps its
      // text unchanged and resolves it from the place of the link.
      case Entry::kHardLink: fs::create_hard_link(dir / e.content, path); break;
    }
  }
}

FileMap Snapshot(const e2e::TempDir& dir) { return e2e::Snapshot(dir.path()); }

// expected with "<reason>" standing for any text without a line end.
bool OutputMatches(const std::string& expected, const std::string& actual) {
  // The mark that a case puts where the text of a system error stands, as in "ERROR: Cannot open
  // 'x': <reason>".
  static const std::string kReason = "<reason>";
  // e walks through expected and a through actual. Everything before them has been matched, and a
  // never passes the end of actual, which keeps the compare below within its bounds.
  size_t e = 0, a = 0;
  for (;;) {
    const size_t mark = expected.find(kReason, e);
    // The literal text up to the next mark, or the rest of expected when there is none; without
    // any mark the function is therefore an exact comparison.
    const std::string literal = expected.substr(e, mark == std::string::npos ? std::string::npos : mark - e);
    // compare cuts its range at the end of actual, so an output that stops too early differs here
    // instead of being read past its end.
    if (actual.compare(a, literal.size(), literal) != 0) return false;
    a += literal.size();
    // The last literal must end where actual ends; additional output after a matching start is a
    // mismatch.
    if (mark == std::string::npos) return a == actual.size();
    // A reason reaches to the end of its line and no further. For "Cannot open 'x': No such
    // file\r\n" a stops at the carriage return, and the next round matches the "\r\n" that follows
    // the mark.
    const size_t line_end = actual.find_first_of("\r\n", a);
    // An empty reason and an output that breaks off without a line end are both refused, so a
    // message with its cause missing cannot pass.
    if (line_end == std::string::npos || line_end == a) return false;
    a = line_end;
    e = mark + kReason.size();
  }
}

// Sets up the folder, derives the expected state from it, runs the tool and compares. The expected
// files must be read before the run; the actual ones afterwards, while dir still exists. Failures
// are collected, not fatal, and carry the name of the case through SCOPED_TRACE.
void RunCase(const Case& c) {
  SCOPED_TRACE(c.name);
  const std::vector<std::string> tool = Tool();
  e2e::TempDir dir;
  SetUpFolder(dir, c.setup);
  // The state before the run is the base of the comparison, so a case without Creates requires
  // that the tool leaves the folder exactly as it was: no output, no log, no temporary file.
  FileMap expected = Snapshot(dir);
  // A name that exists already gets the new content, another one is added. Cases for replaced
  // outputs and for new ones are thus written alike.
  for (const auto& [name, content] : c.creates) expected[name] = content;

  std::vector<std::string> command;
  // The tool started with its standard output closed, through a shell.
  if (c.stdout_closed) command = {"/bin/sh", "-c", "exec \"$@\" >&-", "sh"};
  // With the shell in front, "sh" fills its $0 and the words added here become "$@". exec replaces
  // the shell by the tool, so the exit status is the tool's own. Without the shell the command
  // simply starts with the tool.
  command.insert(command.end(), tool.begin(), tool.end());
  command.insert(command.end(), c.args.begin(), c.args.end());
  e2e::RunOptions options;
  options.cwd = dir.path();
  options.input = c.input;
  options.stdout_full = c.stdout_full;
  options.stdout_broken_pipe = c.stdout_broken_pipe;
  options.close_stdin = c.stdin_closed;
  // A fixed single-byte locale unless the case names another.
  std::map<std::string, std::string> env = {{"LC_ALL", "C"}};
  // A map holds each variable once, so a case that names LC_ALL replaces the "C" from above
  // instead of passing the variable twice.
  for (const auto& [var, value] : c.env) env[var] = value;
  options.env.assign(env.begin(), env.end());
  const e2e::RunResult result = e2e::Run(command, options);

  // Not a plain comparison, because the wording of system errors may vary; both texts are printed
  // in full, as the match itself does not tell where they part.
  EXPECT_TRUE(OutputMatches(c.out, result.out)) << "expected:\n" << Printable(c.out) << "\nactual:\n"
                                                << Printable(result.out);
  EXPECT_EQ(result.exit_code, c.exit_code);
  // Cases state what the native tool writes to standard error; under another runner that stream
  // may carry text of its own.
  if (!e2e::UnderWine(tool)) {
    EXPECT_EQ(result.err, c.err) << "standard error holds the warnings only";
  }
  const FileMap actual = Snapshot(dir);
  // The number of files is compared as well, which makes a file that nobody expected, such as a
  // temporary one left behind, fail the case by itself.
  EXPECT_EQ(actual.size(), expected.size());
  e2e::ExpectFiles(expected, actual);
}

// A failing case does not keep the following ones from running, and none sees files of another,
// since each has its own folder.
void RunCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) RunCase(c);
}

// ---- Texts -----------------------------------------------------------------

const std::string kUsage =
    "Lintomar (Oberand Edition) v1.0\n"
    "Merges CSV file(s) of translations with a Delphi 3 DRC file.\n"
    "Free software; use it at your own risk.\r\n"
    "\r\n"
    "Lintomar [/d] [/q] [/t nn] <csvfiles...> <drcfile>\r\n"
    "\r\n"
    "  /t  csv Column of translations\n"
    "  /o  csv Column of the originals the translations were made from\n"
    "  /sep c  csv list separator: , ; or tab\n"
    "  /u  csv files without a mark are UTF-8\n"
    "  /c  Check translations before merging\n"
    "  /r  A later csv file replaces translations of earlier ones\n"
    "  /d  Debug mode\n"
    "  /q  Quiet mode\n"
    "  /x  Take a DRC and make an untranslated dictionary\n"
    "  /f  With /x: every entry of the DRC, not only the work left\n"
    "  /s  Print statistics\n"
    "  /?  Show this text\r\n"
    "\r\n";
// The end of each debug run, on the same stream as the listing. The texts here are compared byte
// for byte, and kUsage and kListing mix "\n" with "\r\n": evening out their line ends would break
// the tests.
const std::string kPrompt = "Press ENTER to exit...\r\n";
const std::string kListing = "TRANSLATION LIST\n----------------\r\n";

// Every failure is one line of this form. Which stream it belongs on depends on the case: standard
// output when a DRC file is named, standard error when the merged text would go to standard
// output.
std::string Error(const std::string& message) { return "ERROR: " + message + "\r\n"; }
// The warning for a DRC text whose head opens no string table: drc is
// 'app.drc' or standard input.
std::string NoTableWarning(const std::string& drc) {
  // drc is inserted as it stands, so a caller passes the quotes with a file name ("'app.drc'") and
  // none for "standard input".
  return "WARNING: the DRC text of " + drc + " has no STRINGTABLE line after its defines and comments\r\n";
}

// Each entry tests something: a plain text, one with a comma, one with doubled quotes, and
// Unit1_SLeft, for which kCsv has no translation. Tests cut this text and kMerged at that last
// entry, so it has to stay the final one before END.
const std::string kDrc =
    "#define Unit1_SHello 65535\r\n"
    "#define Unit1_SBye 65534\r\n"
    "#define Unit1_SQuote 65533\r\n"
    "#define Unit1_SLeft 65532\r\n"
    "STRINGTABLE\r\n"
    "BEGIN\r\n"
    "\tUnit1_SHello,\t\"Hello\"\r\n"
    "\tUnit1_SBye,\t\"Bye, see you\"\r\n"
    "\tUnit1_SQuote,\t\"Say \"\"Hello\"\"\"\r\n"
    "\tUnit1_SLeft,\t\"Left alone\"\r\n"
    "END\r\n";

// Translations as users write them: a comment, a quoted text with a comma,
// and a quote doubled for the resource script written as four quotes.
const std::string kCsv =
    "; German\r\n"
    "Unit1_SHello,Hallo\r\n"
    "Unit1_SBye,\"Auf Wiedersehen, bis bald\"\r\n"
    "Unit1_SQuote,\"Sag \"\"\"\"Hallo\"\"\"\"\"\r\n";

// kDrc after merging kCsv. The CSV field for Unit1_SQuote has four quotes in a row before Hallo;
// loading halves them to two, which are written unchanged and are one escaped quote in the
// resource script.
const std::string kMerged =
    "#define Unit1_SHello 65535\r\n"
    "#define Unit1_SBye 65534\r\n"
    "#define Unit1_SQuote 65533\r\n"
    "#define Unit1_SLeft 65532\r\n"
    "STRINGTABLE\r\n"
    "BEGIN\r\n"
    "\tUnit1_SHello,\t\"Hallo\"\r\n"
    "\tUnit1_SBye,\t\"Auf Wiedersehen, bis bald\"\r\n"
    "\tUnit1_SQuote,\t\"Sag \"\"Hallo\"\"\"\r\n"
    "\tUnit1_SLeft,\t\"Left alone\"\r\n"
    "END\r\n";

// The only entry without a translation. The log shows its line without the leading tab.
const std::string kLog = "No translation for Unit1_SLeft,\t\"Left alone\"\r\n";

// The table is listed sorted by identifier, so Unit1_SBye comes before Unit1_SHello although the
// CSV file has them the other way round. Texts appear as stored, with the quotes already halved
// once.
const std::string kListingOfCsv = kListing +
                                  "Unit1_SBye, \"Auf Wiedersehen, bis bald\"\r\n"
                                  "Unit1_SHello, \"Hallo\"\r\n"
                                  "Unit1_SQuote, \"Sag \"\"Hallo\"\"\"\r\n";

// A small DRC with entries A, B and C.
const std::string kAbcDrc = "STRINGTABLE\r\nBEGIN\r\n\tA,\t\"a\"\r\n\tB,\t\"b\"\r\n\tC,\t\"c\"\r\nEND\r\n";
// The expected merge of kAbcDrc. An empty argument means that the entry was not translated and
// keeps its original, so "" cannot stand for an empty translation.
std::string AbcMerged(const std::string& a, const std::string& b, const std::string& c) {
  // Builds one entry line from the translation, or from the original when t is empty.
  auto entry = [](const char* id, const std::string& t, const char* orig) {
    return t.empty() ? std::string("\t") + id + ",\t\"" + orig + "\"\r\n" : std::string("\t") + id + ",\t\"" + t + "\"\r\n";
  };
  return "STRINGTABLE\r\nBEGIN\r\n" + entry("A", a, "a") + entry("B", b, "b") + entry("C", c, "c") + "END\r\n";
}
// The log that goes with AbcMerged. Only whether an argument is empty counts, not its text, so
// some callers pass "x" for a translation whose bytes do not matter here.
std::string AbcLog(const std::string& a, const std::string& b, const std::string& c) {
  std::string log;
  if (a.empty()) log += "No translation for A,\t\"a\"\r\n";
  if (b.empty()) log += "No translation for B,\t\"b\"\r\n";
  if (c.empty()) log += "No translation for C,\t\"c\"\r\n";
  return log;
}

// ---- Driver ----------------------------------------------------------------

TEST(LintomarE2E, Driver) {
  // Basic runs. Without a CSV file the tool prints its usage and ends with 0; a CSV file without a
  // usable record is a failure, and ",x" (no identifier) and "Y" (no translation) are such
  // records. The old output that is longer than the new one shows that nothing of it remains. An
  // empty DRC file still gives both output files, with a warning about the missing table.
  RunCases({
      Case("no parameters: usage only, exit 0").Out(kUsage),
      Case("debug alone: usage, then the pause").Args({"/d"}).Input("\r\n").Out(kUsage + kPrompt),
      Case("quiet alone: usage").Args({"-q"}).Out(kUsage),
      Case("no translations: one error line, no file opened")
          .Files({File("empty.csv", "; nothing\r\n,x\r\nY\r\n"), File("app.drc", kDrc)})
          .Args({"empty.csv", "app.drc"})
          .Out(Error("No translations"))
          .Exit(1),
      Case("no translations in debug mode: error, then the pause")
          .Files({File("empty.csv", "")})
          .Args({"/d", "empty.csv"})
          .Input("\r\n")
          .Err(Error("No translations") + kPrompt)
          .Exit(1),
      Case("one CSV file: standard input to standard output, log still written")
          .Files({File("de.csv", kCsv)})
          .Args({"de.csv"})
          .Input(kDrc)
          .Out(kMerged)
          .Creates({{"errordrc.txt", kLog}}),
      Case("named DRC file: merged into its name with .txt")
          .Files({File("de.csv", kCsv), File("app.drc", kDrc)})
          .Args({"de.csv", "app.drc"})
          .Creates({{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}),
      Case("DRC file in a subfolder: merged beside it, error log in the current folder")
          .Files({File("de.csv", kCsv), Folder("sub"), File("sub/app.drc", kDrc)})
          .Args({"de.csv", "sub/app.drc"})
          .Creates({{"sub/app.drc.txt", kMerged}, {"errordrc.txt", kLog}}),
      Case("existing outputs are replaced")
          .Files({File("de.csv", kCsv), File("app.drc", kDrc), File("app.drc.txt", "old output, longer than the new one" + kMerged),
                  File("errordrc.txt", "old log\r\n")})
          .Args({"de.csv", "app.drc"})
          .Creates({{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}),
      Case("everything translated: empty error log")
          .Files({File("de.csv", kCsv + "Unit1_SLeft,Allein\r\n"), File("app.drc", kDrc)})
          .Args({"de.csv", "app.drc"})
          .Creates({{"app.drc.txt", kMerged.substr(0, kMerged.find("\tUnit1_SLeft")) + "\tUnit1_SLeft,\t\"Allein\"\r\nEND\r\n"},
                    {"errordrc.txt", ""}}),
      Case("quiet options change nothing")
          .Files({File("de.csv", kCsv), File("app.drc", kDrc)})
          .Args({"/q", "de.csv", "-QUIET", "app.drc"})
          .Creates({{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}),
      Case("debug mode: listing in table order, merge, pause")
          .Files({File("de.csv", kCsv), File("app.drc", kDrc)})
          .Args({"/d", "de.csv", "app.drc"})
          .Input("\r\n")
          .Out(kListingOfCsv + kPrompt)
          .Creates({{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}),
      Case("debug mode, merged text on standard output between listing and prompt")
          .Files({File("de.csv", kCsv)})
          .Args({"de.csv", "-debug"})
          .Input(kDrc)
          .Out(kMerged)
          .Err(kListingOfCsv + kPrompt)
          .Creates({{"errordrc.txt", kLog}}),
      Case("empty DRC input: empty output and log")
          .Files({File("de.csv", kCsv), File("app.drc", "")})
          .Args({"de.csv", "app.drc"})
          .Err(NoTableWarning("'app.drc'"))
          .Creates({{"app.drc.txt", ""}, {"errordrc.txt", ""}}),
  });
}

// The debug pause as a user at the console meets it: the prompt must be on
// the screen while the tool waits for ENTER, after the usage text, after a
// merge and after a failure alike; the answer is sent only once the prompt
// has been shown and the tool has gone quiet.
TEST(LintomarE2E, DebugPauseShowsItsPromptBeforeItWaits) {
  // A table of its own instead of Case, because these runs need a reply that is timed by the
  // output. With standard input filled in advance, a prompt that appears only after the wait would
  // go unnoticed.
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string out;
    int exit_code;
  } cases[] = {
      {"usage", {"/d"}, kUsage + kPrompt, 0},
      {"merge", {"/d", "de.csv", "app.drc"}, kListingOfCsv + kPrompt, 0},
      {"failure", {"/d", "empty.csv", "app.drc"}, Error("No translations") + kPrompt, 1},
  };
  // The three runs reach the pause on different ways: after the usage text, after a merge, and
  // after a failure with exit status 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::TempDir dir;
    // Every run gets all three files, though the usage case names none and the failure case stops
    // at empty.csv.
    SetUpFolder(dir, {File("de.csv", kCsv), File("empty.csv", "; nothing\r\n"), File("app.drc", kDrc)});
    std::vector<std::string> command = Tool();
    command.insert(command.end(), c.args.begin(), c.args.end());
    e2e::RunOptions options;
    options.cwd = dir.path();
    options.env = {{"LC_ALL", "C"}};
    // The line end is sent in answer to the prompt. A tool that held the prompt back until after
    // reading would get no reply at that point.
    options.replies = {{kPrompt, "\r\n"}};
    const e2e::RunResult r = e2e::Run(command, options);
    // Exactly one reply must have gone out: none would mean that the prompt never came while the
    // tool waited, and two that it asked again.
    EXPECT_EQ(r.replies_sent, 1u) << "the prompt was not shown while the tool waited";
    // The tool must really stop at the prompt and not carry on before the answer arrives.
    EXPECT_FALSE(r.ran_ahead);
    // Compared without the "<reason>" rule, as none of these outputs holds a system message.
    EXPECT_EQ(Printable(r.out), Printable(c.out));
    EXPECT_EQ(r.exit_code, c.exit_code);
  }
}

// ---- Translation table and merge -------------------------------------------

TEST(LintomarE2E, TableAndMerge) {
  // Identifiers match without regard to letter case but with their blanks, so "A " does not
  // translate A. In the DRC oddities the first character of a body line is dropped before the
  // identifier is read: the line "B," without its tab has an empty identifier, and "#define C 3"
  // is logged as "define C 3". Lines that begin with "end" are copied silently, whereas a tab
  // before END makes it an entry. Blank lines of the body vanish, and a last line without a line
  // break gets one.
  RunCases({
      Case("order of the listing ignores letter case; quotes listed unchanged")
          .Files({File("t.csv", "Unit1_SHello,Hallo\r\nunit1_sBye,\"Sag \"\"ja\"\"\"\r\n")})
          .Args({"t.csv", "/d"})
          .Err(kListing + "unit1_sBye, \"Sag \"ja\"\"\r\nUnit1_SHello, \"Hallo\"\r\n" + NoTableWarning("standard input") + kPrompt)
          .Creates({{"errordrc.txt", ""}}),
      Case("identifier found under another letter case is written as the DRC writes it")
          .Files({File("t.csv", "a,x\r\nB,y\r\n"), File("d.drc", "#define A 1\r\n" + kAbcDrc)})
          .Args({"t.csv", "d.drc"})
          .Creates({{"d.drc.txt", "#define A 1\r\n" + AbcMerged("x", "y", "")}, {"errordrc.txt", AbcLog("x", "y", "")}}),
      Case("identifiers keep their blanks")
          .Files({File("t.csv", "A ,x\r\n"), File("d.drc", kAbcDrc)})
          .Args({"t.csv", "d.drc"})
          .Creates({{"d.drc.txt", AbcMerged("", "", "")}, {"errordrc.txt", AbcLog("", "", "")}}),
      Case("DRC oddities: header by position, end lines, blank lines dropped, no leading tab")
          .Files({File("t.csv", "A,x\r\nEND,e\r\n"),
                  File("d.drc",
                       "#define A 1\r\n\r\nSTRINGTABLE\r\nBEGIN\r\n\tA,\t\"a\"\r\n\r\n \t\r\nB,\t\"b\"\r\n"
                       "end of table\r\n\tEND,\t\"q\"\r\n#define C 3")})
          .Args({"t.csv", "d.drc"})
          .Creates({{"d.drc.txt",
                     "#define A 1\r\n\r\nSTRINGTABLE\r\nBEGIN\r\n\tA,\t\"x\"\r\nB,\t\"b\"\r\n"
                     "end of table\r\n\tEND,\t\"e\"\r\n#define C 3\r\n"},
                    {"errordrc.txt", "No translation for ,\t\"b\"\r\nNo translation for define C 3\r\n"}}),
      Case("a DRC of one line gets an empty second header line")
          .Files({File("t.csv", "A,x\r\n"), File("d.drc", "STRINGTABLE")})
          .Args({"t.csv", "d.drc"})
          .Creates({{"d.drc.txt", "STRINGTABLE\r\n\r\n"}, {"errordrc.txt", ""}}),
  });
}

// ---- DRC layouts of later compilers -------------------------------------------

// The layout that later compilers write: a comment block, a blank line, the
// defines, the string table, and (from the 2007 compilers on) one comment
// per bound resource file after END.
const std::string kLaterDrc =
    "/* VER185\r\n"
    "  Generated by the Pascal compiler\r\n"
    "  because -GD or --drc was supplied to the compiler.\r\n"
    "\r\n"
    "  This file contains compiler-generated resources that\r\n"
    "  were bound to the executable.\r\n"
    "  #define Not_A_Define 1\r\n"
    "*/\r\n"
    "\r\n"
    "#define ExtCtrls_clName3DLight 65248\r\n"
    "#define Unit1_SHello 65247\r\n"
    "#define Unit1_SLeft 65246\r\n"
    "STRINGTABLE\r\n"
    "BEGIN\r\n"
    "\tExtCtrls_clName3DLight,\t\"3D Light\"\r\n"
    "\tUnit1_SHello,\t\"Hello\"\r\n"
    "\tUnit1_SLeft,\t\"Left alone\"\r\n"
    "END\r\n"
    "\r\n"
    "/* c:\\program files\\studio\\lib\\Controls.res */\r\n"
    "/* c:\\projects\\ledger\\Unit1.dfm */\r\n";

TEST(LintomarE2E, LaterCompilerLayouts) {
  // Everything before the first entry, including the define inside the comment block. The leading
  // tab in the search keeps it from stopping at the define of the same name.
  const std::string head = kLaterDrc.substr(0, kLaterDrc.find("\tExtCtrls"));
  // Starts at the comments after END and so leaves out the blank line between them, which the
  // merge drops.
  const std::string bound = kLaterDrc.substr(kLaterDrc.find("/* c:"));
  // The header ends at STRINGTABLE and BEGIN, wherever comments and blank lines put them, and it
  // is copied unchanged. If the opening comment is never closed, no table is found: the whole text
  // is copied, nothing is translated or logged, and the warning is the only sign of it.
  RunCases({
      Case("comment preamble and bound files: only string entries are reported")
          .Files({File("de.csv", "ExtCtrls_clName3DLight,3D-Licht\r\nUnit1_SHello,Hallo\r\n"), File("app.drc", kLaterDrc)})
          .Args({"de.csv", "app.drc"})
          .Creates({{"app.drc.txt", head +
                                        "\tExtCtrls_clName3DLight,\t\"3D-Licht\"\r\n"
                                        "\tUnit1_SHello,\t\"Hallo\"\r\n"
                                        "\tUnit1_SLeft,\t\"Left alone\"\r\n"
                                        "END\r\n" +
                                        bound},
                    {"errordrc.txt", "No translation for Unit1_SLeft,\t\"Left alone\"\r\n"}}),
      Case("blank line before STRINGTABLE: copied, BEGIN not reported")
          .Files({File("de.csv", kCsv + "Unit1_SLeft,Allein\r\n"),
                  File("app.drc", "#define Unit1_SHello 65535\r\n\r\nSTRINGTABLE\r\nBEGIN\r\n\tUnit1_SHello,\t\"Hello\"\r\nEND\r\n")})
          .Args({"de.csv", "app.drc"})
          .Creates({{"app.drc.txt", "#define Unit1_SHello 65535\r\n\r\nSTRINGTABLE\r\nBEGIN\r\n\tUnit1_SHello,\t\"Hallo\"\r\nEND\r\n"},
                    {"errordrc.txt", ""}}),
      Case("an unclosed comment copies the rest of the file")
          .Files({File("de.csv", kCsv), File("app.drc", "/* VER150\r\n#define A 1\r\nSTRINGTABLE\r\nBEGIN\r\n\tUnit1_SHello,\t\"Hello\"\r\n")})
          .Args({"de.csv", "app.drc"})
          .Err(NoTableWarning("'app.drc'"))
          .Creates({{"app.drc.txt", "/* VER150\r\n#define A 1\r\nSTRINGTABLE\r\nBEGIN\r\n\tUnit1_SHello,\t\"Hello\"\r\n"},
                    {"errordrc.txt", ""}}),
  });
}

// ---- The untranslated dictionary (/x) ------------------------------------------

// The dictionary of kDrc: every entry, the quotes of the resource script
// doubled once more inside a quoted field.
const std::string kDictionaryHeading = "; Untranslated entries of 'app.drc'\r\n";
// A field is quoted only where it must be: for the comma in Unit1_SBye and the quotes in
// Unit1_SQuote. There each of the two quotes before Hello is doubled to four, so that loading
// gives back the two of the DRC line. The heading starts with ";" and is skipped as a comment when
// the file is merged back.
const std::string kDictionary = kDictionaryHeading +
                                "Unit1_SHello,Hello\r\n"
                                "Unit1_SBye,\"Bye, see you\"\r\n"
                                "Unit1_SQuote,\"Say \"\"\"\"Hello\"\"\"\"\"\r\n"
                                "Unit1_SLeft,Left alone\r\n";

// Checks which entries the dictionary takes and how the last name is read with /x: it is the DRC
// file even if no CSV file comes before it.
TEST(LintomarE2E, Dictionary) {
  // One byte over the limit of 1023, as is the identifier of 1024 letters below; the round trip
  // test covers the length that still passes.
  const std::string long_text(1024, 'x');
  const std::string odd_drc =
      "STRINGTABLE\r\nBEGIN\r\n"
      "\tA,\t\"first\"\r\n"
      "\ta,\t\"second\"\r\n"
      "\tA,\t\"third\"\r\n"
      "\tEmpty,\t\"\"\r\n"
      "\tLong,\t\"" + long_text + "\"\r\n"
      "\tAfter,\t\"x\" // note\r\n"
      "\tBare,\tno quotes\r\n"
      "NoTab,\t\"x\"\r\n"
      "\t" + std::string(1024, 'I') + ",\t\"x\"\r\n"
      "\tB,\t\"b\"\r\n"
      "END\r\n";
  // The dictionary of the second case holds what kCsv leaves untranslated, a single entry. Entries
  // that could not be merged back are named in the log, but the exit status stays 0. Unlike in a
  // merge, a CSV file without records is no failure here: all entries are then work left. The last
  // cases show that a refused or failed run leaves an existing error log alone.
  RunCases({
      Case("/x without a CSV file: every entry")
          .Files({File("app.drc", kDrc)})
          .Args({"/x", "app.drc"})
          .Creates({{"app.drc.csv", kDictionary}, {"errordrc.txt", ""}}),
      Case("/x with a CSV file: the untranslated entries only, long form, any place before the DRC")
          .Files({File("de.csv", kCsv), File("app.drc", kDrc)})
          .Args({"de.csv", "-EXTRACT", "app.drc"})
          .Creates({{"app.drc.csv", kDictionaryHeading + "Unit1_SLeft,Left alone\r\n"}, {"errordrc.txt", ""}}),
      Case("the dictionary merged back gives the DRC file byte for byte")
          .Files({File("app.drc.csv", kDictionary), File("app.drc", kDrc)})
          .Args({"app.drc.csv", "app.drc"})
          .Creates({{"app.drc.txt", kDrc}, {"errordrc.txt", ""}}),
      Case("each identifier once; entries that cannot come back are named with the reason")
          .Files({File("app.drc", odd_drc)})
          .Args({"/x", "app.drc"})
          .Creates({{"app.drc.csv", kDictionaryHeading + "A,first\r\nB,b\r\n"},
                    {"errordrc.txt",
                     "Left out of the dictionary: Empty at line 6: the text is empty\r\n"
                     "Left out of the dictionary: Long at line 7: the text is longer than 1023 bytes\r\n"
                     "Left out of the dictionary: After at line 8: the line is not a tab, the identifier, a comma, "
                     "a tab and the text in double quotes\r\n"
                     "Left out of the dictionary: Bare at line 9: the line is not a tab, the identifier, a comma, "
                     "a tab and the text in double quotes\r\n"
                     "Left out of the dictionary: NoTab at line 10: the line is not a tab, the identifier, a comma, "
                     "a tab and the text in double quotes\r\n"
                     "Left out of the dictionary: " + std::string(1024, 'I') +
                         " at line 11: the identifier is longer than 1023 bytes\r\n"}}),
      Case("the layout of later compilers: comments are no entries")
          .Files({File("app.drc", kLaterDrc)})
          .Args({"/x", "app.drc"})
          .Creates({{"app.drc.csv", kDictionaryHeading +
                                        "ExtCtrls_clName3DLight,3D Light\r\nUnit1_SHello,Hello\r\nUnit1_SLeft,Left alone\r\n"},
                    {"errordrc.txt", ""}}),
      Case("an empty table is no failure; an existing dictionary is replaced")
          .Files({File("empty.csv", "; nothing yet\r\n"), File("app.drc", kDrc), File("app.drc.csv", "old")})
          .Args({"/x", "empty.csv", "app.drc"})
          .Creates({{"app.drc.csv", kDictionary}, {"errordrc.txt", ""}}),
      Case("/x alone: the usage text").Args({"/x"}).Out(kUsage),
      Case("/x and a CSV file but no DRC file: the usage text")
          .Files({File("de.csv", kCsv)})
          .Args({"de.csv", "/x"})
          .Out(kUsage),
      Case("the dictionary would overwrite a CSV file of the run")
          .Files({File("app.drc.csv", kDictionary), File("app.drc", kDrc), File("errordrc.txt", "keep")})
          .Args({"/x", "app.drc.csv", "app.drc"})
          .Out(Error("Refusing to write 'app.drc.csv': it is the same file as 'app.drc.csv'"))
          .Exit(1),
      Case("missing DRC file: nothing is created")
          .Args({"/x", "app.drc"})
          .Out(Error("Cannot open 'app.drc': <reason>"))
          .Exit(1),
      Case("a dictionary that cannot be created: the error log is left as it was")
          .Files({File("app.drc", kDrc), Folder("app.drc.csv"), File("errordrc.txt", "keep")})
          .Args({"/x", "app.drc"})
          .Out(Error("Cannot create 'app.drc.csv': <reason>"))
          .Exit(1),
  });
}

// The round trip through the tool itself: the dictionary of a generated DRC
// file, merged back, writes every entry line byte for byte and reports
// nothing. Texts of commas, doubled quotes, escapes, tabs, a leading ";" or
// double quote, a text of the full 1023 bytes, and in code page 932
// double-byte characters whose second byte is "\" or "|".
TEST(LintomarE2E, DictionaryRoundTrip) {
  // Parts with a meaning to the CSV loader or the resource script: comma, doubled quotes, escapes,
  // tab, blank and the comment sign. Quotes occur in pairs only, as a valid DRC text has them.
  static const char* const kPieces[] = {"a", "Hello", ",", "\"\"", "\\n", "\\\\", "\t", " ", ";", "%s", "x,y", "'"};
  // Bytes above 0x7F that are each a whole character in the single-byte run.
  static const char* const kSingleByte[] = {"\xE4", "\xDF", "\x80", "\xFC"};
  // Whole characters of two bytes, some with 0x5C or 0x7C as the second. A tool that looked at
  // single bytes would take the first of these for a backslash.
  static const char* const kDoubleByte[] = {"\x83\x5C", "\x83\x7C", "\x8A\xBF", "\x82\xA0", "\x95\x5C"};
  // The fixed seed makes a failure repeatable. One generator serves both passes, so the second
  // works on other texts than the first.
  std::mt19937 rng(1223);
  for (const bool dbcs : {false, true}) {
    SCOPED_TRACE(dbcs ? "code page 932" : "single-byte code page");
    std::string drc = "#define X 1\r\nSTRINGTABLE\r\nBEGIN\r\n";
    for (int i = 0; i < 500; ++i) {
      std::string text;
      // One text of exactly the greatest length. The others stay far below it: at most eight
      // pieces of up to five bytes and a short prefix.
      if (i == 7) {
        text = std::string(1023, 'y');
      } else {
        // At least one piece is added, so no text is empty; an empty one would be left out of the
        // dictionary and upset the counts below.
        for (int n = std::uniform_int_distribution<int>(1, 8)(rng); n > 0; --n) {
          // About one piece in three comes from the non-ASCII set of the code page under test.
          if (rng() % 3 == 0) {
            text += dbcs ? kDoubleByte[rng() % std::size(kDoubleByte)] : kSingleByte[rng() % std::size(kSingleByte)];
          } else {
            text += kPieces[rng() % std::size(kPieces)];
          }
        }
        // About one text in eight starts with a semicolon or a doubled quote, the two beginnings
        // that a CSV reader might take for a comment or for a quoted field.
        if (rng() % 8 == 0) text = std::string(rng() % 2 ? ";" : "\"\"") + text;
      }
      // The number makes each identifier unique; a repeated one would appear in the dictionary
      // once only and the total would fall below 500.
      std::string id = "Unit_S" + std::to_string(i);
      // Entries 3, 20, 37 and so on get an identifier that begins with ";". Written without care,
      // such a record would be skipped as a comment when the dictionary is loaded.
      if (i % 17 == 3) id = ";" + id;
      // Every fifth identifier in the double-byte pass ends in a character whose second byte is a
      // backslash.
      if (dbcs && i % 5 == 1) id += "\x83\x5C";
      drc += "\t" + id + ",\t\"" + text + "\"\r\n";
    }
    drc += "END\r\n";

    e2e::TempDir dir;
    e2e::WriteFile(dir / "app.drc", drc);
    e2e::RunOptions options;
    options.cwd = dir.path();
    // The same locale is used for both runs; a dictionary written in one code page and read in
    // another would be split differently.
    options.env = {{"LC_ALL", dbcs ? "ja_JP.UTF-8" : "C"}};
    std::vector<std::string> extract = Tool(), merge = Tool();
    // No CSV file is named, so every entry goes into the dictionary.
    extract.insert(extract.end(), {"/x", "/s", "app.drc"});
    merge.insert(merge.end(), {"/s", "app.drc.csv", "app.drc"});

    // Has to run first: it writes app.drc.csv, which the second run loads as its CSV file.
    const e2e::RunResult extracted = e2e::Run(extract, options);
    EXPECT_EQ(extracted.exit_code, 0);
    // Nothing may be left out, or the second run would be comparing untranslated lines that match
    // in any case.
    EXPECT_EQ(extracted.out, "500 dictionary entries, 0 left out\r\n");
    EXPECT_EQ(e2e::ReadFile(dir / "errordrc.txt"), "");
    const e2e::RunResult merged = e2e::Run(merge, options);
    EXPECT_EQ(merged.exit_code, 0);
    // All 500 entries must count as translated. Comparing the file alone is not enough, since an
    // entry that was not found keeps its original line and looks the same.
    EXPECT_EQ(merged.out, "500 entries, 500 translated, 0 untranslated, 0 translations unused\r\n");
    // The merged file equals the source because each translation is the entry's own text.
    EXPECT_EQ(e2e::ReadFile(dir / "app.drc.txt"), drc);
    EXPECT_EQ(e2e::ReadFile(dir / "errordrc.txt"), "");
  }
}

// Entries that a CSV file gives back only when written with care. In code
// page 932 the loader takes the byte after a lead byte as its second, a
// double quote too: such a quote is not doubled, and a last lead byte of a
// quoted text follows the closing quote. A NUL byte ends a field in every
// code page: that entry is left out with its reason.
TEST(LintomarE2E, DictionaryOfDoubleByteQuotesAndNulBytes) {
  // The length of 14 is needed because the string holds a NUL byte, at which a constructor without
  // a length would stop.
  const std::string nul_entry = std::string("\tA_SNul,\t\"a\0b\"", 14);
  // 0x88 begins a two-byte character in code page 932, and the quote after it in A_SQuote is then
  // its second byte. In a single-byte code page the same bytes are a character and a plain quote.
  const std::string drc = "STRINGTABLE\r\nBEGIN\r\n"
                          "\tA_SQuote,\t\"a\x88\"b\"\r\n" +
                          nul_entry + "\r\n"
                          "\tA_SLast,\t\"x,\x88\"\r\n"
                          "\tA_SPlain,\t\"\x83\x5C\"\r\n"
                          "END\r\n";
  const std::string left_out =
      "Left out of the dictionary: A_SNul at line 4: the line holds a NUL byte, where a field read from a CSV file "
      "ends\r\n";
  // In A_SQuote the quote belongs to a character and is written once. In A_SLast the comma calls
  // for a quoted field, but a lead byte before the closing quote would swallow it, so 0x88 is put
  // behind that quote.
  const std::string japanese = "; Untranslated entries of 'app.drc'\r\n"
                               "A_SQuote,\"a\x88\"b\"\r\n"
                               "A_SLast,\"x,\"\x88\r\n"
                               "A_SPlain,\x83\x5C\r\n";
  // Here 0x88 is a character by itself, so the quote in A_SQuote is doubled as usual and A_SLast
  // is an ordinary quoted field.
  const std::string western = "; Untranslated entries of 'app.drc'\r\n"
                              "A_SQuote,\"a\x88\"\"b\"\r\n"
                              "A_SLast,\"x,\x88\"\r\n"
                              "A_SPlain,\x83\x5C\r\n";
  // Merging back, the entry left out of the dictionary is the one without a translation. Its line
  // is logged in full, NUL byte included, without the leading tab.
  const std::string merged_log = "No translation for " + nul_entry.substr(1) + "\r\n";
  // Each dictionary is merged back under the locale that wrote it. The merged file equals the DRC
  // file although one entry is untranslated, because that line is copied; the count of 3
  // translated shows that the others were really found.
  RunCases({
      Case("/x in code page 932").Files({File("app.drc", drc)}).Args({"/x", "/s", "app.drc"})
          .Env("LC_ALL", "ja_JP.UTF-8")
          .Out("3 dictionary entries, 1 left out\r\n")
          .Creates({{"app.drc.csv", japanese}, {"errordrc.txt", left_out}}),
      Case("merged back in code page 932: every line byte for byte")
          .Files({File("app.drc.csv", japanese), File("app.drc", drc)}).Args({"/s", "app.drc.csv", "app.drc"})
          .Env("LC_ALL", "ja_JP.UTF-8")
          .Out("4 entries, 3 translated, 1 untranslated, 0 translations unused\r\n")
          .Creates({{"app.drc.txt", drc}, {"errordrc.txt", merged_log}}),
      Case("/x in a single-byte code page").Files({File("app.drc", drc)}).Args({"/x", "/s", "app.drc"})
          .Out("3 dictionary entries, 1 left out\r\n")
          .Creates({{"app.drc.csv", western}, {"errordrc.txt", left_out}}),
      Case("merged back in a single-byte code page")
          .Files({File("app.drc.csv", western), File("app.drc", drc)}).Args({"/s", "app.drc.csv", "app.drc"})
          .Out("4 entries, 3 translated, 1 untranslated, 0 translations unused\r\n")
          .Creates({{"app.drc.txt", drc}, {"errordrc.txt", merged_log}}),
  });
}

// ---- Statistics (/s) ---------------------------------------------------------

TEST(LintomarE2E, Statistics) {
  // Hand-counted: five entry lines (a comment is none), three translated
  // (one under another letter case), two untranslated (one identifier
  // twice), and one unused translation in each CSV file.
  const std::string drc =
      "#define A_SOne 1\r\nSTRINGTABLE\r\nBEGIN\r\n"
      "\tA_SOne,\t\"One\"\r\n"
      "\tA_STwo,\t\"Two\"\r\n"
      "\ta_sone,\t\"One again\"\r\n"
      "\tA_STwo,\t\"Two\"\r\n"
      "// B_SThree comes last\r\n"
      "\tB_SThree,\t\"Three\"\r\n"
      "END\r\n";
  // a_sone takes the translation of A_SOne and keeps its own spelling. The comment line inside the
  // table is copied and neither counted nor logged.
  const std::string merged =
      "#define A_SOne 1\r\nSTRINGTABLE\r\nBEGIN\r\n"
      "\tA_SOne,\t\"Eins\"\r\n"
      "\tA_STwo,\t\"Two\"\r\n"
      "\ta_sone,\t\"Eins\"\r\n"
      "\tA_STwo,\t\"Two\"\r\n"
      "// B_SThree comes last\r\n"
      "\tB_SThree,\t\"Drei\"\r\n"
      "END\r\n";
  // A_STwo occurs twice in the table and is logged for each line, as it is counted twice in the
  // statistics.
  const std::string log = "No translation for A_STwo,\t\"Two\"\r\nNo translation for A_STwo,\t\"Two\"\r\n";
  const std::vector<Entry> files = {File("a.csv", "; A\r\nA_SOne,Eins\r\nA_SOld,Alt\r\n"),
                                    File("b.csv", "B_SThree,Drei\r\n\r\nb_sgone,Weg\r\n"), File("app.drc", drc)};
  // 5 entries are 3 translated and 2 untranslated; the unused translations are those whose
  // identifier is nowhere in the DRC file. With /x the repeated A_STwo makes one dictionary entry,
  // and the unused translations are not listed. After a failure no counts are printed.
  RunCases({
      Case("/s: the counts, then each unused translation with its file and line")
          .Files(files)
          .Args({"a.csv", "b.csv", "/s", "app.drc"})
          .Out("5 entries, 3 translated, 2 untranslated, 2 translations unused\r\n"
               "Unused translation 'A_SOld' in CSV file 'a.csv' at line 3\r\n"
               "Unused translation 'b_sgone' in CSV file 'b.csv' at line 3\r\n")
          .Creates({{"app.drc.txt", merged}, {"errordrc.txt", log}}),
      Case("-STATS before the files, everything used")
          .Files({File("de.csv", kCsv + "Unit1_SLeft,Allein\r\n"), File("app.drc", kDrc)})
          .Args({"-STATS", "de.csv", "app.drc"})
          .Out("4 entries, 4 translated, 0 untranslated, 0 translations unused\r\n")
          .Creates({{"app.drc.txt", kMerged.substr(0, kMerged.find("\tUnit1_SLeft")) + "\tUnit1_SLeft,\t\"Allein\"\r\nEND\r\n"},
                    {"errordrc.txt", ""}}),
      Case("/s with /x: entries written and left out")
          .Files(files)
          .Args({"/x", "/s", "a.csv", "b.csv", "app.drc"})
          .Out("1 dictionary entries, 0 left out\r\n")
          .Creates({{"app.drc.csv", kDictionaryHeading + "A_STwo,Two\r\n"}, {"errordrc.txt", ""}}),
      Case("/s after a failure: the error line only")
          .Files(files)
          .Args({"/s", "a.csv", "missing.csv", "app.drc"})
          .Out(Error("Cannot open 'missing.csv': <reason>"))
          .Exit(1),
  });
}

// ---- Help on request ------------------------------------------------------------

TEST(LintomarE2E, HelpOnRequest) {
  // Present in some of the cases to show that they are neither merged nor changed: no case here
  // names a created file.
  const std::vector<Entry> files = {File("de.csv", kCsv), File("app.drc", kDrc)};
  std::vector<Case> cases;
  // Every spelling must work with "/", "-", "--" or no sign as listed, and in any letter case.
  for (const char* word : {"/?", "-?", "?", "/h", "-H", "h", "/help", "-help", "--help", "--HELP", "Help"})
    cases.push_back(Case(std::string("alone: ") + word).Args({word}).Out(kUsage));
  // The request comes last, yet the files named before it must not have been loaded or written.
  // The tool therefore has to look for it before it handles the other parameters.
  cases.push_back(Case("after the files: nothing is loaded or written").Files(files).Args({"de.csv", "app.drc", "/?"}).Out(kUsage));
  cases.push_back(Case("between the files").Files(files).Args({"de.csv", "--help", "app.drc"}).Out(kUsage));
  // A missing CSV file is normally an error with status 1; here the usage text and status 0 show
  // that it was not even tried.
  cases.push_back(Case("before a missing file: no file is opened").Files(files).Args({"-h", "missing.csv", "app.drc"}).Out(kUsage));
  // /d would add a prompt and wait for ENTER. The expected output is the usage text alone, so help
  // switches the pause off too.
  cases.push_back(Case("with /x and /d: usage only, no pause").Files(files).Args({"/d", "/x", "app.drc", "/?"}).Out(kUsage));
  RunCases(cases);
}

// ---- Command line ------------------------------------------------------------

TEST(LintomarE2E, CommandLine) {
  // The DRC file shared by most cases; AbcMerged and AbcLog give the results that belong to it.
  const Entry abc = File("c.drc", kAbcDrc);
  // Columns count from 0, the identifier, and the default is 1. The option holds for the CSV files
  // named after it, so a.csv keeps column 1 while b.csv uses 2. The word after /t is always its
  // value, even if it looks like a file or a switch. 4294967297 is one more than 2 to the power of
  // 32 and would become 1 if it were cut to 32 bits, so it must be refused. A DRC file is
  // recognised by being the last parameter: with an option after it, b.drc is one more CSV file.
  RunCases({
      Case("two CSV files, both loaded")
          .Files({File("a.csv", "A,x\r\n"), File("b.csv", "C,z\r\n"), abc})
          .Args({"a.csv", "b.csv", "c.drc"})
          .Creates({{"c.drc.txt", AbcMerged("x", "", "z")}, {"errordrc.txt", AbcLog("x", "", "z")}}),
      Case("the column option holds for the CSV files after it")
          .Files({File("a.csv", "A,a1,a2\r\n"), File("b.csv", "B,b1,b2\r\n"), abc})
          .Args({"a.csv", "/t", "2", "b.csv", "c.drc"})
          .Creates({{"c.drc.txt", AbcMerged("a1", "b2", "")}, {"errordrc.txt", AbcLog("a1", "b2", "")}}),
      Case("-T 3").Files({File("a.csv", "A,1,2,3\r\n"), abc}).Args({"-T", "3", "a.csv", "c.drc"})
          .Creates({{"c.drc.txt", AbcMerged("3", "", "")}, {"errordrc.txt", AbcLog("3", "", "")}}),
      Case("/TRANS 3").Files({File("a.csv", "A,1,2,3\r\n"), abc}).Args({"/TRANS", "3", "a.csv", "c.drc"})
          .Creates({{"c.drc.txt", AbcMerged("3", "", "")}, {"errordrc.txt", AbcLog("3", "", "")}}),
      Case("t 3 without a switch character").Files({File("a.csv", "A,1,2,3\r\n"), abc}).Args({"t", "3", "a.csv", "c.drc"})
          .Creates({{"c.drc.txt", AbcMerged("3", "", "")}, {"errordrc.txt", AbcLog("3", "", "")}}),
      Case("column 0: the identifier is its own translation")
          .Files({File("a.csv", "A,old\r\n"), abc}).Args({"/t", "0", "a.csv", "c.drc"})
          .Creates({{"c.drc.txt", AbcMerged("A", "", "")}, {"errordrc.txt", AbcLog("A", "", "")}}),
      // "-1" is a switch whose text is "1"; a negative column takes "--1".
      Case("/t -1 is column 1")
          .Files({File("a.csv", "A,old\r\n"), abc}).Args({"/t", "-1", "a.csv", "c.drc"})
          .Creates({{"c.drc.txt", AbcMerged("old", "", "")}, {"errordrc.txt", AbcLog("old", "", "")}}),
      Case("negative column: nothing usable")
          .Files({File("a.csv", "A,old\r\n"), abc}).Args({"/t", "--1", "a.csv", "c.drc"})
          .Out(Error("No translations")).Exit(1),
      Case("a name followed by an option is a CSV file; no DRC file then")
          .Files({File("a.csv", "A,x\r\n"), File("b.drc", "B,y\r\n")})
          .Args({"a.csv", "b.drc", "/d"})
          .Input(kAbcDrc)
          .Out(AbcMerged("x", "y", ""))
          .Err("WARNING: 'b.drc' is read as a CSV file, but its name ends in .drc; the DRC file is the last name, "
               "after the CSV files\r\n" +
               kListing + "A, \"x\"\r\nB, \"y\"\r\n" + kPrompt)
          .Creates({{"errordrc.txt", AbcLog("x", "y", "")}}),
      Case("a column option at the end is dropped")
          .Files({File("a.csv", "A,x,y\r\n")})
          .Args({"a.csv", "/t"})
          .Input(kAbcDrc)
          .Out(AbcMerged("x", "", ""))
          .Creates({{"errordrc.txt", AbcLog("x", "", "")}}),
      Case("the parameter after /t is the column whatever it is")
          .Files({File("a.csv", "A,x\r\n"), File("b.drc", kAbcDrc)})
          .Args({"a.csv", "/t", "b.drc"})
          .Err(Error("'b.drc' is not a valid translation column number"))
          .Exit(1),
      Case("/t /d: the switch is the column text")
          .Files({File("a.csv", "A,x\r\n")})
          .Args({"/t", "/d", "a.csv"})
          .Err(Error("'d' is not a valid translation column number"))
          .Exit(1),
      Case("a column out of range")
          .Files({File("a.csv", "A,x\r\n")})
          .Args({"/t", "4294967297", "a.csv"})
          .Err(Error("'4294967297' is not a valid translation column number"))
          .Exit(1),
      Case("a lone - names standard input; the output is .txt")
          .Files({File("a.csv", "A,x\r\n")})
          .Args({"a.csv", "-"})
          .Input(kAbcDrc)
          .Creates({{".txt", AbcMerged("x", "", "")}, {"errordrc.txt", AbcLog("x", "", "")}}),
      Case("/p is a file name; the print switch plays no part")
          .Files({File("p", "B,y\r\n"), File("a.csv", "A,x\r\n"), abc})
          .Args({"/p", "a.csv", "c.drc"})
          .Creates({{"c.drc.txt", AbcMerged("x", "y", "")}, {"errordrc.txt", AbcLog("x", "y", "")}}),
      Case("a DRC name without extension gets .txt")
          .Files({File("a.csv", "A,x\r\n"), File("strings", kAbcDrc)})
          .Args({"a.csv", "strings"})
          .Creates({{"strings.txt", AbcMerged("x", "", "")}, {"errordrc.txt", AbcLog("x", "", "")}}),
      Case("option words cannot be file names")
          .Files({File("a.csv", "A,x\r\n"), File("DEBUG", kAbcDrc)})
          .Args({"a.csv", "DEBUG"})
          .Err(kListing + "A, \"x\"\r\n" + NoTableWarning("standard input") + kPrompt)
          .Creates({{"errordrc.txt", ""}}),
  });
}

// ---- Mended behaviour: failures are reported and end with exit status 1 ----

TEST(LintomarE2E, CsvThatCannotBeOpenedFails) {
  // Both outputs exist beforehand with the content "keep", which no case lists as changed; a run
  // that fails while loading must not touch them.
  const std::vector<Entry> kept = {File("de.csv", kCsv), File("app.drc", kDrc), File("app.drc.txt", "keep"),
                                   File("errordrc.txt", "keep")};
  // Works on a copy of kept, so the entry added for one case does not reach the others.
  auto with = [&](Entry e) {
    auto files = kept;
    files.push_back(std::move(e));
    return files;
  };
  // A CSV file that cannot be opened ends the run at once, with /x as well. In the last case /d
  // stands after the missing file and has not been handled yet, so no prompt is expected.
  RunCases({
      Case("missing CSV file").Files(kept).Args({"missing.csv", "app.drc"})
          .Out(Error("Cannot open 'missing.csv': <reason>")).Exit(1),
      Case("CSV name that is a folder").Files(with(Folder("dir.csv"))).Args({"de.csv", "dir.csv", "app.drc"})
          .Out(Error("Cannot open 'dir.csv': <reason>")).Exit(1),
      Case("extraction with a missing CSV file").Files(kept).Args({"/x", "missing.csv", "app.drc"})
          .Out(Error("Cannot open 'missing.csv': <reason>")).Exit(1),
      Case("the run stops at the failing parameter: later options are not seen")
          .Files(kept).Args({"de.csv", "missing.csv", "/d", "app.drc"})
          .Out(Error("Cannot open 'missing.csv': <reason>")).Exit(1),
  });
}

// The DRC file must be opened before any output is created. In the first case even a new, empty
// errordrc.txt would show up as an unexpected file.
TEST(LintomarE2E, DrcThatCannotBeOpenedFailsBeforeOutputs) {
  // Loading the CSV file succeeds in both cases, so the failure falls between loading and writing.
  RunCases({
      Case("missing DRC file: the existing output keeps its content")
          .Files({File("de.csv", kCsv), File("app.drc.txt", "keep")})
          .Args({"de.csv", "app.drc"})
          .Out(Error("Cannot open 'app.drc': <reason>"))
          .Exit(1),
      Case("DRC name that is a folder")
          .Files({File("de.csv", kCsv), Folder("app.drc"), File("errordrc.txt", "keep")})
          .Args({"de.csv", "app.drc"})
          .Out(Error("Cannot open 'app.drc': <reason>"))
          .Exit(1),
  });
}

TEST(LintomarE2E, OutputsThatCannotBeWrittenFail) {
  // A sound pair of inputs: what fails in the cases built on it is the output, or a third file
  // they add.
  const std::vector<Entry> in = {File("de.csv", kCsv), File("app.drc", kDrc)};
  // Returns a copy with one more entry, usually the obstacle: a folder where a file should go, or
  // a link to a device.
  auto with = [&](Entry e) {
    auto files = in;
    files.push_back(std::move(e));
    return files;
  };
  // A folder under the name of an output makes its creation fail, and a link to /dev/full lets the
  // file open but fails the writing, so both messages are covered. Whichever output fails, the
  // other must stay as it was. /proc/self/mem opens normally and fails at the first read, which
  // tells "Cannot read" from "Cannot open".
  RunCases({
      Case("output cannot be created").Files(with(Folder("app.drc.txt"))).Args({"de.csv", "app.drc"})
          .Out(Error("Cannot create 'app.drc.txt': <reason>")).Exit(1),
      // Both outputs are made sure of before either is emptied.
      Case("error log cannot be created: no output is left").Files(with(Folder("errordrc.txt")))
          .Args({"de.csv", "app.drc"})
          .Out(Error("Cannot create 'errordrc.txt': <reason>")).Exit(1),
      Case("error log cannot be created: an existing output keeps its content")
          .Files({File("de.csv", kCsv), File("app.drc", kDrc), File("app.drc.txt", "keep"), Folder("errordrc.txt")})
          .Args({"de.csv", "app.drc"})
          .Out(Error("Cannot create 'errordrc.txt': <reason>")).Exit(1),
      Case("output cannot be created: an existing error log keeps its content")
          .Files({File("de.csv", kCsv), File("app.drc", kDrc), Folder("app.drc.txt"), File("errordrc.txt", "keep")})
          .Args({"de.csv", "app.drc"})
          .Out(Error("Cannot create 'app.drc.txt': <reason>")).Exit(1),
      Case("output on a full device").Files(with(Symlink("app.drc.txt", "/dev/full"))).Args({"de.csv", "app.drc"})
          .Out(Error("Cannot write 'app.drc.txt': <reason>")).Exit(1),
      Case("error log on a full device").Files(with(Symlink("errordrc.txt", "/dev/full"))).Args({"de.csv", "app.drc"})
          .Out(Error("Cannot write 'errordrc.txt': <reason>")).Exit(1),
      Case("merged text to a full standard output").Files(in).Args({"de.csv"}).Input(kDrc).StdoutFull().Exit(1)
          .Err(Error("Cannot write standard output: No space left on device")),
      // The failure cannot go where the usage text failed: standard error
      // takes it.
      Case("usage text to a full standard output").StdoutFull().Exit(1)
          .Err(Error("Cannot write standard output: No space left on device")),
      // A pipe whose reader has gone fails the write; it does not end the
      // run by signal.
      Case("merged text to a pipe without reader").Files(in).Args({"de.csv"}).Input(kDrc).StdoutBrokenPipe().Exit(1)
          .Err(Error("Cannot write standard output: Broken pipe")),
      // Reading this file fails at once with an I/O error (also under Wine,
      // which reads it through the link).
      Case("CSV file whose read fails").Files(with(Symlink("bad.csv", "/proc/self/mem"))).Args({"bad.csv", "app.drc"})
          .Out(Error("Cannot read 'bad.csv': <reason>")).Exit(1),
      Case("DRC file whose read fails").Files(with(Symlink("bad.drc", "/proc/self/mem"))).Args({"de.csv", "bad.drc"})
          .Out(Error("Cannot read 'bad.drc': <reason>")).Exit(1),
  });
}

// Closed standard streams, and names that differ only in letter case, mean
// what they mean here only natively: under Wine the Windows program sees
// the streams and the file names through Wine's own mapping.
TEST(LintomarE2E, NativeOnly) {
  // GTEST_SKIP leaves the test here, so under Wine the cases below are reported as skipped, not as
  // passed.
  if (e2e::UnderWine(Tool())) GTEST_SKIP() << "native behaviour only";
  // Several cases name de.csv only; app.drc is then not read and has to stay unchanged like any
  // other file.
  const std::vector<Entry> in = {File("de.csv", kCsv), File("app.drc", kDrc)};
  // A newly opened file gets the lowest free descriptor, so with standard output closed an error
  // log could become descriptor 1 and receive the merged text. A closed stream that is never
  // written to is no failure. In the dictionary's heading the carriage return and the line feed of
  // the name each become a blank, hence two of them. The last case has two files that differ in
  // letter case; as both exist, they are known to be distinct and both are written.
  RunCases({
      Case("DRC text from a closed standard input").Files(in).Args({"de.csv"}).StdinClosed()
          .Err(Error("Cannot read standard input: Bad file descriptor")).Exit(1),
      // Files opened while standard output is closed must not take its
      // place: the merged text would go into the error log.
      Case("merged text to a closed standard output").Files(in).Args({"de.csv"}).Input(kDrc).StdoutClosed().Exit(1)
          .Err(Error("Cannot write standard output: Bad file descriptor")),
      Case("usage text to a closed standard output").StdoutClosed().Exit(1)
          .Err(Error("Cannot write standard output: Bad file descriptor")),
      Case("closed standard output that nothing is written to").Files(in).Args({"de.csv", "app.drc"}).StdoutClosed()
          .Creates({{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}),
      // A line break in a file name would end the heading's comment line.
      Case("line breaks in the DRC file's name are blanks in the dictionary's heading")
          .Files({File("a\r\nb.drc", kDrc)})
          .Args({"/x", "a\r\nb.drc"})
          .Creates({{"a\r\nb.drc.csv", "; Untranslated entries of 'a  b.drc'\r\n" +
                                              kDictionary.substr(kDictionaryHeading.size())},
                    {"errordrc.txt", ""}}),
      Case("output and error log that exist as two files differing in letter case")
          .Files({File("de.csv", kCsv), File("ERRORDRC", kDrc), File("ERRORDRC.txt", "old"), File("errordrc.txt", "old")})
          .Args({"de.csv", "ERRORDRC"})
          .Creates({{"ERRORDRC.txt", kMerged}, {"errordrc.txt", kLog}}),
  });
}

// Every refusal must come before anything is written, so the failing cases list no changed files
// and the inputs have to survive intact.
TEST(LintomarE2E, OutputsNeverOverwriteInputsOrEachOther) {
  // Files that exist are compared by what they are, which finds hard links, symbolic links and
  // detours such as "sub/..". An output that does not exist yet can only be judged by its folder
  // and its name, and there letter case is ignored: ERRORDRC.txt and errordrc.txt in one folder
  // count as one file, in two folders they do not. The message gives the names as the command line
  // spells them, with the file to be written first.
  RunCases({
      Case("DRC named errordrc: output and error log would be one file")
          .Files({File("de.csv", kCsv), File("errordrc", kDrc)})
          .Args({"de.csv", "errordrc"})
          .Out(Error("Refusing to write 'errordrc.txt': the merged output and the error log would be one file"))
          .Exit(1),
      Case("DRC named errordrc, the log already there")
          .Files({File("de.csv", kCsv), File("errordrc", kDrc), File("errordrc.txt", "keep")})
          .Args({"de.csv", "./errordrc"})
          .Out(Error("Refusing to write './errordrc.txt': the merged output and the error log would be one file"))
          .Exit(1),
      Case("names that differ in letter case only count as one file")
          .Files({File("de.csv", kCsv), File("ERRORDRC", kDrc)})
          .Args({"de.csv", "ERRORDRC"})
          .Out(Error("Refusing to write 'ERRORDRC.txt': the merged output and the error log would be one file"))
          .Exit(1),
      Case("the current folder under another name is the same folder")
          .Files({File("de.csv", kCsv), Folder("sub"), File("ERRORDRC", kDrc)})
          .Args({"de.csv", "sub/../ERRORDRC"})
          .Out(Error("Refusing to write 'sub/../ERRORDRC.txt': the merged output and the error log would be one file"))
          .Exit(1),
      Case("DRC named errordrc in another folder: its output is another file than the log")
          .Files({File("de.csv", kCsv), Folder("sub"), File("sub/ERRORDRC", kDrc)})
          .Args({"de.csv", "sub/ERRORDRC"})
          .Creates({{"sub/ERRORDRC.txt", kMerged}, {"errordrc.txt", kLog}}),
      Case("output and error log links to one file")
          .Files({File("de.csv", kCsv), File("app.drc", kDrc), File("x", "keep"), Symlink("app.drc.txt", "x"),
                  Symlink("errordrc.txt", "x")})
          .Args({"de.csv", "app.drc"})
          .Out(Error("Refusing to write 'app.drc.txt': the merged output and the error log would be one file"))
          .Exit(1),
      Case("DRC named errordrc.txt: the log would overwrite the input")
          .Files({File("de.csv", kCsv), File("errordrc.txt", kDrc)})
          .Args({"de.csv", "errordrc.txt"})
          .Out(Error("Refusing to write 'errordrc.txt': it is the same file as 'errordrc.txt'"))
          .Exit(1),
      Case("output is a CSV file of the run")
          .Files({File("app.drc.txt", kCsv), File("app.drc", kDrc)})
          .Args({"app.drc.txt", "app.drc"})
          .Out(Error("Refusing to write 'app.drc.txt': it is the same file as 'app.drc.txt'"))
          .Exit(1),
      Case("output is a hard link of the DRC file")
          .Files({File("de.csv", kCsv), File("app.drc", kDrc), HardLink("app.drc.txt", "app.drc")})
          .Args({"de.csv", "app.drc"})
          .Out(Error("Refusing to write 'app.drc.txt': it is the same file as 'app.drc'"))
          .Exit(1),
      Case("error log is a link to a CSV file")
          .Files({File("de.csv", kCsv), File("app.drc", kDrc), Symlink("errordrc.txt", "de.csv")})
          .Args({"de.csv", "app.drc"})
          .Out(Error("Refusing to write 'errordrc.txt': it is the same file as 'de.csv'"))
          .Exit(1),
      Case("error log is the DRC file read from another folder")
          .Files({File("de.csv", kCsv), Folder("sub"), File("errordrc.txt", kDrc)})
          .Args({"de.csv", "sub/../errordrc.txt"})
          .Out(Error("Refusing to write 'errordrc.txt': it is the same file as 'sub/../errordrc.txt'"))
          .Exit(1),
  });
}

// Identifiers are compared without letter case, across all CSV files of the run. A second
// translation is a failure, not a silent replacement.
TEST(LintomarE2E, DuplicateIdentifierNamesIdentifierFileAndLine) {
  RunCases({
      Case("duplicate under another letter case in one file")
          .Files({File("de.csv", "; c\r\nForm1_Caption,Hallo\r\n\r\nFORM1_CAPTION,Nochmal\r\n"), File("app.drc", kDrc)})
          .Args({"de.csv", "app.drc"})
          .Out(Error("Duplicate identifier 'FORM1_CAPTION' in CSV file 'de.csv' at line 4"))
          .Exit(1),
      Case("duplicate from an earlier file; later parameters are not handled")
          .Files({File("a.csv", "A,x\r\nB,y\r\n"), File("b.csv", "C,z\r\nb,w\r\n"), File("app.drc", kDrc)})
          .Args({"a.csv", "b.csv", "/d", "app.drc"})
          .Out(Error("Duplicate identifier 'b' in CSV file 'b.csv' at line 2"))
          .Exit(1),
      Case("the same CSV file twice fails at its first usable record")
          .Files({File("a.csv", "; c\r\n,skip\r\nA,x\r\n"), File("app.drc", kDrc)})
          .Args({"a.csv", "a.csv", "app.drc"})
          .Out(Error("Duplicate identifier 'A' in CSV file 'a.csv' at line 3"))
          .Exit(1),
      Case("debug mode: the duplicate failure, then the pause")
          .Files({File("a.csv", "A,x\r\na,y\r\n")})
          .Args({"/d", "a.csv"})
          .Input("\r\n")
          .Err(Error("Duplicate identifier 'a' in CSV file 'a.csv' at line 2") + kPrompt)
          .Exit(1),
  });
}

// ---- Double-byte code page ---------------------------------------------------

TEST(LintomarE2E, DoubleByteCodePage932) {
  // 0x82 is a lead byte of code page 932 and 0x2C (a comma) may be its second
  // byte: under a Japanese locale the comma stays inside the CSV field and
  // inside the DRC identifier. The translation is "te su to" in katakana.
  const std::string csv = "Unit1_\x82,X,\x83\x65\x83\x58\x83\x67\r\n";
  // The define carries the same bytes as the entry but is part of the header and is copied
  // unchanged in both code pages.
  const std::string drc = "#define Unit1_\x82,X 65535\r\nSTRINGTABLE\r\nBEGIN\r\n\tUnit1_\x82,X,\t\"old\"\r\nEND\r\n";
  // In the single-byte case the CSV record reads as identifier, "X" and a third field, so "X" is
  // the translation. The DRC line is cut at the same comma, which is why the identifier is found
  // and the rest of the line, the second comma included, gives way to the new text.
  RunCases({
      Case("code page 932")
          .Files({File("ja.csv", csv), File("app.drc", drc)})
          .Args({"ja.csv", "app.drc"})
          .Env("LC_ALL", "ja_JP.UTF-8")
          .Creates({{"app.drc.txt",
                     "#define Unit1_\x82,X 65535\r\nSTRINGTABLE\r\nBEGIN\r\n\tUnit1_\x82,X,\t\"\x83\x65\x83\x58\x83\x67\"\r\nEND\r\n"},
                    {"errordrc.txt", ""}}),
      // The same bytes under a single-byte code page: the comma ends both.
      Case("single-byte code page")
          .Files({File("ja.csv", csv), File("app.drc", drc)})
          .Args({"ja.csv", "app.drc"})
          .Creates({{"app.drc.txt", "#define Unit1_\x82,X 65535\r\nSTRINGTABLE\r\nBEGIN\r\n\tUnit1_\x82,\t\"X\"\r\nEND\r\n"},
                    {"errordrc.txt", ""}}),
  });
}


// ---- Encodings of CSV files ----------------------------------------------------

// A CSV file with the UTF-8 mark is converted into the ANSI code page of the
// run before it is split; one with a UTF-16 mark is refused; any other is
// taken as bytes of the ANSI code page. The merged file holds ANSI bytes.
TEST(LintomarE2E, CsvEncodings) {
  // The three bytes that mark a file as UTF-8. They must be removed before the first record is
  // read, or they would become part of its identifier.
  const std::string mark = "\xEF\xBB\xBF";
  // Existing outputs that a failing load must leave as they are.
  auto with_outputs = [&](std::vector<Entry> files) {
    // The argument is a copy, so the inputs of a case come first and the DRC file and the two old
    // outputs are added behind them.
    files.push_back(File("app.drc", kDrc));
    files.push_back(File("app.drc.txt", "keep"));
    files.push_back(File("errordrc.txt", "keep"));
    return files;
  };
  // Begins with a blank, because it is appended directly to a code point such as U+30C6.
  const std::string no_char_1252 = " has no character in code page 1252";

  // Umlauts, sharp s and the euro sign; in code page 1252 the euro is 0x80.
  const std::string de_utf8 = mark +
                              "Unit1_SHello,Gr\xC3\xBC\xC3\x9F" "e\r\n"
                              "; \xC3\x84nderungen\r\n"
                              "Unit1_SBye,\"\xC3\x84rger f\xC3\xBCr 5 \xE2\x82\xAC, bis bald\"\r\n";
  // The ANSI form of de_utf8: each two-byte umlaut becomes one byte (0xFC, 0xC4), sharp s becomes
  // 0xDF and the three bytes of the euro sign become 0x80. "\xDF" stands apart from the "e" after
  // it, which would otherwise be read as another hex digit.
  const std::string de_merged = "#define Unit1_SHello 65535\r\n#define Unit1_SBye 65534\r\n#define Unit1_SQuote 65533\r\n"
                                "#define Unit1_SLeft 65532\r\nSTRINGTABLE\r\nBEGIN\r\n"
                                "\tUnit1_SHello,\t\"Gr\xFC\xDF" "e\"\r\n"
                                "\tUnit1_SBye,\t\"\xC4rger f\xFCr 5 \x80, bis bald\"\r\n"
                                "\tUnit1_SQuote,\t\"Say \"\"Hello\"\"\"\r\n"
                                "\tUnit1_SLeft,\t\"Left alone\"\r\n"
                                "END\r\n";
  // The CSV text translates two of the four entries; the others are logged in the order of the DRC
  // file.
  const std::string de_log = "No translation for Unit1_SQuote,\t\"Say \"\"Hello\"\"\"\r\n" + kLog;

  // Kana and kanji into code page 932: te su to, kan ji, a half-width a (one
  // byte), and so, po, hyou, nou, whose second bytes are "\" and "|". The
  // identifier holds one too, matched against the DRC's bytes.
  const std::string ja_drc = "#define Unit1_S\x83\x5C 65535\r\n#define Unit1_SK 65534\r\nSTRINGTABLE\r\nBEGIN\r\n"
                             "\tUnit1_S\x83\x5C,\t\"So\"\r\n\tUnit1_SK,\t\"Kanji\"\r\nEND\r\n";
  // The identifier is UTF-8 here and code page 932 in the DRC file, so it can be found only if the
  // conversion covers the whole line and not just the translation.
  const std::string ja_utf8 = mark +
                              "Unit1_S\xE3\x82\xBD,\"\xE3\x82\xBD\xE3\x83\x9D\xE8\xA1\xA8\xE8\x83\xBD\"\r\n"
                              "Unit1_SK,\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 \xE6\xBC\xA2\xE5\xAD\x97\xEF\xBD\xB1\r\n";
  // The UTF-8 text of three bytes per character becomes two bytes each, and the half-width a
  // becomes the single byte 0xB1.
  const std::string ja_merged = "#define Unit1_S\x83\x5C 65535\r\n#define Unit1_SK 65534\r\nSTRINGTABLE\r\nBEGIN\r\n"
                                "\tUnit1_S\x83\x5C,\t\"\x83\x5C\x83\x7C\x95\x5C\x94\x5C\"\r\n"
                                "\tUnit1_SK,\t\"\x83\x65\x83\x58\x83\x67 \x8A\xBF\x8E\x9A\xB1\"\r\n"
                                "END\r\n";

  // The code page comes from the locale: 1252 for the default "C", 932 for the Japanese one.
  // Conversion is strict where it matters: a character without a counterpart stops the run with
  // its code point and line, but in a comment it does no harm. Text without a mark is never
  // guessed to be UTF-8; it is merged as it is, with a warning. The UTF-16 samples are built with
  // an explicit length of 12, as they are full of NUL bytes.
  RunCases({
      Case("UTF-8 with the mark in code page 1252: umlauts and the euro sign as ANSI bytes")
          .Files({File("de.csv", de_utf8), File("app.drc", kDrc)})
          .Args({"de.csv", "app.drc"})
          .Creates({{"app.drc.txt", de_merged}, {"errordrc.txt", de_log}}),
      Case("UTF-8 with the mark in code page 932: kana and kanji as double-byte characters")
          .Files({File("ja.csv", ja_utf8), File("app.drc", ja_drc)})
          .Args({"ja.csv", "app.drc"})
          .Env("LC_ALL", "ja_JP.UTF-8")
          .Creates({{"app.drc.txt", ja_merged}, {"errordrc.txt", ""}}),
      Case("the same text saved as ANSI gives the same bytes")
          .Files({File("de.csv", "Unit1_SHello,Gr\xFC\xDF" "e\r\nUnit1_SBye,\"\xC4rger f\xFCr 5 \x80, bis bald\"\r\n"),
                  File("app.drc", kDrc)})
          .Args({"de.csv", "app.drc"})
          .Creates({{"app.drc.txt", de_merged}, {"errordrc.txt", de_log}}),
      Case("UTF-8 bytes without the mark are ANSI bytes: no guessing, a warning")
          .Files({File("de.csv", "A,Gr\xC3\xBC\xC3\x9F" "e\r\n"), File("app.drc", kAbcDrc)})
          .Args({"de.csv", "app.drc"})
          .Err("WARNING: CSV file 'de.csv' reads as UTF-8 without a mark and was read as ANSI bytes; /u before its "
               "name reads it as UTF-8\r\n")
          .Creates({{"app.drc.txt", AbcMerged("Gr\xC3\xBC\xC3\x9F" "e", "", "")}, {"errordrc.txt", AbcLog("x", "", "")}}),
      Case("a UTF-8 file and an ANSI file in one run; lines counted after the mark")
          .Files({File("a.csv", mark + "; \xE2\x82\xAC\r\nA,\xE2\x82\xAC" "1\r\n"), File("b.csv", "B,\x80" "2\r\na,x\r\n"),
                  File("app.drc", kAbcDrc)})
          .Args({"a.csv", "b.csv", "app.drc"})
          .Out(Error("Duplicate identifier 'a' in CSV file 'b.csv' at line 2"))
          .Exit(1),
      Case("a UTF-8 file and an ANSI file merged alike")
          .Files({File("a.csv", mark + "A,\xE2\x82\xAC" "1\r\n"), File("b.csv", "B,\x80" "2\r\n"), File("app.drc", kAbcDrc)})
          .Args({"a.csv", "b.csv", "app.drc"})
          .Creates({{"app.drc.txt", AbcMerged("\x80" "1", "\x80" "2", "")}, {"errordrc.txt", AbcLog("x", "x", "")}}),
      Case("the mark alone and a mark before a comment")
          .Files({File("a.csv", mark), File("b.csv", mark + ";A,x\r\nB,b2\r\n"), File("app.drc", kAbcDrc)})
          .Args({"a.csv", "b.csv", "app.drc"})
          .Creates({{"app.drc.txt", AbcMerged("", "b2", "")}, {"errordrc.txt", AbcLog("", "x", "")}}),
      Case("a character without bytes in code page 1252 in a comment line is skipped with it")
          .Files({File("de.csv", mark + "; \xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\r\nA,\xC3\xA4\r\n"), File("app.drc", kAbcDrc)})
          .Args({"de.csv", "app.drc"})
          .Creates({{"app.drc.txt", AbcMerged("\xE4", "", "")}, {"errordrc.txt", AbcLog("x", "", "")}}),
      Case("a character without bytes in code page 1252 in a translation fails; outputs kept")
          .Files(with_outputs({File("de.csv", mark + "A,a\r\n; c\r\nB,x \xE3\x83\x86 y\r\nC,c\r\n")}))
          .Args({"de.csv", "app.drc"})
          .Out(Error("Cannot read 'de.csv' at line 3: U+30C6" + no_char_1252))
          .Exit(1),
      Case("a character beyond the 16-bit range is named with all its digits")
          .Files({File("de.csv", mark + "A,\xF0\x9F\x98\x80\r\n"), File("app.drc", kAbcDrc)})
          .Args({"de.csv", "app.drc"})
          .Out(Error("Cannot read 'de.csv' at line 1: U+1F600" + no_char_1252))
          .Exit(1),
      Case("the euro sign has no bytes in code page 932")
          .Files(with_outputs({File("ja.csv", mark + "A,\xE3\x83\x86\r\nB,5 \xE2\x82\xAC\r\n")}))
          .Args({"ja.csv", "app.drc"})
          .Env("LC_ALL", "ja_JP.UTF-8")
          .Out(Error("Cannot read 'ja.csv' at line 2: U+20AC has no character in code page 932"))
          .Exit(1),
      Case("the yen sign is refused in code page 932, not turned into a backslash")
          .Files({File("ja.csv", mark + "A,\xC2\xA5" "100\r\n"), File("app.drc", kAbcDrc)})
          .Args({"ja.csv", "app.drc"})
          .Env("LC_ALL", "ja_JP.UTF-8")
          .Out(Error("Cannot read 'ja.csv' at line 1: U+00A5 has no character in code page 932"))
          .Exit(1),
      Case("invalid UTF-8 fails with the file and line; outputs kept")
          .Files(with_outputs({File("de.csv", mark + "A,a\r\n\r\nB,b\xFF\r\n")}))
          .Args({"de.csv", "app.drc"})
          .Out(Error("Cannot read 'de.csv' at line 3: not valid UTF-8"))
          .Exit(1),
      Case("a sequence cut off by the end of the file; DRC from standard input, no log created")
          .Files({File("de.csv", mark + "A,a\r\nB,\xE2\x82")})
          .Args({"de.csv"})
          .Input(kDrc)
          .Err(Error("Cannot read 'de.csv' at line 2: not valid UTF-8"))
          .Exit(1),
      Case("UTF-16 little-endian is refused")
          .Files(with_outputs({File("de.csv", std::string("\xFF\xFE" "A\0,\0a\0\r\0\n\0", 12))}))
          .Args({"de.csv", "app.drc"})
          .Out(Error("Cannot read 'de.csv': UTF-16 files are not read (save as ANSI or UTF-8)"))
          .Exit(1),
      Case("UTF-16 big-endian is refused, also after a file that loaded")
          .Files({File("a.csv", kCsv), File("de.csv", std::string("\xFE\xFF\0A\0,\0a\0\r\0\n", 12)), File("app.drc", kDrc)})
          .Args({"a.csv", "de.csv", "app.drc"})
          .Out(Error("Cannot read 'de.csv': UTF-16 files are not read (save as ANSI or UTF-8)"))
          .Exit(1),
  });
}


// ---- Where the console text goes -------------------------------------------

// With the merged text on standard output, standard output holds it alone:
// failures, the debug listing and the pause go to standard error. With a
// DRC file named they stay on standard output, also for a failure met
// before the last name is read.
TEST(LintomarE2E, ConsoleTextApartFromMergedTextOnStandardOutput) {
  // The same two files serve all cases, so a difference in stream comes from the command line
  // alone.
  const std::vector<Entry> in = {File("de.csv", kCsv), File("app.drc", kDrc)};
  // The first two cases are one failure, a missing CSV file, told apart by whether a DRC name
  // follows it. The tool must therefore know where the merged text will go before it loads
  // anything. Those that expect standard error spell out the reason, since that stream is compared
  // exactly.
  RunCases({
      Case("failure before the last name is read, DRC file named: standard output").Files(in)
          .Args({"missing.csv", "app.drc"}).Out(Error("Cannot open 'missing.csv': <reason>")).Exit(1),
      Case("the same failure with the DRC text from standard input: standard error").Files(in)
          .Args({"missing.csv"}).Input(kDrc).Err(Error("Cannot open 'missing.csv': No such file or directory")).Exit(1),
      Case("a bad column before a named DRC file: standard output").Files(in).Args({"/t", "x", "de.csv", "app.drc"})
          .Out(Error("'x' is not a valid translation column number")).Exit(1),
      Case("/d de.csv < app.drc: the merged text alone on standard output").Files(in).Args({"/d", "de.csv"})
          .Input(kDrc).Out(kMerged).Err(kListingOfCsv + kPrompt).Creates({{"errordrc.txt", kLog}}),
      Case("/d with a named DRC file: listing and prompt on standard output").Files(in)
          .Args({"/d", "de.csv", "app.drc"}).Input("\r\n").Out(kListingOfCsv + kPrompt)
          .Creates({{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}),
      Case("a failure of the DRC text from standard input: standard error, no error log").Files(in)
          .Args({"de.csv"}).StdinClosed().Err(Error("Cannot read standard input: Bad file descriptor")).Exit(1),
  });
}

// ---- Outputs put in place only when complete --------------------------------

// The merged file, the dictionary and the error log are written beside their
// places and put there when the run went well: a failed run leaves the
// earlier files as they were and no temporary file behind.
TEST(LintomarE2E, FailedRunKeepsEarlierOutputs) {
  // Inputs that would merge without error; each failing case adds one obstacle.
  const std::vector<Entry> in = {File("de.csv", kCsv), File("app.drc", kDrc)};
  // Adds several entries to a copy of in, because these cases need an obstacle and an older output
  // side by side.
  auto with = [&](std::vector<Entry> more) {
    auto files = in;
    files.insert(files.end(), more.begin(), more.end());
    return files;
  };
  // Content that differs from any merge result, so an output that was replaced or emptied by a
  // failed run is noticed.
  const Entry old_output = File("app.drc.txt", "old merged\r\n"), old_log = File("errordrc.txt", "old log\r\n");
  // No failing case lists created files, so the old outputs must be intact and no temporary file
  // may remain. One output failing must also hold back the other: neither is put in place alone.
  // The case with files named like temporary ones makes the tool choose other names instead of
  // overwriting or deleting them. A link to the null device is written through and not replaced by
  // a regular file.
  RunCases({
      Case("DRC file whose read fails: both earlier outputs kept")
          .Files(with({Symlink("bad.drc", "/proc/self/mem"), File("bad.drc.txt", "old merged\r\n"), old_log}))
          .Args({"de.csv", "bad.drc"}).Out(Error("Cannot read 'bad.drc': <reason>")).Exit(1),
      Case("error log on a full device: the earlier merged file kept")
          .Files(with({old_output, Symlink("errordrc.txt", "/dev/full")})).Args({"de.csv", "app.drc"})
          .Out(Error("Cannot write 'errordrc.txt': <reason>")).Exit(1),
      Case("merged file on a full device: the earlier error log kept")
          .Files(with({Symlink("app.drc.txt", "/dev/full"), old_log})).Args({"de.csv", "app.drc"})
          .Out(Error("Cannot write 'app.drc.txt': <reason>")).Exit(1),
      Case("merged text to a full standard output: the earlier error log kept").Files(with({old_log}))
          .Args({"de.csv"}).Input(kDrc).StdoutFull()
          .Err(Error("Cannot write standard output: No space left on device")).Exit(1),
      Case("dictionary whose DRC read fails: the earlier dictionary kept")
          .Files(with({Symlink("bad.drc", "/proc/self/mem"), File("bad.drc.csv", "old dictionary\r\n"), old_log}))
          .Args({"/x", "bad.drc"}).Out(Error("Cannot read 'bad.drc': <reason>")).Exit(1),
      Case("a run that goes well replaces both").Files(with({old_output, old_log})).Args({"de.csv", "app.drc"})
          .Creates({{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}),
      Case("files of the user's under the temporary names are kept")
          .Files(with({File("app.drc.txt.lintomar-0.tmp", "mine"), File("errordrc.txt.lintomar-0.tmp", "mine too"),
                       File("errordrc.txt.lintomar-1.tmp", "and mine")}))
          .Args({"de.csv", "app.drc"}).Creates({{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}),
      Case("an output on the null device is written there").Files(with({Symlink("app.drc.txt", "/dev/null")}))
          .Args({"de.csv", "app.drc"}).Creates({{"errordrc.txt", kLog}}),
  });
}

// Links mean what they mean here only natively.
TEST(LintomarE2E, ReplacedOutputsAndTheirLinks) {
  // Ends the test before any case is run when the tool goes through Wine.
  if (e2e::UnderWine(Tool())) GTEST_SKIP() << "native behaviour only";
  // The cases take the two files by index and add their own links, in[0] being the CSV file and
  // in[1] the DRC file.
  const std::vector<Entry> in = {File("de.csv", kCsv), File("app.drc", kDrc)};
  // A finished output is put where the link leads, so the link itself stays a link and its target
  // changes, through two links as well. A hard link behaves the other way: the output is a new
  // file under the old name, and copy.txt, which shared the old content, keeps it. A version that
  // wrote into the existing file would change both.
  RunCases({
      Case("a link to the merged file stays; the file it names gets the merge")
          .Files({in[0], in[1], Folder("real"), File("real/app.drc.txt", "old"),
                  Symlink("app.drc.txt", "real/app.drc.txt")})
          .Args({"de.csv", "app.drc"}).Creates({{"real/app.drc.txt", kMerged}, {"errordrc.txt", kLog}}),
      // A link whose file does not exist yet: the file it names is made, as
      // opening the link for writing would make it; the link stays.
      Case("a dangling link to the merged file and one to the error log, through a second link")
          .Files({in[0], in[1], Folder("real"), Symlink("app.drc.txt", "real/app.drc.txt"),
                  Symlink("log", "real/log.txt"), Symlink("errordrc.txt", "log")})
          .Args({"de.csv", "app.drc"}).Creates({{"real/app.drc.txt", kMerged}, {"real/log.txt", kLog}}),
      Case("a dangling link into a missing folder: the output cannot be made, the other output is kept")
          .Files({in[0], in[1], File("errordrc.txt", "old"), Symlink("app.drc.txt", "nowhere/app.drc.txt")})
          .Args({"de.csv", "app.drc"}).Exit(1)
          .Out(Error("Cannot create 'app.drc.txt': No such file or directory")),
      Case("a second name of the merged file keeps the earlier content")
          .Files({in[0], in[1], File("app.drc.txt", "old"), HardLink("copy.txt", "app.drc.txt")})
          .Args({"de.csv", "app.drc"}).Creates({{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}),
  });
}

// ---- Names whose ending does not fit their place -----------------------------

// A warning on standard error; the run goes on as the command line's rules
// say, with the outputs and status of a run without it.
TEST(LintomarE2E, NameHintsChangeNothing) {
  // Translates two entries of kDrc only, so in the second case the other two have to appear in the
  // log.
  const std::string de = "Unit1_SHello,Hallo\r\nUnit1_SBye,Tschuess\r\n";
  // Written for the name de-2.csv in small letters; the case with DE-2.CSV has its own text,
  // because the warning repeats the name as given.
  const std::string csv_as_drc = "WARNING: 'de-2.csv' is taken as the DRC file (the last name after a CSV file), "
                                 "but its name ends in .csv; with one CSV file named, the DRC text is read from "
                                 "standard input\r\n";
  // The warnings alter neither the roles of the files nor the exit status. In the first case
  // standard input is not used although it holds a DRC text. The one line of de-2.csv is taken as
  // the header, which is filled up to two lines, hence the empty line and 0 entries. In the
  // swapped case the first two lines of de.csv are the header, and the other two are searched as
  // entries with their first character dropped, so they are logged as "nit1_SBye" and
  // "nit1_SQuote".
  RunCases({
      Case("/s de.csv de-2.csv < app.drc: de-2.csv is the DRC file")
          .Files({File("de.csv", de), File("de-2.csv", "Unit1_SLeft,Links\r\n"), File("app.drc", kDrc)})
          .Args({"/s", "de.csv", "de-2.csv"}).Input(kDrc)
          .Out("0 entries, 0 translated, 0 untranslated, 2 translations unused\r\n"
               "Unused translation 'Unit1_SHello' in CSV file 'de.csv' at line 1\r\n"
               "Unused translation 'Unit1_SBye' in CSV file 'de.csv' at line 2\r\n")
          .Err(csv_as_drc + NoTableWarning("'de-2.csv'"))
          .Creates({{"de-2.csv.txt", "Unit1_SLeft,Links\r\n\r\n"}, {"errordrc.txt", ""}}),
      Case("a DRC file's name ending in .CSV, in capitals")
          .Files({File("de.csv", de), File("DE-2.CSV", kDrc)})
          .Args({"de.csv", "DE-2.CSV"})
          .Err("WARNING: 'DE-2.CSV' is taken as the DRC file (the last name after a CSV file), but its name ends in "
               ".csv; with one CSV file named, the DRC text is read from standard input\r\n")
          .Creates({{"DE-2.CSV.txt", "#define Unit1_SHello 65535\r\n#define Unit1_SBye 65534\r\n"
                                     "#define Unit1_SQuote 65533\r\n#define Unit1_SLeft 65532\r\n"
                                     "STRINGTABLE\r\nBEGIN\r\n\tUnit1_SHello,\t\"Hallo\"\r\n"
                                     "\tUnit1_SBye,\t\"Tschuess\"\r\n\tUnit1_SQuote,\t\"Say \"\"Hello\"\"\"\r\n"
                                     "\tUnit1_SLeft,\t\"Left alone\"\r\nEND\r\n"},
                    {"errordrc.txt", "No translation for Unit1_SQuote,\t\"Say \"\"Hello\"\"\"\r\n"
                                     "No translation for Unit1_SLeft,\t\"Left alone\"\r\n"}}),
      Case("swapped order: app.drc de.csv")
          .Files({File("de.csv", kCsv), File("app.drc", kDrc)})
          .Args({"app.drc", "de.csv"})
          .Err("WARNING: 'app.drc' is read as a CSV file, but its name ends in .drc; the DRC file is the last name, "
               "after the CSV files\r\n"
               "WARNING: 'de.csv' is taken as the DRC file (the last name after a CSV file), but its name ends in "
               ".csv; with one CSV file named, the DRC text is read from standard input\r\n" +
               NoTableWarning("'de.csv'"))
          // The CSV text read as a DRC text: copied, its lines not found.
          .Creates({{"de.csv.txt", kCsv},
                    {"errordrc.txt", "No translation for nit1_SBye,\"Auf Wiedersehen, bis bald\"\r\n"
                                     "No translation for nit1_SQuote,\"Sag \"\"\"\"Hallo\"\"\"\"\"\r\n"}}),
  });
}

}  // namespace
