// End-to-end tests of the merge tool with the CSV files that spreadsheet
// programs write in every locale: semicolon and tab lists, UTF-8 with and
// without the mark, the dictionary for them, the warnings on standard error,
// and statistics that stay off a merged text on standard output. Each case
// runs the tool in a fresh folder and compares standard output, standard
// error, the exit status and every file of the folder, byte for byte.
//
// The tool to run is taken from LINTOMAR_CMD (for example
// "wine path/lintomar.exe"), else the one built here.
#include <gtest/gtest.h>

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

// One run of the tool and what it must leave behind. The setters return the object itself, so a
// case is written as one chained expression, and the finished chain is copied into the vector for
// RunCases. What a case leaves out is still checked at its default: nothing on standard output or
// standard error, exit status 0 and a folder that stays as Files filled it.
struct Case {
  explicit Case(std::string n) : name(std::move(n)) {}
  Case& Files(FileMap f) { files = std::move(f); return *this; }
  Case& Args(std::vector<std::string> a) { args = std::move(a); return *this; }
  Case& Input(std::string i) { input = std::move(i); return *this; }
  Case& Out(std::string o) { out = std::move(o); return *this; }
  Case& Err(std::string e) { err = std::move(e); return *this; }
  Case& Exit(int e) { exit_code = e; return *this; }
  // Replaces the map rather than adding to it, so a second call in one chain drops what the first
  // one gave. A name with an empty text, such as {"errordrc.txt", ""}, means that the file must be
  // there and be empty; a file that must not appear is simply not named.
  Case& Creates(FileMap c) { creates = std::move(c); return *this; }
  Case& CodePage932() { locale = "ja_JP.UTF-8"; return *this; }
  // Run through a shell with this redirection after the command, e.g.
  // "2>&1": standard error into standard output, in the order written.
  Case& Redirect(std::string r) { redirect = std::move(r); return *this; }

  // Shown with a failed check through SCOPED_TRACE. The cases share the checks in RunCase, so the
  // name is what tells a reader which of them failed.
  std::string name;
  FileMap files;
  std::vector<std::string> args;
  // The input is handed to the tool's standard input; out and err are the exact bytes expected.
  // With a redirection of "2>&1" both streams arrive in out and err stays empty; with
  // "2>/dev/full" what the tool writes to standard error is lost, and err stays empty too.
  std::string input, out, err;
  int exit_code = 0;
  FileMap creates;  // files new or changed afterwards; every other one stays as it was
  std::string locale = "C";  // code page 1252; ja_JP.UTF-8 gives 932 (also under Wine)
  // Pasted unquoted into the text of a shell command, so it must be valid shell syntax. Empty
  // means that the tool is started directly, without a shell.
  std::string redirect;
};

// The command comes as a list of words, since a value such as the one with wine holds the runner
// and the program. RunCase puts the list before the arguments of the case, and also needs it to
// tell whether the run is under Wine.
std::vector<std::string> Tool() { return e2e::ToolCommand("LINTOMAR_CMD", LINTOMAR_BIN); }

// Standard error without the lines that Wine itself may write there.
std::string ToolsOwnLines(const std::string& err, bool under_wine) {
  // A native run is compared unfiltered, so a stray line that looks like one of Wine's still fails
  // the case there.
  if (!under_wine) return err;
  std::string kept;
  size_t start = 0;
  // Cuts the text into lines that keep their line ends, so that the lines kept join up to the very
  // bytes the tool wrote. In "wine: x\nWARNING: y\r\n" the first line runs from 0 to 8 and is
  // dropped, and the rest is kept with its \r\n. A last line without a line feed ends at
  // err.size(), which also ends the loop.
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    end = end == std::string::npos ? err.size() : end + 1;
    const std::string line = err.substr(start, end - start);
    const bool wine = line.rfind("wine:", 0) == 0 || line.find(":fixme:") != std::string::npos ||
                      line.find(":err:") != std::string::npos;
    if (!wine) kept += line;
    start = end;
  }
  return kept;
}

// Fills a folder, works out what it must look like afterwards, runs the tool in it and compares.
// The checks are EXPECT and not ASSERT, so one run reports a wrong stream, a wrong status and a
// wrong file together, and the cases after it still run.
void RunCase(const Case& c) {
  SCOPED_TRACE(c.name);
  const std::vector<std::string> tool = Tool();
  e2e::TempDir dir;
  for (const auto& [name, content] : c.files) e2e::WriteFile(dir / name, content);
  // Taken before the run, so it holds the input files as they really are on disk. The entries of
  // creates are then laid over it and may replace a file that was there, such as an old
  // app.drc.txt. Whatever is not laid over must come out unchanged, which is how a case shows that
  // a failed run kept the earlier outputs.
  FileMap expected = e2e::Snapshot(dir.path());
  for (const auto& [name, content] : c.creates) expected[name] = content;

  std::vector<std::string> command;
  // The word after the script becomes $0, so "sh" fills that place and the tool with its arguments
  // becomes "$@". The quotes around "$@" keep arguments such as ";" and "|" plain words, where the
  // shell would otherwise see separators and pipes. With exec the tool takes the place of the
  // shell, so the exit status is the tool's own.
  if (!c.redirect.empty()) command = {"/bin/sh", "-c", "exec \"$@\" " + c.redirect, "sh"};
  command.insert(command.end(), tool.begin(), tool.end());
  command.insert(command.end(), c.args.begin(), c.args.end());
  e2e::RunOptions options;
  options.cwd = dir.path();
  options.input = c.input;
  // LC_ALL outranks LANG and the other LC_ variables, so the code page of a case does not depend
  // on the locale of the machine that runs the tests.
  options.env = {{"LC_ALL", c.locale}};
  const e2e::RunResult result = e2e::Run(command, options);

  // Expected and actual text go through the same Printable, as they hold code page bytes and
  // carriage returns that would be hard to read in a failure message.
  EXPECT_EQ(Printable(result.out), Printable(c.out)) << "standard output";
  EXPECT_EQ(Printable(ToolsOwnLines(result.err, e2e::UnderWine(tool))), Printable(c.err)) << "standard error";
  EXPECT_EQ(result.exit_code, c.exit_code);
  // Has to follow the run and come while the folder still exists. It is compared whole with
  // expected, so a file the tool made without being told to shows up as well as a missing one.
  const FileMap actual = e2e::Snapshot(dir.path());
  e2e::ExpectFiles(expected, actual);
}

// The cases run in order, each in a folder of its own, so none can use the output of the one
// before. That is why the "read back" cases below give the dictionary as an input file instead of
// taking the one just written.
void RunCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) RunCase(c);
}

// The three bytes of U+FEFF in UTF-8. It is put before the text of an input file and, for
// dictionaries made with /u, before the expected output.
const std::string kMark = "\xEF\xBB\xBF";

// Warnings end in \r\n as the tool's other lines do. The callers add warnings and errors together
// with +, in the order in which the tool must write them.
std::string Warning(const std::string& text) { return "WARNING: " + text + "\r\n"; }
// The word is the separator as it is typed after /sep, so a tab is passed as "tab" and not as the
// character. It names the separator that the file seems to use, not the one it was read with.
std::string SeparatorWarning(const std::string& file, const std::string& word) {
  return Warning("CSV file '" + file + "' looks separated otherwise: /sep " + word +
                 " before its name splits its lines there");
}
// Expected for a file that has bytes above 127, is valid UTF-8 to its end, has no mark and was
// read without /u. The pure ASCII lists in the cases bring no such warning.
std::string Utf8Warning(const std::string& file) {
  return Warning("CSV file '" + file +
                 "' reads as UTF-8 without a mark and was read as ANSI bytes; /u before its name reads it as UTF-8");
}

