#include "lintomar/FullDictionary.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lintomar/CutTranslations.h"
#include "lintomar/DrcLayout.h"
#include "lintomar/OriginalsIndex.h"
#include "lintomar/OriginalsText.h"
#include "lintomar/SimilarOriginals.h"
#include "lintomar/TranslationCheck.h"
#include "lintomar/UGlobals.h"
#include "lintomar/messages.h"
#include "platform/codepage.h"
#include "platform/dbcs.h"
#include "platform/format.h"
#include "platform/messages.h"

namespace {

// The columns of a row with originals.
struct TColumns {
  int text, original, suggestion, note, count;
  explicit TColumns(const TDictionaryLayout& layout)
      : text(layout.text_column),
        original(layout.original_column),
        suggestion(std::max(layout.text_column, layout.original_column) + 1),
        note(suggestion + 1),
        count(note + 1) {}
};

// What a row holds; fields left empty stay empty.
struct TRow {
  std::string_view identifier, text, original, suggestion;
  std::string note;
};

// The rows of one block of the body, in order: each entry's identifier,
// its row's bytes (when it has one and the row fits), and the report line
// of an outdated or refused translation, in one buffer.
struct TRowsBlock {
  struct Entry {
    long line;  // within the block, from 1
    TDictionaryCheck check;
    bool row;  // the entry has a row
    size_t start;
    size_t identifier_size;
    size_t row_size;
    size_t report_size;  // its report line, after the row's bytes
    TTranslationTable::EntryRef entry;  // the translation a report names
    bool refused, outdated;
  };
  std::string bytes;
  std::vector<Entry> entries;
  long lines = 0;
  std::string converted;  // room for a row converted to UTF-8, reused

  void Clear() {
    bytes.clear();
    entries.clear();
    lines = 0;
  }
};

// What the rows are made from, shared by the workers (all const to them).
struct TRowSources {
  const TTranslationTable& table;
  const TDictionaryFormat& format;
  const TDictionaryLayout& layout;
  bool originals;
  bool check;
  const TOriginalsIndex* index;        // with originals
  const TSimilarOriginals* similar;    // with originals
  const std::vector<TTranslationTable::EntryRef>* candidates;  // the similar ones' entries
  const rtl::LeadByteTable& lead;
  const TCutTranslations* cuts;  // the translations that the field limit cut, or null
};

// Appends row in the layout: with originals all columns, else identifier and
// text. False when the row does not convert to UTF-8 (then nothing stays).
bool AppendRow(std::string& out, const TRow& row, const TRowSources& s, std::string& converted) {
  const size_t start = out.size();
  const char separator = s.format.separator;
  if (s.originals) {
    const TColumns columns(s.layout);
    std::vector<std::string_view> fields(static_cast<size_t>(columns.count));
    fields[0] = row.identifier;
    fields[static_cast<size_t>(columns.text)] = row.text;
    fields[static_cast<size_t>(columns.original)] = row.original;
    fields[static_cast<size_t>(columns.suggestion)] = row.suggestion;
    fields[static_cast<size_t>(columns.note)] = row.note;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out.push_back(separator);
      if (!fields[i].empty()) AppendCsvField(out, fields[i], i == 0, separator);
    }
  } else {
    AppendCsvField(out, row.identifier, true, separator);
    out.push_back(separator);
    AppendCsvField(out, row.text, false, separator);
  }
  if (s.format.utf8) {
    const std::string_view ansi = std::string_view(out).substr(start);
    const bool ok = rtl::CodePageToUtf8(ansi, s.format.code_page, converted).status == rtl::CodePageConversion::kDone;
    out.resize(start);
    if (!ok) return false;
    out.append(converted);
  }
  out.append("\r\n");
  return true;
}

