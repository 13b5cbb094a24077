#include "lintomar/TranslationTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/locale_compare.h"
#include "platform/text_file.h"

namespace {

std::vector<std::string> Identifiers(TTranslationTable& table) {
  std::vector<std::string> ids;
  for (int i = 0; i < table.Count(); ++i) ids.emplace_back(table.IdentifierAt(i));
  return ids;
}

TEST(TranslationTable, OrderIgnoresLetterCase) {
  TTranslationTable table;
  table.Add("Unit1_SHello", "Hallo");
  table.Add("unit1_sBye", "Tschuess");
  EXPECT_EQ(Identifiers(table), (std::vector<std::string>{"unit1_sBye", "Unit1_SHello"}));
  EXPECT_STREQ(table.TextAt(1), "Hallo");
}

TEST(TranslationTable, DuplicateUnderOtherCaseIsRefusedAndTableKept) {
  TTranslationTable table;
  table.Add("Form1_Caption", "Hallo");
  EXPECT_FALSE(table.TryAdd("FORM1_CAPTION", "Other"));
  try {
    table.Add("form1_caption", "Other");
    FAIL() << "duplicate accepted";
  } catch (const ETranslationDuplicate& e) {
    EXPECT_EQ(e.Identifier(), "form1_caption");
    EXPECT_EQ(e.Message(), "Duplicate identifier 'form1_caption'");
  }
  ASSERT_EQ(table.Count(), 1);
  EXPECT_EQ(table.IndexOf("form1_caption"), 0);
  EXPECT_EQ(table.IdentifierAt(0), "Form1_Caption");
  EXPECT_STREQ(table.TextAt(0), "Hallo");
}

TEST(TranslationTable, IdentifiersKeepTheirBlanks) {
  TTranslationTable table;
  table.Add("Form1_Caption ", "with blank");
  EXPECT_EQ(table.IndexOf("Form1_Caption"), -1);
  table.Add("Form1_Caption", "without");
  EXPECT_EQ(table.Count(), 2);
  EXPECT_STREQ(table.TextAt(table.IndexOf("Form1_Caption")), "without");
  EXPECT_STREQ(table.TextAt(table.IndexOf("form1_caption ")), "with blank");
  EXPECT_EQ(table.IndexOf("Form1"), -1);
}

TEST(TranslationTable, OwnsACopyOfTheText) {
  TTranslationTable table;
  std::string text = "Hallo";
  table.Add("A", text);
  text.assign("changed");
  EXPECT_STREQ(table.TextAt(0), "Hallo");
}

// Additions in random order, lookups between them and additions after
// lookups: the table must look sorted, find everything and refuse every
// duplicate whenever it is asked.
TEST(TranslationTable, SortedAndFindableAcrossAddsAndLookups) {
  std::vector<std::string> ids;
  for (int i = 0; i < 3000; ++i) ids.push_back((i % 3 == 0 ? "Unit" : "form") + std::to_string(i * 7919 % 3001) + "_S");
  std::mt19937 rng(42);
  std::shuffle(ids.begin(), ids.end(), rng);

  TTranslationTable table;
  for (size_t i = 0; i < ids.size(); ++i) {
    ASSERT_TRUE(table.TryAdd(ids[i], "t" + ids[i]));
    if (i % 1000 == 999) {
      // Observe midway, then go on adding.
      EXPECT_EQ(table.Count(), static_cast<int>(i + 1));
      EXPECT_STREQ(table.TextAt(table.IndexOf(ids[i / 2])), ("t" + ids[i / 2]).c_str());
      EXPECT_FALSE(table.TryAdd(ids[0], "again"));
    }
  }
  std::string upper = ids[5];
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  EXPECT_FALSE(table.TryAdd(upper, "again"));

  ASSERT_EQ(table.Count(), static_cast<int>(ids.size()));
  for (int i = 1; i < table.Count(); ++i)
    ASSERT_LT(rtl::AnsiCompareText(table.IdentifierAt(i - 1), table.IdentifierAt(i)), 0) << i;
  for (const auto& id : ids) {
    const int index = table.IndexOf(id);
    ASSERT_GE(index, 0) << id;
    EXPECT_EQ(table.IdentifierAt(index), id);
    EXPECT_STREQ(table.TextAt(index), ("t" + id).c_str());
  }
  EXPECT_EQ(table.IndexOf("missing"), -1);
}

TEST(TranslationTable, FreeEmptiesTheTable) {
  TTranslationTable table;
  table.Add("A", "a");
  table.Add("B", "b");
  table.Free();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.IndexOf("A"), -1);
  table.Add("A", "again");
  EXPECT_STREQ(table.TextAt(0), "again");
}

TEST(ListTranslations, WritesHeadingAndEntriesUnescaped) {
  TTranslationTable table;
  table.Add("Unit1_SHello", "Sag \"Hallo\" \\n");
  table.Add("unit1_sBye", "Tschuess");
  rtl::StringLineWriter out;
  ListTranslations(table, out);
  EXPECT_EQ(out.Content(),
            "TRANSLATION LIST\n----------------\r\n"
            "unit1_sBye, \"Tschuess\"\r\n"
            "Unit1_SHello, \"Sag \"Hallo\" \\n\"\r\n");
}

TEST(ListTranslations, EmptyTableListsTheHeadingOnly) {
  TTranslationTable table;
  rtl::StringLineWriter out;
  ListTranslations(table, out);
  EXPECT_EQ(out.Content(), "TRANSLATION LIST\n----------------\r\n");
}

}  // namespace
