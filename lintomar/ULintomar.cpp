#include "lintomar/ULintomar.h"

#include <bit>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "lintomar/CsvEncoding.h"
#include "lintomar/CutTranslations.h"
#include "lintomar/Failures.h"
#include "lintomar/LineBlocks.h"
#include "lintomar/TextHash.h"
#include "lintomar/OriginalsText.h"
#include "lintomar/UGlobals.h"
#include "lintomar/UnreadableCsvLines.h"
#include "lintomar/UsualRecords.h"
#include "platform/byte_search.h"
#include "platform/dbcs.h"
#include "platform/file.h"
#include "platform/locale_compare.h"
#include "platform/text_end.h"
#include "platform/text_file.h"
#include "shared/UKQCSVReader.h"

void AddFieldToList(std::string_view Field, void* Data) {
  static_cast<std::vector<std::string>*>(Data)->emplace_back(Field);
}

void CsvLineToStrings(std::string_view Line, std::vector<std::string>& List, char Separator) {
  TCsvDelimiters delimiters;
  delimiters.set(static_cast<uint8_t>(Separator));
  SplitCsvLine(Line, delimiters, AddFieldToList, &List);
}

std::string FieldOrEmpty(const std::vector<std::string>& List, int Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= List.size()) return std::string();
  return List[static_cast<size_t>(Index)];
}

namespace {

// Field handler of the loader: keeps the identifier, translation and
// original fields of a record, reusing their storage from line to line.
struct TRecordFields {
  TRecordFields(int id, int translation) : id_column(id), translation_column(translation) {}
  int id_column;
  int translation_column;
  int original_column = -1;  // none
  int index = 0;
  std::string identifier, translation, original;
  bool translation_cut = false;  // at the field limit
  bool original_cut = false;     // the same: then the original is not recorded
  TCsvSplitNotes notes;

  void Clear() {
    index = 0;
    identifier.clear();
    translation.clear();
    translation_cut = false;
    original_cut = false;
    original.clear();
  }
  static void Take(std::string_view field, void* data) {
    auto* self = static_cast<TRecordFields*>(data);
    if (self->index == self->id_column) self->identifier.assign(field);
    if (self->index == self->translation_column) {
      self->translation.assign(field);
      self->translation_cut = self->notes.field_cut;
    }
    if (self->index == self->original_column) {
      self->original_cut = self->notes.field_cut;
      if (!self->original_cut) self->original.assign(field);
    }
    ++self->index;
  }
};

// The records of one block of CSV lines, ready to add: identifier and
// translation side by side in one buffer, the identifier's hash, and the
// entry already placed in the table (see TTranslationTable::Place).
struct TCsvBlock {
  struct Record {
    long line;  // within the block, from 1
    uint64_t hash;
    size_t start;
    size_t identifier_size;
    size_t translation_size;
    size_t original_size;  // after the translation in bytes; 0: none recorded
    uint64_t original_hash;  // HashBytes of the original, when one is recorded (with_original)
    bool with_original;
    uint32_t ref;
    bool cut;  // the translation was cut at the field limit
    bool original_cut;  // the original would be: it is not recorded
    const char* in_line;  // an entry left in its line: its identifier there; else nullptr
  };
  std::string bytes;
  std::vector<Record> records;
  long lines = 0;
  size_t block_size = 0;  // bytes of the block's lines
  TUnreadableCsvLines unreadable;  // the records end before the first
  TCsvHints hints;  // when asked for
  // Room the parse reuses from block to block. Kept here rather than in
  // thread_local objects: with the Windows toolchain's threads, destructors
  // of thread_local objects may run after the thread's storage was freed.
  TRecordFields fields{0, 0};
  std::string decoded;

