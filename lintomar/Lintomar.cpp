#include "lintomar/Lintomar.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "lintomar/CommandWords.h"
#include "lintomar/CsvHints.h"
#include "lintomar/Dictionary.h"
#include "lintomar/DrcInput.h"
#include "lintomar/DrcInputHint.h"
#include "lintomar/DrcLayout.h"
#include "lintomar/Failures.h"
#include "lintomar/FullDictionary.h"
#include "lintomar/HelpRequest.h"
#include "lintomar/LineBlocks.h"
#include "lintomar/NameHints.h"
#include "lintomar/PendingOutputs.h"
#include "lintomar/OriginalsIndex.h"
#include "lintomar/OriginalsText.h"
#include "lintomar/TextHash.h"
#include "lintomar/Statistics.h"
#include "lintomar/TextBuffer.h"
#include "lintomar/TranslationCheck.h"
#include "lintomar/UGlobals.h"
#include "lintomar/ULintomar.h"
#include "lintomar/UsedMarks.h"
#include "lintomar/messages.h"
#include "platform/cmdline.h"
#include "platform/dbcs.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/messages.h"

const char* const kErrorLogName = "errordrc.txt";

// ---- Run state -------------------------------------------------------------

void CreateRunState() {
  Translations = std::make_unique<TTranslationTable>();
  Origins = std::make_unique<TTranslationOrigins>();
  CutTranslations = std::make_unique<TCutTranslations>();
  OriginalsByText = std::make_unique<TOriginalsIndex>();
  CsvFiles = std::make_unique<std::vector<std::string>>();
}

void FreeRunState() {
  if (Translations) Translations->Free();
  Translations.reset();
  Origins.reset();
  CutTranslations.reset();
  OriginalsByText.reset();
  CsvFiles.reset();
}

// ---- Command line ----------------------------------------------------------

void TCLP2::HandleParam(const std::string& param, bool is_switch, bool is_last) {
  TCommandLineParser::HandleParam(param, is_switch, is_last);
  // From here on a parameter means the same with or without its "/" or "-".
  if (State == psColumn || State == psOriginalColumn) {
    try {
      (State == psColumn ? TranslationColumn : OriginalColumn) = rtl::StrToInt(param);
    } catch (const rtl::EConvertError& e) {
      throw rtl::Exception(BadColumnText(e.Text()));
    }
    State = psNormal;
    return;
  }
  if (State == psSeparator) {
    const char separator = SeparatorOfWord(param);
    if (separator == 0) throw rtl::Exception(BadSeparatorText(param));
    CsvSeparator = DictionarySeparator = separator;
    State = psNormal;
    return;
  }
  switch (CommandWordOf(param)) {
    case TCommandWord::kTrans: State = psColumn; return;
    case TCommandWord::kOrig:
      State = psOriginalColumn;
      OriginalsGiven = true;
      return;
    case TCommandWord::kReplace: ReplaceMode = true; return;
    case TCommandWord::kFull: FullMode = true; return;
    case TCommandWord::kDebug: DebugMode = true; return;
    case TCommandWord::kQuiet: return;  // quiet mode changes nothing; the word is consumed
    case TCommandWord::kExtract: ExtractMode = true; return;
    case TCommandWord::kStats: StatsMode = true; return;
    case TCommandWord::kSep: State = psSeparator; return;
    case TCommandWord::kUtf8: Utf8Files = true; return;
    case TCommandWord::kCheck: CheckMode = true; return;
    case TCommandWord::kNone: break;
  }
  if (is_last && (!CsvFiles->empty() || ExtractMode)) {
    DrcFileName = param;
    OutputFileName = param + (ExtractMode ? ".csv" : ".txt");
    WarnAboutDrcFileName(param, rtl::StdErrWriter());
  } else {
    WarnAboutCsvFileName(param, rtl::StdErrWriter());
    CsvFiles->push_back(param);
    TCsvLoadHints hints;
    LoadTranslationFile(param, *Translations, Origins.get(), &hints, CutTranslations.get(), OriginalsByText.get());
    WarnAboutCsvFile(param, hints.hints, hints.read_as_ansi, CsvSeparator, rtl::StdErrWriter());
    WarnAboutCutTranslations(param, hints.cut_lines, rtl::StdErrWriter());
    WarnAboutCutOriginals(param, hints.cut_original_lines, rtl::StdErrWriter());
  }
}

