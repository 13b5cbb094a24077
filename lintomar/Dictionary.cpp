#include "lintomar/Dictionary.h"

#include <vector>

#include "lintomar/CutTranslations.h"
#include "lintomar/DrcLayout.h"
#include "lintomar/TranslationCheck.h"
#include "lintomar/UGlobals.h"
#include "lintomar/messages.h"
#include "platform/byte_search.h"
#include "platform/codepage.h"
#include "platform/dbcs.h"
#include "platform/format.h"
#include "platform/messages.h"

namespace {

// Whether the last character of text is a lead byte without its second.
bool EndsInLeadByte(std::string_view text, const rtl::LeadByteTable& lead) {
  size_t i = 0;
  while (i < text.size()) {
    if (!lead.lead[static_cast<uint8_t>(text[i])]) {
      ++i;
    } else if (i + 1 == text.size()) {
      return true;
    } else {
      i += 2;
    }
  }
  return false;
}

}  // namespace

TDictionaryCheck CheckDictionaryEntry(std::string_view line, std::string_view identifier, std::string_view& text) {
  // "\t" identifier ",\t\"" text "\"", and nothing else.
  const size_t start = static_cast<size_t>(identifier.data() - line.data());
  const size_t open = start + identifier.size() + 3;
  if (start != 1 || line[0] != '\t' || line.size() < open + 1 || line.substr(open - 3, 3) != ",\t\"" ||
      line.back() != '"')
    return dcNotEntryForm;
  text = line.substr(open, line.size() - open - 1);
  if (identifier.size() > kMaxDictionaryField) return dcIdentifierTooLong;
  if (text.empty()) return dcEmptyText;
  if (text.size() > kMaxDictionaryField) return dcTextTooLong;
  if (rtl::FindByte(line.data(), '\0', line.size()) != nullptr) return dcNulByte;
  return dcFits;
}

