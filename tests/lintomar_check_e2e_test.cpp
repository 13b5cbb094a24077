// End-to-end tests of the merge tool's checks (/c), run as a user runs it:
// each case gets a fresh folder as the current directory, its files and a
// command line, and compares standard output, the exit status and every file
// of the folder afterwards, byte for byte.
//
// The tool to run is taken from LINTOMAR_CMD (for example
// "wine path/lintomar.exe"), else the one built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/file_checks.h"
#include "tests/support/process.h"

#ifndef LINTOMAR_BIN
#error "LINTOMAR_BIN must name the built merge tool"
#endif

namespace {

using e2e::FileMap;
using e2e::Printable;

// Cases fill this aggregate by position, so the order of the fields is part of each brace list
// below: name, files, arguments, standard output, exit status, created files. The fields after
// creates have defaults and are set by name on a Case variable where a test needs them. A field
// inserted further up would shift the values of the lists.
struct Case {
  std::string name;
  FileMap files;
  std::vector<std::string> args;
  std::string out;
  int exit_code = 0;
  FileMap creates;  // files new or changed afterwards; every other stays as set up
  // Handed to the tool as LC_ALL, which decides its code page: the cases expect single-byte text
  // under "C" and code page 932 under "ja_JP.UTF-8".
  std::string locale = "C";
  bool stdout_full = false;  // standard output is a device that takes nothing
  // Compared exactly, so a case that leaves it empty demands that the tool writes nothing to
  // standard error.
  std::string err = "";      // standard error, natively
};

// A list of words, since a command such as "wine path/lintomar.exe" takes more than one; RunCase
// appends the arguments of the case to it.
std::vector<std::string> Tool() { return e2e::ToolCommand("LINTOMAR_CMD", LINTOMAR_BIN); }

// Builds the folder, runs the tool inside it and compares output, status and files. The checks are
// EXPECTs, so a wrong exit status does not hide a wrong file, and dir must live until the last
// snapshot has been taken.
void RunCase(const Case& c) {
  SCOPED_TRACE(c.name);
  const std::vector<std::string> tool = Tool();
  e2e::TempDir dir;
  for (const auto& [name, content] : c.files) e2e::WriteFile(dir / name, content);
  // Taken before the run, so the expected state starts from the files as they were set up and an
  // input that the tool alters counts as a difference.
  FileMap expected = e2e::Snapshot(dir.path());
  // An entry of creates replaces the file of that name or adds a new one. A file that should
  // vanish cannot be expressed this way.
  for (const auto& [name, content] : c.creates) expected[name] = content;

  std::vector<std::string> command = tool;
  command.insert(command.end(), c.args.begin(), c.args.end());
  e2e::RunOptions options;
  options.cwd = dir.path();
  options.env = {{"LC_ALL", c.locale}};
  options.stdout_full = c.stdout_full;
  const e2e::RunResult result = e2e::Run(command, options);

  // Both sides pass through the same conversion, because the texts hold carriage returns, control
  // bytes and raw code page bytes such as 0x95.
  EXPECT_EQ(Printable(result.out), Printable(c.out));
  EXPECT_EQ(result.exit_code, c.exit_code);
  if (!e2e::UnderWine(tool)) {
    EXPECT_EQ(result.err, c.err) << "standard error holds only the failure that standard output could not take";
  }
  const FileMap actual = e2e::Snapshot(dir.path());
  e2e::ExpectFiles(expected, actual);
}

// Each case gets its own folder from RunCase, so the order of the cases does not matter and a
// failed one does not stop those after it.
void RunCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) RunCase(c);
}

// ---- One translation of each kind of slip --------------------------------------

const std::string kHead =
    "#define Main_SOpenFailed 65535\r\n"
    "#define Main_SNotFound 65534\r\n"
    "#define Main_SFolder 65533\r\n"
    "#define Dlg_SYes 65532\r\n"
    "#define Main_STitle 65531\r\n"
    "#define Main_SBare 65530\r\n"
    "#define Main_SLeft 65529\r\n"
    "STRINGTABLE\r\n"
    "BEGIN\r\n";

