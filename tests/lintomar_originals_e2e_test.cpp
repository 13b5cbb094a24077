// End-to-end tests of the originals of translations (/o), of later CSV files
// replacing earlier ones (/r) and of the dictionary with originals and of
// every entry (/x /o, /x /f), run as a user runs it: each case gets a fresh
// folder as the current directory, its files and a command line, and
// compares standard output, the exit status and every file of the folder
// afterwards, byte for byte.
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

// One run of the tool: the folder as set up, the command line, and what must come out. The cases
// below fill it by position, so a new field belongs at the end with a default, as locale has, or
// the braces of every case shift.
struct Case {
  std::string name;
  FileMap files;
  std::vector<std::string> args;
  std::string out;
  // The cases expect 0 for a run that went through, even with untranslated entries, 2 when a
  // translation was outdated or refused, and 1 with an ERROR line on standard output and no file
  // written.
  int exit_code = 0;
  FileMap creates;  // files new or changed afterwards; every other stays as set up
  // Handed to the tool as LC_ALL. Only the code page 932 case sets another value; it assigns the
  // field by name after the braces.
  std::string locale = "C";
};

// Gives a list of words, not one path, since the command may start with a runner such as wine.
// Callers append their arguments to it.
std::vector<std::string> Tool() { return e2e::ToolCommand("LINTOMAR_CMD", LINTOMAR_BIN); }

// What a run left behind. RunTool compares none of it, so the round-trip test can set two runs
// against each other instead of against fixed texts.
struct Outcome {
  std::string out;
  int exit_code;
  FileMap files;
};

// Runs the tool in a fresh folder holding files; gives what it printed, its
// status and the folder's files afterwards.
Outcome RunTool(const FileMap& files, const std::vector<std::string>& args, const std::string& locale = "C") {
  // Kept apart from command, because UnderWine is asked about the tool's own words below, without
  // the case's arguments.
  const std::vector<std::string> tool = Tool();
  e2e::TempDir dir;
  for (const auto& [name, content] : files) e2e::WriteFile(dir / name, content);
  std::vector<std::string> command = tool;
  command.insert(command.end(), args.begin(), args.end());
  e2e::RunOptions options;
  // The folder is the current directory, so the cases name files without a path, and the messages
  // repeat those bare names, such as 'de.csv'.
  options.cwd = dir.path();
  options.env = {{"LC_ALL", locale}};
  const e2e::RunResult result = e2e::Run(command, options);
  // Wine can write messages of its own to standard error, so the stream is checked only when the
  // tool runs natively. A case that expects a warning there can't go through this function;
  // FieldLimitAndTextsWithoutATable runs the tool itself for that reason.
  if (!e2e::UnderWine(tool)) {
    EXPECT_EQ(result.err, "") << "standard error stays unused";
  }
  // The snapshot holds the input files as well as the output, so a changed or an extra file shows
  // up in the comparison.
  return Outcome{result.out, result.exit_code, e2e::Snapshot(dir.path())};
}

// Checks one case in full. The checks are EXPECT ones, so a wrong exit status doesn't hide a wrong
// file, and the trace puts the case's name on each failure.
void RunCase(const Case& c) {
  SCOPED_TRACE(c.name);
  // Starts from the input files and lays creates over them: a name already there is replaced, a
  // new one is added. A case with empty creates thus states that the run left the folder as it
  // was.
  FileMap expected = c.files;
  for (const auto& [name, content] : c.creates) expected[name] = content;
  const Outcome outcome = RunTool(c.files, c.args, c.locale);
  // Both sides go through Printable, so that differences in bytes that don't print, such as a
  // missing carriage return, can be read in the failure message.
  EXPECT_EQ(Printable(outcome.out), Printable(c.out));
  EXPECT_EQ(outcome.exit_code, c.exit_code);
  e2e::ExpectFiles(expected, outcome.files);
}

// Goes on after a failing case, as RunCase never stops the test. Each case gets its own folder, so
// their order doesn't matter.
void RunCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) RunCase(c);
}

// ---- A second release: a text changed, an entry renamed, one new -------------

const std::string kHead = "STRINGTABLE\r\nBEGIN\r\n";

// Main_SFault's text changed; Old_SSave became Consts_SSave; Main_SNew is
// new; two records made for "Twice" disagree; Main_SBare has no text.
const std::string kDrc = kHead +
                         "\tMain_SOpen,\t\"Open file\"\r\n"
                         "\tMain_SFault,\t\"Bad address.\"\r\n"
                         "\tConsts_SSave,\t\"Save changes?\"\r\n"
                         "\tMain_SNew,\t\"Brand new\"\r\n"
                         "\tMain_STwice,\t\"Twice\"\r\n"
                         "\tMain_SBare,\tno text\r\n"
                         "END\r\n";

const std::string kCsv =
    "; German of the first release\r\n"
    "Main_SOpen,Datei oeffnen,Open file\r\n"
    "Main_SFault,Pufferfehler,Buffer fault.\r\n"
    "Old_SSave,Aenderungen speichern?,Save changes?\r\n"
    "A_STwice,Zweimal,Twice\r\n"
    "B_STwice,Doppelt,Twice\r\n"
    "Main_SBare,Nackt\r\n";

// The merge with originals in force. Main_SFault keeps its new text because its translation was
// made for the old one, Main_STwice keeps its own because the two candidates disagree, and
// Main_SBare gets a quoted text though it had none. The constants built from kHead need it defined
// above them, since strings at namespace scope are initialised in the order of their definition.
const std::string kMerged = kHead +
                            "\tMain_SOpen,\t\"Datei oeffnen\"\r\n"
                            "\tMain_SFault,\t\"Bad address.\"\r\n"
                            "\tConsts_SSave,\t\"Aenderungen speichern?\"\r\n"
                            "\tMain_SNew,\t\"Brand new\"\r\n"
                            "\tMain_STwice,\t\"Twice\"\r\n"
                            "\tMain_SBare,\t\"Nackt\"\r\n"
                            "END\r\n";

