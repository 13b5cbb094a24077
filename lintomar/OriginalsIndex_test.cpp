#include "lintomar/OriginalsIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lintomar/TextHash.h"

namespace {

// Adds identifier, text and original to table and index, as the loader does.
void AddRecord(TTranslationTable& table, TOriginalsIndex& index, const std::string& identifier,
               const std::string& text, const std::string& original) {
  ASSERT_TRUE(table.TryAdd(identifier, text, original));
  const TTranslationTable::Lookup found = [&] {
    TTranslationTable::Lookup lookup{identifier, nullptr, 0, 0, 0, 0};
    table.FindBatch(&lookup, 1);
    return lookup;
  }();
  if (original.empty()) {
    index.Skip();
  } else {
    index.Add(HashBytes(original), found.entry);
  }
}

}  // namespace

TEST(OriginalsIndex, RecordsOfAnOriginalInTheirOrderThroughEveryGrowth) {
  TTranslationTable table;
  TOriginalsIndex index;
  // Enough records to grow the index several times without Reserve; every
  // tenth one made for the same text, with two translations among them.
  std::vector<uint32_t> expected;
  for (int i = 0; i < 5000; ++i) {
    const bool shared = i % 10 == 3;
    const std::string number = std::to_string(i);
    std::string original = "Text ";
    original.append(number);
    if (shared) original = "Save";
    else if (i % 7 == 0) original.clear();
    std::string identifier = "Id", text = "T";
    identifier.append(number);
    text.append(std::to_string(i % 10));
    if (shared && i > 2000) text = "Sichern";
    AddRecord(table, index, identifier, text, original);
    if (shared) expected.push_back(static_cast<uint32_t>(i));
  }
  const TOriginalsIndex::Match save = index.Find("Save", table);
  std::vector<uint32_t> ordinals;
  for (const auto& r : save.records) ordinals.push_back(r.ordinal);
  EXPECT_EQ(ordinals, expected);
  EXPECT_EQ(save.translations, 2u);
  const TOriginalsIndex::Match one = index.Find("Text 4999", table);
  ASSERT_EQ(one.records.size(), 1u);
  EXPECT_EQ(one.records[0].ordinal, 4999u);
  EXPECT_EQ(one.translations, 1u);
  EXPECT_EQ(index.OrdinalOf(one.records[0].entry, "Text 4999"), 4999);
  EXPECT_EQ(index.OrdinalOf(one.records[0].entry, "Text 1"), -1);
  EXPECT_TRUE(index.Find("Text 7", table).records.empty()) << "its record has no original";
  EXPECT_TRUE(index.Find("save", table).records.empty()) << "letter case counts";
  EXPECT_TRUE(index.Find("", table).records.empty());
}

TEST(OriginalsIndex, TableKeepsOriginalsOfShortAndLongRecords) {
  TTranslationTable table;
  const std::string long_text(5000, 'L'), long_original(4100, 'O');
  ASSERT_TRUE(table.TryAdd("Short", "kurz", "short"));
  ASSERT_TRUE(table.TryAdd("Long", long_text, long_original));
  ASSERT_TRUE(table.TryAdd("None", "ohne"));
  ASSERT_TRUE(table.TryAdd("After", "danach", "after"));
  std::vector<std::string> seen;
  table.ForEachLiveEntry([&](TTranslationTable::EntryRef, const TTranslationTable::Fields& f, size_t) {
    std::string row(f.identifier);
    row.append("=").append(f.text.substr(0, 6)).append("/").append(f.original.substr(0, 6)).append("/");
    row.append(std::to_string(f.original.size()));
    seen.push_back(row);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"Short=kurz/short/5", "Long=LLLLLL/OOOOOO/4100", "None=ohne//0",
                                            "After=danach/after/5"}));
  TTranslationTable::Lookup lookup{"long", nullptr, 0, 0, 0, 0};
  table.FindBatch(&lookup, 1);
  EXPECT_EQ(lookup.original, long_original);
  EXPECT_EQ(std::string(lookup.text, lookup.text_size), long_text);
}

TEST(OriginalsIndex, RecordsWhoseProbeWrapsKeepTheirOrderThroughGrowth) {
  // An original whose home is the last of the first 1024 slots: its
  // records wrap round to the first slots; growing puts them back in the
  // order of their addition all the same.
  std::string original;
  for (int i = 0; original.empty(); ++i) {
    std::string text = "wrap ";
    text.append(std::to_string(i));
    if ((((HashBytes(text) >> 32) * 1024) >> 32) == 1023) original = text;
  }
  TTranslationTable table;
  TOriginalsIndex index;
  // Named by a number after a letter, without a temporary's concatenation.
  auto named = [](const char* prefix, int i) {
    std::string name(prefix);
    name.append(std::to_string(i));
    return name;
  };
  for (int i = 0; i < 3; ++i) AddRecord(table, index, named("W", i), "w", original);
  // Looked at after every hundred records: between each two growths.
  for (int i = 0; i < 2000; ++i) {
    AddRecord(table, index, named("X", i), "x", named("other ", i));
    if (i % 100 != 0) continue;
    const TOriginalsIndex::Match match = index.Find(original, table);
    ASSERT_EQ(match.records.size(), 3u);
    EXPECT_EQ(match.records[0].ordinal, 0u) << "after " << i;
    EXPECT_EQ(match.records[1].ordinal, 1u) << "after " << i;
    EXPECT_EQ(match.records[2].ordinal, 2u) << "after " << i;
  }
}
