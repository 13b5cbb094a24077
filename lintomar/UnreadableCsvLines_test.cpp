/*
 * Checks that the cap on named lines leaves the count whole, through Append and Add, and that the
 * failure carries its texts in line order. Lines with an open quote serve as filler, since they
 * need no conversion result.
 */
#include "lintomar/UnreadableCsvLines.h"

#include <gtest/gtest.h>

#include "lintomar/Failures.h"

namespace {

TUnreadableCsvLine OpenQuoteAt(long line) { return TUnreadableCsvLine{line, true, {}}; }

TEST(UnreadableCsvLines, KeepsTheFirstTwentyAndCountsAll) {
  TUnreadableCsvLines file, block;
  for (long line = 1; line <= 15; ++line) block.Add(OpenQuoteAt(line));
  file.Append(block, 100);  // a block whose line 1 is line 101 of the file
  file.Append(block, 200);
  ASSERT_TRUE(file.Any());
  EXPECT_EQ(file.Total(), 30u);
  ASSERT_EQ(file.Named().size(), TUnreadableCsvLines::kNamed);
  EXPECT_EQ(file.Named().front().line, 101);
  EXPECT_EQ(file.Named()[14].line, 115);
  EXPECT_EQ(file.Named()[15].line, 201);
  EXPECT_EQ(file.Named().back().line, 205);
  file.Clear();
  EXPECT_FALSE(file.Any());
}

TEST(UnreadableCsvLines, OneTextPerLineNamedAndOneForTheRest) {
  TUnreadableCsvLines lines;
  rtl::CodePageConversion no_euro;
  no_euro.status = rtl::CodePageConversion::kNoCharacter;
  no_euro.character = 0x20AC;
  lines.Add(TUnreadableCsvLine{3, false, no_euro});
  lines.Add(OpenQuoteAt(5));
  const ECsvLinesUnreadable two = UnreadableCsvLinesFailure("de.csv", lines, 932);
  const std::vector<std::string> texts = {
      "Cannot read 'de.csv' at line 3: U+20AC has no character in code page 932",
      "Cannot read 'de.csv' at line 5: a quoted field is not closed on its line (a text cannot run on into the next "
      "line: write a line break in it as \\r\\n, as the DRC file's texts do)"};
  EXPECT_EQ(two.Texts(), texts);
  EXPECT_EQ(two.Message(), texts.front());
  EXPECT_EQ(FailureTexts(two), texts);
  // Adds 25 lines to the two above: 27 in all, of which 20 are named, so the last text counts 7.
  for (long line = 6; line <= 30; ++line) lines.Add(OpenQuoteAt(line));
  const std::vector<std::string> many = UnreadableCsvLinesFailure("de.csv", lines, 932).Texts();
  ASSERT_EQ(many.size(), TUnreadableCsvLines::kNamed + 1);
  EXPECT_EQ(many.back(), "Cannot read 'de.csv': 7 more lines cannot be read");
  // An exception of another kind gives its own message as the single text.
  EXPECT_EQ(FailureTexts(rtl::Exception("other")), std::vector<std::string>{"other"});
}

}  // namespace
