// The merge tool's heavy path: a CSV file of a million translations loaded
// into the table, and a DRC file of a million entries merged against it.
// The inputs are generated once in a temporary folder.
//
// Beside it, micro-benchmarks of the steps of that path (CSV line split,
// identifier of a DRC line, table addition and lookup, line reading), so
// that a slowdown of the whole shows where it is. Their inputs are small and
// built on first use; selecting only them (--benchmark_filter) does not
// build the million-entry files.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lintomar/Lintomar.h"
#include "lintomar/TranslationTable.h"
#include "lintomar/UGlobals.h"
#include "lintomar/ULintomar.h"
#include "platform/dbcs.h"
#include "platform/text_file.h"
#include "shared/UKQCSVReader.h"

namespace {

constexpr int kEntries = 1000000;
// One entry in ten has no translation.
bool Translated(int i) { return i % 10 != 0; }

std::string Identifier(int i) { return "Unit" + std::to_string(i % 977) + "_SString" + std::to_string(i); }

// The lines of a DRC file, without their line ends.
std::string DefineLine(int i) { return "#define " + Identifier(i) + ' ' + std::to_string(65535 - i % 60000); }
std::string EntryLine(int i) { return '\t' + Identifier(i) + ",\t\"Original text number " + std::to_string(i) + '"'; }

// A DRC file of entries: the defines, then the string table.
void WriteDrc(std::ostream& d, int entries) {
  for (int i = 0; i < entries; ++i) d << DefineLine(i) << "\r\n";
  d << "STRINGTABLE\r\nBEGIN\r\n";
  for (int i = 0; i < entries; ++i) d << EntryLine(i) << "\r\n";
  d << "END\r\n";
}

// A fresh folder under the temporary folder, removed with the object.
struct TempFolder {
  std::filesystem::path path;

  explicit TempFolder(const std::string& prefix) {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
};

struct Inputs {
  TempFolder folder{"lintomar-bench-"};
  std::string csv, drc, output, log;