const std::string kDrc = kHead +
                         "\tMain_SOpenFailed,\t\"Cannot open %s: error %d\"\r\n"
                         "\tMain_SNotFound,\t\"File %s not found\"\r\n"
                         "\tMain_SFolder,\t\"Folder\"\r\n"
                         "\tDlg_SYes,\t\"&Yes\"\r\n"
                         "\tMain_STitle,\t\"Cash Ledger\"\r\n"
                         "\tMain_SBare,\tno text\r\n"
                         "\tMain_SLeft,\t\"Left alone\"\r\n"
                         "END\r\n";

// A comment first, so that the CSV lines are not the records' numbers.
const std::string kSlipsCsv =
    "; German, as sent back\r\n"
    "Main_SOpenFailed,Fehler %d: %s nicht offen\r\n"
    "Main_SNotFound,\"Datei \"\"%s\"\" nicht gefunden\"\r\n"
    "Main_SFolder,C:\\\r\n"
    "Dlg_SYes,Ja\r\n"
    "Main_STitle,Kassenbuch\r\n"
    "Main_SBare,100 % ohne \\\"Text\\\"\r\n";

// Four entries keep their original text because their translations are refused; Main_STitle and
// Main_SBare are replaced. The line of Main_SBare had no quotes and gets them from the merge,
// while the escaped quotes of its translation pass the check.
const std::string kSlipsMerged = kHead +
                                 "\tMain_SOpenFailed,\t\"Cannot open %s: error %d\"\r\n"
                                 "\tMain_SNotFound,\t\"File %s not found\"\r\n"
                                 "\tMain_SFolder,\t\"Folder\"\r\n"
                                 "\tDlg_SYes,\t\"&Yes\"\r\n"
                                 "\tMain_STitle,\t\"Kassenbuch\"\r\n"
                                 "\tMain_SBare,\t\"100 % ohne \\\"Text\\\"\"\r\n"
                                 "\tMain_SLeft,\t\"Left alone\"\r\n"
                                 "END\r\n";

const std::string kSlipsLog =
    "Refused translation of Main_SOpenFailed (format directives): the original holds %s %d, the translation %d %s; "
    "in CSV file 'de.csv' at line 2\r\n"
    "Refused translation of Main_SNotFound (string literal): the double quote at character 7 of the translation "
    "ends the text early: write it as \"\" or \\\"; in CSV file 'de.csv' at line 3\r\n"
    "Refused translation of Main_SFolder (string literal): the translation ends in a backslash, which would escape "
    "the closing quote; in CSV file 'de.csv' at line 4\r\n"
    "Refused translation of Dlg_SYes (accelerators): the original holds &Y, the translation no accelerator; "
    "in CSV file 'de.csv' at line 5\r\n"
    "No translation for Main_SLeft,\t\"Left alone\"\r\n";

// The same four entries written so that the check lets them through: indexes (%1:d, %0:s) allow
// the directives to change places, the inner quotes are escaped, the final backslash is doubled,
// and the accelerator is kept, though under another letter (&J for &Y).
const std::string kGoodCsv =
    "Main_SOpenFailed,%1:d: %0:s nicht offen\r\n"
    "Main_SNotFound,Datei \\\"%s\\\" nicht gefunden\r\n"
    "Main_SFolder,C:\\\\\r\n"
    "Dlg_SYes,&Ja\r\n";

// No entry is refused here, yet three of the seven lack a translation and stay as they were. That
// alone does not raise the exit status: the cases using this text expect 0.
const std::string kGoodMerged = kHead +
                                "\tMain_SOpenFailed,\t\"%1:d: %0:s nicht offen\"\r\n"
                                "\tMain_SNotFound,\t\"Datei \\\"%s\\\" nicht gefunden\"\r\n"
                                "\tMain_SFolder,\t\"C:\\\\\"\r\n"
                                "\tDlg_SYes,\t\"&Ja\"\r\n"
                                "\tMain_STitle,\t\"Cash Ledger\"\r\n"
                                "\tMain_SBare,\tno text\r\n"
                                "\tMain_SLeft,\t\"Left alone\"\r\n"
                                "END\r\n";
// A log line repeats the DRC line without its leading tab, so an entry without quotes, such as
// Main_SBare, appears just as it stands in the file.
const std::string kGoodLog =
    "No translation for Main_STitle,\t\"Cash Ledger\"\r\n"
    "No translation for Main_SBare,\tno text\r\n"
    "No translation for Main_SLeft,\t\"Left alone\"\r\n";

