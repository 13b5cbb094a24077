// The wording of the merge tool's failures. Every text comes from the
// message catalogue; a failure that names several things is put together
// here from several texts, each with its one %s.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/file.h"

// A file name as failures show it: 'name'.
std::string QuotedFileName(std::string_view name);

// A failed file operation: "Cannot open 'de.csv': <the system's reason>".
std::string FileErrorText(const rtl::EFileError& error);

// "Duplicate identifier 'X' in CSV file 'de.csv' at line 7".
std::string DuplicateIdentifierText(std::string_view identifier, std::string_view csv_file, long line);

// A line of a UTF-8 CSV file that cannot be loaded into code_page:
// "Cannot read 'de.csv' at line 3: U+20AC has no character in code page 932",
// "Cannot read 'de.csv' at line 3: not valid UTF-8".
std::string UnreadableCsvLineText(std::string_view csv_file, long line, const rtl::CodePageConversion& why,
                                  int code_page);

// A line that ends inside a quoted field: "Cannot read 'de.csv' at line 3:
// a quoted field is not closed on its line; ...".
std::string QuoteNotClosedText(std::string_view csv_file, long line);

// "Cannot read 'de.csv': 4 more lines cannot be read".
std::string MoreUnreadableLinesText(std::string_view csv_file, long lines);

// "Cannot read 'de.csv': UTF-16 files are not read (save as ANSI or UTF-8)".
std::string Utf16CsvText(std::string_view csv_file);

// "Cannot read 'de.csv': no converter from UTF-8 to code page 1250".
std::string NoConverterText(std::string_view csv_file, int code_page);

// "'abc' is not a valid translation column number".
std::string BadColumnText(std::string_view text);

// "'x' is not a valid list separator (give ',', ';' or 'tab')".
std::string BadSeparatorText(std::string_view text);

// "Refusing to write 'app.drc.txt': it is the same file as 'app.drc'".
std::string OutputClashText(std::string_view output, std::string_view other);

// "Refusing to write 'errordrc.txt': the merged output and the error log
// would be one file".
std::string OutputIsErrorLogText(std::string_view output);

// The text that the driver reports for any failure: FileErrorText for a
// file failure, the failure's own message otherwise.
std::string FailureText(const rtl::Exception& failure);
// The same as the lines the driver reports, one for each thing a failure
// names (several for the unreadable lines of a CSV file).
std::vector<std::string> FailureTexts(const rtl::Exception& failure);
