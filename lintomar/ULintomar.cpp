#include "lintomar/ULintomar.h"

#include <algorithm>
#include <cstdint>

#include "lintomar/Failures.h"
#include "lintomar/UGlobals.h"
#include "platform/dbcs.h"
#include "platform/text_file.h"
#include "shared/UKQCSVReader.h"

void AddFieldToList(std::string_view Field, void* Data) {
  static_cast<std::vector<std::string>*>(Data)->emplace_back(Field);
}

void CsvLineToStrings(std::string_view Line, std::vector<std::string>& List) {
  TCsvDelimiters comma;
  comma.set(',');
  SplitCsvLine(Line, comma, AddFieldToList, &List);
}

std::string FieldOrEmpty(const std::vector<std::string>& List, int Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= List.size()) return std::string();
  return List[static_cast<size_t>(Index)];
}

namespace {

// The fields of a record that the load looks at: the first count ones.
struct LeadingFields {
  std::vector<std::string>* list;
  size_t count;
};

// Field handler that keeps only the leading fields, so that a line of
// millions of fields costs no more memory than one of two.
void AddLeadingField(std::string_view Field, void* Data) {
  auto* wanted = static_cast<LeadingFields*>(Data);
  if (wanted->list->size() < wanted->count) wanted->list->emplace_back(Field);
}

}  // namespace

void LoadTranslationFile(const std::string& FileName, TTranslationTable& Table) {
  std::vector<std::string> fields;
  const int32_t last_column = std::max(IdColumn, TranslationColumn);
  LeadingFields wanted{&fields, last_column < 0 ? 0 : static_cast<size_t>(last_column) + 1};
  TCsvDelimiters comma;
  comma.set(',');
  const std::unique_ptr<rtl::LineReader> file = rtl::OpenTextRead(FileName);
  std::string line;
  long line_number = 0;
  while (!file->Eof()) {
    fields.clear();
    file->ReadLine(line);
    ++line_number;
    if (line.empty() || line[0] == ';') continue;
    SplitCsvLine(line, comma, AddLeadingField, &wanted);
    const std::string identifier = FieldOrEmpty(fields, IdColumn);
    const std::string translation = FieldOrEmpty(fields, TranslationColumn);
    if (identifier.empty() || translation.empty()) continue;
    if (!Table.TryAdd(identifier, translation))
      throw rtl::Exception(DuplicateIdentifierText(identifier, FileName, line_number));
  }
  file->Close();
}

std::string ExtractIdentifier(std::string_view line) {
  // The identifier is one stretch of the line: find its ends, then copy it
  // once (the result is cut to its length from the start).
  size_t i = 0;
  const size_t n = line.size();
  while (i < n && (line[i] == '\t' || line[i] == ' ')) ++i;
  if (i == n) return std::string();
  const size_t start = i;
  // The first byte is taken whatever it is, a comma included.
  i += rtl::IsDBCSLeadByte(static_cast<uint8_t>(line[i])) ? 2 : 1;
  while (i < n) {
    const char c = line[i];
    if (rtl::IsDBCSLeadByte(static_cast<uint8_t>(c))) {
      i += 2;  // the second byte is never a delimiter
      continue;
    }
    if (c == '\t' || c == ' ' || c == ',') break;
    ++i;
  }
  if (i > n) i = n;  // a lead byte as the last byte is taken alone
  return std::string(line.substr(start, i - start));
}
