// ExtractIdentifier and TranslateDrc over any DRC bytes, with a small fixed
// translation table. Input: one selector byte (bit 0: code page 932; bits
// 1 to 3: the block size of a second, threaded run; bit 4: make that run),
// then the DRC text.
//
// Properties of ExtractIdentifier, for every line: the identifier is the
// stretch of the line that starts after its leading tabs and spaces; it is
// empty exactly when the line holds only tabs and spaces; outside double-byte
// pairs it holds no tab or space, and no comma after its first byte; the
// byte behind it, if any, is a tab, space or comma.
//
// Properties of TranslateDrc: the output is the head at the top (define
// lines, blank lines and comments, a "/*" comment with every line up to the
// one holding "*/"), the two header lines after it (the second empty when
// the text ends first), then the body: comments as they are, with the lines
// they span; one line per other body line that is not blank (only tabs and
// spaces): "END" lines and untranslated entries as they are, each
// untranslated entry with one report "No translation for <line without its
// first byte>", translated entries as <tab>identifier,<tab>"text" with the
// table's text. With counts asked for: the number of entry lines and of
// translated ones, and exactly the translations that a translated entry used
// marked used in the table.
// The same merge cut into blocks of a few bytes over three worker threads
// writes the same bytes, counts and marks (for half of the inputs: starting the threads costs
// more than the rest of a run).
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "lintomar/LineBlocks.h"
#include "lintomar/Lintomar.h"
#include "lintomar/UGlobals.h"
#include "lintomar/ULintomar.h"
#include "platform/dbcs.h"
#include "platform/locale_compare.h"
#include "platform/text_file.h"

namespace {

const std::pair<const char*, const char*> kTable[] = {
    {"Unit1_SHello", "Hallo"},
    {"Unit1_SBye", "Tschuess"},
    {",x", "komma"},
    {"#define", "D"},
    {"BEGIN", "Anfang"},
    {"Unit1_\x82,X", "\x83\x65\x83\x58"},
    {"\xC4rger", "\xE4rger \"%s\""},
};

bool IsTabOrSpace(char c) { return c == '\t' || c == ' '; }

bool OnlyTabsAndSpaces(std::string_view line) {
  for (const char c : line)
    if (!IsTabOrSpace(c)) return false;
  return true;
}

void CheckIdentifier(std::string_view line, const std::string& id) {
  size_t lead = 0;
  while (lead < line.size() && IsTabOrSpace(line[lead])) ++lead;
  FUZZ_CHECK(id.empty() == OnlyTabsAndSpaces(line));
  FUZZ_CHECK(line.substr(lead, id.size()) == id);
  if (id.empty()) return;
  for (size_t i = 0; i < id.size();) {
    const char c = id[i];
    if (rtl::IsDBCSLeadByte(static_cast<uint8_t>(c))) {
      i += 2;
      continue;
    }
    FUZZ_CHECK(!IsTabOrSpace(c));
    FUZZ_CHECK(c != ',' || i == 0);
    ++i;
  }
  const size_t behind = lead + id.size();
  if (behind < line.size()) FUZZ_CHECK(IsTabOrSpace(line[behind]) || line[behind] == ',');
}

bool IsDefine(std::string_view line) { return line.substr(0, 7) == "#define"; }

// 0: no comment; 1: a comment closed on its line; 2: a "/*" left open.
int Comment(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && IsTabOrSpace(line[i])) ++i;
  const std::string_view rest = line.substr(i);
  if (rest.substr(0, 2) == "//") return 1;
  if (rest.substr(0, 2) != "/*") return 0;
  return rest.substr(2).find("*/") == std::string_view::npos ? 2 : 1;
}

bool ClosesComment(std::string_view line) { return line.find("*/") != std::string_view::npos; }

bool IsEnd(std::string_view line) {
  if (line.size() < 3) return false;
  auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  return up(line[0]) == 'E' && up(line[1]) == 'N' && up(line[2]) == 'D';
}

// The kTable index of identifier, by the comparison the table promises, or
// -1.
int Lookup(std::string_view identifier) {
  for (size_t k = 0; k < std::size(kTable); ++k)
    if (rtl::AnsiCompareText(kTable[k].first, identifier) == 0) return static_cast<int>(k);
  return -1;
}