// Without /c every translation is written as it stands.
std::string Unchecked() {
  return kHead +
         "\tMain_SOpenFailed,\t\"Fehler %d: %s nicht offen\"\r\n"
         "\tMain_SNotFound,\t\"Datei \"%s\" nicht gefunden\"\r\n"
         "\tMain_SFolder,\t\"C:\\\"\r\n"
         "\tDlg_SYes,\t\"Ja\"\r\n"
         "\tMain_STitle,\t\"Kassenbuch\"\r\n"
         "\tMain_SBare,\t\"100 % ohne \\\"Text\\\"\"\r\n"
         "\tMain_SLeft,\t\"Left alone\"\r\n"
         "END\r\n";
}

// Exit status 2 means that the merge was written but at least one translation was refused. The
// first three cases differ only in spelling and place of the option and must give identical files.
// In the last case a file named c exists, but its translations must not be loaded: they would
// collide with those of de.csv.
TEST(LintomarCheckE2E, RefusesEachKindOfSlip) {
  const FileMap files = {{"de.csv", kSlipsCsv}, {"app.drc", kDrc}};
  RunCases({
      {"/c: each slip refused and reported, exit status 2", files, {"/c", "de.csv", "app.drc"}, "", 2,
       {{"app.drc.txt", kSlipsMerged}, {"errordrc.txt", kSlipsLog}}},
      {"-CHECK after the CSV file", files, {"de.csv", "-CHECK", "app.drc"}, "", 2,
       {{"app.drc.txt", kSlipsMerged}, {"errordrc.txt", kSlipsLog}}},
      {"the long form without a sign", files, {"check", "de.csv", "app.drc"}, "", 2,
       {{"app.drc.txt", kSlipsMerged}, {"errordrc.txt", kSlipsLog}}},
      {"without /c: written as today, exit status 0", files, {"de.csv", "app.drc"}, "", 0,
       {{"app.drc.txt", Unchecked()}, {"errordrc.txt", "No translation for Main_SLeft,\t\"Left alone\"\r\n"}}},
      {"all good: exit status 0", {{"de.csv", kGoodCsv}, {"app.drc", kDrc}}, {"/c", "de.csv", "app.drc"}, "", 0,
       {{"app.drc.txt", kGoodMerged}, {"errordrc.txt", kGoodLog}}},
      {"a file called c cannot be named: the option is taken",
       {{"c", kSlipsCsv}, {"de.csv", kGoodCsv}, {"app.drc", kDrc}}, {"c", "de.csv", "app.drc"}, "", 0,
       {{"app.drc.txt", kGoodMerged}, {"errordrc.txt", kGoodLog}}},
  });
}

// Runs the tool directly instead of through RunCase, whose Case has no field for standard input.
// The refusals still go to errordrc.txt, so standard output holds nothing but the merged text.
TEST(LintomarCheckE2E, MergedToStandardOutput) {
  // The DRC text from standard input: refused entries go out unchanged.
  const std::vector<std::string> tool = Tool();
  e2e::TempDir dir;
  e2e::WriteFile(dir / "de.csv", kSlipsCsv);
  std::vector<std::string> command = tool;
  // With one file name only, that name is the CSV file and the DRC text is read from standard
  // input.
  command.insert(command.end(), {"/c", "de.csv"});
  e2e::RunOptions options;
  options.cwd = dir.path();
  options.input = kDrc;
  options.env = {{"LC_ALL", "C"}};
  const e2e::RunResult result = e2e::Run(command, options);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(Printable(result.out), Printable(kSlipsMerged));
  EXPECT_EQ(Printable(e2e::ReadFile(dir / "errordrc.txt")), Printable(kSlipsLog));
}