namespace {

// Whether the merged text goes to standard output (a CSV file named, no DRC
// file): then the console text goes to standard error, so that the merged
// text stays alone. Known from the command line's shape, also when its
// parse fails. Without any file named there is no merge, only the usage.
bool MergedTextOnStdOut() {
  const TCommandShape shape = CommandShapeOf(rtl::CmdLine());
  return shape.names_file && !shape.names_drc_file;
}

}  // namespace

rtl::LineWriter& ConsoleTextWriter() { return MergedTextOnStdOut() ? rtl::StdErrWriter() : rtl::StdOutWriter(); }

void ShowUsage() {
  rtl::LineWriter& out = rtl::StdOutWriter();
  for (const int id : {SBanner, SSyntax, SOptions}) {
    out.WriteLine(rtl::LoadResString(id));
    out.WriteLine("");
  }
}

void ProcessCommandLine() {
  const std::string cmdline = rtl::CmdLine();
  if (AsksForHelp(cmdline)) {
    ShowUsage();
    rtl::Abort();
  }
  // Known before the parse loads the first file: /r holds for every file, and
  // without any /o no record has an original to index.
  const TCommandShape shape = CommandShapeOf(cmdline);
  ReplaceMode = shape.replace;
  if (!shape.originals) OriginalsByText.reset();
  CreateCommandLineParser<TCLP2>(cmdline);  // parses; released at once
  // A dictionary needs a DRC file named (its name gives the dictionary's).
  if (ExtractMode ? OutputFileName.empty() : CsvFiles->empty()) {
    ShowUsage();
    rtl::Abort();
  }
  if (!ExtractMode && Translations->Count() == 0) throw rtl::Exception(rtl::LoadResString(SNoTranslations));
  if (ExtractMode && OriginalsGiven) {
    // The dictionary's columns: the last /t and /o given.
    if (TranslationColumn < 0) throw rtl::Exception(BadColumnText(std::to_string(TranslationColumn)));
    if (OriginalColumn < 0) throw rtl::Exception(BadColumnText(std::to_string(OriginalColumn)));
    if (OriginalColumn == IdColumn || OriginalColumn == TranslationColumn)
      throw rtl::Exception(OriginalColumnClashText(OriginalColumn, OriginalColumn == IdColumn, OutputFileName));
  }
  if (DebugMode) {
    rtl::LineWriter& console = ConsoleTextWriter();
    ListTranslations(*Translations, console);
    console.Flush();  // before the merged text, when both go to one place
  }
}

// ---- DRC merge -------------------------------------------------------------