void FillTable() {
  for (const auto& [id, text] : kTable) Translations->Add(id, text);
}

// The table's used marks, in the order of kTable.
std::vector<bool> UsedMarks() {
  std::vector<bool> marks;
  Translations->ForEachEntry([&](std::string_view, std::string_view, bool used) { marks.push_back(used); });
  return marks;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::FixLocale();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::SelectCodePage(data[0]);
  const std::string drc(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string> lines = fuzz::SplitTextLines(drc);
  for (const auto& line : lines) CheckIdentifier(line, ExtractIdentifier(line));

  CreateRunState();
  FillTable();
  rtl::StringLineReader input(drc);
  rtl::StringLineWriter output, log;
  TMergeCounts counts;
  TranslateDrc(input, output, &log, DefaultBlockSettings(), &counts);
  const std::vector<std::string> out = fuzz::SplitWrittenLines(output.Content());
  const std::vector<std::string> reports = fuzz::SplitWrittenLines(log.Content());

  size_t i = 0;  // input line
  size_t o = 0;  // output line
  size_t r = 0;  // report
  long entries = 0, translated = 0;
  std::vector<bool> used(std::size(kTable), false);
  auto next_out = [&]() -> const std::string& {
    FUZZ_CHECK(o < out.size());
    return out[o++];
  };
  bool in_comment = false;
  while (i < lines.size()) {
    const std::string& line = lines[i++];
    FUZZ_CHECK(next_out() == line);
    if (in_comment) {
      in_comment = !ClosesComment(line);
      continue;
    }
    if (IsDefine(line) || OnlyTabsAndSpaces(line)) continue;
    const int comment = Comment(line);
    if (comment != 0) {
      in_comment = comment == 2;
      continue;
    }
    FUZZ_CHECK(next_out() == (i < lines.size() ? lines[i++] : std::string()));
    break;
  }
  in_comment = false;
  for (; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (in_comment) {
      FUZZ_CHECK(next_out() == line);
      in_comment = !ClosesComment(line);
      continue;
    }
    const int comment = Comment(line);
    if (comment != 0) {
      FUZZ_CHECK(next_out() == line);
      in_comment = comment == 2;
      continue;
    }
    if (IsEnd(line)) {
      FUZZ_CHECK(next_out() == line);
      continue;
    }
    if (OnlyTabsAndSpaces(line)) continue;
    const std::string id = ExtractIdentifier(line);
    const int k = Lookup(id);
    ++entries;
    if (k < 0) {
      FUZZ_CHECK(next_out() == line);
      FUZZ_CHECK(r < reports.size() && reports[r++] == "No translation for " + line.substr(1));
    } else {
      FUZZ_CHECK(next_out() == "\t" + id + ",\t\"" + kTable[k].second + "\"");
      ++translated;
      used[static_cast<size_t>(k)] = true;
    }
  }
  FUZZ_CHECK(o == out.size());
  FUZZ_CHECK(r == reports.size());
  FUZZ_CHECK(counts.entries == entries);
  FUZZ_CHECK(counts.translated == translated);
  FUZZ_CHECK(UsedMarks() == used);

  if ((data[0] & 0x10) == 0) {
    FreeRunState();
    return 0;
  }
  FreeRunState();
  CreateRunState();
  FillTable();
  rtl::StringLineReader threaded_input(drc);
  rtl::StringLineWriter threaded_output, threaded_log;
  const TBlockSettings tiny{size_t{1} << ((data[0] >> 1) & 7), 3};
  TMergeCounts threaded_counts;
  TranslateDrc(threaded_input, threaded_output, &threaded_log, tiny, &threaded_counts);
  FUZZ_CHECK(threaded_output.Content() == output.Content());
  FUZZ_CHECK(threaded_log.Content() == log.Content());
  FUZZ_CHECK(threaded_counts.entries == entries);
  FUZZ_CHECK(threaded_counts.translated == translated);
  FUZZ_CHECK(UsedMarks() == used);
  FreeRunState();
  return 0;
}
