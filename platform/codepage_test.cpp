// The conversion from UTF-8 into code pages, against the platform's own
// converters; the same cases hold on both platforms.
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace rtl {
namespace {

using namespace std::string_literals;

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : bytes) {
    if (!hex.empty()) hex += ' ';
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

TEST(CodePage, ConvertsEachAnsiCodePageByteForByte) {
  const struct {
    int code_page;
    std::string utf8;
    std::string bytes;
  } cases[] = {
      {1252, "", ""},
      {1252, "plain ASCII, \"quoted\" ;\\", "plain ASCII, \"quoted\" ;\\"},
      {1252, "a\0b\r"s, "a\0b\r"s},
      // umlauts, sharp s, an en dash and the euro sign (from the 0x80 row)
      {1252, "Gr\xC3\xBC\xC3\x9F" "e, \xC3\x84rger \xE2\x80\x93 \xE2\x82\xAC" "5", "Gr\xFC\xDF" "e, \xC4rger \x96 \x80" "5"},
      // katakana te su to, kanji kan ji, half-width katakana a
      {932, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "\x83\x65\x83\x58\x83\x67"},
      {932, "\xE6\xBC\xA2\xE5\xAD\x97\xEF\xBD\xB1", "\x8A\xBF\x8E\x9A\xB1"},
      // so, po, hyou, nou: their second bytes are "\" and "|"
      {932, "\xE3\x82\xBD\xE3\x83\x9D\xE8\xA1\xA8\xE8\x83\xBD", "\x83\x5C\x83\x7C\x95\x5C\x94\x5C"},
      {932, "a\\b|c", "a\\b|c"},
      {936, "\xE4\xB8\xAD\xE6\x96\x87\xE2\x82\xAC", "\xD6\xD0\xCE\xC4\x80"},
      {949, "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", "\xC7\xD1\xB1\xB9\xBE\xEE"},
      {950, "\xE4\xB8\xAD\xE6\x96\x87\xE2\x82\xAC", "\xA4\xA4\xA4\xE5\xA3\xE1"},
  };
  for (const auto& c : cases) {
    std::string out = "old";
    const CodePageConversion r = Utf8ToCodePage(c.utf8, c.code_page, out);
    EXPECT_EQ(r.status, CodePageConversion::kDone) << c.code_page << ": " << Hex(c.utf8);
    EXPECT_EQ(Hex(out), Hex(c.bytes)) << c.code_page << ": " << Hex(c.utf8);
  }
}

// Characters without bytes of their own in the code page are refused, also
// where a converter would offer a look-alike: the yen sign and the overline
// for the bytes of "\" and "~" in 932, the A with macron for "A" in 1252.
TEST(CodePage, RefusesACharacterWithoutBytesAndNamesTheFirst) {
  const struct {
    int code_page;
    std::string utf8;
    char32_t character;
  } cases[] = {
      {932, "price \xE2\x82\xAC 5", 0x20AC},
      {932, "\xC2\xA5", 0x00A5},
      {932, "ok \xE2\x80\xBE", 0x203E},
      {932, "\xC3\xA4", 0x00E4},
      {1252, "\xC4\x80", 0x0100},
      {1252, "fullwidth \xEF\xBD\x81", 0xFF41},
      {1252, "\xE3\x81\x82 then \xE2\x82\xAC", 0x3042},
      {1252, "\xE2\x82\xAC then \xE3\x81\x82 and \xE6\xBC\xA2", 0x3042},
      {1252, "emoji \xF0\x9F\x98\x80", 0x1F600},
      {936, "\xE4\xB8\xAD\xF0\x9F\x98\x80", 0x1F600},
      {949, "\xED\x95\x9C\xF0\x9F\x98\x80", 0x1F600},
  };
  for (const auto& c : cases) {
    std::string out = "old";
    const CodePageConversion r = Utf8ToCodePage(c.utf8, c.code_page, out);
    EXPECT_EQ(r.status, CodePageConversion::kNoCharacter) << c.code_page << ": " << Hex(c.utf8);
    EXPECT_EQ(UnicodeName(r.character), UnicodeName(c.character)) << c.code_page << ": " << Hex(c.utf8);
    EXPECT_EQ(out, "") << c.code_page << ": " << Hex(c.utf8);
  }
}

TEST(CodePage, RefusesInvalidUtf8AnywhereInTheText) {
  const std::string cases[] = {
      "\x80",                          // a continuation byte alone
      "ab\xC3",                        // cut off at the end
      "\xC3(",                         // a lead byte without its continuation
      "\xC0\xAF",                      // overlong "/"
      "\xE0\x80\xAF",                  // overlong "/", three bytes
      "\xED\xA0\x80",                  // a surrogate
      "\xF4\x90\x80\x80",              // beyond U+10FFFF
      "\xFE\xFF",                      // bytes that never occur
      "\xE2\x82\xAC is fine, \xFF",    // valid, then invalid
      "\xE3\x81\x82 \xFF",             // unrepresentable in 1252, then invalid: invalid wins
  };
  for (const auto& utf8 : cases) {
    std::string out = "old";
    const CodePageConversion r = Utf8ToCodePage(utf8, 1252, out);
    EXPECT_EQ(r.status, CodePageConversion::kInvalidUtf8) << Hex(utf8);
    EXPECT_EQ(out, "") << Hex(utf8);
  }
}

TEST(CodePage, ACodePageWithoutConverterIsSaidSo) {
  std::string out = "old";
  EXPECT_EQ(Utf8ToCodePage("abc", 99999, out).status, CodePageConversion::kNoConverter);
  EXPECT_EQ(out, "");
  EXPECT_EQ(Utf8ToCodePage("", 99999, out).status, CodePageConversion::kNoConverter);
}

#ifndef _WIN32
// Characters that each come back alone but not side by side: in code page
// 1258 a letter and a combining accent come back as one precomposed letter.
// The text is refused, naming the first character that comes back as
// another. (Windows keeps the two characters apart when it decodes them.)
TEST(CodePage, RefusesCharactersThatComeBackAsAnotherSideBySide) {
  std::string out = "old";
  const CodePageConversion r = Utf8ToCodePage("xa\xCC\x81y", 1258, out);  // x, a, U+0301, y
  if (r.status == CodePageConversion::kNoConverter) GTEST_SKIP() << "no converter for code page 1258 here";
  EXPECT_EQ(r.status, CodePageConversion::kNoCharacter);
  EXPECT_EQ(r.character, U'a');
  EXPECT_EQ(out, "");
}
#endif

// A code page whose bytes shift between states (930, Japanese EBCDIC: a
// shift byte before double-byte characters): a text refused while shifted
// leaves nothing behind, the next conversion starts unshifted.
TEST(CodePage, AConversionStartsUnshiftedAfterARefusalInAShiftedState) {
  std::string out;
  if (Utf8ToCodePage("A", 930, out).status == CodePageConversion::kNoConverter)
    GTEST_SKIP() << "no converter for code page 930 here";
  EXPECT_EQ(Hex(out), "C1");
  for (int round = 0; round < 2; ++round) {
    const CodePageConversion refused = Utf8ToCodePage("\xE6\x97\xA5\xE2\x82\xAC", 930, out);  // U+65E5, then the euro sign
    EXPECT_EQ(refused.status, CodePageConversion::kNoCharacter);
    EXPECT_EQ(refused.character, 0x20ACu);
    EXPECT_EQ(Utf8ToCodePage("A", 930, out).status, CodePageConversion::kDone);
    EXPECT_EQ(Hex(out), "C1") << round;
  }
}

// Threads that convert into different code pages at once keep their own
// converters: every result is that of its own code page.
TEST(CodePage, ThreadsConvertAtTheSameTime) {
  const std::string euro_kana = "\xE2\x82\xAC\xE3\x83\x86";
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::string out;
      for (int i = 0; i < 2000; ++i) {
        const CodePageConversion to1252 = Utf8ToCodePage(euro_kana, 1252, out);
        if (to1252.status != CodePageConversion::kNoCharacter || to1252.character != 0x30C6) ++wrong[t];
        if (Utf8ToCodePage(euro_kana.substr(3), 932, out).status != CodePageConversion::kDone || out != "\x83\x65")
          ++wrong[t];
        if (Utf8ToCodePage(euro_kana.substr(0, 3), t % 2 == 0 ? 1252 : 936, out).status != CodePageConversion::kDone ||
            out != "\x80")
          ++wrong[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

// From a code page into UTF-8: the same pairs as the other way, and bytes
// that stand for no character refused, on both platforms alike.
TEST(CodePage, ConvertsIntoUtf8AndOnlyWhatComesBack) {
  const struct {
    int code_page;
    std::string bytes;
    std::string utf8;  // empty: refused
  } cases[] = {
      {1252, "", ""},
      {1252, "plain, \"quoted\"; \t\\", "plain, \"quoted\"; \t\\"},
      {1252, "Gr\xFC\xDF" "e, \xC4rger \x96 \x80" "5", "Gr\xC3\xBC\xC3\x9F" "e, \xC3\x84rger \xE2\x80\x93 \xE2\x82\xAC" "5"},
      {932, "\x83\x65\x83\x58\x83\x67 \x8A\xBF\x8E\x9A\xB1", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 \xE6\xBC\xA2\xE5\xAD\x97\xEF\xBD\xB1"},
      {932, "\x83\x5C\x83\x7C", "\xE3\x82\xBD\xE3\x83\x9D"},
      {932, "a\\b", "a\\b"},
      {936, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
      {949, "\xC7\xD1\xB1\xB9", "\xED\x95\x9C\xEA\xB5\xAD"},
      {950, "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},
  };
  for (const auto& c : cases) {
    std::string out = "old";
    const CodePageConversion r = CodePageToUtf8(c.bytes, c.code_page, out);
    EXPECT_EQ(r.status, CodePageConversion::kDone) << c.code_page << ": " << Hex(c.bytes);
    EXPECT_EQ(Hex(out), Hex(c.utf8)) << c.code_page << ": " << Hex(c.bytes);
  }
  // A lead byte before a byte that cannot follow it, one at the end, and a
  // character of two byte sequences (NEC's and IBM's) that comes back as the
  // other.
  for (const std::string bytes : {"x\x81\x7F", "y\x82", "\x82 z", "x\xED\x40y"}) {
    std::string out = "old";
    EXPECT_EQ(CodePageToUtf8(bytes, 932, out).status, CodePageConversion::kNoUnicode) << Hex(bytes);
    EXPECT_EQ(out, "") << Hex(bytes);
  }
  std::string out = "old";
  EXPECT_EQ(CodePageToUtf8("abc", 99999, out).status, CodePageConversion::kNoConverter);
  EXPECT_EQ(out, "");
  EXPECT_EQ(CodePageToUtf8("", 99999, out).status, CodePageConversion::kNoConverter);
}

TEST(CodePage, UnicodeNames) {
  EXPECT_EQ(UnicodeName(0x20AC), "U+20AC");
  EXPECT_EQ(UnicodeName(0xE4), "U+00E4");
  EXPECT_EQ(UnicodeName(0), "U+0000");
  EXPECT_EQ(UnicodeName(0x1F600), "U+1F600");
  EXPECT_EQ(UnicodeName(0x10FFFF), "U+10FFFF");
}

}  // namespace
}  // namespace rtl
