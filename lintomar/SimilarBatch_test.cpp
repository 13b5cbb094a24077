/*
 * Compares the threaded search with FindBest called text by text, over one built index, for three
 * sizes of batch and four thread counts.
 */
#include "lintomar/SimilarBatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every text gets what FindBest gives it, in the texts' order, on any
// number of threads, for fewer texts than a thread's run and for many.
TEST(SimilarBatch, GivesWhatFindBestGivesEachText) {
  rtl::LeadByteTable lead{};
  std::vector<std::string> originals, texts;
  // 919 (7919 modulo 1000) shares no factor with 1000, so the 300 numbers all differ.
  for (int i = 0; i < 300; ++i) originals.push_back("Cannot open file number " + std::to_string(i * 7919 % 1000));
  for (int i = 0; i < 203; ++i)
    texts.push_back(i % 5 == 4 ? "Something else entirely " + std::to_string(i) : "Cannot read file number " + std::to_string(i * 31 % 1000));
  TSimilarOriginals search(lead);
  std::vector<std::string> ids;  // the views added must stay valid
  for (size_t i = 0; i < originals.size(); ++i) ids.push_back("Unit_S" + std::to_string(i));
  // Views are taken only once ids is full: a push_back that reallocates could leave earlier ones
  // dangling.
  for (uint32_t i = 0; i < originals.size(); ++i) search.Add(originals[i], ids[i], i);
  search.Build();
  // With runs of eight, no texts and three texts stay on the calling thread, while 203 make 26
  // runs, enough for eight threads.
  for (const size_t count : {size_t{0}, size_t{3}, texts.size()}) {
    const std::vector<std::string_view> views(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(count));
    for (const unsigned threads : {0u, 1u, 3u, 8u}) {
      const auto matches = FindBestOfEach(search, views, threads);
      ASSERT_EQ(matches.size(), views.size()) << threads << " threads";
      size_t found = 0;
      for (size_t i = 0; i < views.size(); ++i) {
        const auto alone = search.FindBest(views[i]);
        EXPECT_EQ(matches[i].found, alone.found) << i;
        EXPECT_EQ(matches[i].candidate, alone.candidate) << i;
        EXPECT_EQ(matches[i].similarity.common, alone.similarity.common) << i;
        EXPECT_EQ(matches[i].similarity.total, alone.similarity.total) << i;
        found += alone.found;
      }
      if (count == texts.size()) {
        // Both outcomes must occur, or the comparisons would cover only one.
        EXPECT_GT(found, 0u);
        EXPECT_LT(found, views.size());
      }
    }
  }
}

}  // namespace