namespace {

// A translation that the checks refused: its report line ends at offset
// at of the block's reports, where the finish puts its CSV file and line.
struct TRefusal {
  size_t at;
  TTranslationTable::EntryRef entry;
  int64_t ordinal = -1;  // the translation's place in the order of addition, when known
};

// An entry that took the translation of the records of its original (or,
// with translations 0, was to take one and the records disagree): its
// identifier in the block's note bytes, and the first of those records.
struct TTakenNote {
  size_t start, size;
  uint32_t ordinal;
  TTranslationTable::EntryRef entry;
  size_t translations;  // 0: taken; else the different translations of a disagreement
};
// A taken translation that the checks refused: it is no longer taken.
constexpr size_t kRefusedTaken = SIZE_MAX;

// The merged lines and the reports of one block of the DRC body.
struct TMergedBlock {
  TTextBuffer output;
  std::string reports;
  TMergeCounts counts;
  // The entries that the block's lookups found, when they are to be marked
  // used: marked once the block is finished, so that a block worked again
  // (see ForEachBodyBlock) marks only what its final merge used.
  std::vector<TTranslationTable::EntryRef> used;
  std::vector<TRefusal> refusals;
  // With originals: the entries that took a translation from the same
  // original or found the records disagree, and their identifiers.
  std::vector<TTakenNote> taken;
  std::string note_bytes;
  void Clear() {
    output.Clear();
    reports.clear();
    counts = TMergeCounts();
    used.clear();
    refusals.clear();
    taken.clear();
    note_bytes.clear();
  }
};

// One body line on its way through MergeBlock: what it asks for, and the
// lookup of its identifier.
enum class TBodyLineKind : uint8_t { kDrop, kCopy, kEntry };
struct TBodyLine {
  std::string_view line;
  TBodyLineKind kind;
};

// EntryText, with the usual entry line "\tID,\t\"text\"" of a code page
// without double-byte characters taken at once: there the comma follows
// the identifier, the first quote comes two bytes later and the last one
// ends the line, as EntryText finds them.
std::optional<std::string_view> QuickEntryText(std::string_view line, std::string_view identifier,
                                               const rtl::LeadByteTable& lead) {
  const size_t end = static_cast<size_t>(identifier.data() - line.data()) + identifier.size();
  if (!lead.any && line.size() > end + 3 && line[end] == ',' && line[end + 1] == '\t' && line[end + 2] == '"' &&
      line.back() == '"')
    return line.substr(end + 3, line.size() - end - 4);
  return EntryText(line, identifier, lead);
}

// Merges the body lines of block (see TranslateDrc). The report of an
// untranslated entry is the report format with the entry line, from its
// second byte, in place of its "%s" (report_pieces: the format cut there).
// Lines go in batches: each line is sorted out first, then the identifiers
// of the batch are looked up together, then the lines are written in order.
// With mark_used, the entries found are kept in out.used. A translation
// whose recorded original is not the entry's text is outdated: the line is
// copied, and reported without its origin. With kCheck, a translation that
// fails a check (lead: the code page's lead bytes) is refused so. With
// originals, an entry without a translation of its own takes the one that
// the records of its text as original agree on. With kCheck, a translation
// of cuts (the field limit cut it) is refused too.
template <bool kCheck>
void MergeBlock(std::string_view block, TDrcBody& body, const TTranslationTable& table,
                const std::vector<std::string>* report_pieces, bool mark_used, const rtl::LeadByteTable& lead,
                const TOriginalsIndex* originals, const TOutdatedLines& outdated_lines, const TCutTranslations* cuts,
                TMergedBlock& out) {
  constexpr size_t kBatch = 32;
  TBodyLine lines[kBatch];
  TTranslationTable::Lookup lookups[kBatch];
  size_t pending = 0, entries = 0;

  auto write_line = [&](std::string_view line) {
    out.output.Append(line);
    out.output.Append("\r\n");
  };
  // With originals: the text of each entry line of the batch without a
  // translation, and its hash, whose slot is asked for ahead; the text of
  // each one whose translation has a recorded original, and whether that
  // translation is outdated; for an outdated one, the hash of its original,
  // for its origin.
  std::optional<std::string_view> texts[kBatch];
  uint64_t text_hashes[kBatch];
  bool outdated[kBatch];
  auto write_entry = [&](std::string_view line, TTranslationTable::Lookup& lookup, size_t k) {
    bool taken = false;
    if (lookup.text == nullptr && originals != nullptr) {
      const std::optional<std::string_view> text = texts[k];
      if (text) {
        const TOriginalsIndex::Match match = originals->Find(*text, text_hashes[k], table);
        if (!match.records.empty()) {
          const TTakenNote note{out.note_bytes.size(), lookup.identifier.size(), match.records[0].ordinal,
                                match.records[0].entry, match.translations == 1 ? 0 : match.translations};
          out.note_bytes.append(lookup.identifier);
          out.taken.push_back(note);
          if (match.translations == 1) {
            const TTranslationTable::Fields fields = table.FieldsOfEntry(match.records[0].entry);
            lookup.text = fields.text.data();
            lookup.text_size = fields.text.size();
            lookup.entry = match.records[0].entry;
            lookup.original = {};  // made for this text
            taken = true;
            if (mark_used)
              for (const TOriginalsIndex::Record& r : match.records) out.used.push_back(r.entry);
          }
        }
      }
    }
    if (lookup.text == nullptr) {
      if (report_pieces != nullptr) {
        const std::string_view tail = line.substr(1);
        out.reports.append((*report_pieces)[0]);
        for (size_t i = 1; i < report_pieces->size(); ++i) {
          out.reports.append(tail);
          out.reports.append((*report_pieces)[i]);
        }
        out.reports.append("\r\n");
      }
      write_line(line);
      return;
    }
    if (mark_used) out.used.push_back(lookup.entry);
    // The batch's first pass has told whether the translation is outdated:
    // a recorded original is in the index, and a taken translation has none.
    if (originals != nullptr && outdated[k]) {
      ++out.counts.outdated;
      if (report_pieces != nullptr) {
        outdated_lines.Append(out.reports, lookup.identifier, lookup.original, *texts[k]);
        out.refusals.push_back({out.reports.size(), lookup.entry, originals->OrdinalOf(lookup.entry, text_hashes[k])});
        out.reports.append("\r\n");
      }
      write_line(line);
      return;
    }
    if constexpr (kCheck) {
      const TCheckOutcome outcome =
          cuts != nullptr && cuts->Contains(lookup.entry)
              ? CutTranslationOutcome()
              : CheckTranslation(EntryText(line, lookup.identifier, lead),
                                 std::string_view(lookup.text, lookup.text_size), lead);
      if (outcome.failure != cfNone) {
        ++out.counts.refused;
        if (taken) out.taken.back().translations = kRefusedTaken;
        if (report_pieces != nullptr) {
          out.reports.append(RefusalText(lookup.identifier, outcome));
          out.refusals.push_back({out.reports.size(), lookup.entry});
          out.reports.append("\r\n");
        }
        write_line(line);
        return;
      }
    }
    ++out.counts.translated;
    out.output.Append('\t');
    out.output.Append(lookup.identifier);
    out.output.Append(",\t\"");
    out.output.Append(lookup.text, lookup.text_size);
    out.output.Append("\"\r\n");
  };
  auto write_batch = [&] {
    table.FindBatch(lookups, entries);
    if (originals != nullptr) {
      for (size_t i = 0, entry = 0; i < pending; ++i) {
        if (lines[i].kind != TBodyLineKind::kEntry) continue;
        const size_t k = entry++;
        outdated[k] = false;
        if (lookups[k].text != nullptr) {
          // Outdated or not, told once here for write_entry; an outdated
          // one's origin is found by its original.
          if (lookups[k].original.empty()) continue;
          texts[k] = QuickEntryText(lines[i].line, lookups[k].identifier, lead);
          if (!texts[k] || *texts[k] == lookups[k].original) continue;
          outdated[k] = true;
          if (report_pieces == nullptr) continue;
          text_hashes[k] = HashBytes(lookups[k].original);
          originals->Prefetch(text_hashes[k]);
          continue;
        }
        texts[k] = QuickEntryText(lines[i].line, lookups[k].identifier, lead);
        if (!texts[k]) continue;
        text_hashes[k] = HashBytes(*texts[k]);
        originals->Prefetch(text_hashes[k]);
      }
      // Then the records of the outdated ones, whose slots are near now.
      if (report_pieces != nullptr)
        for (size_t k = 0; k < entries; ++k)
          if (outdated[k]) originals->PrefetchRecord(text_hashes[k]);
    }
    for (size_t i = 0, entry = 0; i < pending; ++i) {
      switch (lines[i].kind) {
        case TBodyLineKind::kDrop: break;
        case TBodyLineKind::kCopy: write_line(lines[i].line); break;
        case TBodyLineKind::kEntry: {
          const size_t k = entry++;
          write_entry(lines[i].line, lookups[k], k);
          break;
        }
      }
    }
    pending = entries = 0;
  };

  ForEachLine(block, [&](std::string_view line) {
    TBodyLine& pending_line = lines[pending++];
    pending_line.line = line;
    std::string_view identifier;
    switch (body.Classify(line, identifier)) {
      case bkComment:
      case bkEnd:
        pending_line.kind = TBodyLineKind::kCopy;
        break;
      case bkBlank:
        pending_line.kind = TBodyLineKind::kDrop;  // blank lines are dropped
        break;
      case bkEntry:
        pending_line.kind = TBodyLineKind::kEntry;
        lookups[entries++].identifier = identifier;
        ++out.counts.entries;
        break;
    }
    if (pending == kBatch) write_batch();
  });
  write_batch();
}

}  // namespace