// The order is that of the entries in the DRC. An outdated translation gets its own line and no
// second one as untranslated, although the statistics count the entry as untranslated.
const std::string kLog =
    "Outdated translation of Main_SFault: made for \"Buffer fault.\", the original is now \"Bad address.\"; "
    "in CSV file 'de.csv' at line 3\r\n"
    "No translation for Main_SNew,\t\"Brand new\"\r\n"
    "No translation for Main_STwice,\t\"Twice\"\r\n";

// The sums: Main_SOpen, Consts_SSave and Main_SBare are translated; Main_SFault, Main_SNew and
// Main_STwice are not, which makes 3 and 3. Old_SSave has no entry of its own but was taken for
// Consts_SSave, so only the two disagreeing records are left as unused.
const std::string kStats =
    "6 entries, 3 translated, 3 untranslated, 2 translations unused\r\n"
    "1 translations outdated\r\n"
    "1 translations taken from the same original\r\n"
    "Translation of Consts_SSave taken from Old_SSave in CSV file 'de.csv' at line 4\r\n"
    "No translation taken for Main_STwice: CSV files hold 2 different translations of its original\r\n"
    "Unused translation 'A_STwice' in CSV file 'de.csv' at line 5\r\n"
    "Unused translation 'B_STwice' in CSV file 'de.csv' at line 6\r\n";

// The same input runs with and without originals, so the difference between the cases is what /o
// does. With it, Main_SFault goes back to its DRC text and Consts_SSave gains a translation;
// without it, the stale "Pufferfehler" is merged and Old_SSave is unused.
TEST(LintomarOriginalsE2E, OutdatedTakenAndDisagreeing) {
  const FileMap files = {{"de.csv", kCsv}, {"app.drc", kDrc}};
  const FileMap merged = {{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}};
  // /o acts on the files named after it. In the last case de.csv comes first, so its third column
  // isn't read as originals: the merge equals the one without /o and the status is 0. The two
  // lines about originals are still printed, with zero counts, because /o was given at all.
  RunCases({
      {"statistics: outdated, taken, disagreeing, then the unused", files, {"/s", "/o", "2", "de.csv", "app.drc"},
       kStats, 2, merged},
      {"the long word /orig", files, {"/orig", "2", "de.csv", "app.drc"}, "",
       2, merged},
      {"without /o the merge is by identifier only, as before", files, {"/s", "de.csv", "app.drc"},
       "6 entries, 3 translated, 3 untranslated, 3 translations unused\r\n"
       "Unused translation 'Old_SSave' in CSV file 'de.csv' at line 4\r\n"
       "Unused translation 'A_STwice' in CSV file 'de.csv' at line 5\r\n"
       "Unused translation 'B_STwice' in CSV file 'de.csv' at line 6\r\n",
       0,
       {{"app.drc.txt", kHead + "\tMain_SOpen,\t\"Datei oeffnen\"\r\n"
                                "\tMain_SFault,\t\"Pufferfehler\"\r\n"
                                "\tConsts_SSave,\t\"Save changes?\"\r\n"
                                "\tMain_SNew,\t\"Brand new\"\r\n"
                                "\tMain_STwice,\t\"Twice\"\r\n"
                                "\tMain_SBare,\t\"Nackt\"\r\n"
                                "END\r\n"},
        {"errordrc.txt", "No translation for Consts_SSave,\t\"Save changes?\"\r\n"
                         "No translation for Main_SNew,\t\"Brand new\"\r\n"
                         "No translation for Main_STwice,\t\"Twice\"\r\n"}}},
      {"/o before a file that applies to a later one only", files, {"/s", "de.csv", "/o", "2", "app.drc"},
       "6 entries, 3 translated, 3 untranslated, 3 translations unused\r\n"
       "0 translations outdated\r\n"
       "0 translations taken from the same original\r\n"
       "Unused translation 'Old_SSave' in CSV file 'de.csv' at line 4\r\n"
       "Unused translation 'A_STwice' in CSV file 'de.csv' at line 5\r\n"
       "Unused translation 'B_STwice' in CSV file 'de.csv' at line 6\r\n",
       0,
       {{"app.drc.txt", kHead + "\tMain_SOpen,\t\"Datei oeffnen\"\r\n"
                                "\tMain_SFault,\t\"Pufferfehler\"\r\n"
                                "\tConsts_SSave,\t\"Save changes?\"\r\n"
                                "\tMain_SNew,\t\"Brand new\"\r\n"
                                "\tMain_STwice,\t\"Twice\"\r\n"
                                "\tMain_SBare,\t\"Nackt\"\r\n"
                                "END\r\n"},
        {"errordrc.txt", "No translation for Consts_SSave,\t\"Save changes?\"\r\n"
                         "No translation for Main_SNew,\t\"Brand new\"\r\n"
                         "No translation for Main_STwice,\t\"Twice\"\r\n"}}},
  });
}

// Runs the data of kCsv in another layout and expects the very same kMerged, kLog and kStats. The
// leading row of separators stands where kCsv has its comment, which keeps the line numbers equal.
TEST(LintomarOriginalsE2E, OriginalsInAnyColumnAndSeparator) {
  // The original in column 1, the translation in 3, split at semicolons;
  // an empty original field is no original.
  const std::string csv =
      ";;;\r\n"
      "Main_SOpen;Open file;;Datei oeffnen\r\n"
      "Main_SFault;Buffer fault.;x;Pufferfehler\r\n"
      "Old_SSave;\"Save changes?\";;Aenderungen speichern?\r\n"
      "A_STwice;Twice;;Zweimal\r\n"
      "B_STwice;Twice;;Doppelt\r\n"
      "Main_SBare;;;Nackt\r\n";
  // /sep, /t and /o all stand before de.csv, as they have to be in force when that file is read.
  // Column 2 holds an "x" in one row to show that a column nobody asked for is ignored.
  RunCases({
      {"columns 1 and 3", {{"de.csv", csv}, {"app.drc", kDrc}},
       {"/s", "/sep", ";", "/t", "3", "/o", "1", "de.csv", "app.drc"}, kStats, 2,
       {{"app.drc.txt", kMerged}, {"errordrc.txt", kLog}}},
  });
}

