/*
 * Checks that a single line feed anywhere rules out carriage-return line ends, and that conversion
 * replaces byte for byte.
 */
#include "lintomar/CsvLineEnds.h"

#include <gtest/gtest.h>

TEST(CsvLineEnds, OnlyAFileWithoutLineFeedsEndsLinesInCarriageReturns) {
  EXPECT_TRUE(EndsLinesInCarriageReturns("a\rb\r"));
  EXPECT_TRUE(EndsLinesInCarriageReturns("\r"));
  EXPECT_FALSE(EndsLinesInCarriageReturns("a\rb\r\n"));
  EXPECT_FALSE(EndsLinesInCarriageReturns("a\nb\r"));
  EXPECT_FALSE(EndsLinesInCarriageReturns("ab"));
  EXPECT_FALSE(EndsLinesInCarriageReturns(""));
}

TEST(CsvLineEnds, CarriageReturnsBecomeLineFeeds) {
  // Two carriage returns in a row become two line feeds, so the empty line between them survives.
  EXPECT_EQ(WithLineFeeds("a\rb\r\rc"), "a\nb\n\nc");
  EXPECT_EQ(LineFeedMapping("a\r\xE4\r")->Bytes(), "a\n\xE4\n");
}