void WriteReport(rtl::LineWriter* error_log, const std::string& text) {
  if (error_log != nullptr) error_log->WriteLine(text);
}

namespace {

// Writes a block's reports, each refused translation's CSV file and line put
// in where its report line ends.
// The origin text of the translation added as number ordinal (as
// RefusalOriginText gives it); its words before the line number are made
// once per CSV file, for a merge that reports many outdated translations.
class TOriginTexts {
 public:
  TOriginTexts() : line_pieces_(rtl::SplitFormat(rtl::LoadResString(SAtLine))) {}
  const std::string& Of(size_t ordinal) {
    const TTranslationOrigins::Origin origin = Origins->Of(ordinal);
    const std::string line = LineText(origin.line);
    if (origin.file != file_) {
      // RefusalOriginText ends in the line's words: the rest is the file's.
      file_ = origin.file;
      file_text_ = RefusalOriginText(origin);
      file_text_.resize(file_text_.size() - line.size());
    }
    text_ = file_text_;
    text_.append(line);
    return text_;
  }

 private:
  std::string LineText(long line) const {
    const std::string number = std::to_string(line);
    std::string out = line_pieces_[0];
    for (size_t i = 1; i < line_pieces_.size(); ++i) out.append(number).append(line_pieces_[i]);
    return out;
  }
  std::vector<std::string> line_pieces_;
  const std::string* file_ = nullptr;
  std::string file_text_, text_;
};

void WriteReports(rtl::LineWriter& error_log, std::string_view reports, const std::vector<TRefusal>& refusals,
                  TEntryOrigins& origins, TOriginTexts& origin_texts) {
  size_t at = 0;
  for (const TRefusal& r : refusals) {
    error_log.Write(reports.substr(at, r.at - at));
    if (r.ordinal >= 0) {
      error_log.Write(origin_texts.Of(static_cast<size_t>(r.ordinal)));
    } else {
      error_log.Write(RefusalOriginText(origins.Of(r.entry)));
    }
    at = r.at;
  }
  error_log.Write(reports.substr(at));
}

}  // namespace