// Checks how refusals count in the other modes. A refused entry is untranslated: of seven entries
// two are translated, so five are reported, four of them refused and one, Main_SLeft, without a
// translation. The same five make up the dictionary.
TEST(LintomarCheckE2E, StatisticsAndDictionary) {
  const FileMap files = {{"de.csv", kSlipsCsv}, {"app.drc", kDrc}};
  // The dictionary gives the refused entries back with their original texts.
  const std::string dictionary =
      "; Untranslated entries of 'app.drc'\r\n"
      "Main_SOpenFailed,Cannot open %s: error %d\r\n"
      "Main_SNotFound,File %s not found\r\n"
      "Main_SFolder,Folder\r\n"
      "Dlg_SYes,&Yes\r\n"
      "Main_SLeft,Left alone\r\n";
  // The part of the log before its first "No translation" line, which is the four refusals. With
  // /x the entries without a translation go into the dictionary and are not logged.
  const std::string refusals = kSlipsLog.substr(0, kSlipsLog.find("No translation"));
  // A failure after the refusals is a failure: status 1, not 2.
  Case full{"/s to a full standard output", files, {"/c", "/s", "de.csv", "app.drc"}, "", 1,
            {{"app.drc.txt", kSlipsMerged}, {"errordrc.txt", kSlipsLog}}};
  // Set by name, because the field lies behind locale, which the brace list above does not reach.
  // Both output files are still expected: they are in place before the statistics are written, and
  // the failed write changes only the exit status.
  full.stdout_full = true;
  full.err = "ERROR: Cannot write standard output: No space left on device\r\n";
  // The "translations refused" line belongs to /c and appears even when the number is 0; without
  // /c it must be absent. It follows the counts of a merge as well as those of a dictionary.
  RunCases({
      full,
      {"/s: refused entries are untranslated, then their number", files, {"/c", "/s", "de.csv", "app.drc"},
       "7 entries, 2 translated, 5 untranslated, 0 translations unused\r\n4 translations refused\r\n", 2,
       {{"app.drc.txt", kSlipsMerged}, {"errordrc.txt", kSlipsLog}}},
      {"/s without /c: no refused line", files, {"/s", "de.csv", "app.drc"},
       "7 entries, 6 translated, 1 untranslated, 0 translations unused\r\n", 0,
       {{"app.drc.txt", Unchecked()}, {"errordrc.txt", "No translation for Main_SLeft,\t\"Left alone\"\r\n"}}},
      {"/s all good: none refused", {{"de.csv", kGoodCsv}, {"app.drc", kDrc}}, {"/s", "/c", "de.csv", "app.drc"},
       "7 entries, 4 translated, 3 untranslated, 0 translations unused\r\n0 translations refused\r\n", 0,
       {{"app.drc.txt", kGoodMerged}, {"errordrc.txt", kGoodLog}}},
      {"/x with /c: refused entries go into the dictionary", files, {"/x", "/c", "de.csv", "app.drc"}, "", 2,
       {{"app.drc.csv", dictionary}, {"errordrc.txt", refusals}}},
      {"/x /s /c", files, {"/x", "/s", "/c", "de.csv", "app.drc"}, "5 dictionary entries, 0 left out\r\n"
                                                                   "4 translations refused\r\n",
       2, {{"app.drc.csv", dictionary}, {"errordrc.txt", refusals}}},
      {"/x without /c: translated entries stay out", files, {"/x", "de.csv", "app.drc"}, "", 0,
       {{"app.drc.csv", "; Untranslated entries of 'app.drc'\r\nMain_SLeft,Left alone\r\n"}, {"errordrc.txt", ""}}},
  });
}

TEST(LintomarCheckE2E, DoubleByteCodePage932) {
  // 0x95 0x5C is one character of code page 932 ("hyou"), its second byte
  // a backslash: before the closing quote it escapes nothing there.
  const FileMap files = {{"ja.csv", "Main_SFolder,\x95\x5C\r\n"},
                         {"app.drc", "STRINGTABLE\r\nBEGIN\r\n\tMain_SFolder,\t\"Table\"\r\nEND\r\n"}};
  // The DRC file has no entry left untranslated or refused here, so the error log is expected to
  // exist and be empty.
  Case japanese{"code page 932: not refused", files, {"/c", "ja.csv", "app.drc"}, "", 0,
                {{"app.drc.txt", "STRINGTABLE\r\nBEGIN\r\n\tMain_SFolder,\t\"\x95\x5C\"\r\nEND\r\n"},
                 {"errordrc.txt", ""}}};
  // Without this locale the same two bytes would be read as two characters, the second of them a
  // backslash, as the next case shows.
  japanese.locale = "ja_JP.UTF-8";
  RunCases({
      japanese,
      {"a single-byte code page: the last byte is a backslash", files, {"/c", "ja.csv", "app.drc"}, "", 2,
       {{"app.drc.txt", "STRINGTABLE\r\nBEGIN\r\n\tMain_SFolder,\t\"Table\"\r\nEND\r\n"},
        {"errordrc.txt", "Refused translation of Main_SFolder (string literal): the translation ends in a "
                         "backslash, which would escape the closing quote; in CSV file 'ja.csv' at line 1\r\n"}}},
  });
}

