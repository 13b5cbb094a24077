/*
 * Checks the formatter on fixed examples, then uses it as the reference for the split form, so a
 * change to one scan but not the other shows up here. The integer conversion is tested at both
 * ends of its range and on texts it must refuse.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exceptions.h"

namespace rtl {
namespace {

TEST(Format, ReplacesPercentS) {
  EXPECT_EQ(Format("ERROR: %s", "No translations"), "ERROR: No translations");
  EXPECT_EQ(Format("%s", ""), "");
  EXPECT_EQ(Format("no arg", "x"), "no arg");
  EXPECT_EQ(Format("100%% of %s", "x"), "100% of x");
  // Neither "%d" nor a final "%" is a conversion, so both stay.
  EXPECT_EQ(Format("%d %", "x"), "%d %");
  // The argument is inserted as it is, never scanned for "%s" itself.
  EXPECT_EQ(Format("[%s]", "%s"), "[%s]");
}

// The pieces joined with the argument between them are the formatted text,
// for every argument: also one that holds "%s" or is empty.
TEST(SplitFormat, JoinedPiecesAreTheFormattedText) {
  // Runs of "%" pair from the left: "%%s" is a literal "%s" in one piece, while "%%%s" is "%"
  // followed by a conversion.
  const char* const formats[] = {"",           "%s",        "No translation for %s", "%s%s",     "[%s|%s]",
                                 "%%",         "%%s",       "%%%s",                  "%s%%",     "100%% of %s",
                                 "%",          "a%",        "%s%",                   "%d %S %x", "%%%%s%s%%%",
                                 "no conversion"};
  for (const char* fmt : formats) {
    const std::vector<std::string> pieces = SplitFormat(fmt);
    // Stops the test before pieces[0] is read from an empty vector.
    ASSERT_FALSE(pieces.empty()) << fmt;
    for (const char* arg : {"", "ARG", "%s", "%%"}) {
      std::string joined = pieces[0];
      for (size_t i = 1; i < pieces.size(); ++i) joined.append(arg).append(pieces[i]);
      EXPECT_EQ(joined, Format(fmt, arg)) << "format \"" << fmt << "\", argument \"" << arg << "\"";
    }
  }
}

TEST(StrToInt, Accepts) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {{"0", 0}, {"1", 1}, {"-3", -3}, {"+7", 7}, {"0002", 2},
               {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RejectsWithTheText) {
  // The last text would overflow even 64 bits; it is refused at its tenth digit, when the value
  // first passes 2147483647.
  for (const char* text : {"", "-", "+", " 1", "1 ", "b.drc", "0x10", "$10", "1e3", "2147483648", "-2147483649",
                           "99999999999999999999"}) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Text(), text);
      EXPECT_NE(e.Message().find(std::string("\"") + text + "\""), std::string::npos) << e.Message();
    }
  }
}

}  // namespace
}  // namespace rtl