long TranslateDrc(rtl::LineReader& input, rtl::LineWriter& output, rtl::LineWriter* error_log,
                  const TBlockSettings& settings, TMergeCounts* counts, bool* string_table) {
  const bool opens_table = ReadDrcHead(
      input, [&](std::string_view line) { output.WriteLine(line); },
      [&](std::string_view lines, long) { output.Write(lines); });
  if (string_table != nullptr) *string_table = opens_table;
  // Body, in blocks merged side by side and written in order.
  const std::vector<std::string> report_pieces = rtl::SplitFormat(rtl::LoadResString(SNoTranslationFor));
  const std::vector<std::string>* reports = error_log != nullptr ? &report_pieces : nullptr;
  const TTranslationTable& table = *Translations;
  // Used marks: a block's entries are marked only once the block is
  // finished, so that a block worked again marks only what its final merge
  // used; with workers, on a thread of their own.
  const bool mark_used = counts != nullptr;
  std::unique_ptr<TUsedMarks> marks;
  if (mark_used) marks = std::make_unique<TUsedMarks>(table, settings.workers >= 2);
  const rtl::LeadByteTable& lead = rtl::LeadBytes();
  const bool check = CheckMode;
  const TCutTranslations* cuts = CutTranslations && !CutTranslations->Empty() ? CutTranslations.get() : nullptr;
  TEntryOrigins origins(table, Origins.get());
  const TOriginalsIndex* originals = OriginalsByText && !OriginalsByText->Empty() ? OriginalsByText.get() : nullptr;
  const TOutdatedLines outdated_lines;
  TOriginTexts origin_texts;
  long refused = 0;
  ForEachBodyBlock<TMergedBlock>(
      input, settings,
      [&](std::string_view block, TDrcBody& body, TMergedBlock& out) {
        if (check) {
          MergeBlock<true>(block, body, table, reports, mark_used, lead, originals, outdated_lines, cuts, out);
        } else {
          MergeBlock<false>(block, body, table, reports, mark_used, lead, originals, outdated_lines, nullptr, out);
        }
      },
      [&](const TMergedBlock& merged) {
        output.Write(merged.output.View());
        if (error_log != nullptr) {
          if (merged.refusals.empty()) {
            error_log->Write(merged.reports);
          } else {
            WriteReports(*error_log, merged.reports, merged.refusals, origins, origin_texts);
          }
        }
        refused += merged.counts.refused + merged.counts.outdated;
        if (counts != nullptr) {
          counts->entries += merged.counts.entries;
          counts->translated += merged.counts.translated;
          counts->refused += merged.counts.refused;
          counts->outdated += merged.counts.outdated;
          marks->Add(merged.used);
          for (const TTakenNote& note : merged.taken) {
            const std::string_view identifier = std::string_view(merged.note_bytes).substr(note.start, note.size);
            if (note.translations == kRefusedTaken) continue;
            if (note.translations == 0) {
              ++counts->taken;
              TTranslationTable::Fields from = table.FieldsOfEntry(note.entry);
              counts->taken_lines.push_back(
                  TakenTranslationText(identifier, from.identifier, Origins->Of(note.ordinal)));
            } else {
              counts->disagreeing_lines.push_back(NoTranslationTakenText(identifier, note.translations));
            }
          }
        }
      });
  return refused;
}

