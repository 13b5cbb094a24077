// The untranslated dictionary: a CSV file, in the format that the loader
// reads, of the entries of a DRC text that the translation table does not
// translate. Translating its second column and loading it gives back every
// such entry line byte for byte, or its translation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lintomar/LineBlocks.h"
#include "lintomar/TranslationOrigins.h"
#include "lintomar/TranslationTable.h"
#include "platform/text_file.h"

// Whether an entry line can go into the dictionary so that it comes back.
enum TDictionaryCheck : uint8_t {
  dcFits,
  dcNotEntryForm,       // not a tab, the identifier, a comma, a tab and a text in double quotes
  dcEmptyText,          // the loader ignores a record with an empty field
  dcTextTooLong,        // a field keeps at most 1023 bytes
  dcIdentifierTooLong,
  dcNoUtf8,             // a UTF-8 dictionary: the line does not convert to UTF-8 and back as it is
  dcNulByte,            // a field read from a CSV file ends at its first NUL byte
};

// The longest field the loader keeps.
constexpr size_t kMaxDictionaryField = 1023;

// Checks line, an entry line whose identifier is given (a view into line);
// for dcFits, the too-long and empty kinds and dcNulByte, text is set to the
// bytes between the double quotes.
TDictionaryCheck CheckDictionaryEntry(std::string_view line, std::string_view identifier, std::string_view& text);

// Appends field as the loader reads it back from lines split at separator:
// in double quotes, with every double quote doubled, when it holds the
// separator or a double quote, starts with a double quote, or (leading: the
// line's first field) starts with ';'. Characters are those of the ANSI code
// page in force, as the loader reads them: a double quote that is the second
// byte of a double-byte character is not doubled, and a lead byte that ends
// a quoted field follows its closing quote. (A field that ends in a lead
// byte is written without quotes when it needs none: then it must be the
// line's last field.)
void AppendCsvField(std::string& out, std::string_view field, bool leading, char separator = ',');

// The line that names an entry left out of the dictionary, without its line
// end: "Left out of the dictionary: X at line 7" and the reason of check.
std::string LeftOutText(std::string_view identifier, long line, TDictionaryCheck check);

// How the dictionary is written: its list separator, and whether it is
// UTF-8 with the byte-order mark, converted from code_page (the ANSI code
// page of the run), rather than bytes of the ANSI code page.
struct TDictionaryFormat {
  char separator = ',';
  bool utf8 = false;
  int code_page = 0;
};

// Writes heading as the dictionary's first line: in format.utf8, after the
// byte-order mark and converted to UTF-8 (a name whose bytes do not convert
// is left as it is: the loader skips comment lines unconverted).
void WriteDictionaryHeading(rtl::LineWriter& dictionary, const std::string& heading, const TDictionaryFormat& format);

struct TDictionaryCounts {
  long written = 0;
  long left_out = 0;
  long refused = 0;  // entries there because the checks refuse their translation
  bool string_table = true;  // whether the head opens a string table (ReadDrcHead)
};

// Writes to dictionary a heading comment that names the DRC text (drc_name,
// as shown to the user), then "identifier,text" for each entry line of input
// that table does not translate, in order, each identifier once (compared as
// the table compares), in format (the separator in place of the comma). An
// entry that cannot go into it is named in error_log (may be null) with its
// line and the reason. The head of the DRC text and its comments are read as
// the merge reads them. With check, an entry whose translation the checks
// refuse (TranslationCheck.h) counts as untranslated, and error_log gets the
// line that the merge would write for it, with the CSV file and line that
// origins gives (may be null).
TDictionaryCounts ExtractDictionary(rtl::LineReader& input, rtl::LineWriter& dictionary, rtl::LineWriter* error_log,
                                    std::string_view drc_name, const TTranslationTable& table,
                                    const TBlockSettings& settings, const TDictionaryFormat& format = {},
                                    bool check = false, const TTranslationOrigins* origins = nullptr);
