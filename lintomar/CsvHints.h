// What the bytes of a CSV file suggest about how it was saved, gathered
// while the file loads, block by block: whether its bytes read as UTF-8,
// and at which list separator its lines are split. The merge tool warns
// when they suggest other options than those the file was read with; the
// load itself never changes for them.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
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

inline int ListSeparatorIndex(char c) { return c == ',' ? 0 : c == ';' ? 1 : c == '\t' ? 2 : -1; }
inline bool IsListByte(char c) { return c == ',' || c == ';' || c == '\t' || c == '"'; }

// The offset of the first comma, semicolon, tab or double quote of the n
// bytes at p, or n: for a code page without double-byte characters. Eight
// bytes at a time: of the four, all but the semicolon are below 0x30, which
// digits and letters are not; the lowest byte found so in a word is exact,
// and is looked at alone.
inline size_t FirstListByte(const char* p, size_t n) {
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = kOnes * 0x80;
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      const uint64_t semicolons = w ^ (kOnes * ';');
      const uint64_t found = ((w - kOnes * 0x30) & ~w & kHigh) | ((semicolons - kOnes) & ~semicolons & kHigh);
      if (found == 0) {
        i += 8;
        continue;
      }
      i += static_cast<size_t>(std::countr_zero(found)) / 8;
      if (IsListByte(p[i])) return i;
      ++i;
    }
  }
  for (; i < n; ++i)
    if (IsListByte(p[i])) return i;
  return n;
}

struct TCsvHints {
  long lines = 0;            // loaded lines: neither empty nor comments
  // Of them, those whose FirstListSeparator is , ; or tab: for the
  // separators other than the one the lines are split at (its own count
  // stays 0).
  long first[3] = {0, 0, 0};
  // The bytes of a file read as ANSI (of a UTF-8 file they are not looked
  // at, and ReadsAsUtf8() stays false).
  bool high_byte = false;    // a byte of 0x80 or more was seen
  bool valid_utf8 = true;    // every byte seen is part of valid UTF-8

  // The bytes of a block of whole lines, line ends included. A UTF-8
  // sequence never goes on past a line end, so blocks are judged alone.
  void NoteBytes(std::string_view block);
  // A loaded line, as it is split at kListSeparators[own] (leads as for
  // FirstListSeparator).
  void NoteLine(std::string_view line, const rtl::LeadByteTable& leads, int own) {
    ++lines;
    const int k = FirstListSeparator(line, leads);
    if (k >= 0 && k != own) ++first[k];
  }
  // A loaded line that holds no other separator than its own.
  void NotePlainLine() { ++lines; }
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
