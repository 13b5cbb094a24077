// Times the similarity search alone on an update from bench/make_update: the
// candidates are old.csv's records (their originals), the queries the texts
// of new.drc's untranslated entries: those that no record translates, under
// their identifier or by the same original.
// Prints the counts, the time to build, the time of the queries on one
// thread and on the threads asked for, and how many found a suggestion.
// With every > 1 only every so many queries are searched (for the largest
// updates, whose whole search would take long), and the times of all are
// given as that many times the times measured.
//
//   time_suggestions folder [threads [every]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lintomar/SimilarBatch.h"
#include "lintomar/SimilarOriginals.h"
#include "platform/process.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a file, without their "\r\n".
std::vector<std::string_view> Lines(const std::string& bytes) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(std::string_view(bytes).substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// A quoted field at the start of s (no doubled quotes in the generated files).
std::string_view Quoted(std::string_view s) { return s.substr(1, s.find('"', 1) - 1); }

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: time_suggestions folder [threads [every]]\n";
    return 2;
  }
  const std::string folder = argv[1];
  // (0: one for each processor the process may use)
  unsigned threads = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 0;
  if (threads == 0) threads = rtl::UsableProcessors();
  const unsigned every = argc > 3 ? std::max(1u, static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10))) : 1;
  const std::string csv = Read(folder + "/old.csv"), drc = Read(folder + "/new.drc");

  // Records: identifier,"translation","original".
  std::unordered_map<std::string_view, std::string_view> original_of;
  std::unordered_set<std::string_view> originals;
  std::vector<std::pair<std::string_view, std::string_view>> records;
  for (const std::string_view line : Lines(csv)) {
    if (line.empty() || line[0] == ';') continue;
    const size_t comma = line.find(',');
    const std::string_view id = line.substr(0, comma);
    std::string_view rest = line.substr(comma + 1);
    const std::string_view translation = Quoted(rest);
    rest = rest.substr(translation.size() + 3);
    const std::string_view original = Quoted(rest);
    records.emplace_back(id, original);
    original_of[id] = original;
    originals.insert(original);
  }
  std::vector<std::string_view> queries;
  size_t entries = 0, unsearched = 0;
  for (const std::string_view line : Lines(drc)) {
    if (line.empty() || line[0] != '\t') continue;
    ++entries;
    const size_t comma = line.find(',');
    const std::string_view id = line.substr(1, comma - 1);
    const std::string_view text = Quoted(line.substr(line.find('"')));
    if (original_of.count(id) != 0) continue;  // translated, up to date or outdated
    if (originals.count(text) != 0) continue;    // taken from the same original
    if (unsearched++ % every == 0) queries.push_back(text);
  }

  const rtl::LeadByteTable lead{};
  const auto start = std::chrono::steady_clock::now();
  TSimilarOriginals search(lead);
  for (uint32_t k = 0; k < records.size(); ++k) search.Add(records[k].second, records[k].first, k);
  search.Build();
  const double build = Seconds(start);

  std::vector<TSimilarOriginals::Match> one(queries.size()), many(queries.size());
  auto t = std::chrono::steady_clock::now();
  for (size_t q = 0; q < queries.size(); ++q) one[q] = search.FindBest(queries[q]);
  const double alone = Seconds(t);
  t = std::chrono::steady_clock::now();
  many = FindBestOfEach(search, queries, threads);
  const double together = Seconds(t);

  size_t found = 0, same = 0;
  for (size_t q = 0; q < queries.size(); ++q) {
    found += one[q].found;
    same += one[q].found == many[q].found && one[q].candidate == many[q].candidate;
  }
  std::printf("%zu candidates, %zu entries, %zu queries, %zu searched, %zu with a suggestion\n", records.size(),
              entries, unsearched, queries.size(), found);
  std::printf("build %.3f s, queries on 1 thread %.3f s, on %u threads %.3f s%s%s\n", build, alone * every, threads,
              together * every, every > 1 ? " (times of the whole from a sample)" : "",
              same == queries.size() ? "" : " (THREADS DIFFER)");
  return same == queries.size() ? 0 : 1;
}