long TranslateDrc(rtl::LineReader& input, rtl::LineWriter& output, rtl::LineWriter* error_log) {
  return TranslateDrc(input, output, error_log, DefaultBlockSettings());
}

// ---- Driver ----------------------------------------------------------------

namespace {

// The folder part of a file name ("." for a bare name) and the name part.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Whether creating a and b would make one file. When both exist, the file
// system says (links included). When one of them does not exist yet, two
// names in one folder are one file on a case-insensitive file system if
// they differ only in letter case, and that cannot be asked before one is
// created; so such names count as one file everywhere.
bool WouldBeOneFile(const std::string& a, const std::string& b) {
  if (rtl::FileExists(a) && rtl::FileExists(b)) return rtl::SameFile(a, b);
  const std::string folder_a = FolderOf(a), folder_b = FolderOf(b);
  const bool same_folder = folder_a == folder_b || rtl::SameFile(folder_a, folder_b);
  return same_folder && EqualIgnoringAsciiCase(NameOf(a), NameOf(b));
}

// Refuses a run whose output or error log would overwrite the DRC input, a
// CSV file of the run, or each other. Runs before anything is created.
void CheckOutputsOverwriteNothing() {
  std::vector<std::string> inputs = *CsvFiles;
  if (!DrcFileName.empty()) inputs.push_back(DrcFileName);
  std::vector<std::string> outputs;
  if (!OutputFileName.empty()) outputs.push_back(OutputFileName);
  outputs.push_back(kErrorLogName);
  for (const auto& output : outputs)
    for (const auto& input : inputs)
      if (rtl::SameFile(output, input)) throw rtl::Exception(OutputClashText(output, input));
  if (!OutputFileName.empty() && WouldBeOneFile(OutputFileName, kErrorLogName))
    throw rtl::Exception(OutputIsErrorLogText(OutputFileName));
}

// The three texts of a merge. Files are owned here; the standard streams are
// shared and never closed, only flushed.
struct MergeTexts {
  std::unique_ptr<rtl::LineReader> input_file;
  std::unique_ptr<rtl::LineWriter> output_file;
  std::unique_ptr<rtl::LineWriter> error_log;
  rtl::LineReader* input = nullptr;
  rtl::LineWriter* output = nullptr;

