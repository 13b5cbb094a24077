// The encodings of CSV translation files. A file that begins with the UTF-8
// mark (EF BB BF) is UTF-8: the mark is not part of its first line, and
// every line that is loaded is converted into the ANSI code page of the run
// before it is split, so that the table holds the same bytes as for an
// ANSI file. A file that begins with a UTF-16 mark is refused. Any other
// file is bytes of the ANSI code page and is taken as it is, or, when the
// command line says so, UTF-8 without the mark.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/text_file.h"

// How the lines of one CSV file become bytes of the ANSI code page.
struct TCsvDecoder {
  bool utf8 = false;  // false: the lines are ANSI already
  int code_page = 0;  // the ANSI code page that UTF-8 lines are converted into

  // For a UTF-8 file: converts line into storage and points line at it.
  // False for a line that cannot be converted, with the converter's reason
  // in why. Safe on several threads, each with its own storage.
  bool Decode(std::string_view& line, std::string& storage, rtl::CodePageConversion& why) const;
};

struct TCsvFile {
  std::unique_ptr<rtl::LineReader> reader;  // the file's lines, without the mark
  TCsvDecoder decoder;
};

// Opens the CSV file FileName for loading into code_page, the ANSI code page
// of the run, and reads its mark; a file whose lines end in carriage returns
// (see CsvLineEnds.h) is read as if they were line feeds; with utf8_without_mark, a file without a
// mark is UTF-8 as well (its first bytes then belong to its first line).
// Fails as rtl::OpenTextRead does, at a read of the mark, for a file that
// begins with FF FE or FE FF (UTF-16), and for a UTF-8 file when the
// platform has no converter into code_page.
TCsvFile OpenCsvFile(const std::string& FileName, int code_page, bool utf8_without_mark = false);
