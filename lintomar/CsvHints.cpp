/*
 * Gathers evidence from a CSV file's bytes and lines about its encoding and separator, and turns
 * it into warnings. The byte evidence comes from a UTF-8 scan, the line evidence from a
 * quote-aware search for the first separator, and both collect in a TCsvHints. Hints of separate
 * blocks are merged by sums and logical and/or, so the order of merging does not matter. The
 * warnings are judged from the totals, so the blocks have to be merged before them.
 */
#include "lintomar/CsvHints.h"

#include <cstdint>
#include <cstring>

#include "lintomar/Failures.h"
#include "lintomar/messages.h"
#include "platform/dbcs.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/locale_compare.h"
#include "platform/messages.h"

std::string SeparatorWord(char separator) { return separator == '\t' ? "tab" : std::string(1, separator); }

char SeparatorOfWord(const std::string& word) {
  for (const char separator : kListSeparators)
    if (rtl::AnsiCompareText(word, SeparatorWord(separator)) == 0) return separator;
  return 0;
}

namespace {

// The length of the well-formed UTF-8 sequence at p (before end), or 0.
size_t Utf8SequenceAt(const uint8_t* p, const uint8_t* end) {
  const unsigned lead = p[0];
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  size_t length;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;         // no overlong forms
    else if (lead == 0xED) high = 0x9F;   // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    else if (lead == 0xF4) high = 0x8F;   // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  // The length test comes first, so that p[1] is read only when the sequence fits before end. The
  // narrowed range holds for the second byte alone: E0 80 AF fails here, as 80 is below A0.
  if (static_cast<size_t>(end - p) < length || p[1] < low || p[1] > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if (p[k] < 0x80 || p[k] > 0xBF) return 0;
  return length;
}

}  // namespace

int FirstListSeparator(std::string_view line, const rtl::LeadByteTable& leads) {
  bool quoted = false;
  const char* const p = line.data();
  const size_t n = line.size();
  if (!leads.any) {
    // When nothing is found, FirstListByte returns the count it was given, so i lands exactly on
    // n. For "A;B",x with its quotes, i stops at 0, 2, 4 and 5, and the comma at 5 gives index 0.
    for (size_t i = FirstListByte(p, n); i < n; i += 1 + FirstListByte(p + i + 1, n - i - 1)) {
      if (p[i] == '"') quoted = !quoted;
      else if (!quoted) return ListSeparatorIndex(p[i]);
    }
    return -1;
  }
  for (size_t i = 0; i < n; ++i) {
    const char c = p[i];
    if (leads.lead[static_cast<uint8_t>(c)]) {
      // A lead byte at the end of the line moves i past n, which ends the loop.
      ++i;  // its second byte is never looked at
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && IsListByte(c)) {
      return ListSeparatorIndex(c);
    }
  }
  return -1;
}

void TCsvHints::NoteBytes(std::string_view block) {
  if (!valid_utf8) return;
  const auto* p = reinterpret_cast<const uint8_t*>(block.data());
  const uint8_t* const end = p + block.size();
  while (p < end) {
    // Plain ASCII eight bytes at a time.
    if (end - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      // The mask tests the top bit of each byte, so the byte order of the word does not matter.
      if ((w & 0x8080808080808080ull) == 0) {
        p += 8;
        continue;
      }
    }
    if (*p < 0x80) {
      ++p;
      continue;
    }
    high_byte = true;
    const size_t n = Utf8SequenceAt(p, end);
    if (n == 0) {
      // This is final: later calls return at once, and Add carries the false into the merged
      // hints.
      valid_utf8 = false;
      return;
    }
    p += n;
  }
}

void TCsvHints::Add(const TCsvHints& block) {
  lines += block.lines;
  for (int k = 0; k < 3; ++k) first[k] += block.first[k];
  high_byte = high_byte || block.high_byte;
  valid_utf8 = valid_utf8 && block.valid_utf8;
}

char TCsvHints::SuggestedSeparator(char separator) const {
  long others = 0;
  int best = -1;
  for (int k = 0; k < 3; ++k) {
    if (kListSeparators[k] == separator) continue;
    others += first[k];
    if (best < 0 || first[k] > first[best]) best = k;
  }
  // With separator , and three lines, two of them counted for ; give 4 > 3 and suggest it. Without
  // lines, 0 <= 0 returns none.
  if (2 * others <= lines) return 0;
  return kListSeparators[best];
}

void WarnAboutCsvFile(const std::string& file_name, const TCsvHints& hints, bool read_as_ansi, char separator,
                      rtl::LineWriter& out) {
  const std::string file = rtl::Format(rtl::LoadResString(SCsvFileNamed), QuotedFileName(file_name));
  auto warn = [&](const std::string& text) {
    // Each call catches its own failure, so the second warning is still tried after the first one
    // fails.
    try {
      out.WriteLine(rtl::Format(rtl::LoadResString(SWarningFmt), file + text));
      out.Flush();
    } catch (const rtl::Exception&) {
      // Nowhere to warn: the run goes on as without the warning.
    }
  };
  if (read_as_ansi && hints.ReadsAsUtf8()) warn(rtl::LoadResString(SReadsAsUtf8));
  const char suggested = hints.SuggestedSeparator(separator);
  if (suggested != 0) warn(rtl::Format(rtl::LoadResString(SSuggestsSeparator), SeparatorWord(suggested)));
}
