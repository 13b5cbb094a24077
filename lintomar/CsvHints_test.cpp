#include "lintomar/CsvHints.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dbcs.h"

namespace {

TEST(CsvHints, SeparatorWords) {
  EXPECT_EQ(SeparatorWord(','), ",");
  EXPECT_EQ(SeparatorWord(';'), ";");
  EXPECT_EQ(SeparatorWord('\t'), "tab");
  const struct {
    const char* word;
    char separator;
  } cases[] = {{",", ','}, {";", ';'}, {"tab", '\t'}, {"TAB", '\t'}, {"Tab", '\t'}, {"\t", 0},
               {"", 0},    {"t", 0},   {"tabs", 0},   {",,", 0},     {"|", 0},     {"comma", 0}};
  for (const auto& c : cases) EXPECT_EQ(SeparatorOfWord(c.word), c.separator) << c.word;
}

TEST(CsvHints, FirstListSeparatorOutsideQuotes) {
  rtl::SetAnsiCodePageOverride(1252);
  const struct {
    std::string line;
    int first;
  } cases[] = {
      {"A,Hallo", 0},
      {"A;Hallo, Welt", 1},
      {"A\tHallo; Welt, ja", 2},
      {"A,Hallo; Welt", 0},
      {"\"A;B\",x", 0},        // inside quotes a separator does not count
      {"\"A,\"\"B\";x", 1},    // a doubled quote closes and opens again
      {"AB\"C,D\";x", 1},      // any quote opens a stretch
      {"A\"B,C", -1},          // a quote open to the end
      {"", -1},
      {"Hallo", -1},
      {";A,b", 1},
      {"\x82,x;y", 0},         // no lead bytes in this code page
  };
  const rtl::LeadByteTable& leads = rtl::LeadBytes();
  for (const auto& c : cases) EXPECT_EQ(FirstListSeparator(c.line, leads), c.first) << c.line;
  // In code page 932 the byte after a lead byte is never looked at.
  rtl::SetAnsiCodePageOverride(932);
  EXPECT_EQ(FirstListSeparator("\x82,x;y", rtl::LeadBytes()), 1);
  EXPECT_EQ(FirstListSeparator("\x82\"x;y", rtl::LeadBytes()), 1);
  EXPECT_EQ(FirstListSeparator("x\x82", rtl::LeadBytes()), -1);
  rtl::SetAnsiCodePageOverride(0);
}

bool ReadsAsUtf8(const std::string& bytes) {
  TCsvHints hints;
  hints.NoteBytes(bytes);
  return hints.ReadsAsUtf8();
}

TEST(CsvHints, ReadsAsUtf8OnlyWithAHighByteAndValidThroughout) {
  const struct {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"", false},
      {"A,Hallo\r\nB,Welt\r\n", false},                 // ASCII alone: nothing to tell
      {"A,Gr\xC3\xBC\xC3\x9F" "e\r\n", true},
      {"A,\xE2\x82\xAC 5\r\n", true},
      {"A,\xF0\x9F\x98\x80\r\n", true},
      {"A,\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", true},
      {"A,Gr\xFC\xDF" "e\r\n", false},                  // code page 1252
      {"A,\x83\x65\x83\x58\r\n", false},                // code page 932
      {"A,\xC3\xBC\r\nB,\xFC\r\n", false},              // valid, then not
      {"A,\xC3", false},                                // cut off at the end
      {"A,\xC3\r\n\xBC", false},                        // a sequence does not go on past a line end
      {"\xC0\xAF", false},                              // overlong
      {"\xE0\x80\xAF", false},
      {"\xED\xA0\x80", false},                          // a surrogate
      {"\xED\x9F\xBF", true},                           // the last before them
      {"\xF4\x90\x80\x80", false},                      // beyond U+10FFFF
      {"\xF4\x8F\xBF\xBF", true},
      {"\xF0\x8F\xBF\xBF", false},
      {"\xF0\x90\x80\x80", true},
      {"\xF5\x80\x80\x80", false},
      {"\xE2\x82\x41", false},                          // a third byte that is no continuation
      {"\xF0\x9F\x98\x41", false},
      {"\xFF", false},
      {"\x80", false},
      {"0123456789abcdef\xC3\xBC" "0123456789abcdef", true},  // past the eight-byte steps
      {"0123456\xC3\xBC", true},
      {"\xE4" "abcdefg" "\xC3\xA4", false},                 // a lone high byte first in an eight-byte step
  };
  for (const auto& c : cases) EXPECT_EQ(ReadsAsUtf8(c.bytes), c.utf8) << c.bytes;
  // A sequence cut off by the end of the block is not completed by the
  // bytes after it.
  const std::string whole = "A,\xC3\xA4";
  TCsvHints cut;
  cut.NoteBytes(std::string_view(whole).substr(0, 3));
  EXPECT_FALSE(cut.ReadsAsUtf8());
  // A high byte at each place of the eight-byte steps.
  for (size_t at = 0; at < 20; ++at) {
    EXPECT_TRUE(ReadsAsUtf8(std::string(at, 'a') + "\xC3\xA4" + std::string(20 - at, 'b'))) << at;
    EXPECT_FALSE(ReadsAsUtf8(std::string(at, 'a') + "\xE4" + std::string(20 - at, 'b'))) << at;
  }
}