TEST(LintomarOriginalsE2E, TakenTranslationsAreChecked) {
  // The renamed entry's record is made for its text, but its translation
  // lacks the directive: /c refuses it like any other, and it is not taken.
  const std::string drc = kHead + "\tNew_SCount,\t\"%d files\"\r\n\tNew_SLeft,\t\"Left\"\r\nEND\r\n";
  // Neither identifier is in the DRC, so both records can reach an entry only through their
  // originals. Old_SLeft is taken; Old_SCount matches too but fails the check of directives.
  const std::string csv = "Old_SCount,Dateien,%d files\r\nOld_SLeft,Links,Left\r\n";
  // In the first case the refused record counts as refused, neither as taken nor as unused, hence
  // 1 taken and 0 unused out of two records. In the last one "Dateien" lacks %d as well, yet it is
  // only reported as outdated: the original is compared first, and a translation dropped there
  // doesn't reach /c.
  RunCases({
      {"refused, then not counted as taken", {{"de.csv", csv}, {"app.drc", drc}},
       {"/s", "/c", "/o", "2", "de.csv", "app.drc"},
       "2 entries, 1 translated, 1 untranslated, 0 translations unused\r\n"
       "1 translations refused\r\n"
       "0 translations outdated\r\n"
       "1 translations taken from the same original\r\n"
       "Translation of New_SLeft taken from Old_SLeft in CSV file 'de.csv' at line 2\r\n",
       2,
       {{"app.drc.txt", kHead + "\tNew_SCount,\t\"%d files\"\r\n\tNew_SLeft,\t\"Links\"\r\nEND\r\n"},
        {"errordrc.txt", "Refused translation of New_SCount (format directives): the original holds %d, the "
                         "translation no directive; in CSV file 'de.csv' at line 1\r\n"}}},
      {"an original of the same length that differs in one byte", {{"de.csv", "New_SLeft,Links,Lest\r\n"},
                                                                    {"app.drc", drc}},
       {"/o", "2", "de.csv", "app.drc"}, "", 2,
       {{"app.drc.txt", kHead + "\tNew_SCount,\t\"%d files\"\r\n\tNew_SLeft,\t\"Left\"\r\nEND\r\n"},
        {"errordrc.txt", "No translation for New_SCount,\t\"%d files\"\r\n"
                         "Outdated translation of New_SLeft: made for \"Lest\", the original is now \"Left\"; "
                         "in CSV file 'de.csv' at line 1\r\n"}}},
      {"an outdated translation is not checked", {{"de.csv", "New_SCount,Dateien,%d file\r\n"}, {"app.drc", drc}},
       {"/c", "/o", "2", "de.csv", "app.drc"}, "", 2,
       {{"app.drc.txt", kHead + "\tNew_SCount,\t\"%d files\"\r\n\tNew_SLeft,\t\"Left\"\r\nEND\r\n"},
        {"errordrc.txt", "Outdated translation of New_SCount: made for \"%d file\", the original is now "
                         "\"%d files\"; in CSV file 'de.csv' at line 1\r\n"
                         "No translation for New_SLeft,\t\"Left\"\r\n"}}},
  });
}

// The log follows the entries of the DRC, so its lines switch from a.csv to b.csv and back. Each
// record must therefore carry its own file name and line.
TEST(LintomarOriginalsE2E, OutdatedOfSeveralFilesNameTheirOwn) {
  const std::string drc = kHead + "\tE_SOne,\t\"one\"\r\n\tE_STwo,\t\"two\"\r\n\tE_SThree,\t\"three\"\r\nEND\r\n";
  RunCases({
      {"a, b, a", {{"a.csv", "E_SOne,eins,1\r\n\r\nE_SThree,drei,3\r\n"}, {"b.csv", ";\r\nE_STwo,zwei,2\r\n"},
                   {"app.drc", drc}},
       {"/o", "2", "a.csv", "b.csv", "app.drc"}, "", 2,
       {{"app.drc.txt", drc},
        {"errordrc.txt",
         "Outdated translation of E_SOne: made for \"1\", the original is now \"one\"; in CSV file 'a.csv' at line 1\r\n"
         "Outdated translation of E_STwo: made for \"2\", the original is now \"two\"; in CSV file 'b.csv' at line 2\r\n"
         "Outdated translation of E_SThree: made for \"3\", the original is now \"three\"; in CSV file 'a.csv' at line "
         "3\r\n"}}},
  });
}

TEST(LintomarOriginalsE2E, AgreeingRecordsOfSeveralFilesAreAllUsed) {
  // Texts compare byte for byte as the DRC line writes them, escapes
  // included; letter case counts.
  const std::string drc = kHead + "\tB_SQuote,\t\"Say \\\"hi\\\"\"\r\n\tB_SCase,\t\"case\"\r\nEND\r\n";
  // In CSV a doubled quote inside a quoted field stands for one, while the backslash is kept. The
  // field thus reads Say \"hi\" with its backslashes, the same bytes as in the DRC line. Both
  // records agree, so the first one is named as the source and C_SQuote isn't listed as unused.
  // "Case" doesn't equal "case", so A_SCase is unused.
  RunCases({
      {"two files agree", {{"a.csv", "A_SQuote,Sag \\\"hallo\\\",\"Say \\\"\"hi\\\"\"\"\r\n"},
                           {"b.csv", "C_SQuote,Sag \\\"hallo\\\",\"Say \\\"\"hi\\\"\"\"\r\nA_SCase,Fall,Case\r\n"},
                           {"app.drc", drc}},
       {"/s", "/o", "2", "a.csv", "b.csv", "app.drc"},
       "2 entries, 1 translated, 1 untranslated, 1 translations unused\r\n"
       "0 translations outdated\r\n"
       "1 translations taken from the same original\r\n"
       "Translation of B_SQuote taken from A_SQuote in CSV file 'a.csv' at line 1\r\n"
       "Unused translation 'A_SCase' in CSV file 'b.csv' at line 2\r\n",
       0,
       {{"app.drc.txt", kHead + "\tB_SQuote,\t\"Sag \\\"hallo\\\"\"\r\n\tB_SCase,\t\"case\"\r\nEND\r\n"},
        {"errordrc.txt", "No translation for B_SCase,\t\"case\"\r\n"}}},
  });
}

