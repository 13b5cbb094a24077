#include "lintomar/DrcLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_file.h"

namespace {

TEST(DrcLayoutTest, CommentStart) {
  const struct {
    const char* line;
    TCommentStart expected;
  } cases[] = {
      {"", csNone},          {"/", csNone},           {" /", csNone},          {"/ *", csNone},
      {"x /* y */", csNone}, {"\t,/* x", csNone},     {"//", csClosed},        {" \t// x /*", csClosed},
      {"/**/", csClosed},    {"/* a */ b", csClosed}, {"/*", csOpen},          {"/*/", csOpen},
      {"\t/* a", csOpen},    {"/* a * / b", csOpen},  {"*/ /* x", csNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CommentStart(c.line), c.expected);
  }
}

// The head ends after the second header line: the body's first line is
// left to the reader.
TEST(DrcLayoutTest, HeadStopsAfterTheTwoHeaderLines) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> head;
    std::string rest;
  } cases[] = {
      {"defines and header", "#define A 1\r\nS\r\nB\r\nX\r\n", {"#define A 1", "S", "B"}, "X"},
      {"comment, blank, defines", "/* a\r\nS\r\n*/\r\n\r\n#define A 1\r\nS\r\nB\r\nX\r\n",
       {"/* a", "S", "*/", "", "#define A 1", "S", "B"}, "X"},
      {"header cut off", "// c\r\nS", {"// c", "S", ""}, ""},
      {"open comment to the end", "/*\r\nS\r\nB\r\nX\r\n", {"/*", "S", "B", "X"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rtl::StringLineReader input(c.text);
    std::vector<std::string> head;
    ReadDrcHead(input, [&](std::string_view line) { head.emplace_back(line); });
    EXPECT_EQ(head, c.head);
    std::string rest;
    if (!input.Eof()) input.ReadLine(rest);
    EXPECT_EQ(rest, c.rest);
  }
}

}  // namespace