// ---- Bytes that break the entry line ----------------------------------------------

// A byte below 0x20 other than the tab (a carriage return, Ctrl+Z, ...) breaks
// the line of the resource script; the refusal names the byte and its
// character. A tab passes.
TEST(LintomarCheckE2E, ControlBytesAreRefused) {
  const std::string csv =
      "Main_STitle,Kassen\x1A" "buch\r\n"
      "Main_SFolder,Ord\rner\r\n"
      "Dlg_SYes,&Ja\x01\r\n"
      "Main_SNotFound,Datei %s\tnicht gefunden\r\n";
  // Main_SNotFound is the one translation taken over, tab included; the three with control bytes
  // leave the original text in place.
  const std::string merged = kHead +
                             "\tMain_SOpenFailed,\t\"Cannot open %s: error %d\"\r\n"
                             "\tMain_SNotFound,\t\"Datei %s\tnicht gefunden\"\r\n"
                             "\tMain_SFolder,\t\"Folder\"\r\n"
                             "\tDlg_SYes,\t\"&Yes\"\r\n"
                             "\tMain_STitle,\t\"Cash Ledger\"\r\n"
                             "\tMain_SBare,\tno text\r\n"
                             "\tMain_SLeft,\t\"Left alone\"\r\n"
                             "END\r\n";
  // Lines follow the order of the DRC file, which is why the CSV lines read 2, 3, 1. The position
  // counts from 1: "Ord" and "&Ja" have three characters before the bad byte (4), "Kassen" has six
  // (7).
  const std::string log =
      "No translation for Main_SOpenFailed,\t\"Cannot open %s: error %d\"\r\n"
      "Refused translation of Main_SFolder (string literal): the translation holds the control byte 0x0D at "
      "character 4; in CSV file 'de.csv' at line 2\r\n"
      "Refused translation of Dlg_SYes (string literal): the translation holds the control byte 0x01 at "
      "character 4; in CSV file 'de.csv' at line 3\r\n"
      "Refused translation of Main_STitle (string literal): the translation holds the control byte 0x1A at "
      "character 7; in CSV file 'de.csv' at line 1\r\n"
      "No translation for Main_SBare,\tno text\r\n"
      "No translation for Main_SLeft,\t\"Left alone\"\r\n";
  const FileMap files = {{"de.csv", csv}, {"app.drc", kDrc}};
  // The dictionary case cuts the three refusals out of log, from the first "Refused" up to the
  // line of Main_SBare. That entry has no translation in this CSV file, so it would belong in the
  // dictionary, but its text has no quotes and it is reported as left out instead.
  RunCases({
      {"/c: refused, exit status 2", files, {"/c", "de.csv", "app.drc"}, "", 2,
       {{"app.drc.txt", merged}, {"errordrc.txt", log}}},
      {"/x /c: the refused entries come back in the dictionary", files, {"/x", "/c", "de.csv", "app.drc"}, "", 2,
       {{"app.drc.csv", "; Untranslated entries of 'app.drc'\r\n"
                        "Main_SOpenFailed,Cannot open %s: error %d\r\n"
                        "Main_SFolder,Folder\r\n"
                        "Dlg_SYes,&Yes\r\n"
                        "Main_STitle,Cash Ledger\r\n"
                        "Main_SLeft,Left alone\r\n"},
        {"errordrc.txt", log.substr(log.find("Refused"), log.find("No translation for Main_SBare") - log.find("Refused")) +
                             "Left out of the dictionary: Main_SBare at line 15: the line is not a tab, the "
                             "identifier, a comma, a tab and the text in double quotes\r\n"}}},
      {"without /c: written as they stand", files, {"de.csv", "app.drc"}, "", 0,
       {{"app.drc.txt", kHead +
                            "\tMain_SOpenFailed,\t\"Cannot open %s: error %d\"\r\n"
                            "\tMain_SNotFound,\t\"Datei %s\tnicht gefunden\"\r\n"
                            "\tMain_SFolder,\t\"Ord\rner\"\r\n"
                            "\tDlg_SYes,\t\"&Ja\x01\"\r\n"
                            "\tMain_STitle,\t\"Kassen\x1A" "buch\"\r\n"
                            "\tMain_SBare,\tno text\r\n"
                            "\tMain_SLeft,\t\"Left alone\"\r\n"
                            "END\r\n"},
        {"errordrc.txt", "No translation for Main_SOpenFailed,\t\"Cannot open %s: error %d\"\r\n"
                         "No translation for Main_SBare,\tno text\r\n"
                         "No translation for Main_SLeft,\t\"Left alone\"\r\n"}}},
  });
}