  // Closes in order: input, output, error log. The output files are
  // written beside their places and put there by their Close: only when
  // the run went well and both are written out, the output first; else
  // they are dropped and what was there stays. With report set, the first
  // failure travels on once all are closed; otherwise (a failure is already
  // on its way) failures of closing are dropped.
  void CloseAll(bool report) {
    std::exception_ptr first;
    bool failed = !report;
    auto step = [&](auto&& close) {
      try {
        close();
      } catch (...) {
        failed = true;
        if (!first) first = std::current_exception();
      }
    };
    if (input_file) step([&] { input_file->Close(); });
    if (output_file) {
      if (!failed) step([&] { output_file->Flush(); });
    } else if (output != nullptr) {
      step([&] { output->Flush(); });
    }
    if (error_log && !failed) step([&] { error_log->Flush(); });
    if (output_file && !failed) step([&] { output_file->Close(); });
    if (error_log && !failed) step([&] { error_log->Close(); });
    output_file.reset();
    error_log.reset();
    if (report && first) std::rethrow_exception(first);
  }
};

// The translations that no entry line used, in the order of loading.
std::vector<TUnusedTranslation> UnusedTranslations() {
  std::vector<TUnusedTranslation> unused;
  if (Translations->UsedCount() == static_cast<size_t>(Translations->Count())) return unused;
  size_t ordinal = 0;
  Translations->ForEachEntry([&](std::string_view identifier, std::string_view, bool used) {
    if (!used) {
      const TTranslationOrigins::Origin origin = Origins->Of(ordinal);
      unused.push_back(TUnusedTranslation{identifier, *origin.file, origin.line});
    }
    ++ordinal;
  });
  return unused;
}

// The DRC text as the dictionary's heading names it. A line break in a file
// name would end the comment line, so it is shown as a blank.
std::string DrcDisplayName() {
  if (DrcFileName.empty()) return rtl::LoadResString(SStandardInput);
  std::string name = DrcFileName;
  for (char& c : name)
    if (c == '\r' || c == '\n') c = ' ';
  return QuotedFileName(name);
}

// The DRC text as the dictionary's notes name it: unquoted.
std::string DrcBareName() {
  std::string name = DrcFileName.empty() ? rtl::LoadResString(SStandardInput) : DrcFileName;
  for (char& c : name)
    if (c == '\r' || c == '\n') c = ' ';
  return name;
}

}  // namespace

