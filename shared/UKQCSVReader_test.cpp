#include "shared/UKQCSVReader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dbcs.h"

namespace {

using namespace std::string_literals;
using Fields = std::vector<std::string>;

void Collect(std::string_view field, void* data) { static_cast<Fields*>(data)->emplace_back(field); }

TCsvDelimiters Delimiters(std::string_view bytes) {
  TCsvDelimiters set;
  for (char c : bytes) set.set(static_cast<unsigned char>(c));
  return set;
}

Fields Split(std::string_view line, std::string_view delimiters = ",") {
  Fields fields;
  SplitCsvLine(line, Delimiters(delimiters), Collect, &fields);
  return fields;
}

struct Case {
  std::string line;
  Fields fields;
};

void ExpectSplits(const std::vector<Case>& cases, std::string_view delimiters = ",") {
  for (const auto& c : cases) EXPECT_EQ(Split(c.line, delimiters), c.fields) << "line " << testing::PrintToString(c.line);
}

TEST(SplitCsvLine, FieldsAndQuotes) {
  ExpectSplits({
      {"", {}},
      {"a", {"a"}},
      {"a,b", {"a", "b"}},
      {"a,", {"a"}},
      {",a", {"", "a"}},
      {"a,,b", {"a", "", "b"}},
      {",", {""}},
      {",,", {"", ""}},
      {"\"\"", {}},
      {"\"\",x", {"", "x"}},
      {"x,\"\"", {"x"}},
      {"x,\"\",", {"x", ""}},
      {"\"a,b\",c", {"a,b", "c"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"\"\"\"", {"\""}},
      {"\"ab\"cd", {"abcd"}},
      {"\"a\"x,\"b\"", {"ax", "b"}},
      {"\"a\"x\"y,b", {"ax\"y", "b"}},  // after the closing quote a quote is ordinary
      {"ab\"cd", {"ab\"cd"}},
      {" \"a\"", {" \"a\""}},
      {"\"a\" ,b", {"a ", "b"}},
      {"a ,b", {"a ", "b"}},
      {"\"abc", {"abc"}},
      {"\"", {}},
      {"a\0b,c"s, {"a", "c"}},
      {"\0"s, {""}},           // the buffer holds a byte, so the field ends, empty
      {",\0"s, {"", ""}},
      {"a\r\nb,c", {"a\r\nb", "c"}},
      {"\xE4\x81,\xFF", {"\xE4\x81", "\xFF"}},  // no lead bytes on a single-byte page
  });
}

TEST(SplitCsvLine, OtherDelimiterSets) {
  ExpectSplits({{"a;b\tc,d", {"a", "b", "c,d"}}, {"\"a;b\";c", {"a;b", "c"}}}, ";\t");
  // A quote in the set: it still opens a quoted part at the start of a field
  // and keeps its role inside one; elsewhere it ends the field.
  ExpectSplits({{"\"a,b\",c", {"a,b", "c"}}, {"ab\"cd", {"ab", "cd"}}, {"\"a\"\"b\"", {"a\"b"}}, {"\"a\"\"", {"a\""}}}, ",\"");
  ExpectSplits({{"a,b", {"a,b"}}}, "");
}

TEST(SplitCsvLine, LongFieldsAreCutTo1023Bytes) {
  const std::string long_field(2000, 'x');
  EXPECT_EQ(Split(long_field + ",y"), (Fields{long_field.substr(0, 1023), "y"}));
  EXPECT_EQ(Split("\"" + long_field + "\",y"), (Fields{long_field.substr(0, 1023), "y"}));
  const std::string exact(1023, 'e');
  EXPECT_EQ(Split(exact + "," + exact), (Fields{exact, exact}));
}

class SplitCsvLineDbcs : public ::testing::Test {
 protected:
  void SetUp() override { rtl::SetAnsiCodePageOverride(932); }
  void TearDown() override { rtl::SetAnsiCodePageOverride(0); }
};

TEST_F(SplitCsvLineDbcs, PairsStayTogether) {
  ExpectSplits({
      {"\x81,x,b", {"\x81,x", "b"}},                // a comma after a lead byte is its second byte
      {"\x81\"a,b", {"\x81\"a", "b"}},              // so is a quote: it opens nothing
      {"a\x81\",b", {"a\x81\"", "b"}},
      {"\"a\x81\",b\",c", {"a\x81\",b", "c"}},      // and closes nothing
      {"ab\x81", {"ab\x81"}},                       // a lead byte at the end stays alone
      {"x,\xE0", {"x", "\xE0"}},
      {"\"a\"\x81,b", {"a\x81", "b"}},              // right after a closing quote the lead byte is alone
      {"\"a\"\x81\x40,b", {"a\x81\x40", "b"}},
      {"\x83\x41\x83\x61,\xA0\xA1", {"\x83\x41\x83\x61", "\xA0\xA1"}},  // 0xA0 and 0xA1 are single bytes
  });
}

// The same line and delimiters split anew after each change of the code
// page: its lead bytes decide.
TEST(SplitCsvLine, FollowsEachChangeOfTheCodePage) {
  for (const int code_page : {1252, 932, 1252, 932}) {
    rtl::SetAnsiCodePageOverride(code_page);
    EXPECT_EQ(Split("\x81,x"), code_page == 932 ? Fields{"\x81,x"} : (Fields{"\x81", "x"})) << code_page;
  }
  rtl::SetAnsiCodePageOverride(0);
}

// The limit never cuts a double-byte character in two: one that does not
// fit is left out with all that follows it in its field.
TEST_F(SplitCsvLineDbcs, DoubleByteCharacterAtTheLimitIsLeftOut) {
  const std::string head(1022, 'h');
  EXPECT_EQ(Split(head + "\x81\x40,y"), (Fields{head, "y"}));
  EXPECT_EQ(Split("\"" + head + "\x81\x40\",y"), (Fields{head, "y"}));
  EXPECT_EQ(Split(head + "\x81\x40zz,y"), (Fields{head, "y"}));  // nothing after the cut is taken
  EXPECT_EQ(Split("\"" + head + "\x81\x40\"\"z\",y"), (Fields{head, "y"}));  // a doubled quote neither
  EXPECT_EQ(Split(head + "\x81\x40\x81"), (Fields{head}));                  // nor a last lead byte
  // The comma is the pair's second byte, so "y" belongs to the cut field.
  EXPECT_EQ(Split(head + "\x81,y"), (Fields{head}));
  const std::string fits(1021, 'h');
  EXPECT_EQ(Split(fits + "\x81\x40,y"), (Fields{fits + "\x81\x40", "y"}));
  EXPECT_EQ(Split(head + "\x81"), (Fields{head + "\x81"}));  // a lead byte that ends the line fits alone
}

// Notes of a split: which field was cut, and whether the line ends inside
// quotes.
struct NotedField {
  std::string text;
  bool cut;
  bool operator==(const NotedField&) const = default;
};
struct NotedSplit {
  std::vector<NotedField> fields;
  TCsvSplitNotes notes;
};
NotedSplit SplitNoted(std::string_view line) {
  NotedSplit split;
  auto take = [](std::string_view field, void* data) {
    auto* s = static_cast<NotedSplit*>(data);
    s->fields.push_back({std::string(field), s->notes.field_cut});
  };
  SplitCsvLine(line, Delimiters(","), take, &split, &split.notes);
  return split;
}

TEST(SplitCsvLine, NotesTheFieldsCutAtTheLimit) {
  const std::string exact(1023, 'e'), longer(1024, 'l');
  const NotedSplit split = SplitNoted(exact + "," + longer + ",\"" + longer + "\",x");
  EXPECT_EQ(split.fields, (std::vector<NotedField>{{exact, false}, {longer.substr(0, 1023), true},
                                                   {longer.substr(0, 1023), true}, {"x", false}}));
  EXPECT_FALSE(split.notes.field_cut);  // after the split
  EXPECT_EQ(SplitNoted(longer).fields, (std::vector<NotedField>{{longer.substr(0, 1023), true}}));
}

TEST_F(SplitCsvLineDbcs, NotesADoubleByteCharacterLeftOutAtTheLimit) {
  const std::string head(1022, 'h');
  EXPECT_EQ(SplitNoted(head + "\x81\x40,y").fields, (std::vector<NotedField>{{head, true}, {"y", false}}));
  EXPECT_EQ(SplitNoted(std::string(1021, 'h') + "\x81\x40").fields,
            (std::vector<NotedField>{{std::string(1021, 'h') + "\x81\x40", false}}));
}

TEST(SplitCsvLine, NotesALineThatEndsInsideQuotes) {
  struct Case {
    std::string line;
    bool open;
  };
  const Case cases[] = {
      {"U_SD,\"Zeile eins", true},  // a cell with a line break, as a spreadsheet writes it
      {"a,\"b", true},
      {"a,\"", true},
      {"a,\"b\"\"", true},      // the doubled quote is a quote of the text
      {"a,\"b\"\"\"", false},  // and the third closes it
      {"a,\"b\",\"c", true},   // any field
      {"a,\"b\"", false},
      {"a,\"\"", false},
      {"a,\"b,c\",d", false},
      {"a,b\"c", false},        // a quote inside an unquoted field is a byte of it
      {"a,\"b\"c\"d", false},   // so is one after a closed field's text
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitNoted(c.line).notes.open_quote, c.open) << c.line;
}

TEST_F(SplitCsvLineDbcs, AQuoteThatIsASecondByteClosesNothing) {
  EXPECT_TRUE(SplitNoted("a,\"x\x95\"").notes.open_quote);
  EXPECT_TRUE(SplitNoted("a,\"x\x95\";;").notes.open_quote);
  EXPECT_FALSE(SplitNoted("a,\"x\x95\x40\"").notes.open_quote);
  EXPECT_FALSE(SplitNoted("a,\"x\"\x95").notes.open_quote);  // after the closing quote
}

TEST(SplitCsvLine, HandlerFailureEndsTheSplit) {
  struct Seen {
    int calls = 0;
  } seen;
  auto fail = [](std::string_view, void* data) {
    ++static_cast<Seen*>(data)->calls;
    throw std::runtime_error("stop");
  };
  EXPECT_THROW(SplitCsvLine("a,b", Delimiters(","), fail, &seen), std::runtime_error);
  EXPECT_EQ(seen.calls, 1);
}

TEST(SplitCsvLine, HandlerMaySplitAnotherLine) {
  Fields inner;
  auto split_again = [](std::string_view field, void* data) { SplitCsvLine(field, Delimiters(";"), Collect, data); };
  SplitCsvLine("a;b,\"c;d\",e", Delimiters(","), split_again, &inner);
  EXPECT_EQ(inner, (Fields{"a", "b", "c", "d", "e"}));
}

}  // namespace