  void Clear() {
    bytes.clear();
    records.clear();
    lines = 0;
    block_size = 0;
    unreadable.Clear();
    hints = TCsvHints();
  }
  std::string_view Identifier(const Record& r) const {
    if (r.in_line != nullptr) return std::string_view(r.in_line, r.identifier_size);
    return std::string_view(bytes).substr(r.start, r.identifier_size);
  }
  std::string_view Translation(const Record& r) const {
    return std::string_view(bytes).substr(r.start + r.identifier_size, r.translation_size);
  }
  std::string_view Original(const Record& r) const {
    return std::string_view(bytes).substr(r.start + r.identifier_size + r.translation_size, r.original_size);
  }
};


// The lines of a mapped CSV file that the table took as they are
// (TTranslationTable::AdoptLines): where they begin, and the reference of
// their first byte.
struct TAdoptedLines {
  const char* begin = nullptr;  // nullptr: none
  uint32_t first = 0;
};

// The table's decoder of adopted lines split at kSeparator: the entry of a
// usual record, as the loader finds it, and the start of the next line.
// kOriginal: the original is recorded in the field after the translation.
template <char kSeparator, bool kOriginal>
bool DecodeUsualLine(const char* at, const char* end, TTranslationTable::Fields& fields, const char** next) {
  const size_t n = static_cast<size_t>(end - at);
  if (next == nullptr) {
    // A line known to hold an entry: its fields, with as few bytes looked at
    // as may be. The identifier ends at the first separator; a quoted text
    // at the next quote; another text at a separator or the end of the line.
    const char* comma = rtl::FindByte(at, kSeparator, n);
    fields.identifier = std::string_view(at, static_cast<size_t>(comma - at));
    const char* begin = comma + 1;
    const char* stop;
    const bool quoted = *begin == '"';
    if (quoted) {
      ++begin;
      stop = rtl::FindByte(begin, '"', static_cast<size_t>(end - begin));
    } else {
      const char* nl = rtl::FindByte(begin, '\n', static_cast<size_t>(end - begin));
      const char* line_end = nl != nullptr ? nl : end;
      if (nl != nullptr && line_end > begin && line_end[-1] == '\r') --line_end;
      stop = rtl::FindByte(begin, kSeparator, static_cast<size_t>(line_end - begin));
      if (stop == nullptr) stop = line_end;
    }
    fields.text = std::string_view(begin, static_cast<size_t>(stop - begin));
    if constexpr (kOriginal) {
      // The field after it, of a line known to be usual: in quotes up to the
      // next quote, else up to a separator or the line's end.
      fields.original = std::string_view();
      const char* p = quoted ? stop + 1 : stop;
      if (p < end && *p == kSeparator) {
        ++p;
        if (p < end && *p == '"') {
          ++p;
          const char* close = rtl::FindByte(p, '"', static_cast<size_t>(end - p));
          fields.original = std::string_view(p, static_cast<size_t>(close - p));
        } else {
          const char* q = p;
          while (q < end && *q != kSeparator && *q != '\r' && *q != '\n') ++q;
          fields.original = std::string_view(p, static_cast<size_t>(q - p));
        }
      }
    }
    return true;
  }
  const char* nl = rtl::FindByte(at, '\n', n);
  std::string_view line(at, static_cast<size_t>((nl != nullptr ? nl : end) - at));
  if (nl != nullptr && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  *next = nl != nullptr ? nl + 1 : end;
  if (line.empty() || line[0] == ';') return false;
  if constexpr (kOriginal) {
    // The line's entry only when its original is usual too.
    return SplitUsualRecord(line, kSeparator, fields.identifier, fields.text, &fields.original);
  }
  return SplitUsualRecord(line, kSeparator, fields.identifier, fields.text);
}

TTranslationTable::LineDecoder UsualLineDecoder(char separator, bool original) {
  if (original) {
    switch (separator) {
      case ';': return DecodeUsualLine<';', true>;
      case '\t': return DecodeUsualLine<'\t', true>;
      default: return DecodeUsualLine<',', true>;
    }
  }
  switch (separator) {
    case ';': return DecodeUsualLine<';', false>;
    case '\t': return DecodeUsualLine<'\t', false>;
    default: return DecodeUsualLine<',', false>;
  }
}

// Whether records are taken by SplitUsualRecord first: identifier and
// translation in the first two fields, the original (if recorded) in the
// third, a code page without double-byte characters.
bool UsualColumns(int id_column, int translation_column, int original_column) {
  return id_column == 0 && translation_column == 1 && (original_column < 0 || original_column == 2) &&
         !rtl::LeadBytes().any;
}

// How the lines of one file are read.
struct TCsvReading {
  int id_column;
  int translation_column;
  int original_column;  // -1: none
  char separator;
  bool hints;  // gather TCsvHints
};

// kUtf8: the lines are converted by decoder before they are split; an ANSI
// file's lines are split as they are, with no test per line. The usual
// records of adopted lines stay in their lines.
template <bool kUtf8>
void ParseCsvBlock(std::string_view block, const TCsvReading& reading, const TCsvDecoder& decoder,
                   const TAdoptedLines& adopted, TTranslationTable& table, TCsvBlock& out) {
  TRecordFields& fields = out.fields;
  std::string& decoded = out.decoded;
  fields.id_column = reading.id_column;
  fields.translation_column = reading.translation_column;
  fields.original_column = reading.original_column;
  TCsvDelimiters delimiters;
  delimiters.set(static_cast<uint8_t>(reading.separator));
  const char separator = reading.separator;
  out.block_size = block.size();
  const bool usual_columns = UsualColumns(reading.id_column, reading.translation_column, reading.original_column);
  const bool with_original = reading.original_column >= 0;
  const rtl::AnsiFoldBytes& fold = rtl::AnsiFoldTable();
  const rtl::LeadByteTable& leads = rtl::LeadBytes();
  const bool hints = reading.hints;
  const int own_index = ListSeparatorIndex(separator);
  // A line can suggest another separator only where the block holds one:
  // most blocks are looked at by two scans of the system's, not line by
  // line. (Bytes of UTF-8 and of double-byte characters converted from it
  // are never one of them.)
  bool other_separators = false;
  if (hints) {
    for (const char other : kListSeparators)
      if (other != separator && rtl::FindByte(block.data(), other, block.size()) != nullptr) other_separators = true;
    if (!kUtf8) out.hints.NoteBytes(block);
  }
  ForEachLine(block, [&](std::string_view line) {
    ++out.lines;
    if (line.empty() || line[0] == ';') return;
    if constexpr (kUtf8) {
      rtl::CodePageConversion why;
      if (!decoder.Decode(line, decoded, why)) {
        out.unreadable.Add(TUnreadableCsvLine{out.lines, false, why});
        return;
      }
    }
    if (hints) {
      if (other_separators) out.hints.NoteLine(line, leads, own_index);
      else out.hints.NotePlainLine();
    }
    std::string_view identifier, translation, original;
    const bool usual = usual_columns && SplitUsualRecord(line, separator, identifier, translation,
                                                         with_original ? &original : nullptr);
    // The lines after the first unreadable one are only looked at for more.
    if (usual && adopted.begin != nullptr && !out.unreadable.Any()) {
      out.records.push_back(TCsvBlock::Record{out.lines, TTranslationTable::HashOf(identifier, fold), 0,
                                              identifier.size(), translation.size(), 0,
                                              original.empty() ? 0 : HashBytes(original), !original.empty(),
                                              adopted.first + static_cast<uint32_t>(line.data() - adopted.begin),
                                              false, false, identifier.data()});
      return;
    }
    bool cut = false, original_cut = false;
    if (!usual) {
      fields.Clear();
      SplitCsvLine(line, delimiters, TRecordFields::Take, &fields, &fields.notes);
      if (fields.notes.open_quote) {
        out.unreadable.Add(TUnreadableCsvLine{out.lines, true, {}});
        return;
      }
      identifier = fields.identifier;
      translation = fields.translation;
      cut = fields.translation_cut;
      original_cut = fields.original_cut;
      original = fields.original;
    }
    if (identifier.empty() || translation.empty() || out.unreadable.Any()) return;
    out.records.push_back(TCsvBlock::Record{out.lines, TTranslationTable::HashOf(identifier, fold), out.bytes.size(),
                                            identifier.size(), translation.size(), original.size(),
                                            original.empty() ? 0 : HashBytes(original), !original.empty(), 0, cut,
                                            original_cut, nullptr});
    out.bytes.append(identifier);
    out.bytes.append(translation);
    out.bytes.append(original);
  });
  // The entries written here, on the worker, in one stretch of the table.
  size_t total = 0;
  for (const TCsvBlock::Record& r : out.records)
    if (r.in_line == nullptr) total += TTranslationTable::RecordBytes(r.identifier_size, r.translation_size, r.original_size);
  if (total == 0) return;
  const TTranslationTable::Placement placement = table.Place(total);
  size_t offset = 0;
  for (TCsvBlock::Record& r : out.records) {
    if (r.in_line != nullptr) continue;
    r.ref = placement.first + static_cast<uint32_t>(offset);
    offset += TTranslationTable::WriteRecord(placement.bytes + offset, out.Identifier(r), out.Translation(r),
                                             out.Original(r));
  }
}

}  // namespace

void LoadTranslationFile(const std::string& FileName, TTranslationTable& Table, TTranslationOrigins* Origins,
                         TCsvLoadHints* Hints, TCutTranslations* Cuts, TOriginalsIndex* Index) {
  if (OriginalColumn >= 0 && (OriginalColumn == IdColumn || OriginalColumn == TranslationColumn))
    throw rtl::Exception(OriginalColumnClashText(OriginalColumn, OriginalColumn == IdColumn, FileName));
  const TCsvReading reading{IdColumn, TranslationColumn, OriginalColumn, CsvSeparator, Hints != nullptr};
  const TCsvFile csv = OpenCsvFile(FileName, rtl::AnsiCodePage(), Utf8Files);
  rtl::LineReader* const file = csv.reader.get();
  if (Hints != nullptr) *Hints = TCsvLoadHints{TCsvHints(), !csv.decoder.utf8, {}, {}};
  // A mapped ANSI file of the usual columns stays mapped: its usual records
  // are entries where they lie. A small file is copied, as each file kept
  // takes at least 64 KiB of the table's references. The table decodes all
  // its adopted lines alike: a file split at another separator than an
  // adopted one before it is copied too.
  constexpr size_t kAdoptFrom = size_t{64} << 10;
  TAdoptedLines adopted;
  const TTranslationTable::LineDecoder decode = UsualLineDecoder(reading.separator, reading.original_column >= 0);
  if (!csv.decoder.utf8 && UsualColumns(reading.id_column, reading.translation_column, reading.original_column) &&
      Table.AdoptsLinesOf(decode)) {
    const std::shared_ptr<rtl::MappedFile> mapping = file->Keep();
    if (mapping != nullptr && mapping->Bytes().size() >= kAdoptFrom) {
      adopted.begin = mapping->Bytes().data();
      adopted.first = Table.AdoptLines(mapping, rtl::TextOfBytes(mapping->Bytes()), decode);
      if (reading.original_column >= 0) Table.SetLongEntries(true);
    }
  }
  const unsigned long long file_size = rtl::FileSizeHint(FileName);
  long lines_before = 0;  // lines of the blocks already added
  bool first_block = true;
  TUnreadableCsvLines unreadable;  // of the whole file: no record is added after the first
  std::unordered_set<TTranslationTable::EntryRef> this_file;  // with /r: the entries this file added
  if (Origins != nullptr) Origins->BeginFile(FileName);
  ForEachLineBlock<TCsvBlock>(
      *file, DefaultBlockSettings(),
      [&](std::string_view block, TCsvBlock& out) {
        if (csv.decoder.utf8) ParseCsvBlock<true>(block, reading, csv.decoder, adopted, Table, out);
        else ParseCsvBlock<false>(block, reading, csv.decoder, adopted, Table, out);
      },
      [&](const TCsvBlock& in) {
        // The table sized once for the whole file, as its first block foretells.
        if (first_block && in.block_size != 0 && file_size > 2 * in.block_size) {
          const double blocks = static_cast<double>(file_size) / static_cast<double>(in.block_size) * 1.02;
          Table.Reserve(static_cast<size_t>(static_cast<double>(in.records.size()) * blocks),
                        static_cast<size_t>(static_cast<double>(in.bytes.size()) * blocks));
          if (Index != nullptr && reading.original_column >= 0)
            Index->Reserve(static_cast<size_t>(static_cast<double>(in.records.size()) * blocks));
        }
        first_block = false;
        if (unreadable.Any()) {
          unreadable.Append(in.unreadable, lines_before);
          lines_before += in.lines;
          return;
        }
        constexpr size_t kAhead = 8;
        const size_t n = in.records.size();
        for (size_t i = 0; i < n && i < kAhead; ++i) Table.PrefetchSlot(in.records[i].hash);
        for (size_t i = 0; i < n; ++i) {
          if (i + kAhead < n) {
            Table.PrefetchSlot(in.records[i + kAhead].hash);
            if (Index != nullptr && in.records[i + kAhead].with_original) Index->Prefetch(in.records[i + kAhead].original_hash);
          }
          const TCsvBlock::Record& r = in.records[i];
          const std::string_view identifier = in.Identifier(r);
          if (!Table.TryAddPlaced(r.ref, r.hash, identifier)) {
            // With /r, a translation of an earlier file is replaced; within
            // one file a duplicate stays a failure.
            const std::optional<TTranslationTable::EntryRef> old = Table.RefOfIdentifier(r.hash, identifier);
            if (!ReplaceMode || !old || this_file.count(*old) != 0)
              throw rtl::Exception(DuplicateIdentifierText(std::string(identifier), FileName, lines_before + r.line));
            Table.ReplacePlaced(*old, r.ref, r.hash, identifier);
          }
          if (ReplaceMode) this_file.insert(r.ref);
          if (Index != nullptr) {
            if (r.with_original) Index->Add(r.original_hash, r.ref);
            else Index->Skip();
          }
          if (Origins != nullptr) Origins->Add(lines_before + r.line);
          if (r.cut) {
            if (Cuts != nullptr) Cuts->Add(r.ref);
            if (Hints != nullptr) Hints->cut_lines.push_back(lines_before + r.line);
          }
          if (r.original_cut && Hints != nullptr) Hints->cut_original_lines.push_back(lines_before + r.line);
        }
        unreadable.Append(in.unreadable, lines_before);
        if (Hints != nullptr) Hints->hints.Add(in.hints);
        lines_before += in.lines;
      });
  file->Close();
  if (unreadable.Any()) throw UnreadableCsvLinesFailure(FileName, unreadable, csv.decoder.code_page);
}

std::string_view FindIdentifier(std::string_view line) { return FindIdentifier(line, rtl::LeadBytes()); }

std::string_view FindIdentifier(std::string_view line, const rtl::LeadByteTable& leads) {
  size_t i = 0;
  const size_t n = line.size();
  while (i < n && (line[i] == '\t' || line[i] == ' ')) ++i;
  if (i == n) return std::string_view();
  const size_t start = i;
  // The first byte is taken whatever it is, a comma included.
  i += leads.lead[static_cast<uint8_t>(line[i])] ? 2 : 1;
  if (!leads.any && std::endian::native == std::endian::little) {
    // No double-byte characters: look for a tab, blank or comma a word of
    // the machine at a time (the lowest byte found is exact).
    using Word = size_t;
    constexpr Word kOnes = ~Word{0} / 0xFF, kHigh = kOnes * 0x80;
    auto zero_bytes = [](Word v) { return (v - kOnes) & ~v & kHigh; };
    for (; i + sizeof(Word) <= n; i += sizeof(Word)) {
      Word w;
      std::memcpy(&w, line.data() + i, sizeof(Word));
      const Word found = zero_bytes(w ^ (kOnes * '\t')) | zero_bytes(w ^ (kOnes * ' ')) | zero_bytes(w ^ (kOnes * ','));
      if (found != 0) return line.substr(start, i + static_cast<size_t>(std::countr_zero(found)) / 8 - start);
    }
  }
  while (i < n) {
    const char c = line[i];
    if (leads.lead[static_cast<uint8_t>(c)]) {
      i += 2;  // the second byte is never a delimiter
      continue;
    }
    if (c == '\t' || c == ' ' || c == ',') break;
    ++i;
  }
  return line.substr(start, i - start);  // a lead byte as the last byte is taken alone
}

std::string ExtractIdentifier(std::string_view line) { return std::string(FindIdentifier(line)); }