// ---- The DRC of the cases ------------------------------------------------------

const std::string kHead =
    "#define MainUnit_SAppTitle 65535\r\n#define MainUnit_SSaveChanges 65534\r\n"
    "#define MainUnit_SDeleteEntry 65533\r\n#define AboutUnit_SVersion 65532\r\n#define ReportUnit_STotal 65531\r\n"
    "STRINGTABLE\r\nBEGIN\r\n";
// Five entries, with a double quote inside a text written twice, as resource scripts do. The
// German lists below translate four of them and leave out ReportUnit_STotal. The constants build
// on one another and are set up in the order they stand in, so this one must stay below kHead.
const std::string kDrc = kHead +
                         "\tMainUnit_SAppTitle,\t\"Cash Ledger\"\r\n"
                         "\tMainUnit_SSaveChanges,\t\"Save changes to %s?\"\r\n"
                         "\tMainUnit_SDeleteEntry,\t\"Delete the entry \"\"%s\"\"?\"\r\n"
                         "\tAboutUnit_SVersion,\t\"Cash Ledger, version %s\"\r\n"
                         "\tReportUnit_STotal,\t\"Total\"\r\n"
                         "END\r\n";
// The German translation merged, in code page 1252.
const std::string kMerged = kHead +
                            "\tMainUnit_SAppTitle,\t\"Kassenbuch\"\r\n"
                            "\tMainUnit_SSaveChanges,\t\"\xC4nderungen an %s speichern; jetzt?\"\r\n"
                            "\tMainUnit_SDeleteEntry,\t\"Den Eintrag \"\"%s\"\" l\xF6schen?\"\r\n"
                            "\tAboutUnit_SVersion,\t\"Kassenbuch, Version %s\"\r\n"
                            "\tReportUnit_STotal,\t\"Total\"\r\n"
                            "END\r\n";
// A log line repeats the entry from its identifier on, without the tab that starts its line in the
// DRC text.
const std::string kLog = "No translation for ReportUnit_STotal,\t\"Total\"\r\n";
// The log of a run in which no entry found a translation, in the order of the DRC text. It ends
// with kLog, which must therefore be defined above it.
const std::string kUntranslatedLog =
    "No translation for MainUnit_SAppTitle,\t\"Cash Ledger\"\r\n"
    "No translation for MainUnit_SSaveChanges,\t\"Save changes to %s?\"\r\n"
    "No translation for MainUnit_SDeleteEntry,\t\"Delete the entry \"\"%s\"\"?\"\r\n"
    "No translation for AboutUnit_SVersion,\t\"Cash Ledger, version %s\"\r\n" +
    kLog;

// The German translations as a spreadsheet program of a semicolon locale
// saves them: a field is quoted only when it holds the separator or a double
// quote (the quotes of the resource script doubled once more), so the
// translation with a comma is not. In ANSI (code page 1252) and as UTF-8.
const std::string kGermanSemicolonAnsi =
    "MainUnit_SAppTitle;Kassenbuch\r\n"
    "MainUnit_SSaveChanges;\"\xC4nderungen an %s speichern; jetzt?\"\r\n"
    "MainUnit_SDeleteEntry;\"Den Eintrag \"\"\"\"%s\"\"\"\" l\xF6schen?\"\r\n"
    "AboutUnit_SVersion;Kassenbuch, Version %s\r\n";
// Differs from the ANSI text in the two umlauts alone: C4 becomes C3 84 and F6 becomes C3 B6. In
// both lists the four quotes before %s are halved to two when the CSV field is read, and those two
// go into the resource script unchanged, where they stand for one quote.
const std::string kGermanSemicolonUtf8 =
    "MainUnit_SAppTitle;Kassenbuch\r\n"
    "MainUnit_SSaveChanges;\"\xC3\x84nderungen an %s speichern; jetzt?\"\r\n"
    "MainUnit_SDeleteEntry;\"Den Eintrag \"\"\"\"%s\"\"\"\" l\xC3\xB6schen?\"\r\n"
    "AboutUnit_SVersion;Kassenbuch, Version %s\r\n";
// Without /sep the only record is the line with the comma, under a strange
// identifier: the run translates nothing.
const std::string kStrayIdentifierLog = kUntranslatedLog;

