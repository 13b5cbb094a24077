// The merge tool's program unit: run state, command line, DRC merge and the
// driver that runs them in one pass.
#pragma once

#include <cstdint>
#include <string>

#include "lintomar/Statistics.h"
#include "platform/text_file.h"
#include "shared/UKQCommandLineParser.h"

// ---- Run state -------------------------------------------------------------

// Creates the empty translation table and the empty list of CSV file names.
void CreateRunState();
// Releases every translation text, the table, then the list of CSV files.
void FreeRunState();

// ---- Command line ----------------------------------------------------------

enum TParamState : uint8_t { psNormal = 0, psColumn = 1, psSeparator = 2, psOriginalColumn = 3 };

// The merge tool's parser: option words (t/trans, o/orig, r/replace,
// f/full, d/debug, q/quiet, x/extract, s/stats, sep, u/utf8, c/check, in
// any letter case, with or
// without "/" or "-"), CSV files loaded as they are named (with a warning on
// standard error where their bytes suggest other options), and the DRC file
// as the last parameter after at least one CSV file (with a warning where a
// name's ending says the other: NameHints.h).
class TCLP2 : public TCommandLineParser {
 public:
  void HandleParam(const std::string& param, bool is_switch, bool is_last) override;

  TParamState State = psNormal;
};

// Parses the process's command line into the run settings and the table.
// Without any CSV file: the usage text, then a silent abort. With an empty
// table: the failure "No translations". In debug mode: the table listing.
void ProcessCommandLine();
// Writes the usage text on standard output.
void ShowUsage();
// Where the console text goes (failures, the debug listing and pause):
// standard error when the merged text goes to standard output (a CSV file
// named and no DRC file), so that it stays the merged text alone; else
// standard output. Decided by the
// command line's shape, so also for a failure while it is parsed.
rtl::LineWriter& ConsoleTextWriter();

// ---- DRC merge -------------------------------------------------------------

// Writes text as one line to the error log; nothing when there is none.
void WriteReport(rtl::LineWriter* error_log, const std::string& text);

// Copies the DRC text from input to output, in one pass: the head (define
// lines, blank lines, comments, then the two header lines) unchanged, then
// every entry line translated from the table Translations, or copied and
// reported in error_log (may be null); end lines and comments copied, other
// blank lines dropped. Opens and closes nothing.
// With CheckMode, each translation is checked first (TranslationCheck.h); a
// refused one is copied and reported like an entry without a translation,
// with the reason and its CSV file and line. A translation whose recorded
// original differs from the entry's text is outdated, and copied and
// reported so. Returns the number refused and outdated.
long TranslateDrc(rtl::LineReader& input, rtl::LineWriter& output, rtl::LineWriter* error_log);
// The same with the body cut and worked on as settings say (the default:
// DefaultBlockSettings()); the result does not depend on them. When counts
// is given, adds the merge's counts to it and marks each translation that an
// entry line used in the table (for the statistics' unused translations);
// without, lookups write nothing. With string_table, it is set to whether
// the head opens a string table (ReadDrcHead).
struct TBlockSettings;
long TranslateDrc(rtl::LineReader& input, rtl::LineWriter& output, rtl::LineWriter* error_log,
                  const TBlockSettings& settings, TMergeCounts* counts = nullptr, bool* string_table = nullptr);

// ---- Driver ----------------------------------------------------------------

// The error log's name, in the current folder.
extern const char* const kErrorLogName;

// Processes the command line and runs one merge, or one extraction of the
// untranslated dictionary: refuses outputs that would overwrite an input or
// each other, opens the DRC input, creates the output and the error log
// (each written beside its place and put there only when the run went well:
// a failure leaves what was there), merges or extracts, and closes all
// three, also after a failure; then, when
// asked for, prints the statistics. A failure travels on to the caller.
// Returns the number of translations that the checks refused.
long MergeFiles();

// The whole run: run state, merge, failure report ("ERROR: %s"), run state
// freed, the debug pause. Returns the exit status: 1 when a failure was
// reported, else 2 when the checks refused a translation, else 0.
int RunLintomar();
