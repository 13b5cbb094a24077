#include "lintomar/UsualRecords.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "shared/UKQCSVReader.h"

namespace {

// What the general splitter makes of a line: its fields, and whether the
// line ended inside a quoted field.
struct TSplit {
  std::vector<std::string> fields;
  bool open_quote = false;
};

TSplit Split(std::string_view line, char separator) {
  TSplit split;
  TCsvDelimiters delimiters;
  delimiters.set(static_cast<unsigned char>(separator));
  TCsvSplitNotes notes;
  SplitCsvLine(
      line, delimiters,
      [](std::string_view field, void* data) { static_cast<std::vector<std::string>*>(data)->emplace_back(field); },
      &split.fields, &notes);
  split.open_quote = notes.open_quote;
  return split;
}

std::string Field(const TSplit& split, size_t i) { return i < split.fields.size() ? split.fields[i] : std::string(); }

// Which lines are taken and which are left to the general splitter: a line
// is left whenever a quoted field after the taken ones might not close on
// it, or a field is not of the usual form.
TEST(UsualRecords, TakenAndLeftLines) {
  struct Case {
    const char* line;
    bool with_original;
    bool taken;
    const char* identifier;
    const char* translation;
    const char* original;
  };
  const std::vector<Case> cases = {
      {"A,a", false, true, "A", "a", ""},
      {"A,\"a, b\"", false, true, "A", "a, b", ""},
      {"A,a,\"o, 1\"", true, true, "A", "a", "o, 1"},
      {"A,a,\"o\",n", true, true, "A", "a", "o"},
      {"A,a,,n", true, true, "A", "a", ""},
      {"A,a,", true, true, "A", "a", ""},
      {"A,a", true, true, "A", "a", ""},
      // Later fields, closed: the line stays taken.
      {"A,a,\"x\"\"y\"", false, true, "A", "a", ""},
      {"A,a,\"o\",\"say \"\"hi\"\"\",n", true, true, "A", "a", "o"},
      {"A,a,x,\"y\"", false, true, "A", "a", ""},
      // Later fields that are not closed, or not of the usual form: left.
      {"A,a,\"x", false, false, "", "", ""},
      {"A,a,\"x\"y", false, false, "", "", ""},
      {"A,a,\"x\"\"", false, false, "", "", ""},
      {"A,a,x,\"y", false, false, "", "", ""},
      {"A,a,\"o\",\"n", true, false, "", "", ""},
      {"A,a,o\"x", true, false, "", "", ""},
      {"A,a,o\"x", false, false, "", "", ""},
      {"A,a,\"o\"\"x\"", true, false, "", "", ""},
      {"A,a,\"o\"x", true, false, "", "", ""},
      // Not usual in themselves.
      {"\"A\",a", false, false, "", "", ""},
      {",a", false, false, "", "", ""},
      {"A,", false, false, "", "", ""},
      {"A,\"a\"\"b\"", false, false, "", "", ""},
      {"A,\"a", false, false, "", "", ""},
      {"A", false, false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + (c.with_original ? " (with original)" : ""));
    std::string_view identifier, translation, original;
    const bool taken = SplitUsualRecord(c.line, ',', identifier, translation, c.with_original ? &original : nullptr);
    EXPECT_EQ(taken, c.taken);
    if (!c.taken) continue;
    EXPECT_EQ(identifier, c.identifier);
    EXPECT_EQ(translation, c.translation);
    EXPECT_EQ(original, c.original);
  }
}

// The field limit: a taken field is never longer than the general splitter
// keeps it; a longer one leaves the line to it.
TEST(UsualRecords, FieldsOverTheLimitAreLeft) {
  const std::string at_limit(1023, 'x'), over(1024, 'x');
  std::string_view identifier, translation, original;
  EXPECT_TRUE(SplitUsualRecord("A," + at_limit + "," + at_limit, ',', identifier, translation, &original));
  EXPECT_EQ(original.size(), 1023u);
  EXPECT_FALSE(SplitUsualRecord("A," + over, ',', identifier, translation));
  EXPECT_FALSE(SplitUsualRecord(over + ",a", ',', identifier, translation));
  EXPECT_FALSE(SplitUsualRecord("A,a," + over, ',', identifier, translation, &original));
  EXPECT_FALSE(SplitUsualRecord("A,a,\"" + over + "\"", ',', identifier, translation, &original));
  EXPECT_FALSE(SplitUsualRecord(std::string("A,a,o\0p", 7), ',', identifier, translation, &original));
  EXPECT_FALSE(SplitUsualRecord(std::string("A,a\0b", 5), ',', identifier, translation));
}

// Every line it takes, it takes as the general splitter reads it, and never
// one that the splitter finds left open: random lines of the bytes that
// matter, at each separator, with and without the original's field.
TEST(UsualRecords, TakesWhatTheGeneralSplitterReadsAlike) {
  std::mt19937 random(20270101);
  for (const char separator : {',', ';', '\t'}) {
    const std::string alphabet = std::string("a\"\"b,;\t ") + separator + separator;
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), length(1, 14);
    for (int round = 0; round < 20000; ++round) {
      std::string line = "K";
      line.push_back(separator);
      for (size_t i = length(random); i > 0; --i) line.push_back(alphabet[pick(random)]);
      const TSplit split = Split(line, separator);
      for (const bool with_original : {false, true}) {
        std::string_view identifier, translation, original;
        if (!SplitUsualRecord(line, separator, identifier, translation, with_original ? &original : nullptr)) continue;
        SCOPED_TRACE("line '" + line + "'" + (with_original ? " with original" : ""));
        ASSERT_FALSE(split.open_quote);
        EXPECT_EQ(std::string(identifier), Field(split, 0));
        EXPECT_EQ(std::string(translation), Field(split, 1));
        if (with_original) {
          EXPECT_EQ(std::string(original), Field(split, 2));
        }
      }
    }
  }
}

}  // namespace
