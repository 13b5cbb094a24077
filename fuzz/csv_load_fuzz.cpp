// LoadTranslationFile over any CSV bytes. Input: one selector byte (bit 0:
// code page 932, bits 1-2: translation column 1, 2, 0 or -1, bits 3-7: a
// line count n), a second one (bits 0-1: the list separator, comma,
// semicolon, tab or comma; bit 2: files without a mark are UTF-8), then the
// CSV text. With n = 0 the text is one file; else its first n lines are a
// first file, the rest a second one, loaded into the same table after a
// lookup in it (as a run does with two CSV files and the table already
// sorted). The function reads named files, so each run writes the bytes to
// temporary files of this process.
//
// A file that begins with the UTF-8 mark (or any file but a UTF-16 one,
// when files without a mark are UTF-8) is UTF-8: each line that is loaded
// (not empty, not a comment) is first converted into the code page, and a
// line that cannot be is a failure at that line; one that begins with a
// UTF-16 mark fails as a whole. Lines are split at the separator; a line
// that ends inside a quoted field is a failure at that line. A file without
// a line feed ends its lines in carriage returns.
//
// The hints of each file loaded in full: its loaded lines, how many of
// them have a comma, a semicolon or a tab as the first of the three outside
// double quotes (where that is not the separator they are split at), and, for a file read as ANSI, whether it holds a byte of
// 0x80 or more and is valid UTF-8 throughout (as the platform's converter
// judges UTF-8).
//
// Properties: the only failures are the duplicate identifier, named with its
// file and line, at the first record whose identifier equals
// (rtl::AnsiCompareText) one loaded before, the UTF-8 line that cannot be
// converted, named with its file, line and reason, the line left inside
// quotes, named with its file and line, and the UTF-16 file; each
// is an rtl::Exception and comes at the first such place in the order of the
// lines. Every record before it with a non-empty identifier and translation
// is in the table, with its first spelling and its text (converted), and
// nothing else is; the table lists its entries in ascending order.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "lintomar/Failures.h"
#include "lintomar/TranslationTable.h"
#include "lintomar/UGlobals.h"
#include "lintomar/ULintomar.h"
#include "platform/codepage.h"
#include "platform/dbcs.h"
#include "platform/exceptions.h"
#include "platform/locale_compare.h"
#include "shared/UKQCSVReader.h"

namespace {

std::string g_paths[2];

void RemoveFiles() {
  for (const auto& path : g_paths) std::remove(path.c_str());
}

void WriteFile(const std::string& path, std::string_view content) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  FUZZ_CHECK(std::fwrite(content.data(), 1, content.size(), f) == content.size());
  FUZZ_CHECK(std::fclose(f) == 0);
}

struct Record {
  std::string identifier, translation;
};

struct ExpectedHints {
  bool read_as_ansi = false;
  bool reads_as_utf8 = false;
  long lines = 0;
  long first[3] = {0, 0, 0};
};