  Inputs() {
    csv = (folder.path / "de.csv").string();
    drc = (folder.path / "big.drc").string();
    output = (folder.path / "big.drc.txt").string();
    log = (folder.path / "errordrc.txt").string();

    // The CSV in a shuffled order, so that loading does not meet sorted input.
    std::vector<int> order(kEntries);
    for (int i = 0; i < kEntries; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::ofstream c(csv, std::ios::binary);
    c << "; generated translations\r\n";
    for (const int i : order)
      if (Translated(i)) c << Identifier(i) << ",\"Uebersetzung Nummer " << i << ", bitte\"\r\n";

    std::ofstream d(drc, std::ios::binary);
    WriteDrc(d, kEntries);
  }
};

Inputs& TheInputs() {
  static Inputs inputs;
  return inputs;
}

// Loads the CSV into a fresh table of the run state.
void LoadTable(const Inputs& in) {
  CreateRunState();
  LoadTranslationFile(in.csv, *Translations);
}

void Merge(const Inputs& in) {
  auto input = rtl::OpenTextRead(in.drc);
  auto output = rtl::CreateTextWrite(in.output);
  auto log = rtl::CreateTextWrite(in.log);
  TranslateDrc(*input, *output, log.get());
  output->Close();
  log->Close();
}

void BM_LoadCsv(benchmark::State& state) {
  const Inputs& in = TheInputs();
  for (auto _ : state) {
    LoadTable(in);
    benchmark::DoNotOptimize(Translations->Count());
    state.PauseTiming();
    FreeRunState();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (kEntries - kEntries / 10));
}

void BM_MergeDrc(benchmark::State& state) {
  const Inputs& in = TheInputs();
  LoadTable(in);
  for (auto _ : state) Merge(in);
  state.SetItemsProcessed(state.iterations() * kEntries);
  FreeRunState();
}

void BM_LoadAndMerge(benchmark::State& state) {
  const Inputs& in = TheInputs();
  for (auto _ : state) {
    LoadTable(in);
    Merge(in);
    state.PauseTiming();
    FreeRunState();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

BENCHMARK(BM_LoadCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeDrc)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadAndMerge)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Micro-benchmarks ------------------------------------------------------

// Enough for steady figures of steps that take nanoseconds to milliseconds.
constexpr double kMicroMinTime = 0.2;

// The code page of one benchmark, so that its figures do not depend on the
// locale of the machine; the system's again afterwards.
class ScopedCodePage {
 public:
  explicit ScopedCodePage(int code_page) { rtl::SetAnsiCodePageOverride(code_page); }
  ~ScopedCodePage() { rtl::SetAnsiCodePageOverride(0); }
  ScopedCodePage(const ScopedCodePage&) = delete;
  ScopedCodePage& operator=(const ScopedCodePage&) = delete;
};

// CSV line split. The handler only counts, so the split is what is timed.
struct FieldCount {
  int64_t fields = 0;
  int64_t bytes = 0;
};

void CountField(std::string_view field, void* data) {
  auto* count = static_cast<FieldCount*>(data);
  ++count->fields;
  count->bytes += static_cast<int64_t>(field.size());
}

void BM_SplitCsvLine(benchmark::State& state, std::string_view line, int code_page, int64_t fields) {
  const ScopedCodePage page(code_page);
  TCsvDelimiters comma;
  comma.set(',');
  FieldCount check;
  SplitCsvLine(line, comma, CountField, &check);
  if (check.fields != fields) {
    state.SkipWithError("the line does not split into the expected fields");
    return;
  }
  FieldCount count;
  for (auto _ : state) {
    SplitCsvLine(line, comma, CountField, &count);
    benchmark::DoNotOptimize(count);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}

// Typical translation lines: identifier, then the translation.
constexpr std::string_view kPlainLine = "Unit12_SString3456,Uebersetzung Nummer 3456";
constexpr std::string_view kQuotedLine =
    "Unit12_SString3456,\"Datei \"\"%s\"\" nicht gefunden, bitte erneut versuchen, oder \"\"Abbrechen\"\" waehlen\"";
// Code page 1252: sharp s, umlauts, an en dash and low and high quotes.
constexpr std::string_view kLine1252 =
    "Unit12_SString3456,\"Schlie\xDF"
    "en, Gr\xF6\xDF"
    "e \xE4ndern \x96 \xDC"
    "bersicht \x84gut\x93\"";
// Code page 932: katakana, brackets, kana and kanji pairs, two of them with
// a second byte of 0x5C.
constexpr std::string_view kLine932 =
    "Unit12_SString3456,\"\x83\x74\x83\x40\x83\x43\x83\x8B\x81\x75%s\x81\x76\x82\xF0\x8A\x4A\x82\xAF\x82\xDC"
    "\x82\xB9\x82\xF1\x81\x41\x95\x5C\x8E\xA6,\x83\x5C\x81\x5B\x83\x67\"";

BENCHMARK_CAPTURE(BM_SplitCsvLine, plain, kPlainLine, 1252, 2)->MinTime(kMicroMinTime);
BENCHMARK_CAPTURE(BM_SplitCsvLine, quoted, kQuotedLine, 1252, 2)->MinTime(kMicroMinTime);
BENCHMARK_CAPTURE(BM_SplitCsvLine, cp1252, kLine1252, 1252, 2)->MinTime(kMicroMinTime);
BENCHMARK_CAPTURE(BM_SplitCsvLine, cp932, kLine932, 932, 2)->MinTime(kMicroMinTime);

// The identifier of a DRC line, over a set of lines of varied lengths taken
// in turn.
enum class DrcLineKind { Entry, Define };

std::vector<std::string> DrcLines(DrcLineKind kind) {
  std::vector<std::string> lines;
  for (int i = 0; i < 1024; ++i) {
    const int n = i * 977;  // identifiers of all lengths of the big file
    lines.push_back(kind == DrcLineKind::Entry ? EntryLine(n) : DefineLine(n));
  }
  return lines;
}

template <class Extract>
void RunIdentifier(benchmark::State& state, DrcLineKind kind, Extract extract) {
  const ScopedCodePage page(1252);
  const std::vector<std::string> lines = DrcLines(kind);
  const std::string expected = kind == DrcLineKind::Entry ? Identifier(0) : "#define";
  if (std::string_view(extract(lines[0])) != expected) {
    state.SkipWithError("the line does not give the expected identifier");
    return;
  }
  size_t k = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    const auto identifier = extract(lines[k]);
    benchmark::DoNotOptimize(identifier);
    bytes += static_cast<int64_t>(lines[k].size());
    k = (k + 1) & (lines.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(bytes);
}

void BM_FindIdentifier(benchmark::State& state, DrcLineKind kind) {
  RunIdentifier(state, kind, [](std::string_view line) { return FindIdentifier(line); });
}
void BM_ExtractIdentifier(benchmark::State& state, DrcLineKind kind) {
  RunIdentifier(state, kind, [](std::string_view line) { return ExtractIdentifier(line); });
}

BENCHMARK_CAPTURE(BM_FindIdentifier, entry, DrcLineKind::Entry)->MinTime(kMicroMinTime);
BENCHMARK_CAPTURE(BM_FindIdentifier, define, DrcLineKind::Define)->MinTime(kMicroMinTime);
BENCHMARK_CAPTURE(BM_ExtractIdentifier, entry, DrcLineKind::Entry)->MinTime(kMicroMinTime);
BENCHMARK_CAPTURE(BM_ExtractIdentifier, define, DrcLineKind::Define)->MinTime(kMicroMinTime);

// The translation table. Identifiers 0 to n - 1 of the big file, made as far
// as a benchmark needs them.
constexpr std::string_view kTranslation = "Uebersetzung Nummer 123456, bitte";

const std::vector<std::string>& Identifiers(size_t n) {
  static std::vector<std::string> identifiers;
  identifiers.reserve(n);
  while (identifiers.size() < n) identifiers.push_back(Identifier(static_cast<int>(identifiers.size())));
  return identifiers;
}

// Adds n distinct identifiers to a fresh table; with_try: TryAdd, else Add.
void BM_TableAdd(benchmark::State& state, bool with_try) {
  const ScopedCodePage page(1252);
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<std::string>& identifiers = Identifiers(n);
  for (auto _ : state) {
    auto table = std::make_unique<TTranslationTable>();
    for (size_t i = 0; i < n; ++i) {
      if (with_try) {
        benchmark::DoNotOptimize(table->TryAdd(identifiers[i], kTranslation));
      } else {
        table->Add(identifiers[i], kTranslation);
      }
    }
    benchmark::ClobberMemory();
    state.PauseTiming();
    const bool complete = static_cast<size_t>(table->Count()) == n;
    table.reset();
    state.ResumeTiming();
    if (!complete) {
      state.SkipWithError("the table does not hold every identifier");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

BENCHMARK_CAPTURE(BM_TableAdd, TryAdd, true)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(kMicroMinTime);
BENCHMARK_CAPTURE(BM_TableAdd, Add, false)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(kMicroMinTime);

// A table of n entries and probes of it in random order: its identifiers,
// and identifiers of the same shape and lengths that are not in it. The
// probes lie one after another in memory, as the lines of a DRC block do.
struct Probes {
  std::string bytes;
  std::vector<std::string_view> identifiers;

  Probes(const std::vector<std::string>& source, const std::vector<int>& order, bool present) {
    size_t size = 0;
    for (const int i : order) size += source[static_cast<size_t>(i)].size();
    bytes.reserve(size);
    std::vector<size_t> ends;
    for (const int i : order) {
      const std::string& identifier = source[static_cast<size_t>(i)];
      const size_t start = bytes.size();
      bytes += identifier;
      if (!present) bytes[start + identifier.find("_S") + 1] = 'X';
      ends.push_back(bytes.size());
    }
    size_t start = 0;
    for (const size_t end : ends) {
      identifiers.push_back(std::string_view(bytes).substr(start, end - start));
      start = end;
    }
  }
};

struct FilledTable {
  TTranslationTable table;
  std::vector<int> order;
  std::unique_ptr<Probes> present, absent;

  explicit FilledTable(size_t n) : order(n) {
    const std::vector<std::string>& identifiers = Identifiers(n);
    for (size_t i = 0; i < n; ++i) table.Add(identifiers[i], kTranslation);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
  }
  const Probes& ProbesOf(bool of_present) {
    std::unique_ptr<Probes>& probes = of_present ? present : absent;
    if (!probes) probes = std::make_unique<Probes>(Identifiers(order.size()), order, of_present);
    return *probes;
  }
};

FilledTable& Filled(size_t n) {
  static std::map<size_t, std::unique_ptr<FilledTable>> tables;
  std::unique_ptr<FilledTable>& table = tables[n];
  if (!table) table = std::make_unique<FilledTable>(n);
  return *table;
}

void BM_TableFind(benchmark::State& state, bool present) {
  const ScopedCodePage page(1252);
  FilledTable& filled = Filled(static_cast<size_t>(state.range(0)));
  const std::vector<std::string_view>& probes = filled.ProbesOf(present).identifiers;
  size_t k = 0;
  int64_t found = 0;
  for (auto _ : state) {
    const std::optional<std::string_view> text = filled.table.Find(probes[k]);
    benchmark::DoNotOptimize(text);
    found += text.has_value();
    if (++k == probes.size()) k = 0;
  }
  if (found != (present ? state.iterations() : 0)) state.SkipWithError("a lookup gave the wrong answer");
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_TableFind, present, true)->Arg(1000)->Arg(100000)->Arg(1000000)->MinTime(kMicroMinTime);
BENCHMARK_CAPTURE(BM_TableFind, absent, false)->Arg(1000)->Arg(100000)->Arg(1000000)->MinTime(kMicroMinTime);

// Line reading over a few MB of DRC lines, held in memory and in a file.
struct ReaderInput {
  TempFolder folder{"lintomar-bench-lines-"};
  std::string content;
  std::string file;
  int64_t lines = 0;

  ReaderInput() {
    std::ostringstream text;
    WriteDrc(text, 40000);
    content = text.str();
    lines = std::count(content.begin(), content.end(), '\n');
    file = (folder.path / "lines.drc").string();
    std::ofstream(file, std::ios::binary) << content;
  }
};

const ReaderInput& TheReaderInput() {
  static ReaderInput input;
  return input;
}

enum class Source { Memory, File };

std::unique_ptr<rtl::LineReader> OpenReader(const ReaderInput& in, Source source) {
  if (source == Source::File) return rtl::OpenTextRead(in.file);
  return std::make_unique<rtl::StringLineReader>(in.content);
}

void BM_ReadLineView(benchmark::State& state, Source source) {
  const ReaderInput& in = TheReaderInput();
  for (auto _ : state) {
    state.PauseTiming();
    const std::unique_ptr<rtl::LineReader> reader = OpenReader(in, source);
    state.ResumeTiming();
    int64_t lines = 0;
    while (!reader->Eof()) {
      const std::string_view line = reader->ReadLineView();
      benchmark::DoNotOptimize(line);
      ++lines;
    }
    reader->Close();
    if (lines != in.lines) {
      state.SkipWithError("the reader did not give every line");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.content.size()));
}

void BM_ReadLines(benchmark::State& state, Source source) {
  const ReaderInput& in = TheReaderInput();
  const size_t size = static_cast<size_t>(state.range(0));
  std::string block;
  for (auto _ : state) {
    state.PauseTiming();
    const std::unique_ptr<rtl::LineReader> reader = OpenReader(in, source);
    state.ResumeTiming();
    size_t bytes = 0;
    while (reader->ReadLines(block, size)) {
      benchmark::DoNotOptimize(block.data());
      bytes += block.size();
    }
    reader->Close();
    if (bytes != in.content.size()) {
      state.SkipWithError("the reader did not give every byte");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.content.size()));
}

BENCHMARK_CAPTURE(BM_ReadLineView, memory, Source::Memory)->Unit(benchmark::kMicrosecond)->MinTime(kMicroMinTime);
BENCHMARK_CAPTURE(BM_ReadLineView, file, Source::File)->Unit(benchmark::kMicrosecond)->MinTime(kMicroMinTime);
// 192 KiB: the merge's blocks; 4 KiB shows the cost per call.
BENCHMARK_CAPTURE(BM_ReadLines, memory, Source::Memory)
    ->Arg(4 << 10)
    ->Arg(192 << 10)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(kMicroMinTime);
BENCHMARK_CAPTURE(BM_ReadLines, file, Source::File)
    ->Arg(4 << 10)
    ->Arg(192 << 10)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(kMicroMinTime);

}  // namespace

BENCHMARK_MAIN();
