#include "platform/locale_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dbcs.h"

namespace rtl {
namespace {

using namespace std::string_literals;

int Sign(int r) { return (r > 0) - (r < 0); }

// Texts for the order properties: ASCII, letter case, the high bytes of the
// single-byte page, double-byte pairs (valid and not), a lead byte at the
// end, embedded NUL bytes and the empty text; and characters beside 0x60,
// where the sort key's weights change from one byte to two.
const std::vector<std::string>& Samples() {
  static const std::vector<std::string> samples = {
      ""s, "a"s, "A"s, "b"s, "B"s, "ab"s, "AB"s, "aB"s, "a b"s, "a-b"s, "a_b"s, "ab1"s, "ab10"s, "ab2"s,
      "_"s, "-"s, " "s, "1"s, "z"s, "Z"s, "SSomething"s, "Identifier_One"s, "IDENTIFIER_ONE"s,
      "\xC4"s, "\xE4"s, "\xC4rger"s, "\xE4rger"s, "Arger"s, "\xDF"s, "ss"s, "\xD7"s, "\xF7"s,
      "\x8A"s, "\x9A"s, "\x8C"s, "\x9C"s, "\x9F"s, "\xFF"s, "\x80"s, "\x81"s, "\x8D"s, "\xA0"s,
      "\xC0\xC9\xDE"s, "\xE0\xE9\xFE"s, "\x83\x41"s, "\x83\x61"s, "\x82\x60"s, "\x82\x81"s,
      "x\x83" "A"s, "X\x83" "A"s, "\x88\x9F"s, "\xB0\xA1"s, "\xA4\x40"s, "\x81"s, "ab\x81"s,
      "\x85\x40"s, "\xFC\xFC"s, "\xFE\x20"s, "a\0b"s, "a\0c"s, "A\0b"s, "\0"s, "a\0"s,
      "`"s, "`z"s, "_z"s,
  };
  return samples;
}

class LocaleCompare : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { SetAnsiCodePageOverride(GetParam()); }
  void TearDown() override { SetAnsiCodePageOverride(0); }
};

TEST_P(LocaleCompare, AntisymmetricAndEqualOnlyForTheSameText) {
  for (const auto& a : Samples()) {
    for (const auto& b : Samples()) {
      const int text = AnsiCompareText(a, b);
      const int str = AnsiCompareStr(a, b);
      EXPECT_EQ(Sign(text), -Sign(AnsiCompareText(b, a))) << testing::PrintToString(a) << " " << testing::PrintToString(b);
      EXPECT_EQ(Sign(str), -Sign(AnsiCompareStr(b, a))) << testing::PrintToString(a) << " " << testing::PrintToString(b);
      EXPECT_EQ(str == 0, a == b) << testing::PrintToString(a) << " " << testing::PrintToString(b);
      if (str == 0) {
        EXPECT_EQ(text, 0);
      }
    }
  }
}

TEST_P(LocaleCompare, Transitive) {
  const auto& s = Samples();
  for (const auto& a : s) {
    for (const auto& b : s) {
      const int ab_text = AnsiCompareText(a, b);
      const int ab_str = AnsiCompareStr(a, b);
      for (const auto& c : s) {
        if (ab_text <= 0 && AnsiCompareText(b, c) <= 0) {
          EXPECT_LE(AnsiCompareText(a, c), 0) << testing::PrintToString(a) << " " << testing::PrintToString(b) << " " << testing::PrintToString(c);
        }
        if (ab_str <= 0 && AnsiCompareStr(b, c) <= 0) {
          EXPECT_LE(AnsiCompareStr(a, c), 0) << testing::PrintToString(a) << " " << testing::PrintToString(b) << " " << testing::PrintToString(c);
        }
      }
    }
  }
}

TEST_P(LocaleCompare, SortKeyOrderIsTheOrderOfCompareText) {
  std::vector<std::string> keys;
  for (const auto& text : Samples()) keys.push_back(AnsiTextSortKey(text));
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(AnsiTextSortKey(Samples()[i]), keys[i]);  // the same key every time
    for (size_t j = 0; j < keys.size(); ++j) {
      EXPECT_EQ(Sign(keys[i].compare(keys[j])), Sign(AnsiCompareText(Samples()[i], Samples()[j])))
          << testing::PrintToString(Samples()[i]) << " " << testing::PrintToString(Samples()[j]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CodePages, LocaleCompare, ::testing::Values(1252, 932, 936, 949, 950),
                         [](const auto& info) { return "cp" + std::to_string(info.param); });

// Which texts are equal ignoring case: letters by the code page's rules,
// never the second byte of a pair.
TEST(LocaleCompareCase, LettersFoldByTheCodePage) {
  const struct {
    int code_page;
    std::string a, b;
    bool equal;
  } cases[] = {
      {1252, "Identifier_One", "iDENTIFIER_oNE", true},
      {1252, "\xC0\xC9\xD6\xD8\xDE", "\xE0\xE9\xF6\xF8\xFE", true},  // Latin-1 capitals
      {1252, "\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", true},          // S/OE/Z caron, Y diaeresis
      {1252, "\xD7", "\xF7", false},                                 // multiplication and division signs
      {1252, "\xDF", "SS", false},
      {1252, "\xC4", "A", false},
      {1252, "a b", "ab", false},  // a difference the collation may ignore still counts
      {1252, "a\0b"s, "A\0B"s, true},
      {1252, "a\0b"s, "a\0c"s, false},
      {1252, "a", "a\0"s, false},
      {932, "ABC", "abc", true},
      {932, "\x83\x41", "\x83\x61", false},           // second bytes 'A' and 'a' are not letters
      {932, "x\x83" "A", "X\x83" "A", true},          // a letter outside the pair folds
      {932, "\x82\x60", "\x82\x81", false},           // full-width letters keep their case
      {932, "\xC4", "\xE4", false},                   // half-width katakana, not Latin-1
      {936, "\xB0\x41" "B", "\xB0\x41" "b", true},
      {950, "\xA4\x61", "\xA4\x41", false},
  };
  for (const auto& c : cases) {
    SetAnsiCodePageOverride(c.code_page);
    EXPECT_EQ(AnsiCompareText(c.a, c.b) == 0, c.equal) << c.code_page << " " << testing::PrintToString(c.a) << " " << testing::PrintToString(c.b);
    EXPECT_EQ(AnsiTextSortKey(c.a) == AnsiTextSortKey(c.b), c.equal) << c.code_page << " " << testing::PrintToString(c.a);
    EXPECT_EQ(AnsiCompareStr(c.a, c.b) == 0, c.a == c.b) << c.code_page << " " << testing::PrintToString(c.a);
  }
  SetAnsiCodePageOverride(0);
}

TEST(LocaleCompareCase, LongTextsCompareWhole) {
  const std::string base(5000, 'q');
  EXPECT_EQ(AnsiCompareText(base + "X", base + "x"), 0);
  EXPECT_NE(AnsiCompareText(base + "X", base + "y"), 0);
  EXPECT_EQ(AnsiTextSortKey(base + "X"), AnsiTextSortKey(base + "x"));
  EXPECT_EQ(Sign(AnsiTextSortKey(base + "a").compare(AnsiTextSortKey(base + "b"))), Sign(AnsiCompareText(base + "a", base + "b")));
}

}  // namespace
}  // namespace rtl