// In code page 932 a translation that ends in the first byte of a
// double-byte character takes the closing quote as its second byte.
TEST(LintomarCheckE2E, LastLeadByteIsRefusedInCodePage932) {
  // Both translations keep the %s and the & of these texts, so the format and accelerator checks
  // pass and only the last byte decides.
  const std::string drc = "STRINGTABLE\r\nBEGIN\r\n\tMain_SOpen,\t\"&File %s\"\r\n\tMain_SView,\t\"&View\"\r\nEND\r\n";
  // Each translation ends in a byte that is harmful in one kind of code page only: 0x95 alone in
  // code page 932, 0x5C after 0x95 in a single-byte one.
  const FileMap files = {{"ja.csv", "Main_SOpen,&Datei %s\x95\r\nMain_SView,&\x95\x5C\r\n"}, {"app.drc", drc}};
  const std::string refusal =
      "Refused translation of Main_SOpen (string literal): the translation ends in the first byte of a double-byte "
      "character, which would take the closing quote as its second; in CSV file 'ja.csv' at line 1\r\n";
  // Main_SOpen keeps its original; Main_SView is taken over, since 0x95 0x5C is one whole
  // character there.
  const std::string checked = "STRINGTABLE\r\nBEGIN\r\n\tMain_SOpen,\t\"&File %s\"\r\n\tMain_SView,\t\"&\x95\x5C\"\r\nEND\r\n";
  Case refused{"/c in code page 932: refused, exit status 2", files, {"/c", "ja.csv", "app.drc"}, "", 2,
               {{"app.drc.txt", checked}, {"errordrc.txt", refusal}}};
  refused.locale = "ja_JP.UTF-8";
  Case unchecked{"without /c: written as it stands", files, {"ja.csv", "app.drc"}, "", 0,
                 {{"app.drc.txt", "STRINGTABLE\r\nBEGIN\r\n\tMain_SOpen,\t\"&Datei %s\x95\"\r\n"
                                  "\tMain_SView,\t\"&\x95\x5C\"\r\nEND\r\n"},
                  {"errordrc.txt", ""}}};
  unchecked.locale = "ja_JP.UTF-8";
  RunCases({
      refused,
      unchecked,
      {"a single-byte code page: 0x95 is a character", files, {"/c", "ja.csv", "app.drc"}, "", 2,
       {{"app.drc.txt", "STRINGTABLE\r\nBEGIN\r\n\tMain_SOpen,\t\"&Datei %s\x95\"\r\n\tMain_SView,\t\"&View\"\r\nEND\r\n"},
        {"errordrc.txt", "Refused translation of Main_SView (string literal): the translation ends in a backslash, "
                         "which would escape the closing quote; in CSV file 'ja.csv' at line 2\r\n"}}},
  });
}

// ---- No false alarms on what compilers write ------------------------------------