TEST(LintomarOriginalsE2E, OriginalsColumnClashes) {
  const FileMap files = {{"de.csv", kCsv}, {"app.drc", kDrc}};
  // Each case ends with status 1 before anything is written, as the empty creates demand. The
  // second case clashes without any /t, since translations are read from column 1 by default; the
  // third moves them to column 2 and clashes there.
  RunCases({
      {"the identifiers' column", files, {"/o", "0", "de.csv", "app.drc"},
       "ERROR: The column of originals (/o 0) is the column of identifiers in CSV file 'de.csv'\r\n", 1, {}},
      {"the translations' column", files, {"/o", "1", "de.csv", "app.drc"},
       "ERROR: The column of originals (/o 1) is the column of translations in CSV file 'de.csv'\r\n", 1, {}},
      {"the translation column in force for the file", files, {"/o", "2", "/t", "2", "de.csv", "app.drc"},
       "ERROR: The column of originals (/o 2) is the column of translations in CSV file 'de.csv'\r\n", 1, {}},
      {"no number", files, {"/o", "two", "de.csv", "app.drc"},
       "ERROR: 'two' is not a valid translation column number\r\n", 1, {}},
  });
}

// ---- Later files mend earlier ones (/r) ------------------------------------

TEST(LintomarOriginalsE2E, ReplaceMendsEarlierFiles) {
  const std::string drc = kHead + "\tMain_SOpen,\t\"Open file\"\r\n\tNew_SSave,\t\"Save\"\r\nEND\r\n";
  // The DRC's second entry is New_SSave with the text "Save". The Old_SSave record here has that
  // original, so from this file alone its translation would be taken.
  const std::string old_csv = "Main_SOpen,Offen,Open file\r\nOld_SSave,Sichern,Save\r\n";
  // Replaces both records, and Old_SSave gets another original as well. Once "Store" has taken the
  // place of "Save", no record is left with New_SSave's text, so the entry must stay untranslated;
  // a replaced record still found by its original would show up here.
  const std::string fix_csv = "Main_SOpen,Datei oeffnen,Open file\r\nOld_SSave,Speichern,Store\r\n";
  const FileMap files = {{"de.csv", old_csv}, {"fix.csv", fix_csv}, {"app.drc", drc}};
  const std::string merged = kHead + "\tMain_SOpen,\t\"Datei oeffnen\"\r\n\tNew_SSave,\t\"Save\"\r\nEND\r\n";
  // Only the replacing record is listed as unused, with fix.csv and its line there. The replaced
  // ones are gone from the counts, or there would be more than 1 unused.
  const std::string stats =
      "2 entries, 1 translated, 1 untranslated, 1 translations unused\r\n"
      "0 translations outdated\r\n"
      "0 translations taken from the same original\r\n"
      "Unused translation 'Old_SSave' in CSV file 'fix.csv' at line 2\r\n";
  const FileMap creates = {{"app.drc.txt", merged}, {"errordrc.txt", "No translation for New_SSave,\t\"Save\"\r\n"}};
  // Identifiers match regardless of letter case, both for a duplicate ("main_sopen" after
  // "Main_SOpen") and for a replacement (three spellings, the last file wins). /r lets a later
  // file replace records but not a row in the same file. Unlike /o, it works from any place on the
  // command line, even after the CSV files.
  RunCases({
      {"the replaced records count no more, not even for the same original", files,
       {"/s", "/r", "/o", "2", "de.csv", "fix.csv", "app.drc"}, stats, 0, creates},
      {"/r after the files", files, {"/s", "/o", "2", "de.csv", "fix.csv", "/replace", "app.drc"}, stats, 0, creates},
      {"without /r, a duplicate across files stays a failure", files, {"de.csv", "fix.csv", "app.drc"},
       "ERROR: Duplicate identifier 'Main_SOpen' in CSV file 'fix.csv' at line 1\r\n", 1, {}},
      {"within one file, also with /r", {{"de.csv", old_csv + "main_sopen,Auf\r\n"}, {"app.drc", drc}},
       {"/r", "de.csv", "app.drc"}, "ERROR: Duplicate identifier 'main_sopen' in CSV file 'de.csv' at line 3\r\n", 1,
       {}},
      {"three files, the last one wins", {{"a.csv", "Main_SOpen,A\r\n"}, {"b.csv", "MAIN_SOPEN,B\r\n"},
                                          {"c.csv", "main_sopen,C\r\n"}, {"app.drc", drc}},
       {"/s", "/r", "a.csv", "b.csv", "c.csv", "app.drc"},
       "2 entries, 1 translated, 1 untranslated, 0 translations unused\r\n", 0,
       {{"app.drc.txt", kHead + "\tMain_SOpen,\t\"C\"\r\n\tNew_SSave,\t\"Save\"\r\nEND\r\n"},
        {"errordrc.txt", "No translation for New_SSave,\t\"Save\"\r\n"}}},
  });
}

// ---- The dictionary with originals (/x /o) and of every entry (/f) ---------

const std::string kColumns = "; Columns: 0 identifier / 1 text / 2 original / 3 suggestion / 4 note\r\n";

// The second release once more, with a new entry close to an old text and a
// record of a text that left the DRC.
const std::string kDictDrc = kHead +
                             "\tMain_SOpen,\t\"Open file\"\r\n"
                             "\tMain_SFault,\t\"Bad address.\"\r\n"
                             "\tConsts_SSave,\t\"Save changes?\"\r\n"
                             "\tMain_SNew,\t\"Open files\"\r\n"
                             "\tMain_STwice,\t\"Twice\"\r\n"
                             "\tMain_SBare,\tno text\r\n"
                             "\tMain_SOpen,\t\"Open file\"\r\n"
                             "END\r\n";
// Appended at the end, so the line numbers of kCsv stay valid. No entry has this identifier or
// text, so the record appears only in the full dictionary.
const std::string kDictCsv = kCsv + "Gone_SX,Weg,Gone\r\n";

// Main_SNew's share is twice the common characters over both lengths: "Open file" has 9, "Open
// files" 10, so 2 * 9 / 19 is 0.947, written as 94 with the fraction cut. Main_STwice matches two
// records at 100% and gets the suggestion of A_STwice. An outdated row keeps the old original,
// which lets a later run find it outdated again.
const std::string kWorkLeft = "; Untranslated entries of 'app.drc'\r\n" + kColumns +
                              "Main_SFault,Pufferfehler,Buffer fault.,,"
                              "\"outdated: the original is now \"\"Bad address.\"\"\"\r\n"
                              "Main_SNew,,Open files,Datei oeffnen,untranslated; similar to Main_SOpen (94%)\r\n"
                              "Main_STwice,,Twice,Zweimal,untranslated; similar to A_STwice (100%)\r\n";

