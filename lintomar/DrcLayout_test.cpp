/*
 * Checks how DRC lines are told apart and where the walk over a DRC head stops. The line tests
 * pass single strings to the predicates; the head tests run ReadDrcHead over text held in memory
 * and compare the copied lines, what is left in the reader, or the returned flag. Cases sit in
 * tables or lists, and a failure message carries the input or the name of its case.
 */
#include "lintomar/DrcLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_file.h"

namespace {

// The end of a block comment is looked for only after its two opening characters. Slash, star,
// slash therefore stays csOpen: what remains to search is a single slash, and the star cannot
// serve both as opening and as end. Where a line comment comes first, a block opening later on
// that line does not count.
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

// The line kinds at both sides of what makes them: exactly "#define" at
// the start; only tabs and spaces (no other control byte) for a blank line;
// "END" in any case at the start, nothing less.
TEST(DrcLayoutTest, LineKinds) {
  const struct {
    const char* line;
    bool define, blank, end;
  } cases[] = {
      {"#define", true, false, false},   {"#define A 1", true, false, false}, {"#defineX", true, false, false},
      {"#defin", false, false, false},   {"#DEFINE A 1", false, false, false}, {" #define A", false, false, false},
      {"", false, true, false},          {" \t ", false, true, false},         {"\r", false, false, false},
      {"\v", false, false, false},       {"\f", false, false, false},          {" x", false, false, false},
      {"END", false, false, true},       {"end", false, false, true},         {"eNd x", false, false, true},
      {"ENDING", false, false, true},    {"EN", false, false, false},          {" END", false, false, false},
      {"\tEND", false, false, false},
  };
  for (const auto& c : cases) {
    // PrintToString writes control bytes such as "\v" and "\r" as escapes, so the trace of those
    // cases stays readable.
    SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
    EXPECT_EQ(IsDefineLine(c.line), c.define);
    EXPECT_EQ(IsBlankLine(c.line), c.blank);
    EXPECT_EQ(IsEndLine(c.line), c.end);
  }
}

// The head ends after the second header line: the body's first line is
// left to the reader.
TEST(DrcLayoutTest, HeadStopsAfterTheTwoHeaderLines) {
  // In "header cut off", S is the first header line and the second is read at the end of the
  // input, which gives the empty last element of head. An open comment uses up the input before a
  // header line is met, so nothing empty is added there.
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
    // This overload splits a run of define and blank lines again, so head gets one element per
    // line however the lines were read.
    ReadDrcHead(input, [&](std::string_view line) { head.emplace_back(line); });
    EXPECT_EQ(head, c.head);
    std::string rest;
    // At the end of the input rest stays empty, as the last two cases expect.
    if (!input.Eof()) input.ReadLine(rest);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(DrcLayoutTest, StringTableLine) {
  for (const char* line : {"STRINGTABLE", "stringtable", "StringTable DISCARDABLE", "\t STRINGTABLE", "STRINGTABLEX"})
    EXPECT_TRUE(IsStringTableLine(line)) << line;
  // Only tabs and spaces are skipped before the word, so a UTF-8 byte order mark in front of it
  // makes the test fail.
  for (const char* line : {"", "  ", "STRINGTABL", "STRING TABLE", "BEGIN", "// STRINGTABLE", "\xEF\xBB\xBFSTRINGTABLE"})
    EXPECT_FALSE(IsStringTableLine(line)) << line;
}

// Whether the head opens a string table: one of its two header lines is a
// STRINGTABLE line; the lines copied are the same either way.
TEST(DrcLayoutTest, HeadTellsWhetherItOpensATable) {
  // With STRINGTABLE as the last line the second header line is empty, but the first already
  // decides. With A and B in front, those two are the header lines and the third is never looked
  // at.
  const struct {
    const char* name;
    std::string text;
    bool table;
  } cases[] = {
      {"defines, STRINGTABLE, BEGIN", "#define A 1\r\nSTRINGTABLE\r\nBEGIN\r\n\tA,\t\"x\"\r\nEND\r\n", true},
      {"a comment block first", "/* x\r\n*/\r\n// y\r\nstringtable\r\nbegin\r\n", true},
      {"LANGUAGE before STRINGTABLE", "LANGUAGE 7, 1\r\nSTRINGTABLE\r\nBEGIN\r\n", true},
      {"STRINGTABLE as the last line", "#define A 1\r\nSTRINGTABLE", true},
      {"empty", "", false},
      {"only defines", "#define A 1\r\n#define B 2\r\n", false},
      {"only blank lines and comments", "\r\n// x\r\n/* y */\r\n  \r\n", false},
      {"a comment open to the end", "#define A 1\r\n/* x\r\nSTRINGTABLE\r\nBEGIN\r\n", false},
      {"no STRINGTABLE line", "unit Main;\r\ninterface\r\nuses x;\r\n", false},
      {"BEGIN without STRINGTABLE", "#define A 1\r\nBEGIN\r\n\tA,\t\"x\"\r\nEND\r\n", false},
      {"STRINGTABLE only after the header lines", "A\r\nB\r\nSTRINGTABLE\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rtl::StringLineReader input(c.text);
    EXPECT_EQ(ReadDrcHead(input, [](std::string_view) {}), c.table);
  }
}

}  // namespace