// The layout of later compilers (a comment block, defines, the string table
// and the bound files after END), with texts of the kind their run-time
// library holds: format strings with escapes, precision and indexes, a
// literal percent sign, accelerators and a literal ampersand.
const std::string kLaterDrc =
    "/* VER185\r\n"
    "  Generated by the Pascal compiler\r\n"
    "  because -GD or --drc was supplied to the compiler.\r\n"
    "\r\n"
    "  This file contains compiler-generated resources that\r\n"
    "  were bound to the executable.\r\n"
    "*/\r\n"
    "\r\n"
    "#define SysConst_SInvalidVarOp 65200\r\n"
    "#define SysConst_SFOpenError 65201\r\n"
    "#define SysConst_SAccessViolation 65202\r\n"
    "#define SysConst_SListIndex 65203\r\n"
    "#define SysConst_SInvalidFormat 65204\r\n"
    "#define SysConst_SArgIndex 65205\r\n"
    "#define Consts_SMsgDlgYes 65206\r\n"
    "#define Consts_SMsgDlgNo 65207\r\n"
    "#define Consts_SMsgDlgAbort 65208\r\n"
    "#define Consts_SPercent 65209\r\n"
    "#define Consts_SAmp 65210\r\n"
    "#define Consts_SWidth 65211\r\n"
    "#define Consts_SPath 65212\r\n"
    "#define Consts_SQuoted 65213\r\n"
    "STRINGTABLE\r\n"
    "BEGIN\r\n"
    "\tSysConst_SInvalidVarOp,\t\"Invalid variant operation (%s%.8x)\\n%s\"\r\n"
    "\tSysConst_SFOpenError,\t\"Cannot open file \\\"%s\\\". %s\"\r\n"
    "\tSysConst_SAccessViolation,\t\"Access violation at address %p in module '%s'. %s of address %p\"\r\n"
    "\tSysConst_SListIndex,\t\"List index out of bounds (%d)\"\r\n"
    "\tSysConst_SInvalidFormat,\t\"Format '%s' invalid or incompatible with argument\"\r\n"
    "\tSysConst_SArgIndex,\t\"%1:s is not valid for %0:s\"\r\n"
    "\tConsts_SMsgDlgYes,\t\"&Yes\"\r\n"
    "\tConsts_SMsgDlgNo,\t\"&No\"\r\n"
    "\tConsts_SMsgDlgAbort,\t\"&Abort\"\r\n"
    "\tConsts_SPercent,\t\"%d%% done\"\r\n"
    "\tConsts_SAmp,\t\"Save && E&xit\"\r\n"
    "\tConsts_SWidth,\t\"%-10s%*.*f\"\r\n"
    "\tConsts_SPath,\t\"c:\\\\program files\\\\\"\r\n"
    "\tConsts_SQuoted,\t\"Say \"\"%s\"\"\"\r\n"
    "END\r\n"
    "\r\n"
    "/* c:\\program files\\studio\\lib\\Controls.res */\r\n";

// Each entry's own text as its translation, written as a CSV field.
std::string IdentityCsv(const std::string& drc) {
  std::string csv;
  size_t at = 0;
  // An entry is recognised by a line break followed by a tab, which skips the comment block, the
  // defines and END. Each such line must hold a comma and a quoted text, as the positions below
  // are not checked.
  while ((at = drc.find("\r\n\t", at)) != std::string::npos) {
    // Steps over the line break and the tab to the identifier. The break that ends this entry lies
    // further on, so the next search finds the entry after it.
    at += 3;
    const size_t comma = drc.find(',', at);
    const size_t open = drc.find('"', comma) + 1;
    // The last quote of the line closes the text; quotes inside it, as in "Say ""%s""", stay part
    // of it.
    const size_t close = drc.rfind('"', drc.find("\r\n", open));
    std::string field = "\"";
    for (const char c : drc.substr(open, close - open)) {
      // A quote is doubled for the CSV field, so the two quotes before %s in that text become four
      // and come back as two when the file is loaded.
      if (c == '"') field += '"';
      field += c;
    }
    csv += drc.substr(at, comma - at) + "," + field + "\"\r\n";
  }
  return csv;
}

TEST(LintomarCheckE2E, NothingRefusedWhereEachTranslationIsItsOriginal) {
  const std::string csv = IdentityCsv(kLaterDrc);
  // Guards the helper: kLaterDrc has 14 entries and each gives one CSV line. ASSERT stops the test
  // here, because with records missing the comparison below would say nothing about false
  // refusals.
  ASSERT_EQ(std::count(csv.begin(), csv.end(), '\n'), 14);
  // The number 5 is the length of "END" with its line break, so the expected text joins everything
  // up to there to the comment on the bound file.
  RunCases({
      {"the later compilers' layout and texts", {{"same.csv", csv}, {"app.drc", kLaterDrc}},
       {"/c", "/s", "same.csv", "app.drc"},
       "14 entries, 14 translated, 0 untranslated, 0 translations unused\r\n0 translations refused\r\n", 0,
       // Merged unchanged, but for the blank line of the body, which a merge drops.
       {{"app.drc.txt", kLaterDrc.substr(0, kLaterDrc.find("END\r\n") + 5) + kLaterDrc.substr(kLaterDrc.find("/* c:"))},
        {"errordrc.txt", ""}}},
  });
}

}  // namespace
