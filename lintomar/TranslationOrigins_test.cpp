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

// Entries named by their references: the origin of the entry added as number
// k, also where the references do not follow the order of addition (loaders
// that place records on several threads).
TEST(TranslationOriginsTest, EntryOriginsFollowTheOrderOfAddition) {
  TTranslationTable table;
  const size_t bytes = TTranslationTable::RecordBytes(1, 1);
  const TTranslationTable::Placement first = table.Place(bytes);
  const TTranslationTable::Placement second = table.Place(bytes);
  TTranslationTable::WriteRecord(first.bytes, "A", "a");
  TTranslationTable::WriteRecord(second.bytes, "B", "b");
  ASSERT_TRUE(table.TryAddPlaced(second.first, TTranslationTable::HashOf("B"), "B"));
  ASSERT_TRUE(table.TryAddPlaced(first.first, TTranslationTable::HashOf("A"), "A"));
  table.Add("C", "c");
  auto ref_of = [&](const char* identifier) {
    TTranslationTable::Lookup lookup{identifier, nullptr, 0, 0, 0, 0};
    table.FindBatch(&lookup, 1);
    EXPECT_NE(lookup.text, nullptr);
    return lookup.entry;
  };
  TTranslationOrigins origins;
  origins.BeginFile("x.csv");
  origins.Add(1);  // B
  origins.Add(2);  // A
  origins.BeginFile("y.csv");
  origins.Add(7);  // C
  TEntryOrigins entries(table, &origins);
  const struct {
    const char* identifier;
    const char* file;
    long line;
  } cases[] = {{"A", "x.csv", 2}, {"C", "y.csv", 7}, {"B", "x.csv", 1}, {"A", "x.csv", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identifier);
    const std::optional<TTranslationOrigins::Origin> origin = entries.Of(ref_of(c.identifier));
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(*origin->file, c.file);
    EXPECT_EQ(origin->line, c.line);
  }
  // Unknown: without origins, and for an entry added without one.
  EXPECT_FALSE(TEntryOrigins(table, nullptr).Of(ref_of("A")).has_value());
  TTranslationOrigins fewer;
  fewer.BeginFile("x.csv");
  fewer.Add(1);
  fewer.Add(2);
  TEntryOrigins partly(table, &fewer);
  EXPECT_TRUE(partly.Of(ref_of("A")).has_value());
  EXPECT_FALSE(partly.Of(ref_of("C")).has_value());
}

}  // namespace