// The DRC's entries come first in their order, then the records without an entry in the order of
// the CSV file. Main_SOpen stands twice in kDictDrc but gets one row, so the total is 6 and 4, the
// 10 of the statistics. Old_SSave keeps its own row although its translation was taken.
const std::string kFull = "; Entries of 'app.drc'\r\n" + kColumns +
                          "Main_SOpen,Datei oeffnen,Open file,,\r\n"
                          "Main_SFault,Pufferfehler,Buffer fault.,,"
                          "\"outdated: the original is now \"\"Bad address.\"\"\"\r\n"
                          "Consts_SSave,Aenderungen speichern?,Save changes?,,taken from Old_SSave\r\n"
                          "Main_SNew,,Open files,Datei oeffnen,untranslated; similar to Main_SOpen (94%)\r\n"
                          "Main_STwice,,Twice,Zweimal,untranslated; similar to A_STwice (100%)\r\n"
                          "Main_SBare,Nackt,,,\r\n"
                          "Old_SSave,Aenderungen speichern?,Save changes?,,not in app.drc\r\n"
                          "A_STwice,Zweimal,Twice,,not in app.drc\r\n"
                          "B_STwice,Doppelt,Twice,,not in app.drc\r\n"
                          "Gone_SX,Weg,Gone,,not in app.drc\r\n";

// A dictionary run logs the outdated translation but not the untranslated entries, as those are
// rows of the dictionary itself.
const std::string kDictLog =
    "Outdated translation of Main_SFault: made for \"Buffer fault.\", the original is now \"Bad address.\"; "
    "in CSV file 'de.csv' at line 3\r\n";

TEST(LintomarOriginalsE2E, DictionaryLayouts) {
  const FileMap files = {{"de.csv", kDictCsv}, {"app.drc", kDictDrc}};
  // Main_SBare shows when an entry is left out. With the translation "Nackt" it has something to
  // write and gets a row; in the last case it has neither a translation nor a text that can be
  // read, so it goes to the log. Its line is 8, counting STRINGTABLE as 1.
  RunCases({
      {"the work left: untranslated with suggestions, outdated", files, {"/s", "/x", "/o", "2", "de.csv", "app.drc"},
       "3 dictionary entries, 0 left out\r\n", 2,
       {{"app.drc.csv", kWorkLeft}, {"errordrc.txt", kDictLog}}},
      {"every entry, then the records that are no entry", files,
       {"/s", "/x", "/full", "/o", "2", "de.csv", "app.drc"}, "10 dictionary entries, 0 left out\r\n", 2,
       {{"app.drc.csv", kFull}, {"errordrc.txt", kDictLog}}},
      {"every entry without originals: the two columns, a translated entry's with its translation", files,
       {"/x", "/f", "de.csv", "app.drc"}, "", 0,
       {{"app.drc.csv", "; Entries of 'app.drc'\r\n"
                        "Main_SOpen,Datei oeffnen\r\n"
                        "Main_SFault,Pufferfehler\r\n"
                        "Consts_SSave,Save changes?\r\n"
                        "Main_SNew,Open files\r\n"
                        "Main_STwice,Twice\r\n"
                        "Main_SBare,Nackt\r\n"},
        {"errordrc.txt", ""}}},
      {"a CSV file from before originals: a translation is taken to be made for its entry's text, and no record "
       "is a candidate for suggestions",
       {{"de.csv", "Main_SOpen,Datei oeffnen\r\nMain_SFault,Pufferfehler\r\n"}, {"app.drc", kDictDrc}},
       {"/x", "/f", "/o", "2", "de.csv", "app.drc"}, "", 0,
       {{"app.drc.csv", "; Entries of 'app.drc'\r\n" + kColumns +
                            "Main_SOpen,Datei oeffnen,Open file,,\r\n"
                            "Main_SFault,Pufferfehler,Bad address.,,\r\n"
                            "Consts_SSave,,Save changes?,,untranslated\r\n"
                            "Main_SNew,,Open files,,untranslated\r\n"
                            "Main_STwice,,Twice,,untranslated\r\n"},
        {"errordrc.txt", "Left out of the dictionary: Main_SBare at line 8: the line is not a tab, the identifier, "
                         "a comma, a tab and the text in double quotes\r\n"}}},
  });
}

TEST(LintomarOriginalsE2E, Utf8DictionaryReadsBack) {
  // /u: the rows in UTF-8 with the mark; merged back, the originals convert
  // to the DRC's bytes again and compare equal.
  const std::string drc = kHead + "\tA_SOne,\t\"Gr\xFC\xDF\"\r\n\tA_STwo,\t\"Gr\xFC\xDF dich\"\r\nEND\r\n";
  // The lengths behind the 61% are those of the DRC's bytes: 4 of "Gr\xFC\xDF" are common with the
  // 9 of the longer text, 2 * 4 / 13. Counted in UTF-8 bytes it would be 2 * 6 / 17, or 70%.
  const std::string dictionary = "\xEF\xBB\xBF; Entries of 'app.drc'\r\n" + kColumns +
                                 "A_SOne,Hallo \xC3\xA4,Gr\xC3\xBC\xC3\x9F,,\r\n"
                                 "A_STwo,,Gr\xC3\xBC\xC3\x9F dich,Hallo \xC3\xA4,"
                                 "untranslated; similar to A_SOne (61%)\r\n";
  // The second case gets no /u: the mark at the start of dict.csv is enough to have it read as
  // UTF-8. The row of A_STwo has an empty text, so it stays untranslated, and its suggestion isn't
  // merged.
  RunCases({
      {"written", {{"de.csv", "A_SOne,Hallo \xE4,Gr\xFC\xDF\r\n"}, {"app.drc", drc}},
       {"/x", "/f", "/o", "2", "de.csv", "/u", "app.drc"}, "", 0,
       {{"app.drc.csv", dictionary}, {"errordrc.txt", ""}}},
      {"read back", {{"dict.csv", dictionary}, {"app.drc", drc}}, {"/s", "/o", "2", "dict.csv", "app.drc"},
       "2 entries, 1 translated, 1 untranslated, 0 translations unused\r\n"
       "0 translations outdated\r\n"
       "0 translations taken from the same original\r\n",
       0,
       {{"app.drc.txt", kHead + "\tA_SOne,\t\"Hallo \xE4\"\r\n\tA_STwo,\t\"Gr\xFC\xDF dich\"\r\nEND\r\n"},
        {"errordrc.txt", "No translation for A_STwo,\t\"Gr\xFC\xDF dich\"\r\n"}}},
  });
}