// Blocks judged alone and taken in together give the whole file's answer.
TEST(CsvHints, BlocksAddUp) {
  TCsvHints ascii, utf8, ansi;
  ascii.NoteBytes("A,x\r\n");
  utf8.NoteBytes("B,\xC3\xA4\r\n");
  ansi.NoteBytes("C,\xE4\r\n");
  TCsvHints file;
  file.Add(ascii);
  EXPECT_FALSE(file.ReadsAsUtf8());
  file.Add(utf8);
  EXPECT_TRUE(file.ReadsAsUtf8());
  file.Add(ascii);
  EXPECT_TRUE(file.ReadsAsUtf8());
  file.Add(ansi);
  EXPECT_FALSE(file.ReadsAsUtf8());
  file.Add(utf8);
  EXPECT_FALSE(file.ReadsAsUtf8());

  TCsvHints a, b;
  const rtl::LeadByteTable& leads = rtl::LeadBytes();
  a.NoteLine("A;x", leads, -1);
  b.NoteLine("B,x", leads, -1);
  b.NoteLine("C\tx", leads, -1);
  a.Add(b);
  EXPECT_EQ(a.lines, 3);
  EXPECT_EQ(a.first[0], 1);
  EXPECT_EQ(a.first[1], 1);
  EXPECT_EQ(a.first[2], 1);
  // The separator a line is split at is not counted.
  TCsvHints own;
  own.NoteLine("A;x", leads, 1);
  own.NoteLine("A,x", leads, 1);
  own.NotePlainLine();
  EXPECT_EQ(own.lines, 3);
  EXPECT_EQ(own.first[0], 1);
  EXPECT_EQ(own.first[1], 0);
}

TCsvHints Lines(std::initializer_list<const char*> lines) {
  TCsvHints hints;
  for (const char* line : lines) hints.NoteLine(line, rtl::LeadBytes(), -1);
  return hints;
}

TEST(CsvHints, ASeparatorIsSuggestedByMoreThanHalfOfTheLines) {
  rtl::SetAnsiCodePageOverride(1252);
  const struct {
    TCsvHints hints;
    char separator;
    char suggested;
  } cases[] = {
      {Lines({}), ',', 0},
      {Lines({"A;x", "B;y"}), ',', ';'},
      {Lines({"A;x", "B;y"}), ';', 0},
      {Lines({"A;x", "B,y"}), ',', 0},             // half is not more than half
      {Lines({"A;x", "B;y", "C,z"}), ',', ';'},
      {Lines({"A;x", "B", "C"}), ',', 0},          // lines without any count too
      {Lines({"A;x", "B;y", "C"}), ',', ';'},
      {Lines({"A\tx", "B\ty", "C;z"}), ',', '\t'},
      {Lines({"A\tx", "B;y", "C,z"}), ',', ';'},   // two others together; a tie goes to the first
      {Lines({"A\tx", "B\ty", "C;z"}), '\t', 0},
      {Lines({"A,x", "B,y"}), ';', ','},
      {Lines({"A,x", "B\ty", "C\tz"}), ';', '\t'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.hints.SuggestedSeparator(c.separator), c.suggested)
        << c.hints.lines << " lines, separator " << int{c.separator};
  }
  rtl::SetAnsiCodePageOverride(0);
}

TEST(CsvHints, WarningsNameTheFileAndTheOptions) {
  TCsvHints utf8;
  utf8.NoteBytes("A;\xC3\xA4\r\n");
  utf8.NoteLine("A;\xC3\xA4", rtl::LeadBytes(), 0);
  const struct {
    const char* what;
    bool read_as_ansi;
    char separator;
    std::string out;
  } cases[] = {
      {"both", true, ',',
       "WARNING: CSV file 'de.csv' reads as UTF-8 without a mark and was read as ANSI bytes; /u before its name reads "
       "it as UTF-8\r\n"
       "WARNING: CSV file 'de.csv' looks separated otherwise: /sep ; before its name splits its lines there\r\n"},
      {"read as UTF-8 already", false, ',',
       "WARNING: CSV file 'de.csv' looks separated otherwise: /sep ; before its name splits its lines there\r\n"},
      {"neither", false, ';', ""},
  };
  for (const auto& c : cases) {
    rtl::StringLineWriter out;
    WarnAboutCsvFile("de.csv", utf8, c.read_as_ansi, c.separator, out);
    EXPECT_EQ(out.Content(), c.out) << c.what;
  }
  rtl::StringLineWriter out;
  WarnAboutCsvFile("t.csv", Lines({"A\tx"}), false, ',', out);
  EXPECT_EQ(out.Content(), "WARNING: CSV file 't.csv' looks separated otherwise: /sep tab before its name splits its lines there\r\n");
}

// A warning that cannot be written changes nothing.
TEST(CsvHints, AWarningThatCannotBeWrittenIsDropped) {
  class Failing : public rtl::StringLineWriter {
   public:
    void Flush() override { throw rtl::Exception("disk full"); }
  } out;
  EXPECT_NO_THROW(WarnAboutCsvFile("de.csv", Lines({"A;x"}), true, ',', out));
}

}  // namespace
