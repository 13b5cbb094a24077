/*
 * Checks the lead-byte ranges of several code pages, then that the override steers AnsiCodePage,
 * IsDBCSLeadByte and the LeadBytes table together. The range test passes its code page to
 * IsLeadByteOf directly, so the user's locale has no part in it. The override is state of the
 * whole process: its test ends by setting 0, or the last page would stay in force for tests that
 * run later.
 */
#include "platform/dbcs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace rtl {
namespace {

// Which bytes lead a pair on the given page, as a string of ranges for a
// readable failure message.
std::string LeadRanges(int code_page) {
  std::string ranges;
  for (int b = 0; b < 256; ++b) {
    if (!IsLeadByteOf(code_page, static_cast<uint8_t>(b))) continue;
    // Widens the run as far as the lead bytes reach. For 932 the run from 81 ends at 9F, and the
    // next one adds " E0-FC" with its separating space.
    int last = b;
    while (last + 1 < 256 && IsLeadByteOf(code_page, static_cast<uint8_t>(last + 1))) ++last;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%02X-%02X", ranges.empty() ? "" : " ", b, last);
    ranges += buf;
    // The loop's own increment then goes on behind the run, so no range is reported twice.
    b = last;
  }
  return ranges;
}

TEST(Dbcs, LeadByteRangesOfEachCodePage) {
  const struct {
    int code_page;
    const char* ranges;
  } cases[] = {
      {932, "81-9F E0-FC"}, {936, "81-FE"}, {949, "81-FE"}, {950, "81-FE"},
      {1252, ""},           {1250, ""},     {437, ""},      {65001, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadRanges(c.code_page), c.ranges) << "code page " << c.code_page;
}

// The table of every byte at once follows each change of the code page.
void ExpectTableOfTheTest(int code_page) {
  const LeadByteTable& table = LeadBytes();
  bool any = false;
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(table.lead[b], IsDBCSLeadByte(static_cast<uint8_t>(b))) << code_page << " byte " << b;
    any = any || table.lead[b];
  }
  EXPECT_EQ(table.any, any) << code_page;
}

TEST(Dbcs, OverrideSelectsTheCodePageOfTheLeadByteTest) {
  const int system = AnsiCodePage();
  SetAnsiCodePageOverride(932);
  ExpectTableOfTheTest(932);
  EXPECT_EQ(AnsiCodePage(), 932);
  EXPECT_TRUE(IsDBCSLeadByte(0x81));
  EXPECT_TRUE(IsDBCSLeadByte(0xFC));
  EXPECT_FALSE(IsDBCSLeadByte(0xA0));  // half-width katakana are single bytes
  EXPECT_FALSE(IsDBCSLeadByte(0xFD));
  EXPECT_FALSE(IsDBCSLeadByte('-'));

  SetAnsiCodePageOverride(936);
  ExpectTableOfTheTest(936);
  EXPECT_TRUE(IsDBCSLeadByte(0xA0));
  EXPECT_TRUE(IsDBCSLeadByte(0xFE));
  EXPECT_FALSE(IsDBCSLeadByte(0xFF));

  SetAnsiCodePageOverride(1252);
  ExpectTableOfTheTest(1252);
  EXPECT_FALSE(LeadBytes().any);
  for (int b = 0; b < 256; ++b) EXPECT_FALSE(IsDBCSLeadByte(static_cast<uint8_t>(b))) << b;
  // Back from a page without lead bytes: a table left over from 1252 would be all false here.
  SetAnsiCodePageOverride(932);
  ExpectTableOfTheTest(932);

  SetAnsiCodePageOverride(0);
  EXPECT_EQ(AnsiCodePage(), system);
}

}  // namespace
}  // namespace rtl