TEST(LintomarOriginalsE2E, DictionaryColumnsFollowTheLastTAndO) {
  // The second row has a separator inside its translation without quotes. The field ends there, so
  // the text is "Pufferfehler", and the rest falls into column 4, which isn't read.
  const std::string csv =
      "Main_SOpen;Open file;;Datei oeffnen\r\n"
      "Main_SFault;Buffer fault.;;Pufferfehler; mit Strichpunkt\r\n";
  const std::string drc = kHead + "\tMain_SOpen,\t\"Open file\"\r\n\tMain_SFault,\t\"Bad address.\"\r\nEND\r\n";
  // Suggestion and note take the two columns after the higher of text and original, here 4 and 5,
  // and the unused column 2 is written empty. In the second case de.csv is read with /o 1 and /t
  // 3, which is fine; the later /t 1 then applies to the dictionary, so the error names
  // app.drc.csv, and nothing is written.
  RunCases({
      {"original in 1, text in 3: suggestion and note in 4 and 5", {{"de.csv", csv}, {"app.drc", drc}},
       {"/x", "/f", "/sep", ";", "/t", "3", "/o", "1", "de.csv", "app.drc"}, "", 2,
       {{"app.drc.csv", "; Entries of 'app.drc'\r\n"
                        "; Columns: 0 identifier / 1 original / 3 text / 4 suggestion / 5 note\r\n"
                        "Main_SOpen;Open file;;Datei oeffnen;;\r\n"
                        "Main_SFault;Buffer fault.;;Pufferfehler;;\"outdated: the original is now \"\"Bad address.\"\"\"\r\n"},
        {"errordrc.txt", "Outdated translation of Main_SFault: made for \"Buffer fault.\", the original is now "
                         "\"Bad address.\"; in CSV file 'de.csv' at line 2\r\n"}}},
      {"the dictionary's columns clash", {{"de.csv", csv}, {"app.drc", drc}},
       {"/x", "/sep", ";", "/o", "1", "/t", "3", "de.csv", "/t", "1", "app.drc"},
       "ERROR: The column of originals (/o 1) is the column of translations in CSV file 'app.drc.csv'\r\n", 1, {}},
  });
}

TEST(LintomarOriginalsE2E, DictionaryRefusedRows) {
  const std::string drc = kHead + "\tMain_SCount,\t\"%d files\"\r\n\tMain_SOk,\t\"Fine\"\r\nEND\r\n";
  const std::string csv = "Main_SCount,Dateien,%d files\r\nMain_SOk,Gut,Fine\r\n";
  // The refused translation stays in the text column, where a translator can mend it. The note is
  // in quotes because the reason holds a comma, the separator here. Main_SOk is translated, so it
  // is no row of the work left.
  RunCases({
      {"refused by /c: the refused translation, the entry's text, the reason", {{"de.csv", csv}, {"app.drc", drc}},
       {"/s", "/c", "/x", "/o", "2", "de.csv", "app.drc"},
       "1 dictionary entries, 0 left out\r\n1 translations refused\r\n", 2,
       {{"app.drc.csv", "; Untranslated entries of 'app.drc'\r\n" + kColumns +
                            "Main_SCount,Dateien,%d files,,\"refused (format directives): the original holds %d, "
                            "the translation no directive\"\r\n"},
        {"errordrc.txt", "Refused translation of Main_SCount (format directives): the original holds %d, the "
                         "translation no directive; in CSV file 'de.csv' at line 1\r\n"}}},
  });
}

TEST(LintomarOriginalsE2E, SuggestionTiesAndTheBound) {
  // "abcde" is 80% like both "abcdX" and "abcdY": the tie goes to the
  // identifier first with capitals taken as small letters (alpha before
  // Zeta, though 'Z' is below 'a'). 2 * 6 / 20 is 0.6 exactly: suggested;
  // 2 * 5 / 20 is not.
  const std::string drc = kHead +
                          "\tMain_STie,\t\"abcde\"\r\n"
                          "\tMain_SBound,\t\"abcdefghij\"\r\n"
                          "\tMain_SBelow,\t\"klmnopqrst\"\r\n"
                          "END\r\n";
  // Six_S also shares five letters with "abcde", but 2 * 5 / 15 is 66%, so the two records at 80%
  // stay ahead of it.
  const std::string csv = "Zeta_S,Z,abcdX\r\nalpha_S,A,abcdY\r\nSix_S,Sechs,abcdefXXXX\r\nFive_S,Fuenf,klmnoXXXXX\r\n";
  const std::string rows =
      "Main_STie,,abcde,A,untranslated; similar to alpha_S (80%)\r\n"
      "Main_SBound,,abcdefghij,Sechs,untranslated; similar to Six_S (60%)\r\n"
      "Main_SBelow,,klmnopqrst,,untranslated\r\n";
  const std::string reversed = "Five_S,Fuenf,klmnoXXXXX\r\nSix_S,Sechs,abcdefXXXX\r\nalpha_S,A,abcdY\r\nZeta_S,Z,abcdX\r\n";
  // The second case loads the same records backwards and expects the same rows. Ties must be
  // settled by identifier, not by which record came first, or the dictionary would change with the
  // order of its input.
  RunCases({
      {"ties and the bound", {{"de.csv", csv}, {"app.drc", drc}}, {"/x", "/o", "2", "de.csv", "app.drc"}, "", 0,
       {{"app.drc.csv", "; Untranslated entries of 'app.drc'\r\n" + kColumns + rows}, {"errordrc.txt", ""}}},
      {"the same in another load order", {{"de.csv", reversed}, {"app.drc", drc}},
       {"/x", "/o", "2", "de.csv", "app.drc"}, "", 0,
       {{"app.drc.csv", "; Untranslated entries of 'app.drc'\r\n" + kColumns + rows}, {"errordrc.txt", ""}}},
  });
}