// Every byte value of 0x80 or more.
const std::string kHighBytes = [] {
  std::string bytes;
  for (int b = 0x80; b < 0x100; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}();

// 0, 1 or 2 for the first comma, semicolon or tab of line outside double
// quotes (each quote opens or closes), the second byte of a double-byte
// character skipped; -1 for none.
int FirstOfTheThree(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (rtl::IsDBCSLeadByte(static_cast<uint8_t>(c))) {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == ',' || c == ';' || c == '\t')) {
      return c == ',' ? 0 : c == ';' ? 1 : 2;
    }
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::FixLocale();
  for (int i = 0; i < 2; ++i) {
    const std::string name = "csv_load_fuzz-" + std::to_string(getpid()) + "-" + std::to_string(i + 1) + ".csv";
    g_paths[i] = (std::filesystem::temp_directory_path() / name).string();
  }
  std::atexit(RemoveFiles);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  fuzz::SelectCodePage(data[0]);
  static const int kColumns[] = {1, 2, 0, -1};
  static const char kSeparators[] = {',', ';', '\t', ','};
  ResetRunSettings();
  TranslationColumn = kColumns[(data[0] >> 1) & 3];
  CsvSeparator = kSeparators[data[1] & 3];
  Utf8Files = (data[1] & 4) != 0;
  const std::string_view content(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t first_lines = data[0] >> 3;
  std::string_view files[2] = {content, {}};
  if (first_lines > 0) {
    size_t end = 0;
    for (size_t n = 0; n < first_lines && end != std::string_view::npos; ++n) {
      end = content.find('\n', end);
      if (end != std::string_view::npos) ++end;
    }
    if (end != std::string_view::npos) {
      files[0] = content.substr(0, end);
      files[1] = content.substr(end);
    }
  }
  const int file_count = first_lines > 0 ? 2 : 1;
  for (int f = 0; f < file_count; ++f) WriteFile(g_paths[f], files[f]);

  // What the files should give: the records loaded, and the failure that
  // stops the load, if any.
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  const int code_page = rtl::AnsiCodePage();
  std::vector<Record> loaded;
  std::string duplicate;
  std::string failure;
  int failure_file = -1;
  ExpectedHints hints[2];
  for (int f = 0; f < file_count && failure_file < 0; ++f) {
    std::string_view text = files[f];
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
      failure = Utf16CsvText(g_paths[f]);
      failure_file = f;
      break;
    }
    const bool marked = text.substr(0, 3) == kUtf8Mark;
    const bool utf8 = marked || Utf8Files;
    if (marked) text.remove_prefix(3);
    hints[f].read_as_ansi = !utf8;
    if (!utf8) {
      std::string ignored;
      hints[f].reads_as_utf8 = text.find_first_of(kHighBytes) != std::string_view::npos &&
                               rtl::Utf8ToCodePage(text, 1252, ignored).status != rtl::CodePageConversion::kInvalidUtf8;
    }
    // A file without a line feed ends its lines in carriage returns.
    std::string text_lines(text);
    if (text_lines.find('\n') == std::string::npos) std::replace(text_lines.begin(), text_lines.end(), '\r', '\n');
    const std::vector<std::string> lines = fuzz::SplitTextLines(text_lines);
    for (size_t n = 0; n < lines.size() && failure_file < 0; ++n) {
      std::string line = lines[n];
      if (line.empty() || line[0] == ';') continue;
      const long line_number = static_cast<long>(n + 1);
      if (utf8) {
        std::string converted;
        const rtl::CodePageConversion why = rtl::Utf8ToCodePage(line, code_page, converted);
        if (why.status != rtl::CodePageConversion::kDone) {
          failure = UnreadableCsvLineText(g_paths[f], line_number, why, code_page);
          failure_file = f;
          break;
        }
        line = std::move(converted);
      }
      ++hints[f].lines;
      const int first = FirstOfTheThree(line);
      if (first >= 0 && kSeparators[first] != CsvSeparator) ++hints[f].first[first];
      std::vector<std::string> fields;
      TCsvDelimiters delimiters;
      delimiters.set(static_cast<uint8_t>(CsvSeparator));
      TCsvSplitNotes notes;
      SplitCsvLine(line, delimiters, AddFieldToList, &fields, &notes);
      if (notes.open_quote) {
        failure = QuoteNotClosedText(g_paths[f], line_number);
        failure_file = f;
        break;
      }
      Record record{FieldOrEmpty(fields, IdColumn), FieldOrEmpty(fields, TranslationColumn)};
      if (record.identifier.empty() || record.translation.empty()) continue;
      for (const auto& earlier : loaded) {
        if (rtl::AnsiCompareText(earlier.identifier, record.identifier) == 0) {
          duplicate = record.identifier;
          failure = DuplicateIdentifierText(duplicate, g_paths[f], line_number);
          failure_file = f;
          break;
        }
      }
      if (failure_file < 0) loaded.push_back(std::move(record));
    }
  }

  TTranslationTable table;
  bool failed = false;
  int failed_file = -1;
  for (int f = 0; f < file_count && !failed; ++f) {
    try {
      if (f > 0) table.IndexOf("probe");  // sorts the table before the next file
      TCsvLoadHints got;
      LoadTranslationFile(g_paths[f], table, nullptr, &got);
      FUZZ_CHECK(got.read_as_ansi == hints[f].read_as_ansi);
      FUZZ_CHECK((got.read_as_ansi && got.hints.ReadsAsUtf8()) == hints[f].reads_as_utf8);
      FUZZ_CHECK(got.hints.lines == hints[f].lines);
      for (int k = 0; k < 3; ++k) FUZZ_CHECK(got.hints.first[k] == hints[f].first[k]);
    } catch (const rtl::Exception& e) {
      failed = true;
      failed_file = f;
      FUZZ_CHECK(failure_file >= 0);
      FUZZ_CHECK(e.Message() == failure);
    } catch (...) {
      FUZZ_CHECK(!"a failure other than rtl::Exception");
    }
  }
  FUZZ_CHECK(failed == (failure_file >= 0));
  FUZZ_CHECK(failed_file == failure_file);

  FUZZ_CHECK(table.Count() == static_cast<int>(loaded.size()));
  for (const auto& record : loaded) {
    const int index = table.IndexOf(record.identifier);
    FUZZ_CHECK(index >= 0);
    FUZZ_CHECK(table.IdentifierAt(index) == record.identifier);
    FUZZ_CHECK(table.TextAt(index) == record.translation);
  }
  for (int i = 0; i < table.Count(); ++i) {
    FUZZ_CHECK(!table.IdentifierAt(i).empty());
    FUZZ_CHECK(!table.TextAt(i).empty());
    if (i > 0) FUZZ_CHECK(rtl::AnsiCompareText(table.IdentifierAt(i - 1), table.IdentifierAt(i)) < 0);
  }
  if (!duplicate.empty()) FUZZ_CHECK(table.IndexOf(duplicate) >= 0);
  ResetRunSettings();
  return 0;
}
