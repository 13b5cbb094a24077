#include "lintomar/TranslationOrigins.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Records of four files, one of them without records, with gaps of
// comments and empty lines, a file that starts at a line before the last
// one's end, and one that starts at the line right after it: every ordinal
// gives back its file and line.
TEST(TranslationOriginsTest, EveryRecordGivesItsFileAndLine) {
  const std::vector<std::pair<std::string, std::vector<long>>> files = {
      {"a.csv", {1, 2, 3, 7, 8, 10}},
      {"empty.csv", {}},
      {"b.csv", {2, 3, 4, 5}},
      {"c.csv", {1}},
      {"d.csv", {2, 3}},
  };
  TTranslationOrigins origins;
  std::vector<std::pair<std::string, long>> expected;
  for (const auto& [name, lines] : files) {
    origins.BeginFile(name);
    for (const long line : lines) {
      origins.Add(line);
      expected.emplace_back(name, line);
    }
  }
  ASSERT_EQ(origins.Count(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const TTranslationOrigins::Origin o = origins.Of(i);
    EXPECT_EQ(*o.file, expected[i].first);
    EXPECT_EQ(o.line, expected[i].second);
  }
}

}  // namespace