void CollectRows(std::string_view block, TDrcBody& body, const TRowSources& s, TRowsBlock& out) {
  ForEachLine(block, [&](std::string_view line) {
    ++out.lines;
    std::string_view identifier;
    if (body.Classify(line, identifier) != bkEntry) return;
    TTranslationTable::Lookup lookup{identifier, nullptr, 0, 0, 0, 0};
    s.table.FindBatch(&lookup, 1);
    std::string_view dict_text;
    const TDictionaryCheck fits = CheckDictionaryEntry(line, identifier, dict_text);
    const std::optional<std::string_view> entry_text = EntryText(line, identifier, s.lead);
    // A row that holds no text of the entry needs only its identifier to fit.
    const TDictionaryCheck identifier_fits =
        identifier.size() > kMaxDictionaryField ? dcIdentifierTooLong : dcFits;
    TRow row;
    row.identifier = identifier;
    bool has_row = false, refused = false, outdated = false;
    TDictionaryCheck check = fits;
    std::string report;
    TTranslationTable::EntryRef report_entry = 0;
    std::string_view translation, original = lookup.original, taken_from;
    bool found = lookup.text != nullptr;
    if (found) {
      translation = std::string_view(lookup.text, lookup.text_size);
      report_entry = lookup.entry;
    } else if (s.originals && entry_text) {
      const TOriginalsIndex::Match match = s.index->Find(*entry_text, s.table);
      if (!match.records.empty() && match.translations == 1) {
        const TTranslationTable::Fields fields = s.table.FieldsOfEntry(match.records[0].entry);
        found = true;
        translation = fields.text;
        original = fields.original;
        taken_from = fields.identifier;
        report_entry = match.records[0].entry;
      }
    }
    if (found && s.originals && !original.empty() && entry_text && *entry_text != original) {
      outdated = true;
      report = OutdatedText(identifier, original, *entry_text);
      has_row = true;
      check = identifier_fits;
      row.text = translation;
      row.original = original;
      row.note = OutdatedNote(*entry_text);
    } else if (found) {
      TCheckOutcome outcome;
      if (s.check) {
        outcome = s.cuts != nullptr && s.cuts->Contains(report_entry) ? CutTranslationOutcome()
                                                                       : CheckTranslation(entry_text, translation, s.lead);
      }
      if (outcome.failure != cfNone) {
        refused = true;
        report = RefusalText(identifier, outcome);
        has_row = true;
        if (s.originals) {
          row.text = translation;
          row.original = dict_text;
          row.note = RefusedNote(identifier, outcome);
        } else {
          row.text = dict_text;
        }
      } else if (s.layout.full) {
        has_row = true;
        row.text = translation;
        if (s.originals) {
          // A translation of a file without originals was made for the text
          // it is merged into.
          if (!original.empty()) {
            row.original = original;
            check = identifier_fits;
          } else {
            row.original = dict_text;
            check = fits == dcNotEntryForm || fits == dcEmptyText ? identifier_fits : fits;
          }
          if (!taken_from.empty()) row.note = TakenNote(taken_from);
        } else {
          check = identifier_fits;
        }
      }
    } else {
      has_row = true;
      if (s.originals) {
        row.original = dict_text;
        row.note = UntranslatedNote();
        if (fits == dcFits) {
          const TSimilarOriginals::Match best = s.similar->FindBest(dict_text);
          if (best.found) {
            const TTranslationTable::Fields fields = s.table.FieldsOfEntry((*s.candidates)[best.candidate]);
            row.suggestion = fields.text;
            row.note = SimilarNote(fields.identifier, best.similarity.Percent());
          }
        }
      } else {
        row.text = dict_text;
      }
    }
    if (!has_row && report.empty()) return;
    const size_t start = out.bytes.size();
    out.bytes.append(identifier);
    if (has_row && check == dcFits && !AppendRow(out.bytes, row, s, out.converted)) check = dcNoUtf8;
    const size_t row_size = out.bytes.size() - start - identifier.size();
    out.bytes.append(report);
    out.entries.push_back(TRowsBlock::Entry{out.lines, check, has_row, start, identifier.size(), row_size,
                                            report.size(), report_entry, refused, outdated});
  });
}


// "; Columns: 0 identifier / 1 text / 2 original / 3 suggestion / 4 note", in
// the order of the columns, written without a list separator.
std::string ColumnsComment(const TDictionaryLayout& layout) {
  const TColumns columns(layout);
  std::vector<std::pair<int, LintomarMessage>> named = {{0, SColumnIdentifier},
                                                        {columns.text, SColumnText},
                                                        {columns.original, SColumnOriginal},
                                                        {columns.suggestion, SColumnSuggestion},
                                                        {columns.note, SColumnNote}};
  std::sort(named.begin(), named.end());
  std::string names;
  for (const auto& [column, id] : named) {
    // Not a list separator: a spreadsheet that quotes every cell would make
    // the comment a record of cells.
    if (!names.empty()) names.append(" / ");
    names.append(rtl::Format(rtl::LoadResString(id), std::to_string(column)));
  }
  return rtl::Format(rtl::LoadResString(SColumnsComment), names);
}

}  // namespace