TEST(LintomarOriginalsE2E, DoubleByteCodePage932) {
  // "\x82\xa0\x82\xa2" is two characters of code page 932. Against
  // "\x82\xa2\x82\xa0" one character is common: 2 * 1 / 4, not similar;
  // as single bytes three of four are: 75%. Against three characters of
  // which the first two are its own: 2 * 2 / 5, 80%. The outdated
  // translation's texts compare byte for byte.
  const std::string drc = kHead +
                          "\tMain_SKana,\t\"\x82\xa0\x82\xa2\"\r\n"
                          "\tMain_SMore,\t\"\x82\xa0\x82\xa2\x82\xa4\x82\xa6\"\r\n"
                          "\tMain_SOld,\t\"\x95\x5c\"\r\n"
                          "END\r\n";
  // The second byte of \x95\x5c has the value of a backslash. In the DRC line of Main_SOld it
  // stands right before the closing quote, and it must not be taken as escaping that quote.
  const std::string csv = "Swap_S,Swapped,\x82\xa2\x82\xa0\r\nOld_SThree,Three,\x82\xa0\x82\xa2\x82\xa4\r\n"
                          "Main_SOld,Alt,\x95\x5c\x95\x5c\r\n";
  const std::string log = "Outdated translation of Main_SOld: made for \"\x95\x5c\x95\x5c\", the original is now "
                          "\"\x95\x5c\"; in CSV file 'ja.csv' at line 3\r\n";
  // The rows are the same as in the single-byte run, since each character here takes two bytes and
  // the ratio doesn't change: for Main_SMore 2 * 3 / 7 as characters and 2 * 6 / 14 as bytes, both
  // 85%. Swap_S reaches 75% as bytes, which is still behind the 80% of Old_SThree.
  Case japanese{"code page 932: characters", {{"ja.csv", csv}, {"app.drc", drc}},
                {"/x", "/o", "2", "ja.csv", "app.drc"}, "", 2,
                {{"app.drc.csv", "; Untranslated entries of 'app.drc'\r\n" + kColumns +
                                     "Main_SKana,,\x82\xa0\x82\xa2,Three,untranslated; similar to Old_SThree (80%)\r\n"
                                     "Main_SMore,,\x82\xa0\x82\xa2\x82\xa4\x82\xa6,Three,"
                                     "untranslated; similar to Old_SThree (85%)\r\n"
                                     "Main_SOld,Alt,\x95\x5c\x95\x5c,,\"outdated: the original is now \"\"\x95\x5c\"\"\"\r\n"},
                 {"errordrc.txt", log}}};
  japanese.locale = "ja_JP.UTF-8";
  RunCases({
      japanese,
      {"a single-byte code page: bytes", {{"ja.csv", csv}, {"app.drc", drc}}, {"/x", "/o", "2", "ja.csv", "app.drc"},
       "", 2,
       {{"app.drc.csv", "; Untranslated entries of 'app.drc'\r\n" + kColumns +
                            "Main_SKana,,\x82\xa0\x82\xa2,Three,untranslated; similar to Old_SThree (80%)\r\n"
                            "Main_SMore,,\x82\xa0\x82\xa2\x82\xa4\x82\xa6,Three,"
                            "untranslated; similar to Old_SThree (85%)\r\n"
                            "Main_SOld,Alt,\x95\x5c\x95\x5c,,\"outdated: the original is now \"\"\x95\x5c\"\"\"\r\n"},
        {"errordrc.txt", log}}},
  });
}

// The lines of text without the last field of each (the note).
std::vector<std::string> WithoutNotes(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Cuts at the last comma of the row, so it is right only for notes without a comma, which
    // holds for the "outdated", "similar to" and "taken from" notes of the round trip. The
    // headings start with ';' and are kept whole.
    if (!line.empty() && line[0] != ';') line = line.substr(0, line.rfind(','));
    lines.push_back(line);
    // When the last line has no line end, end is the size of the text, at goes past it, and the
    // loop stops.
    at = end + 2;
  }
  return lines;
}

TEST(LintomarOriginalsE2E, RoundTripAndStability) {
  // Every record with its original: the dictionary merged back gives the
  // merge of the files that made it, and made again from itself it keeps
  // its rows, their order, texts, originals and suggestions.
  const std::string csv = kDictCsv.substr(0, kDictCsv.find("Main_SBare")) + "Main_SBare,Nackt,Bare\r\nGone_SX,Weg,Gone\r\n";
  const std::string fix = "Main_SNew,Dateien oeffnen,Open files\r\n";
  // fix.csv lies in the folder both times but is named on the command line only in the second
  // round, where it translates Main_SNew.
  for (const std::vector<std::string>& files : {std::vector<std::string>{"de.csv"},
                                                 std::vector<std::string>{"de.csv", "fix.csv"}}) {
    SCOPED_TRACE(files.size() == 1 ? "one file" : "a delta file after it");
    const FileMap inputs = {{"de.csv", csv}, {"fix.csv", fix}, {"app.drc", kDictDrc}};
    std::vector<std::string> args = {"/o", "2"};
    args.insert(args.end(), files.begin(), files.end());
    args.push_back("app.drc");
    const Outcome merged = RunTool(inputs, args);
    std::vector<std::string> extract = {"/x", "/f"};
    // The same options and files follow /x /f, so the dictionary is made from exactly the input
    // that was merged above.
    extract.insert(extract.end(), args.begin(), args.end());
    const Outcome first = RunTool(inputs, extract);
    // If the run wrote no dictionary, at throws and ends the test here, so an empty text isn't
    // compared further down.
    const std::string dictionary = first.files.at("app.drc.csv");

    const Outcome merged_back = RunTool({{"dict.csv", dictionary}, {"app.drc", kDictDrc}}, {"/o", "2", "dict.csv", "app.drc"});
    EXPECT_EQ(Printable(merged_back.files.at("app.drc.txt")), Printable(merged.files.at("app.drc.txt")));
    // Main_SFault is outdated in both runs, because its row in the dictionary carries the old
    // original along. If the current text were written there instead, the stale translation would
    // be merged and the status would change.
    EXPECT_EQ(merged_back.exit_code, merged.exit_code);

    const Outcome second = RunTool({{"dict.csv", dictionary}, {"app.drc", kDictDrc}},
                               {"/x", "/f", "/o", "2", "dict.csv", "app.drc"});
    // The notes are left out because they may differ: Consts_SSave is "taken from Old_SSave" the
    // first time, but then has a row of its own and needs no note.
    EXPECT_EQ(WithoutNotes(second.files.at("app.drc.csv")), WithoutNotes(dictionary));
    // Makes sure the first dictionary has such a note at all; without it the check after this one
    // would pass without showing anything.
    EXPECT_NE(dictionary.find("taken from Old_SSave"), std::string::npos);
    EXPECT_EQ(second.files.at("app.drc.csv").find("taken from"), std::string::npos)
        << "a taken row is translated under its own identifier the next time";
  }
}

