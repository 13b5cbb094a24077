// The merge tool's heavy path: a CSV file of a million translations loaded
// into the table, and a DRC file of a million entries merged against it.
// The inputs are generated once in a temporary folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lintomar/Lintomar.h"
#include "lintomar/UGlobals.h"
#include "lintomar/ULintomar.h"

namespace {

constexpr int kEntries = 1000000;
// One entry in ten has no translation.
bool Translated(int i) { return i % 10 != 0; }

std::string Identifier(int i) { return "Unit" + std::to_string(i % 977) + "_SString" + std::to_string(i); }

struct Inputs {
  std::filesystem::path folder;
  std::string csv, drc, output, log;

  Inputs() {
    std::random_device rd;
    folder = std::filesystem::temp_directory_path() / ("lintomar-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    csv = (folder / "de.csv").string();
    drc = (folder / "big.drc").string();
    output = (folder / "big.drc.txt").string();
    log = (folder / "errordrc.txt").string();

    // The CSV in a shuffled order, so that loading does not meet sorted input.
    std::vector<int> order(kEntries);
    for (int i = 0; i < kEntries; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::ofstream c(csv, std::ios::binary);
    c << "; generated translations\r\n";
    for (const int i : order)
      if (Translated(i)) c << Identifier(i) << ",\"Uebersetzung Nummer " << i << ", bitte\"\r\n";

    std::ofstream d(drc, std::ios::binary);
    for (int i = 0; i < kEntries; ++i) d << "#define " << Identifier(i) << ' ' << (65535 - i % 60000) << "\r\n";
    d << "STRINGTABLE\r\nBEGIN\r\n";
    for (int i = 0; i < kEntries; ++i) d << '\t' << Identifier(i) << ",\t\"Original text number " << i << "\"\r\n";
    d << "END\r\n";
  }
  ~Inputs() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

Inputs& TheInputs() {
  static Inputs inputs;
  return inputs;
}

// Loads the CSV into a fresh table, sorted ready for lookups.
void LoadTable(const Inputs& in) {
  CreateRunState();
  LoadTranslationFile(in.csv, *Translations);
  Translations->IndexOf("");  // the first lookup puts the additions in order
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

}  // namespace

BENCHMARK_MAIN();