TFullDictionaryCounts ExtractFullDictionary(rtl::LineReader& input, rtl::LineWriter& dictionary,
                                            rtl::LineWriter* error_log, std::string_view drc_name,
                                            std::string_view drc_file, const TTranslationTable& table,
                                            const TOriginalsIndex* index, const TBlockSettings& settings,
                                            const TDictionaryFormat& format, const TDictionaryLayout& layout,
                                            bool check, const TTranslationOrigins* origins) {
  const bool originals = layout.original_column >= 0;
  const LintomarMessage heading = layout.full ? SEntriesHeading : SDictionaryHeading;
  WriteDictionaryHeading(dictionary, rtl::Format(rtl::LoadResString(heading), drc_name), format);
  if (originals) dictionary.WriteLine(ColumnsComment(layout));  // ASCII: the same in either format

  // The candidates of the suggestions: every record with a recorded original.
  const rtl::LeadByteTable& lead = rtl::LeadBytes();
  std::unique_ptr<TSimilarOriginals> similar;
  std::vector<TTranslationTable::EntryRef> candidates;
  if (originals) {
    similar = std::make_unique<TSimilarOriginals>(lead);
    table.ForEachLiveEntry([&](TTranslationTable::EntryRef ref, const TTranslationTable::Fields& fields, size_t) {
      if (fields.original.empty()) return;
      similar->Add(fields.original, fields.identifier, static_cast<uint32_t>(candidates.size()));
      candidates.push_back(ref);
    });
    similar->Build();
  }
  const TRowSources sources{table, format, layout, originals && index != nullptr, check, index, similar.get(),
                            &candidates, lead,
                            CutTranslations && !CutTranslations->Empty() ? CutTranslations.get() : nullptr};

  long lines_before = 0;  // lines of the head and of the blocks already finished
  const bool string_table = ReadDrcHead(
      input, [&](std::string_view) { ++lines_before; }, [&](std::string_view, long count) { lines_before += count; });

  TFullDictionaryCounts result;
  TDictionaryCounts& counts = result.counts;
  counts.string_table = string_table;
  TTranslationTable seen;  // identifiers already met, compared as the table compares
  TEntryOrigins report_origins(table, origins);
  std::string written, reports;
  // The table of identifiers seen grows with every finish: it stays with the
  // calling thread, which finishes every block.
  TBlockSettings on_caller = settings;
  on_caller.finish_on_caller = true;
  ForEachBodyBlock<TRowsBlock>(
      input, on_caller,
      [&](std::string_view block, TDrcBody& body, TRowsBlock& out) { CollectRows(block, body, sources, out); },
      [&](const TRowsBlock& done) {
        written.clear();
        reports.clear();
        const std::string_view bytes = done.bytes;
        for (const auto& e : done.entries) {
          const std::string_view identifier = bytes.substr(e.start, e.identifier_size);
          if (e.report_size != 0) {
            if (e.refused) ++counts.refused;
            if (e.outdated) ++result.outdated;
            reports.append(bytes.substr(e.start + e.identifier_size + e.row_size, e.report_size));
            reports.append(RefusalOriginText(report_origins.Of(e.entry)));
            reports.append("\r\n");
          }
          if (!seen.TryAdd(identifier, "-") || !e.row) continue;
          if (e.check == dcFits) {
            written.append(bytes.substr(e.start + e.identifier_size, e.row_size));
            ++counts.written;
            continue;
          }
          ++counts.left_out;
          reports.append(LeftOutText(identifier, lines_before + e.line, e.check));
          reports.append("\r\n");
        }
        dictionary.Write(written);
        if (error_log != nullptr) error_log->Write(reports);
        lines_before += done.lines;
      });
  if (originals && layout.full) {
    // The records of texts that left the DRC, kept for the next round.
    const std::string note = NotInNote(drc_file);
    std::string converted;
    table.ForEachLiveEntry([&](TTranslationTable::EntryRef, const TTranslationTable::Fields& fields, size_t) {
      if (seen.Find(fields.identifier).has_value()) return;
      TRow row{fields.identifier, fields.text, fields.original, {}, note};
      written.clear();
      if (AppendRow(written, row, sources, converted)) {
        dictionary.Write(written);
        ++counts.written;
        return;
      }
      ++counts.left_out;
      if (error_log != nullptr)
        error_log->WriteLine(rtl::Format(rtl::LoadResString(SLeftOut), fields.identifier) +
                             rtl::LoadResString(SNoUtf8));
    });
  }
  return result;
}