// A wrong separator can end in two ways. The semicolon list read at commas still gives one record,
// "AboutUnit_SVersion;Kassenbuch", so the run goes on, translates nothing and exits with 0. The
// comma list read at semicolons gives no record at all, so the run stops with exit status 1 and
// creates nothing. The warning appears in both.
TEST(SpreadsheetE2E, SemicolonFilesOfAGermanSpreadsheet) {
  // The two lists must give the same kMerged, since the merged text is in code page 1252 whatever
  // the list was written in.
  const FileMap ansi = {{"de.csv", kGermanSemicolonAnsi}, {"app.drc", kDrc}};
  const FileMap utf8 = {{"de.csv", kMark + kGermanSemicolonUtf8}, {"app.drc", kDrc}};
  RunCases({
      Case("ANSI, /sep ;").Files(ansi).Args({"/sep", ";", "de.csv", "app.drc"})
          .Creates({{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}),
      Case("UTF-8 with the mark, /SEP ; in capitals and with -").Files(utf8).Args({"-SEP", ";", "de.csv", "app.drc"})
          .Creates({{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}),
      Case("ANSI without /sep: nothing translated, and a warning").Files(ansi).Args({"de.csv", "app.drc"})
          .Err(SeparatorWarning("de.csv", ";"))
          .Creates({{"app.drc.txt", kDrc}, {"errordrc.txt", kStrayIdentifierLog}}),
      Case("UTF-8 with the mark without /sep: the same warning").Files(utf8).Args({"de.csv", "app.drc"})
          .Err(SeparatorWarning("de.csv", ";"))
          .Creates({{"app.drc.txt", kDrc}, {"errordrc.txt", kStrayIdentifierLog}}),
      Case("/sep holds for the files after it: the comma file before it is read at commas")
          .Files({{"a.csv", "MainUnit_SAppTitle,Kassenbuch\r\n"},
                  {"b.csv", "ReportUnit_STotal;Summe\r\nAboutUnit_SVersion;\"Version %s; neu\"\r\n"},
                  {"app.drc", kDrc}})
          .Args({"a.csv", "/sep", ";", "b.csv", "app.drc"})
          .Creates({{"app.drc.txt", kHead +
                                        "\tMainUnit_SAppTitle,\t\"Kassenbuch\"\r\n"
                                        "\tMainUnit_SSaveChanges,\t\"Save changes to %s?\"\r\n"
                                        "\tMainUnit_SDeleteEntry,\t\"Delete the entry \"\"%s\"\"?\"\r\n"
                                        "\tAboutUnit_SVersion,\t\"Version %s; neu\"\r\n"
                                        "\tReportUnit_STotal,\t\"Summe\"\r\n"
                                        "END\r\n"},
                    {"errordrc.txt",
                     "No translation for MainUnit_SSaveChanges,\t\"Save changes to %s?\"\r\n"
                     "No translation for MainUnit_SDeleteEntry,\t\"Delete the entry \"\"%s\"\"?\"\r\n"}}),
      Case("a comma file read at semicolons: the warning names the comma")
          .Files({{"de.csv", "MainUnit_SAppTitle,Kassenbuch\r\nReportUnit_STotal,Summe\r\n"}, {"app.drc", kDrc}})
          .Args({"/sep", ";", "de.csv", "app.drc"})
          .Err(SeparatorWarning("de.csv", ","))
          .Out("ERROR: No translations\r\n")
          .Exit(1),
  });
}

TEST(SpreadsheetE2E, TabSeparatedFiles) {
  // The same four translations as in the semicolon lists, so kMerged is expected again. The text
  // with the semicolon keeps quotes that a tab list does not need, and the reader must take them
  // off all the same.
  const std::string tsv =
      "MainUnit_SAppTitle\tKassenbuch\r\n"
      "MainUnit_SSaveChanges\t\"\xC4nderungen an %s speichern; jetzt?\"\r\n"
      "MainUnit_SDeleteEntry\t\"Den Eintrag \"\"\"\"%s\"\"\"\" l\xF6schen?\"\r\n"
      "AboutUnit_SVersion\tKassenbuch, Version %s\r\n";
  // The name ends in .txt, and the separator is still not guessed from that: without /sep the list
  // is read at commas and brings the warning.
  const FileMap files = {{"de.txt", tsv}, {"app.drc", kDrc}};
  RunCases({
      Case("/sep tab").Files(files).Args({"/sep", "tab", "de.txt", "app.drc"})
          .Creates({{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}),
      Case("/sep TAB").Files(files).Args({"/sep", "TAB", "de.txt", "app.drc"})
          .Creates({{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}),
      // The line with a comma gives a record under the identifier
      // "AboutUnit_SVersion\tKassenbuch"; the warning counts the first
      // separator of each line.
      Case("without /sep: a warning that names tab").Files(files).Args({"de.txt", "app.drc"})
          .Err(SeparatorWarning("de.txt", "tab"))
          .Creates({{"app.drc.txt", kDrc}, {"errordrc.txt", kUntranslatedLog}}),
  });
}

// No case here names a file in Creates, so app.drc.txt and errordrc.txt must still hold "keep"
// afterwards. The value of /sep has to be checked before an output is opened, since opening one
// for writing would already empty it.
TEST(SpreadsheetE2E, BadSeparatorFailsBeforeAnythingIsCreated) {
  const FileMap files = {{"de.csv", kGermanSemicolonAnsi}, {"app.drc", kDrc}, {"app.drc.txt", "keep"},
                         {"errordrc.txt", "keep"}};
  // In the last case de.csv is loaded before the bad value is met, so its warning comes first. As
  // /sep takes "app.drc" for its value, no DRC file is named, and the error is expected on
  // standard error; in the first two cases, which do name one, it is expected on standard output.
  RunCases({
      Case("a bar").Files(files).Args({"/sep", "|", "de.csv", "app.drc"})
          .Out("ERROR: '|' is not a valid list separator (give ',', ';' or 'tab')\r\n").Exit(1),
      Case("a word").Files(files).Args({"/sep", "semicolon", "de.csv", "app.drc"})
          .Out("ERROR: 'semicolon' is not a valid list separator (give ',', ';' or 'tab')\r\n").Exit(1),
      Case("the parameter after /sep is its value whatever it is").Files(files).Args({"de.csv", "/sep", "app.drc"})
          .Err(SeparatorWarning("de.csv", ";") +
               "ERROR: 'app.drc' is not a valid list separator (give ',', ';' or 'tab')\r\n").Exit(1),
  });
}

// Online spreadsheets download CSV as UTF-8 without the mark.
TEST(SpreadsheetE2E, Utf8WithoutTheMark) {
  // The smallest DRC text for these cases: two entries and no defines, so the STRINGTABLE line is
  // the first one.
  const std::string abc = "STRINGTABLE\r\nBEGIN\r\n\tA,\t\"a\"\r\n\tB,\t\"b\"\r\nEND\r\n";
  // The literal is split before "e" because a hex escape runs on over all hex digits that follow,
  // and \x9Fe would be one escape too large for a char. The same split is needed after \xDF and
  // before the A of the UTF-16 text. The second text is quoted for its comma.
  const std::string de = "A,Kassenbuch \xC3\xA4\xC3\xB6\r\nB,\"Gr\xC3\xBC\xC3\x9F" "e, bis bald\"\r\n";
  // te su to, kan ji: UTF-8 and code page 932
  const std::string ja = "A,\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\r\nB,\xE6\xBC\xA2\xE5\xAD\x97\r\n";
  // Builds the frame of abc around two texts. They are put in as raw bytes, without doubling
  // quotes or converting, so a case writes exactly what the code page must give.
  auto merged = [](const std::string& a, const std::string& b) {
    return "STRINGTABLE\r\nBEGIN\r\n\tA,\t\"" + a + "\"\r\n\tB,\t\"" + b + "\"\r\nEND\r\n";
  };
  // With /u the bytes C3 A4 C3 B6 become E4 F6; without it they are copied as four characters.
  // Validity is judged for the whole file: one E4 alone on the last line makes it ANSI without a
  // warning, while under /u such a byte is an error that names its line. The UTF-16 text is given
  // its length of 8, as it holds zero bytes at which a plain literal would end. Where one file
  // earns both warnings, the one about UTF-8 comes first.
  RunCases({
      Case("code page 1252 with /u: converted").Files({{"de.csv", de}, {"app.drc", abc}})
          .Args({"/u", "de.csv", "app.drc"})
          .Creates({{"app.drc.txt", merged("Kassenbuch \xE4\xF6", "Gr\xFC\xDF" "e, bis bald")}, {"errordrc.txt", ""}}),
      Case("code page 1252 with /utf8, the long form").Files({{"de.csv", de}, {"app.drc", abc}})
          .Args({"-UTF8", "de.csv", "app.drc"})
          .Creates({{"app.drc.txt", merged("Kassenbuch \xE4\xF6", "Gr\xFC\xDF" "e, bis bald")}, {"errordrc.txt", ""}}),
      Case("code page 1252 without /u: the bytes as they are, and a warning").Files({{"de.csv", de}, {"app.drc", abc}})
          .Args({"de.csv", "app.drc"})
          .Err(Utf8Warning("de.csv"))
          .Creates({{"app.drc.txt", merged("Kassenbuch \xC3\xA4\xC3\xB6", "Gr\xC3\xBC\xC3\x9F" "e, bis bald")},
                    {"errordrc.txt", ""}}),
      Case("code page 932 with /u: double-byte characters").Files({{"ja.csv", ja}, {"app.drc", abc}})
          .Args({"/u", "ja.csv", "app.drc"}).CodePage932()
          .Creates({{"app.drc.txt", merged("\x83\x65\x83\x58\x83\x67", "\x8A\xBF\x8E\x9A")}, {"errordrc.txt", ""}}),
      Case("code page 932 without /u: the bytes as they are, and a warning").Files({{"ja.csv", ja}, {"app.drc", abc}})
          .Args({"ja.csv", "app.drc"}).CodePage932()
          .Err(Utf8Warning("ja.csv"))
          .Creates({{"app.drc.txt", merged("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "\xE6\xBC\xA2\xE5\xAD\x97")},
                    {"errordrc.txt", ""}}),
      Case("/u holds for the files after it; a marked file is read by its mark; a file read as UTF-8 is not warned of")
          .Files({{"a.csv", "A,\xC3\xA4\r\n"}, {"b.csv", kMark + "B,\xC3\xB6\r\n"}, {"app.drc", abc}})
          .Args({"a.csv", "/u", "b.csv", "app.drc"})
          .Err(Utf8Warning("a.csv"))
          .Creates({{"app.drc.txt", merged("\xC3\xA4", "\xF6")}, {"errordrc.txt", ""}}),
      Case("with /u, an ANSI file fails as not valid UTF-8; outputs kept")
          .Files({{"de.csv", "A,a\r\nB,Gr\xFC\xDF" "e\r\n"}, {"app.drc", abc}, {"app.drc.txt", "keep"}})
          .Args({"/u", "de.csv", "app.drc"})
          .Out("ERROR: Cannot read 'de.csv' at line 2: not valid UTF-8\r\n").Exit(1),
      Case("with /u, a UTF-16 file is still refused")
          .Files({{"de.csv", std::string("\xFF\xFE" "A\0,\0a\0", 8)}, {"app.drc", abc}})
          .Args({"/u", "de.csv", "app.drc"})
          .Out("ERROR: Cannot read 'de.csv': UTF-16 files are not read (save as ANSI or UTF-8)\r\n").Exit(1),
      Case("a file valid as UTF-8 only up to its last line is not warned of")
          .Files({{"de.csv", "A,\xC3\xA4\r\nB,\xE4\r\n"}, {"app.drc", abc}})
          .Args({"de.csv", "app.drc"})
          .Creates({{"app.drc.txt", merged("\xC3\xA4", "\xE4")}, {"errordrc.txt", ""}}),
      Case("both warnings for one file: a semicolon file in UTF-8 without the mark")
          .Files({{"de.csv", "A;\xC3\xA4\r\nB;\xC3\xB6\r\n"}, {"app.drc", abc}})
          .Args({"de.csv", "app.drc"})
          .Err(Utf8Warning("de.csv") + SeparatorWarning("de.csv", ";"))
          .Out("ERROR: No translations\r\n").Exit(1),
  });
}

// ---- The dictionary for spreadsheets ------------------------------------------

TEST(SpreadsheetE2E, DictionaryForASemicolonLocaleInUtf8) {
  // The entries bring one difficulty each: a semicolon, double quotes with a comma, a comma alone,
  // and an identifier that starts with a semicolon. Byte 80 is the euro sign in code page 1252,
  // which UTF-8 writes as E2 82 AC, so a plain copy of the byte value as a code point would be
  // noticed.
  const std::string drc =
      "#define A_SOne 1\r\nSTRINGTABLE\r\nBEGIN\r\n"
      "\tA_SOne,\t\"Gr\xFC\xDF" "e; bis bald\"\r\n"
      "\tA_STwo,\t\"Say \"\"hi\"\", Bob\"\r\n"
      "\tA_SThree,\t\"x, y\"\r\n"
      "\t;A_SFour,\t\"\x80 5\"\r\n"
      "END\r\n";
  // Starts with a bare semicolon, also in a dictionary separated at semicolons. The identifier
  // ";A_SFour" is put in quotes in the dictionaries below, even in the one with tabs, which tells
  // its line from a heading like this one.
  const std::string heading = "; Untranslated entries of 'app.drc'\r\n";
  // Quotes depend on the separator in use: "x, y" stands bare here, while the text with the
  // semicolon is quoted. The two quotes on each side of hi are doubled to four, so that reading
  // the field back gives the two that the resource script needs.
  const std::string semicolon_utf8 = kMark + heading +
                                     "A_SOne;\"Gr\xC3\xBC\xC3\x9F" "e; bis bald\"\r\n"
                                     "A_STwo;\"Say \"\"\"\"hi\"\"\"\", Bob\"\r\n"
                                     "A_SThree;x, y\r\n"
                                     "\";A_SFour\";\xE2\x82\xAC 5\r\n";
  const std::string semicolon_ansi = heading +
                                     "A_SOne;\"Gr\xFC\xDF" "e; bis bald\"\r\n"
                                     "A_STwo;\"Say \"\"\"\"hi\"\"\"\", Bob\"\r\n"
                                     "A_SThree;x, y\r\n"
                                     "\";A_SFour\";\x80 5\r\n";
  // With tabs the first text loses its quotes, as its semicolon no longer separates anything. The
  // second keeps them because it holds double quotes itself.
  const std::string tab_ansi = heading +
                               "A_SOne\tGr\xFC\xDF" "e; bis bald\r\n"
                               "A_STwo\t\"Say \"\"\"\"hi\"\"\"\", Bob\"\r\n"
                               "A_SThree\tx, y\r\n"
                               "\";A_SFour\"\t\x80 5\r\n";
  const FileMap drc_only = {{"app.drc", drc}};
  // With /x the dictionary is created in place of app.drc.txt. In the case with two /sep, A_SThree
  // is translated by de.csv and so is missing from the dictionary. The read back cases prove a
  // full round trip: the merged text equals drc byte for byte, and the empty errordrc.txt shows
  // that each entry found its line in the dictionary.
  RunCases({
      Case("/x /u /sep ;: UTF-8 with the mark, at semicolons").Files(drc_only).Args({"/x", "/u", "/sep", ";", "app.drc"})
          .Creates({{"app.drc.csv", semicolon_utf8}, {"errordrc.txt", ""}}),
      Case("/x /sep ;: ANSI at semicolons").Files(drc_only).Args({"/x", "/sep", ";", "app.drc"})
          .Creates({{"app.drc.csv", semicolon_ansi}, {"errordrc.txt", ""}}),
      Case("/x /sep tab").Files(drc_only).Args({"/x", "/sep", "tab", "app.drc"})
          .Creates({{"app.drc.csv", tab_ansi}, {"errordrc.txt", ""}}),
      Case("the dictionary takes the last /sep; the CSV file the one before it")
          .Files({{"de.csv", "A_SThree;drei\r\n"}, {"app.drc", drc}})
          .Args({"/sep", ";", "de.csv", "/sep", "tab", "/x", "app.drc"})
          .Creates({{"app.drc.csv", heading +
                                        "A_SOne\tGr\xFC\xDF" "e; bis bald\r\n"
                                        "A_STwo\t\"Say \"\"\"\"hi\"\"\"\", Bob\"\r\n"
                                        "\";A_SFour\"\t\x80 5\r\n"},
                    {"errordrc.txt", ""}}),
      Case("read back with the mark, without /u").Files({{"app.drc.csv", semicolon_utf8}, {"app.drc", drc}})
          .Args({"/sep", ";", "app.drc.csv", "app.drc"})
          .Creates({{"app.drc.txt", drc}, {"errordrc.txt", ""}}),
      Case("read back with /u").Files({{"app.drc.csv", semicolon_utf8}, {"app.drc", drc}})
          .Args({"/u", "/sep", ";", "app.drc.csv", "app.drc"})
          .Creates({{"app.drc.txt", drc}, {"errordrc.txt", ""}}),
      Case("read back at tabs").Files({{"app.drc.csv", tab_ansi}, {"app.drc", drc}})
          .Args({"/sep", "tab", "app.drc.csv", "app.drc"})
          .Creates({{"app.drc.txt", drc}, {"errordrc.txt", ""}}),
  });
}

// In code page 932: kana through UTF-8 and back, and an entry whose bytes
// stand for no character (a lead byte before a byte that cannot follow it)
// left out with its reason.
TEST(SpreadsheetE2E, DictionaryInUtf8FromCodePage932) {
  // The last character of A_SKana is 83 5C, whose second byte has the value of a backslash, so
  // code that looks at single bytes would take it for an escape. In A_SBad, 81 is a lead byte and
  // 7F cannot follow it.
  const std::string drc =
      "STRINGTABLE\r\nBEGIN\r\n"
      "\tA_SKana,\t\"\x83\x65\x83\x58\x83\x67; \x83\x5C\"\r\n"
      "\tA_SBad,\t\"x\x81\x7F\"\r\n"
      "\tA_SPlain,\t\"plain\"\r\n"
      "END\r\n";
  // A_SBad is missing, and the entries around it are written as usual. The kana text is quoted for
  // its semicolon, which is an ASCII byte in both encodings.
  const std::string dictionary = kMark + "; Untranslated entries of 'app.drc'\r\n"
                                 "A_SKana;\"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88; \xE3\x82\xBD\"\r\n"
                                 "A_SPlain;plain\r\n";
  // Belongs in errordrc.txt and not on standard error. The line number counts the lines of the DRC
  // text: STRINGTABLE is 1, BEGIN 2, A_SKana 3 and A_SBad 4.
  const std::string left_out =
      "Left out of the dictionary: A_SBad at line 4: the line does not convert to UTF-8 and back byte for byte\r\n";
  // Leaving out an entry does not fail the run, so the exit status stays 0. When the dictionary is
  // read back, A_SBad has no translation: it keeps its bytes in the merged text, which therefore
  // equals drc, and it is named in the log.
  RunCases({
      Case("/x /u /sep ; /s").Files({{"app.drc", drc}}).Args({"/x", "/u", "/s", "/sep", ";", "app.drc"}).CodePage932()
          .Out("2 dictionary entries, 1 left out\r\n")
          .Creates({{"app.drc.csv", dictionary}, {"errordrc.txt", left_out}}),
      Case("read back").Files({{"app.drc.csv", dictionary}, {"app.drc", drc}}).Args({"/sep", ";", "app.drc.csv", "app.drc"})
          .CodePage932()
          .Creates({{"app.drc.txt", drc}, {"errordrc.txt", "No translation for A_SBad,\t\"x\x81\x7F\"\r\n"}}),
  });
}

// ---- Standard output stays the merged text -----------------------------------

TEST(SpreadsheetE2E, StatisticsStayOffAMergedTextOnStandardOutput) {
  // Four of the five entries of kDrc are in the German list, and ReportUnit_STotal is the
  // untranslated one. No line of that list is left over, hence 0 unused.
  const std::string stats = "5 entries, 4 translated, 1 untranslated, 0 translations unused\r\n";
  const FileMap files = {{"de.csv", kGermanSemicolonAnsi}, {"app.drc", kDrc}};
  // What decides the stream is whether a DRC file is named. Without one the merged text fills
  // standard output, and a single line of counts there would spoil it for a program that reads it.
  // In the second case x.csv comes before /sep and is read at commas, so "A;x, y" gives the record
  // "A;x", which matches no entry and is counted and listed as unused. There /s stands last and
  // works as well as at the front.
  RunCases({
      Case("/s with the merged text on standard output: the counts on standard error")
          .Files({{"de.csv", kGermanSemicolonAnsi}})
          .Args({"/s", "/sep", ";", "de.csv"})
          .Input(kDrc)
          .Out(kMerged)
          .Err(stats)
          .Creates({{"errordrc.txt", kLog}}),
      Case("warnings and the counts on standard error, the merged text alone on standard output")
          .Files({{"de.csv", kGermanSemicolonAnsi}, {"x.csv", "A;x, y\r\n"}})
          .Args({"x.csv", "/sep", ";", "de.csv", "/s"})
          .Input(kDrc)
          .Out(kMerged)
          .Err(SeparatorWarning("x.csv", ";") + "5 entries, 4 translated, 1 untranslated, 1 translations unused\r\n"
               "Unused translation 'A;x' in CSV file 'x.csv' at line 1\r\n")
          .Creates({{"errordrc.txt", kLog}}),
      Case("/s with the merged text in a file: the counts on standard output as before")
          .Files(files)
          .Args({"/s", "/sep", ";", "de.csv", "app.drc"})
          .Out(stats)
          .Creates({{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}),
  });
}

// Standard error written when it is meant to be, as a console shows both:
// a warning when its file is loaded, the counts before the debug pause.
TEST(SpreadsheetE2E, StandardErrorInTheOrderOfTheRun) {
  // The list is sorted by identifier and not in the order of the CSV file, which has
  // MainUnit_SAppTitle first. The title line ends in a line feed alone while the other lines end
  // in \r\n, and the comparison holds the tool to exactly that.
  const std::string listing =
      "TRANSLATION LIST\n----------------\r\n"
      "AboutUnit_SVersion, \"Kassenbuch, Version %s\"\r\n"
      "MainUnit_SAppTitle, \"Kassenbuch\"\r\n"
      "MainUnit_SDeleteEntry, \"Den Eintrag \"\"%s\"\" l\xF6schen?\"\r\n"
      "MainUnit_SSaveChanges, \"\xC4nderungen an %s speichern; jetzt?\"\r\n";
  // Two separate captures could not show which stream was written first, so both are sent into
  // one. A merged text still waiting in a buffer when the counts are written would turn the order
  // round and fail the second case. Its input ends with the DRC text, so no ENTER comes after the
  // prompt, and the run must end all the same with exit status 0.
  RunCases({
      Case("a warning, then the failure that came after it")
          .Files({{"de.csv", kGermanSemicolonAnsi}, {"x.csv", "A;x\r\n"}})
          .Args({"x.csv", "app.drc"})
          .Redirect("2>&1")
          .Out(SeparatorWarning("x.csv", ";") + "ERROR: No translations\r\n")
          .Exit(1),
      Case("/d /s: listing, merged text, counts, then the prompt")
          .Files({{"de.csv", kGermanSemicolonAnsi}})
          .Args({"/d", "/s", "/sep", ";", "de.csv"})
          .Input(kDrc)
          .Redirect("2>&1")
          .Out(listing + kMerged + "5 entries, 4 translated, 1 untranslated, 0 translations unused\r\n" +
               "Press ENTER to exit...\r\n")
          .Creates({{"errordrc.txt", kLog}}),
  });
}

// Counts that cannot be written to standard error fail the run like any
// other output.
TEST(SpreadsheetE2E, StatisticsToAFullStandardErrorFail) {
  if (e2e::UnderWine(Tool())) GTEST_SKIP() << "the system's reason differs under Wine";
  // /dev/full refuses each write as if the disk were full. The counts were asked for with /s, so
  // losing them gives exit status 1, although the merged text and the log are complete. A warning
  // is an extra: the second run loses one about the separator of de.csv and still exits with 0.
  RunCases({
      Case("/s with the merged text on standard output, standard error full")
          .Files({{"de.csv", kGermanSemicolonAnsi}})
          .Args({"/s", "/sep", ";", "de.csv"})
          .Input(kDrc)
          .Redirect("2>/dev/full")
          .Out(kMerged)
          .Exit(1)
          .Creates({{"errordrc.txt", kLog}}),
      Case("warnings to a full standard error change nothing")
          .Files({{"de.csv", kGermanSemicolonAnsi}, {"app.drc", kDrc}})
          .Args({"de.csv", "app.drc"})
          .Redirect("2>/dev/full")
          .Creates({{"app.drc.txt", kDrc}, {"errordrc.txt", kStrayIdentifierLog}}),
  });
}

// ---- DRC texts that are not what they seem -------------------------------------

const std::string kTitleCsv = "MainUnit_SAppTitle,Kassenbuch\r\n";

// The caller passes the name as it is to be shown, so a file comes with its quotes, as
// "'app.drc'", and standard input without them.
std::string NoTableWarning(const std::string& drc) {
  return Warning("the DRC text of " + drc + " has no STRINGTABLE line after its defines and comments");
}

// A DRC file that an editor saved again as UTF-8 with the mark: its first
// line would not be seen for what it is. The run stops before any output is
// made, as for a CSV file in UTF-16.
TEST(SpreadsheetE2E, DrcTextWithAUtf8MarkIsRefused) {
  const std::string marked = kMark + kDrc;
  const std::string refused = "ERROR: Cannot read 'app.drc': DRC texts with a UTF-8 mark are not read (save as ANSI)\r\n";
  // In the last case the text starts with "#define", so the mark inside its comment is copied like
  // other bytes. The expected files are cut from the constants: after the translated title comes
  // the rest of kDrc from MainUnit_SSaveChanges on, and the log starts at the same entry. Both
  // searches must find their text, as substr throws when it is given npos.
  RunCases({
      Case("the merge: nothing created").Files({{"de.csv", kTitleCsv}, {"app.drc", marked}})
          .Args({"de.csv", "app.drc"}).Out(refused).Exit(1),
      Case("the outputs of an earlier run stay as they were")
          .Files({{"de.csv", kTitleCsv}, {"app.drc", marked}, {"app.drc.txt", "keep"}, {"errordrc.txt", "keep"}})
          .Args({"/s", "de.csv", "app.drc"}).Out(refused).Exit(1),
      Case("/x: no dictionary").Files({{"app.drc", marked}, {"app.drc.csv", "keep"}})
          .Args({"/x", "app.drc"}).Out(refused).Exit(1),
      Case("code page 932").Files({{"de.csv", kTitleCsv}, {"app.drc", marked}})
          .Args({"/c", "de.csv", "app.drc"}).CodePage932().Out(refused).Exit(1),
      // Where the merged text goes to standard output, the line may go to
      // standard error: both are taken together here.
      Case("from standard input: nothing created").Files({{"de.csv", kTitleCsv}})
          .Args({"de.csv"}).Input(marked).Redirect("2>&1")
          .Out("ERROR: Cannot read standard input: DRC texts with a UTF-8 mark are not read (save as ANSI)\r\n")
          .Exit(1),
      Case("the mark's bytes later in the text are bytes like any others")
          .Files({{"de.csv", kTitleCsv}, {"app.drc", "#define A 1 // " + kMark + "\r\n" + kDrc}})
          .Args({"de.csv", "app.drc"})
          .Creates({{"app.drc.txt", "#define A 1 // " + kMark + "\r\n" + kHead +
                                        "\tMainUnit_SAppTitle,\t\"Kassenbuch\"\r\n" +
                                        kDrc.substr(kDrc.find("\tMainUnit_SSaveChanges"))},
                    {"errordrc.txt", kUntranslatedLog.substr(kUntranslatedLog.find("No translation for MainUnit_SSave"))}}),
  });
}

// A DRC text whose head ends without a STRINGTABLE line: the run goes on as
// ever, outputs and exit status unchanged, and a warning names the text.
TEST(SpreadsheetE2E, DrcTextWithoutAStringTableIsNamed) {
  const std::string defines = "#define A 1\r\n#define B 2\r\n";
  // Shows how the tool walks a text that is no DRC text. "unit Main;" ends the head, that line and
  // "interface" are taken as the two lines before the entries, and "uses Forms;" is then read as
  // an entry. The first byte of an entry line, normally its tab, is dropped, which gives "ses
  // Forms;" in the log.
  const std::string unit = "unit Main;\r\ninterface\r\nuses Forms;\r\nend.\r\n";
  // Here BEGIN and the title line are themselves taken as the two lines after the head. The title
  // is therefore neither translated nor logged, although kTitleCsv has a translation for it.
  const std::string no_table_line = "#define A 1\r\nBEGIN\r\n\tMainUnit_SAppTitle,\t\"Cash Ledger\"\r\nEND\r\n";
  // LANGUAGE and STRINGTABLE are taken as the two lines, so BEGIN is read as an entry and logged
  // as "EGIN". The title after it is still reached and translated, and no warning is expected.
  const std::string language = "LANGUAGE 7, 1\r\nSTRINGTABLE\r\nBEGIN\r\n\tMainUnit_SAppTitle,\t\"Cash Ledger\"\r\nEND\r\n";
  // The warning does not change the result: the exit status stays 0 and errordrc.txt is created
  // even when it is empty. With the DRC text on standard input the warning goes to standard error,
  // so standard output still holds nothing but the copied text. The last case shows that the
  // keywords are recognised in small letters too.
  RunCases({
      Case("an empty DRC file").Files({{"de.csv", kTitleCsv}, {"app.drc", ""}}).Args({"de.csv", "app.drc"})
          .Err(NoTableWarning("'app.drc'"))
          .Creates({{"app.drc.txt", ""}, {"errordrc.txt", ""}}),
      Case("only defines").Files({{"de.csv", kTitleCsv}, {"app.drc", defines}}).Args({"de.csv", "app.drc"})
          .Err(NoTableWarning("'app.drc'"))
          .Creates({{"app.drc.txt", defines}, {"errordrc.txt", ""}}),
      Case("a file that is no DRC file: copied as ever")
          .Files({{"de.csv", kTitleCsv}, {"app.drc", unit}}).Args({"de.csv", "app.drc"})
          .Err(NoTableWarning("'app.drc'"))
          .Creates({{"app.drc.txt", unit}, {"errordrc.txt", "No translation for ses Forms;\r\n"}}),
      Case("BEGIN without STRINGTABLE: the two lines after the defines are taken as ever")
          .Files({{"de.csv", kTitleCsv}, {"app.drc", no_table_line}}).Args({"de.csv", "app.drc"})
          .Err(NoTableWarning("'app.drc'"))
          .Creates({{"app.drc.txt", no_table_line}, {"errordrc.txt", ""}}),
      Case("an empty standard input").Files({{"de.csv", kTitleCsv}}).Args({"de.csv"})
          .Err(NoTableWarning("standard input"))
          .Creates({{"errordrc.txt", ""}}),
      Case("defines on standard input").Files({{"de.csv", kTitleCsv}}).Args({"/s", "de.csv"}).Input(defines)
          .Out(defines)
          .Err(NoTableWarning("standard input") + "0 entries, 0 translated, 0 untranslated, 1 translations unused\r\n"
               "Unused translation 'MainUnit_SAppTitle' in CSV file 'de.csv' at line 1\r\n")
          .Creates({{"errordrc.txt", ""}}),
      Case("/x: the dictionary holds its heading").Files({{"app.drc", defines}}).Args({"/x", "app.drc"})
          .Err(NoTableWarning("'app.drc'"))
          .Creates({{"app.drc.csv", "; Untranslated entries of 'app.drc'\r\n"}, {"errordrc.txt", ""}}),
      Case("/c, code page 932").Files({{"de.csv", kTitleCsv}, {"app.drc", defines}}).Args({"/c", "de.csv", "app.drc"})
          .CodePage932()
          .Err(NoTableWarning("'app.drc'"))
          .Creates({{"app.drc.txt", defines}, {"errordrc.txt", ""}}),
      Case("a line before STRINGTABLE: not warned about")
          .Files({{"de.csv", kTitleCsv}, {"app.drc", language}}).Args({"de.csv", "app.drc"})
          .Creates({{"app.drc.txt", "LANGUAGE 7, 1\r\nSTRINGTABLE\r\nBEGIN\r\n\tMainUnit_SAppTitle,\t\"Kassenbuch\"\r\nEND\r\n"},
                    {"errordrc.txt", "No translation for EGIN\r\n"}}),
      Case("stringtable in small letters").Files({{"de.csv", kTitleCsv}, {"app.drc", "stringtable\r\nbegin\r\nend\r\n"}})
          .Args({"de.csv", "app.drc"})
          .Creates({{"app.drc.txt", "stringtable\r\nbegin\r\nend\r\n"}, {"errordrc.txt", ""}}),
  });
}

// The warning to a full standard error changes nothing either.
TEST(SpreadsheetE2E, NoTableWarningToAFullStandardError) {
  if (e2e::UnderWine(Tool())) GTEST_SKIP() << "a full device is a POSIX file";
  // The lost warning must not become a failure, unlike the lost counts of /s: both outputs are
  // created empty, as the DRC file is, and the exit status is 0.
  RunCases({
      Case("an empty DRC file, standard error full").Files({{"de.csv", kTitleCsv}, {"app.drc", ""}})
          .Args({"de.csv", "app.drc"}).Redirect("2>/dev/full")
          .Creates({{"app.drc.txt", ""}, {"errordrc.txt", ""}}),
  });
}

// ---- What spreadsheets and editors hand the tool -------------------------------

const std::string kOneEntryDrc = "STRINGTABLE\r\nBEGIN\r\n\tU_SD,\t\"Line one\"\r\n\tU_X,\t\"x\"\r\nEND\r\n";
// The frame of kOneEntryDrc with the texts of U_SD and U_X put in as they are. With one argument
// U_X keeps its "x", the result for a list that leaves it alone or translates it to the same text.
std::string OneEntryMerged(const std::string& sd, const std::string& x = "x") {
  return "STRINGTABLE\r\nBEGIN\r\n\tU_SD,\t\"" + sd + "\"\r\n\tU_X,\t\"" + x + "\"\r\nEND\r\n";
}
// Stand for the outputs of an earlier run. A case that expects a failure names no created file, so
// these texts must survive it; a case that succeeds names both files and must replace them.
const std::string kOldOutput = "an earlier merge\r\n", kOldLog = "an earlier log\r\n";
// The \\r\\n inside the message is text, a backslash with a letter twice, as the user is to type
// it. The \r\n at the end is the line end of the message itself.
std::string NotClosed(const std::string& file, int line) {
  return "ERROR: Cannot read '" + file + "' at line " + std::to_string(line) +
         ": a quoted field is not closed on its line (a text cannot run on into the next line: write a line break in "
         "it as \\r\\n, as the DRC file's texts do)\r\n";
}

// A cell with a line break (Alt+Enter) runs on into the next line of the
// file: the load fails like an unconvertible line, naming each such line,
// and the outputs of an earlier run stay.
TEST(SpreadsheetE2E, CellsWithALineBreakFailTheLoad) {
  const FileMap earlier = {{"app.drc", kOneEntryDrc}, {"app.drc.txt", kOldOutput}, {"errordrc.txt", kOldLog}};
  // Copies the earlier files and adds one list to the copy, so the cases do not see each other's
  // lists.
  auto with = [&](const std::string& name, const std::string& csv) {
    FileMap files = earlier;
    files[name] = csv;
    return files;
  };
  RunCases({
      Case("a cell with a line break").Files(with("d.csv", "U_SD;\"Zeile eins\nZeile zwei\";;\r\n"))
          .Args({"/sep", ";", "d.csv", "app.drc"}).Out(NotClosed("d.csv", 1)).Exit(1),
      Case("cells closed on their lines").Files(with("d.csv", "U_SD;\"Zeile eins\";;\r\nU_X;\"a;\"\"b\"\"\";\"\"\r\n"))
          .Args({"/sep", ";", "d.csv", "app.drc"})
          .Creates({{"app.drc.txt", OneEntryMerged("Zeile eins", "a;\"b\"")}, {"errordrc.txt", ""}}),
      Case("every such line named, in any field").Files(with("d.csv", "U_SD,\"a\r\nb\"\r\nU_X,x,\"note\r\nmore\"\r\n"))
          .Args({"d.csv", "app.drc"}).Out(NotClosed("d.csv", 1) + NotClosed("d.csv", 3)).Exit(1),
      Case("a UTF-8 file").Files(with("d.csv", kMark + "U_SD,\"Zeile \xC3\xA4\nU_X,x\r\n"))
          .Args({"d.csv", "app.drc"}).Out(NotClosed("d.csv", 1)).Exit(1),
      Case("code page 932: a quote that is the second byte of a double-byte character closes nothing")
          .Files(with("j.csv", "U_SD,\"\x83\x65\x95\"\r\nU_X,\"\x83\x65\"\r\n")).CodePage932()
          .Args({"j.csv", "app.drc"}).Out(NotClosed("j.csv", 1)).Exit(1),
      Case("code page 932: double-byte characters before closing quotes")
          .Files(with("j.csv", "U_SD,\"\x83\x65\x95\x5C\"\r\nU_X,\"\x83\x65\"\r\n")).CodePage932()
          .Args({"j.csv", "app.drc"})
          .Creates({{"app.drc.txt", OneEntryMerged("\x83\x65\x95\x5C", "\x83\x65")}, {"errordrc.txt", ""}}),
  });
}

// A UTF-8 file with several characters that the code page cannot hold: one
// run names every such line, up to 20, then how many more there are.
TEST(SpreadsheetE2E, EveryUnconvertibleLineNamedInOneRun) {
  const FileMap earlier = {{"app.drc", kOneEntryDrc}, {"app.drc.txt", kOldOutput}, {"errordrc.txt", kOldLog}};
  std::string csv = kMark, out;
  // C4 80 is U+0100, which code page 1252 does not have, so each of the 23 lines fails. The mark
  // makes the tool read the file as UTF-8 without /u. An error line is expected for the first 20,
  // and the remaining 3 are given as a number below.
  for (int i = 1; i <= 23; ++i) {
    csv.append("K").append(std::to_string(i)).append(",\xC4\x80\r\n");
    if (i <= 20) out += "ERROR: Cannot read 'u.csv' at line " + std::to_string(i) + ": U+0100 has no character in code page 1252\r\n";
  }
  out += "ERROR: Cannot read 'u.csv': 3 more lines cannot be read\r\n";
  FileMap many = earlier, two = earlier;
  many["u.csv"] = csv;
  two["u.csv"] = kMark + "U_SD,Gr\xC3\xBC\xC3\x9F" "e\r\nU_X,\xE3\x83\x86\r\nU_Y,\xC3\xA4\r\n";
  RunCases({
      Case("23 lines").Files(many).Args({"u.csv", "app.drc"}).Out(out).Exit(1),
      Case("code page 932: two lines").Files(two).Args({"u.csv", "app.drc"}).CodePage932()
          .Out("ERROR: Cannot read 'u.csv' at line 1: U+00FC has no character in code page 932\r\n"
               "ERROR: Cannot read 'u.csv' at line 3: U+00E4 has no character in code page 932\r\n")
          .Exit(1),
  });
}

// A spreadsheet's "CSV (Macintosh)" ends its lines in lone carriage returns.
TEST(SpreadsheetE2E, MacintoshLineEnds) {
  // A carriage return ends a line only in a file without a line feed. In the third case the final
  // \r\n makes the whole file one line: its fields are "U_SD", "a\rU_X" and "b", so the second
  // field, carriage return included, becomes the text of U_SD, and U_X stays untranslated. The
  // second case also shows that the last line needs no line end.
  RunCases({
      Case("lines ending in carriage returns")
          .Files({{"m.csv", "U_SD;\"Zeile; eins\"\rU_X;\xE4\r"}, {"app.drc", kOneEntryDrc}})
          .Args({"/sep", ";", "m.csv", "app.drc"})
          .Creates({{"app.drc.txt", OneEntryMerged("Zeile; eins", "\xE4")}, {"errordrc.txt", ""}}),
      Case("UTF-8 with the mark").Files({{"m.csv", kMark + "U_SD,\xC3\xA4\rU_X,y"}, {"app.drc", kOneEntryDrc}})
          .Args({"m.csv", "app.drc"})
          .Creates({{"app.drc.txt", OneEntryMerged("\xE4", "y")}, {"errordrc.txt", ""}}),
      Case("a file with a line feed: a lone carriage return is a byte of its line")
          .Files({{"m.csv", "U_SD,a\rU_X,b\r\n"}, {"app.drc", kOneEntryDrc}}).Args({"m.csv", "app.drc"})
          .Creates({{"app.drc.txt", OneEntryMerged("a\rU_X", "x")}, {"errordrc.txt", "No translation for U_X,\t\"x\"\r\n"}}),
  });
}

// The 1023-byte field limit: a translation it cuts is named on standard
// error, never cut inside a double-byte character, and refused by /c.
TEST(SpreadsheetE2E, TranslationsCutAtTheFieldLimit) {
  // Two ways to reach 1024 bytes. 1023 letters and a "b" are cut to the 1023 letters. 1022 letters
  // and the pair 88 9F are cut to 1022, as keeping one byte more would leave the lead byte 88
  // without its second half.
  const std::string a1022(1022, 'a'), a1023(1023, 'a');
  const std::string cut = "WARNING: CSV file 'de.csv' at line 2: the translation is longer than 1023 bytes and is cut there\r\n";
  const FileMap files = {{"de.csv", "U_X,x\r\nU_SD,\"" + a1023 + "b\"\r\n"}, {"app.drc", kOneEntryDrc}};
  const FileMap files932 = {{"de.csv", "U_X,x\r\nU_SD," + a1022 + "\x88\x9F\r\n"}, {"app.drc", kOneEntryDrc}};
  // With /c the cut translation is refused: U_SD keeps "Line one", the outputs are still written
  // and the exit status is 2. As U_X is translated to the same "x", the merged text then equals
  // kOneEntryDrc. Under /x the refused entry counts as untranslated and goes into the dictionary
  // with its original text. The last case is the limit itself: 1023 bytes pass without a warning,
  // even with /c.
  RunCases({
      Case("cut, with a warning").Files(files).Args({"de.csv", "app.drc"}).Err(cut)
          .Creates({{"app.drc.txt", OneEntryMerged(a1023)}, {"errordrc.txt", ""}}),
      Case("code page 932: cut before the double-byte character").Files(files932).Args({"de.csv", "app.drc"})
          .CodePage932().Err(cut)
          .Creates({{"app.drc.txt", OneEntryMerged(a1022)}, {"errordrc.txt", ""}}),
      Case("/c refuses a cut translation").Files(files).Args({"/c", "de.csv", "app.drc"}).Err(cut).Exit(2)
          .Creates({{"app.drc.txt", kOneEntryDrc},
                    {"errordrc.txt", "Refused translation of U_SD (string literal): the translation is longer than "
                                     "1023 bytes, the most a CSV field keeps; in CSV file 'de.csv' at line 2\r\n"}}),
      Case("code page 932: /c refuses it too").Files(files932).Args({"/c", "de.csv", "app.drc"}).CodePage932()
          .Err(cut).Exit(2)
          .Creates({{"app.drc.txt", kOneEntryDrc},
                    {"errordrc.txt", "Refused translation of U_SD (string literal): the translation is longer than "
                                     "1023 bytes, the most a CSV field keeps; in CSV file 'de.csv' at line 2\r\n"}}),
      Case("/x /c: the entry of a cut translation goes into the dictionary").Files(files)
          .Args({"/x", "/c", "de.csv", "app.drc"}).Err(cut).Exit(2)
          .Creates({{"app.drc.csv", "; Untranslated entries of 'app.drc'\r\nU_SD,Line one\r\n"},
                    {"errordrc.txt", "Refused translation of U_SD (string literal): the translation is longer than "
                                     "1023 bytes, the most a CSV field keeps; in CSV file 'de.csv' at line 2\r\n"}}),
      Case("1023 bytes fit").Files({{"de.csv", "U_SD," + a1023 + "\r\n"}, {"app.drc", kOneEntryDrc}})
          .Args({"/c", "de.csv", "app.drc"})
          .Creates({{"app.drc.txt", OneEntryMerged(a1023)}, {"errordrc.txt", "No translation for U_X,\t\"x\"\r\n"}}),
  });
}

// Older editors end a file with Ctrl+Z: at the very end of a DRC or CSV
// file it ends the text; anywhere else it is a byte like any other.
TEST(SpreadsheetE2E, CtrlZAtTheEndOfAFile) {
  const std::string merged = OneEntryMerged("y", "z");
  // At the end of a file the byte is dropped, with or without a line end after it, and does not
  // reach the merged text. In the last case more text follows, so it stays: inside a translation
  // it is copied, and as a line of its own it is read as an entry. Dropping the first byte of that
  // line leaves nothing, hence the log line without a name.
  RunCases({
      Case("a last line of Ctrl+Z in the DRC file")
          .Files({{"de.csv", "U_SD,y\r\nU_X,z\r\n"}, {"app.drc", kOneEntryDrc + "\x1A"}}).Args({"de.csv", "app.drc"})
          .Creates({{"app.drc.txt", merged}, {"errordrc.txt", ""}}),
      Case("Ctrl+Z and a line end").Files({{"de.csv", "U_SD,y\r\nU_X,z\r\n\x1A\r\n"}, {"app.drc", kOneEntryDrc + "\x1A\r\n"}})
          .Args({"de.csv", "app.drc"}).Creates({{"app.drc.txt", merged}, {"errordrc.txt", ""}}),
      Case("right after the last text").Files({{"de.csv", "U_SD,y\r\nU_X,z\x1A"}, {"app.drc", kOneEntryDrc}})
          .Args({"de.csv", "app.drc"}).Creates({{"app.drc.txt", merged}, {"errordrc.txt", ""}}),
      Case("the DRC text on standard input").Files({{"de.csv", "U_SD,y\r\nU_X,z\r\n"}}).Args({"de.csv"})
          .Input(kOneEntryDrc + "\x1A").Out(merged).Creates({{"errordrc.txt", ""}}),
      Case("Ctrl+Z inside the text stays").Files({{"de.csv", "U_SD,\x1Ay\r\nU_X,z\r\n"}, {"app.drc", kOneEntryDrc + "\x1A\r\nEND\r\n"}})
          .Args({"de.csv", "app.drc"})
          .Creates({{"app.drc.txt", OneEntryMerged("\x1Ay", "z") + "\x1A\r\nEND\r\n"}, {"errordrc.txt", "No translation for \r\n"}}),
  });
}

}  // namespace

