// Run settings and run state of the merge tool: one set of process-wide
// variables that the units of the tool read and write directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lintomar/CutTranslations.h"
#include "lintomar/OriginalsIndex.h"
#include "lintomar/TranslationOrigins.h"
#include "lintomar/TranslationTable.h"

// Debug mode: the table is listed after the command line, and the run pauses
// for ENTER at its end.
extern bool DebugMode;
// Extraction mode: the run writes the untranslated dictionary of the DRC
// file instead of the merged file.
extern bool ExtractMode;
// Statistics: a successful run prints its counts on standard output.
extern bool StatsMode;
// Check mode: every translation is checked before it is merged, and one that
// would break the resource script or the program is refused.
extern bool CheckMode;
// Zero-based CSV field numbers of the identifier (always 0) and of the
// translation (1 unless the command line says otherwise).
extern int32_t IdColumn;
extern int32_t TranslationColumn;
// The CSV field of the original each translation was made from (/o), for
// the files named after it: -1 until one is given. OriginalsGiven: an /o
// stands on the command line.
extern int32_t OriginalColumn;
extern bool OriginalsGiven;
// Replace mode (/r): a translation of a later CSV file replaces one of an
// earlier file of the same identifier.
extern bool ReplaceMode;
// Full mode (/f): the dictionary holds every entry of the DRC file.
extern bool FullMode;
// The list separator of the CSV files named after it (',', ';' or '\t'),
// and the one of the dictionary (/x): the separator in effect at the end of
// the command line.
extern char CsvSeparator;
extern char DictionarySeparator;
// CSV files without a byte-order mark are UTF-8 (for the files named after
// it); with /x the dictionary is written as UTF-8 with the mark.
extern bool Utf8Files;
// The translation table; exists from CreateRunState to FreeRunState.
extern std::unique_ptr<TTranslationTable> Translations;
// The CSV file and line of each translation in the table; exists from
// CreateRunState to FreeRunState.
extern std::unique_ptr<TTranslationOrigins> Origins;
// The entries whose translation the CSV field limit cut; exists from
// CreateRunState to FreeRunState.
extern std::unique_ptr<TCutTranslations> CutTranslations;
// The translations of the table by their recorded originals; exists from
// CreateRunState to FreeRunState.
extern std::unique_ptr<TOriginalsIndex> OriginalsByText;
// The CSV file names of the command line, in order, duplicates included;
// exists from CreateRunState to FreeRunState.
extern std::unique_ptr<std::vector<std::string>> CsvFiles;
// The DRC input (empty: standard input) and the output, the merged file or
// the dictionary (empty: standard output; a dictionary always has a name).
extern std::string DrcFileName;
extern std::string OutputFileName;

// Puts every setting back to its initial value (for in-process tests; a
// run of the tool starts from these values anyway).
void ResetRunSettings();
