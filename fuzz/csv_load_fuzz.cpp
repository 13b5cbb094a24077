// LoadTranslationFile over any CSV bytes. Input: one selector byte (bit 0:
// code page 932, bits 1-2: translation column 1, 2, 0 or -1), then the file.
// The function reads a named file, so each run writes the bytes to one
// temporary file of this process.
//
// Properties: the only failure is the duplicate identifier (rtl::Exception),
// named with its file and line, at the first record whose identifier equals
// (rtl::AnsiCompareText) one loaded before; every record before it with a
// non-empty identifier and translation is in the table, with its first
// spelling and its text, and nothing else is; the table lists its entries in
// ascending order.
#include <unistd.h>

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
#include "platform/exceptions.h"
#include "platform/locale_compare.h"

namespace {

std::string g_path;

void RemoveFile() { std::remove(g_path.c_str()); }

void WriteFile(const std::string& content) {
  std::FILE* f = std::fopen(g_path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  FUZZ_CHECK(std::fwrite(content.data(), 1, content.size(), f) == content.size());
  FUZZ_CHECK(std::fclose(f) == 0);
}

struct Record {
  std::string identifier, translation;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::FixLocale();
  g_path = (std::filesystem::temp_directory_path() / ("csv_load_fuzz-" + std::to_string(getpid()) + ".csv")).string();
  std::atexit(RemoveFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::SelectCodePage(data[0]);
  static const int kColumns[] = {1, 2, 0, -1};
  ResetRunSettings();
  TranslationColumn = kColumns[(data[0] >> 1) & 3];
  const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
  WriteFile(content);

  // What the file should give: the records loaded, and the duplicate that
  // stops the load, if any.
  std::vector<Record> loaded;
  std::string duplicate;
  long duplicate_line = 0;
  const std::vector<std::string> lines = fuzz::SplitTextLines(content);
  for (size_t n = 0; n < lines.size() && duplicate_line == 0; ++n) {
    const std::string& line = lines[n];
    if (line.empty() || line[0] == ';') continue;
    std::vector<std::string> fields;
    CsvLineToStrings(line, fields);
    Record record{FieldOrEmpty(fields, IdColumn), FieldOrEmpty(fields, TranslationColumn)};
    if (record.identifier.empty() || record.translation.empty()) continue;
    for (const auto& earlier : loaded) {
      if (rtl::AnsiCompareText(earlier.identifier, record.identifier) == 0) {
        duplicate = record.identifier;
        duplicate_line = static_cast<long>(n + 1);
        break;
      }
    }
    if (duplicate_line == 0) loaded.push_back(std::move(record));
  }

  TTranslationTable table;
  bool failed = false;
  try {
    LoadTranslationFile(g_path, table);
  } catch (const rtl::Exception& e) {
    failed = true;
    FUZZ_CHECK(duplicate_line != 0);
    FUZZ_CHECK(e.Message() == DuplicateIdentifierText(duplicate, g_path, duplicate_line));
  } catch (...) {
    FUZZ_CHECK(!"a failure other than rtl::Exception");
  }
  FUZZ_CHECK(failed == (duplicate_line != 0));

  FUZZ_CHECK(table.Count() == static_cast<int>(loaded.size()));
  for (const auto& record : loaded) {
    const int index = table.IndexOf(record.identifier);
    FUZZ_CHECK(index >= 0);
    FUZZ_CHECK(table.IdentifierAt(index) == record.identifier);
    FUZZ_CHECK(table.TextAt(index) == record.translation);
  }
  for (int i = 0; i < table.Count(); ++i) {
    FUZZ_CHECK(!table.IdentifierAt(i).empty());
    FUZZ_CHECK(*table.TextAt(i) != '\0');
    if (i > 0) FUZZ_CHECK(rtl::AnsiCompareText(table.IdentifierAt(i - 1), table.IdentifierAt(i)) < 0);
  }
  if (!duplicate.empty()) FUZZ_CHECK(table.IndexOf(duplicate) >= 0);
  ResetRunSettings();
  return 0;
}
