/*
 * Covers the set of cut entries, the refusal built for them and the warning text, the last two
 * compared word for word with what the user reads.
 */
#include "lintomar/CutTranslations.h"

#include <gtest/gtest.h>

#include "lintomar/UGlobals.h"

TEST(CutTranslations, HoldsTheEntriesAddedInAnyOrder) {
  TCutTranslations cuts;
  EXPECT_TRUE(cuts.Empty());
  EXPECT_FALSE(cuts.Contains(0));
  // 8 and 12 arrive after larger entries, so they must be inserted ahead of them for the lookups
  // below to succeed.
  for (const TTranslationTable::EntryRef entry : {40u, 8u, 1000u, 12u}) cuts.Add(entry);
  EXPECT_FALSE(cuts.Empty());
  for (const TTranslationTable::EntryRef entry : {8u, 12u, 40u, 1000u}) EXPECT_TRUE(cuts.Contains(entry)) << entry;
  // The misses lie below the smallest entry (0, 4), between held ones (16, 999) and above the
  // largest (1004).
  for (const TTranslationTable::EntryRef entry : {0u, 4u, 16u, 999u, 1004u}) EXPECT_FALSE(cuts.Contains(entry)) << entry;
}

TEST(CutTranslations, RefusedAsAStringLiteralTooLong) {
  const TCheckOutcome outcome = CutTranslationOutcome();
  EXPECT_EQ(outcome.failure, cfLiteral);
  // The slip is checked through this text, where it supplies the reason after the colon.
  EXPECT_EQ(RefusalText("U_SD", outcome),
            "Refused translation of U_SD (string literal): the translation is longer than 1023 bytes, the most a CSV "
            "field keeps");
}

TEST(CutTranslations, OneWarningForEachLine) {
  rtl::StringLineWriter out;
  WarnAboutCutTranslations("de.csv", {}, out);
  EXPECT_EQ(out.Content(), "");
  WarnAboutCutTranslations("de.csv", {2, 17}, out);
  EXPECT_EQ(out.Content(),
            "WARNING: CSV file 'de.csv' at line 2: the translation is longer than 1023 bytes and is cut there\r\n"
            "WARNING: CSV file 'de.csv' at line 17: the translation is longer than 1023 bytes and is cut there\r\n");
}