// Originals meet the other checks of a run: a translation that the field
// limit cut is refused by /c, also in the dictionary; an original that the
// limit would cut is not recorded (it could never equal the entry's text,
// and the translation would stay outdated for ever); a DRC text without a
// string table is named. The warnings go to standard error.
TEST(LintomarOriginalsE2E, FieldLimitAndTextsWithoutATable) {
  // Like Case, but with the expected standard error, which RunTool demands to be empty. What is
  // printed comes last with a default, as only one of the runs asks for statistics.
  struct Run {
    std::string name;
    FileMap files;
    std::vector<std::string> args;
    int exit_code;
    std::string err;
    FileMap creates;
    std::string out = "";
  };
  // A field keeps at most 1023 bytes. cut is what remains of a translation of 1100 bytes, and
  // long_text is over the limit as an original.
  const std::string cut(1023, 'x'), long_text(1100, 'a');
  const std::string long_drc = kHead + "\tL_1,\t\"" + long_text + "\"\r\nEND\r\n";
  // The NUL byte is added as a std::string of one character, since a literal turned into a string
  // would end at it. The overlong original is dropped and not cut, so L_1 counts as a record
  // without an original: its translation merges with status 0 and 0 outdated, with only a warning.
  const std::vector<Run> runs = {
      {"an entry whose line holds a NUL byte is left out, with its reason",
       {{"app.drc", kHead + "\tA_SNul,\t\"a" + std::string(1, '\0') + "b\"\r\nEND\r\n"}},
       {"/x", "/o", "2", "app.drc"},
       0,
       "",
       {{"app.drc.csv", "; Untranslated entries of 'app.drc'\r\n" + kColumns},
        {"errordrc.txt", "Left out of the dictionary: A_SNul at line 3: the line holds a NUL byte, where a field "
                         "read from a CSV file ends\r\n"}}},
      {"an original over the limit is not recorded: the translation merges",
       {{"l.csv", "L_1,LANG," + long_text + "\r\n"}, {"l.drc", long_drc}},
       {"/s", "/o", "2", "l.csv", "l.drc"},
       0,
       "WARNING: CSV file 'l.csv' at line 1: the original is longer than 1023 bytes and is not recorded\r\n",
       {{"l.drc.txt", kHead + "\tL_1,\t\"LANG\"\r\nEND\r\n"}, {"errordrc.txt", ""}},
       "1 entries, 1 translated, 0 untranslated, 0 translations unused\r\n0 translations outdated\r\n"
       "0 translations taken from the same original\r\n"},
      {"/c refuses the cut translation: its row comes back refused",
       {{"de.csv", "Main_SLong," + std::string(1100, 'x') + ",Long\r\n"},
        {"app.drc", kHead + "\tMain_SLong,\t\"Long\"\r\nEND\r\n"}},
       {"/x", "/c", "/o", "2", "de.csv", "app.drc"},
       2,
       "WARNING: CSV file 'de.csv' at line 1: the translation is longer than 1023 bytes and is cut there\r\n",
       {{"app.drc.csv", "; Untranslated entries of 'app.drc'\r\n" + kColumns +
                            "Main_SLong," + cut + ",Long,,\"refused (string literal): the translation is longer than "
                            "1023 bytes, the most a CSV field keeps\"\r\n"},
        {"errordrc.txt", "Refused translation of Main_SLong (string literal): the translation is longer than 1023 "
                         "bytes, the most a CSV field keeps; in CSV file 'de.csv' at line 1\r\n"}}},
      {"/f of a DRC text without a string table: the heading, and the warning",
       {{"d.drc", "#define A 1\r\n"}},
       {"/x", "/f", "/o", "2", "d.drc"},
       0,
       "WARNING: the DRC text of 'd.drc' has no STRINGTABLE line after its defines and comments\r\n",
       {{"d.drc.csv", "; Entries of 'd.drc'\r\n" + kColumns}, {"errordrc.txt", ""}}},
  };
  const std::vector<std::string> tool = Tool();
  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    e2e::TempDir dir;
    for (const auto& [name, content] : r.files) e2e::WriteFile(dir / name, content);
    // Taken after the input is written and before the tool runs, so it is the state that r.creates
    // is laid over.
    FileMap expected = e2e::Snapshot(dir.path());
    for (const auto& [name, content] : r.creates) expected[name] = content;
    std::vector<std::string> command = tool;
    command.insert(command.end(), r.args.begin(), r.args.end());
    e2e::RunOptions options;
    options.cwd = dir.path();
    options.env = {{"LC_ALL", "C"}};
    const e2e::RunResult result = e2e::Run(command, options);
    EXPECT_EQ(result.out, r.out);
    EXPECT_EQ(result.exit_code, r.exit_code);
    // As in RunTool, standard error is compared only outside Wine, so the warnings are checked in
    // native runs only.
    if (!e2e::UnderWine(tool)) {
      EXPECT_EQ(Printable(result.err), Printable(r.err));
    }
    e2e::ExpectFiles(expected, e2e::Snapshot(dir.path()));
  }
}

}  // namespace
