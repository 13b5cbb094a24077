#include "lintomar/ULintomar.h"


#include "lintomar/CsvEncoding.h"
#include "lintomar/Failures.h"
#include "lintomar/LineBlocks.h"
#include "lintomar/UGlobals.h"
#include "platform/dbcs.h"
#include "platform/locale_compare.h"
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

// Field handler of the loader: keeps the identifier and translation fields
// of a record, reusing their storage from line to line.
struct TRecordFields {
  TRecordFields(int id, int translation) : id_column(id), translation_column(translation) {}
  int id_column;
  int translation_column;
  int index = 0;
  std::string identifier, translation;

  void Clear() {
    index = 0;
    identifier.clear();
    translation.clear();
  }
  static void Take(std::string_view field, void* data) {
    auto* self = static_cast<TRecordFields*>(data);
    if (self->index == self->id_column) self->identifier.assign(field);
    if (self->index == self->translation_column) self->translation.assign(field);
    ++self->index;
  }
};

// The records of one block of CSV lines, ready to add: identifier, folded
// identifier and translation side by side in one buffer.
struct TCsvBlock {
  struct Record {
    long line;  // within the block, from 1
    uint32_t tag;
    size_t start;
    size_t identifier_size;
    size_t translation_size;
  };
  std::string bytes;
  std::vector<Record> records;
  long lines = 0;
  TUnreadableCsvLine unreadable;  // the records end before it
  // Room the parse reuses from block to block. Kept here rather than in
  // thread_local objects: with the Windows toolchain's threads, destructors
  // of thread_local objects may run after the thread's storage was freed.
  TRecordFields fields{0, 0};
  std::string folded, decoded;

  void Clear() {
    bytes.clear();
    records.clear();
    lines = 0;
    unreadable = {};
  }
  std::string_view Identifier(const Record& r) const { return std::string_view(bytes).substr(r.start, r.identifier_size); }
  std::string_view Folded(const Record& r) const {
    return std::string_view(bytes).substr(r.start + r.identifier_size, r.identifier_size);
  }
  std::string_view Translation(const Record& r) const {
    return std::string_view(bytes).substr(r.start + 2 * r.identifier_size, r.translation_size);
  }
};

// kUtf8: the lines are converted by decoder before they are split; an ANSI
// file's lines are split as they are, with no test per line.
template <bool kUtf8>
void ParseCsvBlock(std::string_view block, int id_column, int translation_column, const TCsvDecoder& decoder,
                   TCsvBlock& out) {
  TRecordFields& fields = out.fields;
  std::string &folded = out.folded, &decoded = out.decoded;
  fields.id_column = id_column;
  fields.translation_column = translation_column;
  TCsvDelimiters comma;
  comma.set(',');
  ForEachLine(block, [&](std::string_view line) {
    ++out.lines;
    if (line.empty() || line[0] == ';') return;
    if constexpr (kUtf8) {
      if (!decoder.Decode(line, out.lines, decoded, out.unreadable)) return;
    }
    fields.Clear();
    SplitCsvLine(line, comma, TRecordFields::Take, &fields);
    if (fields.identifier.empty() || fields.translation.empty()) return;
    rtl::AnsiFoldCase(fields.identifier, folded);
    out.records.push_back(TCsvBlock::Record{out.lines, TTranslationTable::TagOf(folded), out.bytes.size(),
                                            fields.identifier.size(), fields.translation.size()});
    out.bytes.append(fields.identifier);
    out.bytes.append(folded);
    out.bytes.append(fields.translation);
  });
}

}  // namespace

void LoadTranslationFile(const std::string& FileName, TTranslationTable& Table, TTranslationOrigins* Origins) {
  const int id_column = IdColumn, translation_column = TranslationColumn;
  const TCsvFile csv = OpenCsvFile(FileName, rtl::AnsiCodePage());
  rtl::LineReader* const file = csv.reader.get();
  long lines_before = 0;  // lines of the blocks already added
  if (Origins != nullptr) Origins->BeginFile(FileName);
  ForEachLineBlock<TCsvBlock>(
      *file, DefaultBlockSettings(),
      [&](std::string_view block, TCsvBlock& out) {
        if (csv.decoder.utf8) ParseCsvBlock<true>(block, id_column, translation_column, csv.decoder, out);
        else ParseCsvBlock<false>(block, id_column, translation_column, csv.decoder, out);
      },
      [&](const TCsvBlock& in) {
        constexpr size_t kAhead = 8;
        const size_t n = in.records.size();
        for (size_t i = 0; i < n && i < kAhead; ++i) Table.PrefetchSlot(in.records[i].tag);
        for (size_t i = 0; i < n; ++i) {
          if (i + kAhead < n) Table.PrefetchSlot(in.records[i + kAhead].tag);
          const TCsvBlock::Record& r = in.records[i];
          const std::string_view identifier = in.Identifier(r);
          if (!Table.TryAddFolded(identifier, in.Folded(r), r.tag, in.Translation(r)))
            throw rtl::Exception(DuplicateIdentifierText(std::string(identifier), FileName, lines_before + r.line));
          if (Origins != nullptr) Origins->Add(lines_before + r.line);
        }
        if (in.unreadable)
          throw rtl::Exception(UnreadableCsvLineText(FileName, lines_before + in.unreadable.line, in.unreadable.why,
                                                     csv.decoder.code_page));
        lines_before += in.lines;
      });
  file->Close();
}

std::string_view FindIdentifier(std::string_view line) {
  const rtl::LeadByteTable& leads = rtl::LeadBytes();
  size_t i = 0;
  const size_t n = line.size();
  while (i < n && (line[i] == '\t' || line[i] == ' ')) ++i;
  if (i == n) return std::string_view();
  const size_t start = i;
  // The first byte is taken whatever it is, a comma included.
  i += leads.lead[static_cast<uint8_t>(line[i])] ? 2 : 1;
  while (i < n) {
    const char c = line[i];
    if (leads.lead[static_cast<uint8_t>(c)]) {
      i += 2;  // the second byte is never a delimiter
      continue;
    }
    if (c == '\t' || c == ' ' || c == ',') break;
    ++i;
  }
  if (i > n) i = n;  // a lead byte as the last byte is taken alone
  return line.substr(start, i - start);
}

std::string ExtractIdentifier(std::string_view line) { return std::string(FindIdentifier(line)); }
