/*
 * Checks the exact joined text for blanks, high bytes, double quotes and empty arguments.
 */
#include "platform/cmdline.h"

#include <gtest/gtest.h>

namespace rtl {
namespace {

TEST(JoinCommandLine, QuotesArgumentsWithBlanks) {
  EXPECT_EQ(JoinCommandLine({"prog", "a", "b"}), "prog a b");
  EXPECT_EQ(JoinCommandLine({"/usr/bin/prog", "a b", "c"}), "/usr/bin/prog \"a b\" c");
  EXPECT_EQ(JoinCommandLine({"prog", "tab\there"}), "prog \"tab\there\"");
  // Bytes above 127 are not blanks, even where char is signed, so no quotes are added.
  EXPECT_EQ(JoinCommandLine({"prog", "\xe4\xf6"}), "prog \xe4\xf6");
}

TEST(JoinCommandLine, DoubleQuotesAndEmptyArgumentsCannotBeCarried) {
  EXPECT_EQ(JoinCommandLine({"prog", "a\"b"}), "prog ab");
  EXPECT_EQ(JoinCommandLine({"prog", "", "x"}), "prog x");
  EXPECT_EQ(JoinCommandLine({"prog", "\"\""}), "prog");
}

}  // namespace
}  // namespace rtl
