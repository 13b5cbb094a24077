// What the bytes of a CSV file suggest about how it was saved, gathered
// while the file loads, block by block: whether its bytes read as UTF-8,
// and at which list separator its lines are split. The merge tool warns
// when they suggest other options than those the file was read with; the
// load itself never changes for them.
#pragma once

#include <string>
#include <string_view>

#include "platform/dbcs.h"
#include "platform/text_file.h"

// The list separators of /sep, by their index in TCsvHints::first.
constexpr char kListSeparators[3] = {',', ';', '\t'};

// The word that names separator after /sep: ",", ";" or "tab".
std::string SeparatorWord(char separator);
// The separator that a /sep word names, in any letter case; 0 for none.
char SeparatorOfWord(const std::string& word);

// The index in kListSeparators of the first comma, semicolon or tab of line
// outside double quotes (a double quote opens and closes a quoted stretch;
// the two bytes of a double-byte character stay together), or -1.
// leads: the lead bytes of the code page in force (rtl::LeadBytes()).
int FirstListSeparator(std::string_view line, const rtl::LeadByteTable& leads);

struct TCsvHints {
  long lines = 0;            // loaded lines: neither empty nor comments
  long first[3] = {0, 0, 0};  // of them, those whose FirstListSeparator is , ; or tab
  bool high_byte = false;    // a byte of 0x80 or more was seen
  bool valid_utf8 = true;    // every byte seen is part of valid UTF-8

  // The bytes of a block of whole lines, line ends included. A UTF-8
  // sequence never goes on past a line end, so blocks are judged alone.
  void NoteBytes(std::string_view block);
  // A loaded line, as it is split (leads as for FirstListSeparator).
  void NoteLine(std::string_view line, const rtl::LeadByteTable& leads) {
    ++lines;
    const int k = FirstListSeparator(line, leads);
    if (k >= 0) ++first[k];
  }
  // Takes in the hints of another block of the same file.
  void Add(const TCsvHints& block);

  // At least one byte of 0x80 or more, and valid UTF-8 from the first byte
  // to the last.
  bool ReadsAsUtf8() const { return high_byte && valid_utf8; }
  // The separator other than separator that the lines suggest, when more
  // than half of the loaded lines suggest one other than separator: the one
  // most of them suggest (the first in kListSeparators at a tie). 0 for none.
  char SuggestedSeparator(char separator) const;
};

// The warnings for the CSV file file_name, loaded with separator (read_as_ansi:
// without a mark and without /u), one "WARNING: ..." line each, written to
// out and flushed. A failure to write them is dropped: a warning never
// changes the run.
void WarnAboutCsvFile(const std::string& file_name, const TCsvHints& hints, bool read_as_ansi, char separator,
                      rtl::LineWriter& out);