void AppendCsvField(std::string& out, std::string_view field, bool leading, char separator) {
  const char specials[] = {separator, '"'};
  const bool quote = field.find_first_of(std::string_view(specials, 2)) != std::string_view::npos ||
                     (leading && field[0] == ';');
  if (!quote) {
    out.append(field);
    return;
  }
  // The loader takes the byte after a lead byte as its second, a double
  // quote too, so such a quote stands once. A lead byte at the end would
  // take the closing quote: it comes after that quote, where the loader
  // takes a byte as it is.
  const rtl::LeadByteTable& lead = rtl::LeadBytes();
  const bool lead_at_end = lead.any && EndsInLeadByte(field, lead);
  const std::string_view quoted = lead_at_end ? field.substr(0, field.size() - 1) : field;
  out.push_back('"');
  for (size_t i = 0; i < quoted.size(); ++i) {
    const char c = quoted[i];
    if (lead.lead[static_cast<uint8_t>(c)]) {
      out.push_back(c);
      out.push_back(quoted[++i]);
      continue;
    }
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  if (lead_at_end) out.push_back(field.back());
}

void WriteDictionaryHeading(rtl::LineWriter& dictionary, const std::string& heading, const TDictionaryFormat& format) {
  if (format.utf8) {
    std::string converted;
    const bool ok = rtl::CodePageToUtf8(heading, format.code_page, converted).status == rtl::CodePageConversion::kDone;
    dictionary.Write("\xEF\xBB\xBF");
    dictionary.WriteLine(ok ? converted : heading);
  } else {
    dictionary.WriteLine(heading);
  }
}

std::string LeftOutText(std::string_view identifier, long line, TDictionaryCheck check) {
  LintomarMessage reason = SIdentifierTooLong;
  switch (check) {
    case dcNotEntryForm: reason = SNotEntryForm; break;
    case dcEmptyText: reason = SEmptyText; break;
    case dcTextTooLong: reason = STextTooLong; break;
    case dcNoUtf8: reason = SNoUtf8; break;
    case dcNulByte: reason = SNulByte; break;
    case dcFits:
    case dcIdentifierTooLong: break;
  }
  return rtl::Format(rtl::LoadResString(SLeftOut), identifier) +
         rtl::Format(rtl::LoadResString(SAtLine), std::to_string(line)) + rtl::LoadResString(reason);
}

namespace {

// The untranslated entries of one block of the body, in order: each one's
// identifier, then (when it fits) its dictionary line, in one buffer.
struct TDictionaryBlock {
  struct Entry {
    long line;  // within the block, from 1
    TDictionaryCheck check;
    size_t start;
    size_t identifier_size;
    size_t csv_size;
    size_t refusal_size;  // a refused translation: its report line, after the CSV bytes
    TTranslationTable::EntryRef entry;  // and the translation's entry
  };
  std::string bytes;
  std::vector<Entry> entries;
  long lines = 0;
  std::string converted;  // room for a line converted to UTF-8, reused

  void Clear() {
    bytes.clear();
    entries.clear();
    lines = 0;
  }
};

// In format; with check (lead: the code page's lead bytes), an entry whose
// translation the checks refuse, or one of cuts (the field limit cut it), is
// collected with its report line.
void CollectBlock(std::string_view block, TDrcBody& body, const TTranslationTable& table,
                  const TDictionaryFormat& format, bool check, const rtl::LeadByteTable& lead,
                  const TCutTranslations* cuts, std::string& line_bytes, TDictionaryBlock& out) {
  ForEachLine(block, [&](std::string_view line) {
    ++out.lines;
    std::string_view identifier;
    if (body.Classify(line, identifier) != bkEntry) return;
    std::string refusal;
    TTranslationTable::EntryRef entry = 0;
    if (check) {
      TTranslationTable::Lookup lookup{identifier, nullptr, 0, 0, 0, 0};
      table.FindBatch(&lookup, 1);
      if (lookup.text != nullptr) {
        const TCheckOutcome outcome =
            cuts != nullptr && cuts->Contains(lookup.entry)
                ? CutTranslationOutcome()
                : CheckTranslation(EntryText(line, identifier, lead), std::string_view(lookup.text, lookup.text_size),
                                   lead);
        if (outcome.failure == cfNone) return;
        refusal = RefusalText(identifier, outcome);
        entry = lookup.entry;
      }
    } else if (table.Find(identifier).has_value()) {
      return;
    }
    std::string_view text;
    TDictionaryCheck fits = CheckDictionaryEntry(line, identifier, text);
    const size_t start = out.bytes.size();
    out.bytes.append(identifier);
    if (fits == dcFits) {
      const size_t csv_start = out.bytes.size();
      AppendCsvField(out.bytes, identifier, true, format.separator);
      out.bytes.push_back(format.separator);
      AppendCsvField(out.bytes, text, false, format.separator);
      if (format.utf8) {
        // The whole line at once: the separators and quotes are ASCII.
        const std::string_view ansi = std::string_view(out.bytes).substr(csv_start);
        const bool converted =
            rtl::CodePageToUtf8(ansi, format.code_page, line_bytes).status == rtl::CodePageConversion::kDone;
        out.bytes.resize(csv_start);
        if (converted) out.bytes.append(line_bytes);
        else fits = dcNoUtf8;
      }
      if (fits == dcFits) out.bytes.append("\r\n");
    }
    const size_t csv_size = out.bytes.size() - start - identifier.size();
    out.bytes.append(refusal);
    out.entries.push_back({out.lines, fits, start, identifier.size(), csv_size, refusal.size(), entry});
  });
}


}  // namespace

TDictionaryCounts ExtractDictionary(rtl::LineReader& input, rtl::LineWriter& dictionary, rtl::LineWriter* error_log,
                                    std::string_view drc_name, const TTranslationTable& table,
                                    const TBlockSettings& settings, const TDictionaryFormat& format, bool check,
                                    const TTranslationOrigins* origins) {
  WriteDictionaryHeading(dictionary, rtl::Format(rtl::LoadResString(SDictionaryHeading), drc_name), format);
  long lines_before = 0;  // lines of the head and of the blocks already finished
  TDictionaryCounts counts;
  counts.string_table = ReadDrcHead(
      input, [&](std::string_view) { ++lines_before; }, [&](std::string_view, long count) { lines_before += count; });

  TTranslationTable seen;  // identifiers already met, compared as the table compares
  TEntryOrigins refused_origins(table, origins);
  const rtl::LeadByteTable& lead = rtl::LeadBytes();
  const TCutTranslations* cuts = CutTranslations && !CutTranslations->Empty() ? CutTranslations.get() : nullptr;
  std::string written, reports;
  // The table of identifiers seen grows with every finish: it stays with the
  // calling thread, which finishes every block.
  TBlockSettings on_caller = settings;
  on_caller.finish_on_caller = true;
  ForEachBodyBlock<TDictionaryBlock>(
      input, on_caller,
      [&](std::string_view block, TDrcBody& body, TDictionaryBlock& out) {
        CollectBlock(block, body, table, format, check, lead, cuts, out.converted, out);
      },
      [&](const TDictionaryBlock& done) {
        written.clear();
        reports.clear();
        const std::string_view bytes = done.bytes;
        for (const auto& e : done.entries) {
          const std::string_view identifier = bytes.substr(e.start, e.identifier_size);
          if (e.refusal_size != 0) {
            ++counts.refused;
            reports.append(bytes.substr(e.start + e.identifier_size + e.csv_size, e.refusal_size));
            reports.append(RefusalOriginText(refused_origins.Of(e.entry)));
            reports.append("\r\n");
          }
          if (!seen.TryAdd(identifier, "-")) continue;
          if (e.check == dcFits) {
            written.append(bytes.substr(e.start + e.identifier_size, e.csv_size));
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
  return counts;
}