long MergeFiles() {
  ProcessCommandLine();
  CheckOutputsOverwriteNothing();
  TMergeCounts merge_counts;
  TDictionaryCounts dictionary_counts;
  long refused = 0;
  bool string_table = true;
  MergeTexts texts;
  try {
    if (DrcFileName.empty()) {
      HintDrcFromStandardInput();  // before the first byte is read
      texts.input = &rtl::StdInReader();
    } else {
      texts.input_file = rtl::OpenTextRead(DrcFileName);
      texts.input = texts.input_file.get();
    }
    RefuseMarkedDrcText(*texts.input, DrcDisplayName());
    std::vector<std::string> outputs;
    if (!OutputFileName.empty()) outputs.push_back(OutputFileName);
    outputs.push_back(kErrorLogName);
    std::vector<std::unique_ptr<rtl::LineWriter>> writers = CreatePendingOutputs(outputs);
    if (OutputFileName.empty()) {
      texts.output = &rtl::StdOutWriter();
    } else {
      texts.output_file = std::move(writers.front());
      texts.output = texts.output_file.get();
    }
    texts.error_log = std::move(writers.back());
    if (ExtractMode && (OriginalsGiven || FullMode)) {
      const TDictionaryFormat format{DictionarySeparator, Utf8Files, rtl::AnsiCodePage()};
      const TDictionaryLayout layout{TranslationColumn, OriginalsGiven ? OriginalColumn : -1, FullMode};
      const TFullDictionaryCounts full =
          ExtractFullDictionary(*texts.input, *texts.output, texts.error_log.get(), DrcDisplayName(), DrcBareName(),
                                *Translations, OriginalsByText.get(),
                                OriginalsGiven ? HeavyLineBlockSettings() : DefaultBlockSettings(), format, layout,
                                CheckMode, Origins.get());
      dictionary_counts = full.counts;
      refused = full.counts.refused + full.outdated;
      string_table = dictionary_counts.string_table;
    } else if (ExtractMode) {
      const TDictionaryFormat format{DictionarySeparator, Utf8Files, rtl::AnsiCodePage()};
      dictionary_counts = ExtractDictionary(*texts.input, *texts.output, texts.error_log.get(), DrcDisplayName(),
                                            *Translations, DefaultBlockSettings(), format, CheckMode, Origins.get());
      refused = dictionary_counts.refused;
      string_table = dictionary_counts.string_table;
    } else {
      refused = TranslateDrc(*texts.input, *texts.output, texts.error_log.get(), DefaultBlockSettings(),
                             StatsMode ? &merge_counts : nullptr, &string_table);
    }
  } catch (...) {
    texts.CloseAll(false);
    throw;
  }
  texts.CloseAll(true);
  WarnAboutDrcText(string_table, DrcDisplayName(), rtl::StdErrWriter());
  if (StatsMode) {
    rtl::LineWriter& out = StatisticsWriter(OutputFileName.empty());
    if (ExtractMode) {
      PrintDictionaryStatistics(dictionary_counts, out);
    } else {
      PrintMergeStatistics(merge_counts, UnusedTranslations(), out);
    }
    out.Flush();
  }
  return refused;
}

namespace {

// The "ERROR: %s" lines, with the console text. When that stream fails (a
// full standard output), they go to standard error instead; when that fails
// too, there is nowhere left to say so, and the exit status still does.
bool WriteFailure(rtl::LineWriter& out, const std::vector<std::string>& texts) {
  try {
    for (const std::string& text : texts) out.WriteLine(rtl::Format(rtl::LoadResString(SErrorFmt), text));
    out.Flush();
    return true;
  } catch (const rtl::Exception&) {
    return false;
  }
}

void ReportFailure(const rtl::Exception& failure) {
  const std::vector<std::string> texts = FailureTexts(failure);
  rtl::LineWriter& console = ConsoleTextWriter();
  if (!WriteFailure(console, texts) && &console != &rtl::StdErrWriter()) WriteFailure(rtl::StdErrWriter(), texts);
}

}  // namespace

int RunLintomar() {
  int exit_code = 0;
  CreateRunState();
  try {
    // Refused translations: the outputs are complete, and the status says so.
    if (MergeFiles() > 0) exit_code = 2;
  } catch (const rtl::EAbort&) {
    // The usage text has been shown; nothing more to say.
  } catch (const rtl::Exception& failure) {
    exit_code = 1;
    ReportFailure(failure);
  }
  FreeRunState();
  try {
    rtl::LineWriter& console = ConsoleTextWriter();
    if (DebugMode) {
      console.WriteLine(rtl::LoadResString(SPressEnter));
      console.Flush();
      std::string discarded;
      rtl::StdInReader().ReadLine(discarded);
    }
    rtl::StdOutWriter().Flush();
  } catch (const rtl::Exception& failure) {
    if (exit_code != 1) {
      exit_code = 1;
      ReportFailure(failure);
    }
  }
  return exit_code;
}
