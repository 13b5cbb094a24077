// Loading of CSV translation files into the translation table, and the
// identifier of a DRC entry line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lintomar/CsvHints.h"
#include "lintomar/OriginalsIndex.h"
#include "lintomar/TranslationOrigins.h"
#include "lintomar/TranslationTable.h"
#include "platform/dbcs.h"

// Reads the CSV file FileName (a relative name from the current folder) and
// adds every record with a non-empty identifier (field IdColumn) and a
// non-empty translation (field TranslationColumn) to Table, its lines split
// at CsvSeparator; a file without a byte-order mark is UTF-8 when Utf8Files
// is set. Empty lines and lines whose first byte is ';' are skipped. Fails
// when the file cannot be opened or read (rtl::EFileError) and at a
// duplicate identifier, naming the identifier, the file and the line;
// entries added before stay. Fails too, once the whole file is read, when
// lines cannot be loaded (ECsvLinesUnreadable: UTF-8 lines that do not
// convert, lines that end inside a quoted field), naming them; the entries
// of the lines before the first of them stay. With Origins, the file and
// line of every entry added is noted there. With Hints, what the file's
// bytes suggest is gathered there (see TCsvHints), read_as_ansi says
// whether the file was read as bytes of the ANSI code page, and cut_lines
// are the lines whose translation the field limit cut, cut_original_lines
// those whose original it would cut (such an original is not recorded: it
// could never equal the entry's text). With Cuts, the
// entries of those translations are noted there.
// With Index, every entry added is added there too, with its original when
// OriginalColumn records one.
struct TCsvLoadHints {
  TCsvHints hints;
  bool read_as_ansi = false;
  std::vector<long> cut_lines;
  std::vector<long> cut_original_lines;  // whose original is therefore not recorded
};
class TCutTranslations;
void LoadTranslationFile(const std::string& FileName, TTranslationTable& Table, TTranslationOrigins* Origins = nullptr,
                         TCsvLoadHints* Hints = nullptr, TCutTranslations* Cuts = nullptr,
                         TOriginalsIndex* Index = nullptr);

// Appends the fields of Line, separated by Separator, to List, in order;
// List is not emptied first.
void CsvLineToStrings(std::string_view Line, std::vector<std::string>& List, char Separator = ',');

// Field handler of SplitCsvLine: appends Field to the list Data points to.
void AddFieldToList(std::string_view Field, void* Data);

// List[Index], or the empty string when Index is out of range.
std::string FieldOrEmpty(const std::vector<std::string>& List, int Index);

// The first token of a DRC line: leading tabs and spaces skipped, then bytes
// up to the next tab, space or comma (a comma first is taken); the two bytes
// of a DBCS character stay together. Empty exactly when the line holds
// nothing but tabs and spaces.
std::string ExtractIdentifier(std::string_view line);
// The same identifier as the stretch of line that holds it, without a copy.
std::string_view FindIdentifier(std::string_view line);
// The same with the lead bytes given (rtl::LeadBytes(), asked once for many
// lines: on Windows each asking costs a look-up of thread storage).
std::string_view FindIdentifier(std::string_view line, const rtl::LeadByteTable& leads);
