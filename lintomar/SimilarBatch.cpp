#include "lintomar/SimilarBatch.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/process.h"

std::vector<TSimilarOriginals::Match> FindBestOfEach(const TSimilarOriginals& originals,
                                                     const std::vector<std::string_view>& texts, unsigned threads) {
  std::vector<TSimilarOriginals::Match> matches(texts.size());
  // Texts are taken in runs of a few, each run by the next thread free: the
  // searches differ much in cost.
  constexpr size_t kRun = 8;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (;;) {
      const size_t begin = next.fetch_add(kRun);
      if (begin >= texts.size()) return;
      const size_t end = std::min(begin + kRun, texts.size());
      for (size_t i = begin; i < end; ++i) matches[i] = originals.FindBest(texts[i]);
    }
  };
  if (threads == 0) threads = rtl::UsableProcessors();
  threads = static_cast<unsigned>(std::min<size_t>(threads, (texts.size() + kRun - 1) / kRun));
  std::vector<std::thread> workers;
  for (unsigned k = 1; k < threads; ++k) workers.emplace_back(work);
  work();
  for (auto& w : workers) w.join();
  return matches;
}
