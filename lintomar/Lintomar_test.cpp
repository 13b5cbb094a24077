/*
 * Merges DRC texts held in memory with TranslateDrc and compares both the merged text and the
 * error log byte for byte with what is expected. Translations come from the global table, which
 * the fixture creates before each test and frees after it, so a test fills the table first and
 * then merges. One set of small cases pins down single line rules. A larger generated text is
 * merged under several block sizes and worker counts, first to show that the result does not
 * depend on them and then with a writer that fails half-way.
 */
#include "lintomar/Lintomar.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lintomar/LineBlocks.h"
#include "lintomar/UGlobals.h"
#include "platform/dbcs.h"
#include "platform/file.h"
#include "platform/text_file.h"

namespace {

using Translations_t = std::vector<std::pair<std::string, std::string>>;

class TranslateDrcTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateRunState(); }
  void TearDown() override {
    FreeRunState();
    ResetRunSettings();
    // The code page override outlives a test as the table does not. Without this call the code
    // page set by DoubleByteIdentifier would still be in force for the tests after it.
    rtl::SetAnsiCodePageOverride(0);
  }
};

// One merge: table holds identifier and translation pairs, and log is the whole expected error
// log, empty when nothing may be reported. Expected texts end their lines with CR LF, whatever
// ended the input line.
struct MergeCase {
  const char* name;
  Translations_t table;
  std::string input;
  std::string output;
  std::string log;
};

const Translations_t kGerman = {{"Unit1_SHello", "Hallo"}, {"Unit1_SBye", "Tschuess"}};

TEST_F(TranslateDrcTest, Cases) {
  // Bodies that start with S and B use these as the two header lines, whose wording does not
  // matter. A report shows the entry line from its second byte, tab or not. In the capitals case
  // "#DEFINE A 1" and "#define B 2" count as the header, so "#define C 3" is an entry and is
  // logged as "define C 3".
  const std::vector<MergeCase> cases = {
      {"empty input", kGerman, "", "", ""},
      {"define lines only", kGerman, "#define A 1\r\n#define B 2\r\n", "#define A 1\r\n#define B 2\r\n", ""},
      {"last line is the first header line", kGerman, "#define A 1\r\nSTRINGTABLE",
       "#define A 1\r\nSTRINGTABLE\r\n\r\n", ""},
      {"typical file", kGerman,
       "#define Unit1_SHello 65535\r\n#define Unit1_SBye 65534\r\n#define Unit1_SLeft 65533\r\n"
       "STRINGTABLE\r\nBEGIN\r\n\tUnit1_SHello,\t\"Hello\"\r\n\tUnit1_SBye,\t\"Bye\"\r\n"
       "\tUnit1_SLeft,\t\"Left\"\r\nEND\r\n",
       "#define Unit1_SHello 65535\r\n#define Unit1_SBye 65534\r\n#define Unit1_SLeft 65533\r\n"
       "STRINGTABLE\r\nBEGIN\r\n\tUnit1_SHello,\t\"Hallo\"\r\n\tUnit1_SBye,\t\"Tschuess\"\r\n"
       "\tUnit1_SLeft,\t\"Left\"\r\nEND\r\n",
       "No translation for Unit1_SLeft,\t\"Left\"\r\n"},
      {"define in capitals starts the header", kGerman,
       "#DEFINE A 1\r\n#define B 2\r\n#define C 3\r\n", "#DEFINE A 1\r\n#define B 2\r\n#define C 3\r\n",
       "No translation for define C 3\r\n"},
      {"blank line before the string table", kGerman,
       "#define A 1\r\n\r\nSTRINGTABLE\r\nBEGIN\r\n\tUnit1_SBye,\t\"Bye\"\r\nEND\r\n",
       "#define A 1\r\n\r\nSTRINGTABLE\r\nBEGIN\r\n\tUnit1_SBye,\t\"Tschuess\"\r\nEND\r\n",
       "No translation for EGIN\r\n"},
      {"blank body lines are dropped", kGerman,
       "S\r\nB\r\n\r\n \t \r\n\tUnit1_SBye,\t\"Bye\"\r\n\t\r\n", "S\r\nB\r\n\tUnit1_SBye,\t\"Tschuess\"\r\n", ""},
      {"end lines in any case, and lines after them", kGerman,
       "S\r\nB\r\nEnd\r\nendless\r\n\tEND\r\nEN\r\n\tUnit1_SHello,\t\"x\"\r\n",
       "S\r\nB\r\nEnd\r\nendless\r\n\tEND\r\nEN\r\n\tUnit1_SHello,\t\"Hallo\"\r\n",
       "No translation for END\r\nNo translation for N\r\n"},
      {"identifier written as the DRC writes it", kGerman, "S\r\nB\r\n\tUNIT1_SHELLO,\t\"Hello\" // x\r\n",
       "S\r\nB\r\n\tUNIT1_SHELLO,\t\"Hallo\"\r\n", ""},
      {"translation written unescaped", {{"A", "say \"hi\" C:\\dir\\n"}}, "S\r\nB\r\n\tA,\t\"x\"\r\n",
       "S\r\nB\r\n\tA,\t\"say \"hi\" C:\\dir\\n\"\r\n", ""},
      {"entry without leading tab", kGerman, "S\r\nB\r\nUnit1_SLeft,\t\"Left\"\r\nUnit1_SBye,\"x\"\r\n",
       "S\r\nB\r\nUnit1_SLeft,\t\"Left\"\r\n\tUnit1_SBye,\t\"Tschuess\"\r\n",
       "No translation for nit1_SLeft,\t\"Left\"\r\n"},
      {"comma first", {{",x", "komma"}}, "S\r\nB\r\n  ,x,y\r\n\t,z w\r\n", "S\r\nB\r\n\t,x,\t\"komma\"\r\n\t,z w\r\n",
       "No translation for ,z w\r\n"},
      {"same identifier twice", kGerman,
       "S\r\nB\r\n\tUnit1_SBye,\t\"1\"\r\n\tX,\t\"2\"\r\n\tunit1_sbye,\t\"3\"\r\n\tX,\t\"4\"\r\n",
       "S\r\nB\r\n\tUnit1_SBye,\t\"Tschuess\"\r\n\tX,\t\"2\"\r\n\tunit1_sbye,\t\"Tschuess\"\r\n\tX,\t\"4\"\r\n",
       "No translation for X,\t\"2\"\r\nNo translation for X,\t\"4\"\r\n"},
      {"a later #define line is an entry line", {{"#define", "D"}}, "S\r\nB\r\n#define Q 1\r\n",
       "S\r\nB\r\n\t#define,\t\"D\"\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole list, so the table is emptied here; otherwise a case could
    // find translations left by the one before.
    Translations->Free();
    for (const auto& [id, text] : c.table) Translations->Add(id, text);
    rtl::StringLineReader input(c.input);
    rtl::StringLineWriter output, log;
    TranslateDrc(input, output, &log);
    EXPECT_EQ(output.Content(), c.output);
    EXPECT_EQ(log.Content(), c.log);
  }
}

// A DRC of many entries and the merge expected of it: define lines, the two
// header lines, translated and untranslated entries, blank lines, both line
// ends, a lone "\r" inside an entry, end lines and a last line without a
// line end.
struct Drc {
  std::string input, output, log;
};

Drc ManyEntriesDrc() {
  Drc d;
  // Adds one input line together with its effect on both results. An empty out means that the line
  // is dropped, an empty report that nothing is logged. The chosen end goes to the input only,
  // since the merge writes CR LF after each line it keeps.
  auto line = [&](const std::string& in, const std::string& out, const std::string& report, const char* end = "\r\n") {
    d.input += in + end;
    if (!out.empty()) d.output += out + "\r\n";
    if (!report.empty()) d.log += "No translation for " + report + "\r\n";
  };
  line("#define Unit1_SHello 65535", "#define Unit1_SHello 65535", "");
  line("#define Unit1_SBye 65534", "#define Unit1_SBye 65534", "", "\n");
  line("STRINGTABLE", "STRINGTABLE", "");
  line("BEGIN", "BEGIN", "");
  // With the closing END line the rounds give 224 body lines, seven full batches of 32 in
  // MergeBlock when the body is one block. The body is about 4.5 KB, just over the 4 KiB block
  // size used below.
  for (int i = 0; i < 60; ++i) {
    const std::string n = std::to_string(i);
    line("\tUnit1_SHello,\t\"Hello\"", "\tUnit1_SHello,\t\"Hallo\"", "");
    line("\tUnit2_SLeft" + n + ",\t\"Left " + n + "\"", "\tUnit2_SLeft" + n + ",\t\"Left " + n + "\"",
         "Unit2_SLeft" + n + ",\t\"Left " + n + "\"");
    if (i % 4 == 0) line("", "", "");
    if (i % 5 == 0) line(" \t ", "", "", "\n");
    line("\tUNIT1_SBYE,\t\"Bye\"", "\tUNIT1_SBYE,\t\"Tschuess\"", "", "\n");
    // The lone CR belongs to the identifier, so the lookup misses although Unit1_SHello is in the
    // table, and the line is copied and reported.
    if (i % 7 == 0) line("\tUnit1_SHello\r,\t\"x\"", "\tUnit1_SHello\r,\t\"x\"", "Unit1_SHello\r,\t\"x\"");
    if (i % 9 == 0) line("End", "End", "");
  }
  line("END\r", "END\r", "", "");  // a lone "\r" at the end is a byte of the line
  return d;
}

// Each pair is a block size in bytes and a number of workers. Sizes of 1 and 16 bytes are smaller
// than most entry lines, so the merge gives the expected result only if lines stay whole across
// blocks.
const struct {
  const char* name;
  TBlockSettings settings;
} kDrcSettings[] = {
    {"16 bytes, 4 workers", {16, 4}}, {"1 byte, 3 workers", {1, 3}},      {"4 KiB, no workers", {4096, 0}},
    {"1 byte, no workers", {1, 0}},   {"one block, 4 workers", {1 << 20, 4}},
};

TEST_F(TranslateDrcTest, SameMergeWhateverTheBlocks) {
  for (const auto& [id, text] : kGerman) Translations->Add(id, text);
  const Drc drc = ManyEntriesDrc();
  for (const auto& c : kDrcSettings) {
    SCOPED_TRACE(c.name);
    rtl::StringLineReader input(drc.input);
    rtl::StringLineWriter output, log;
    TranslateDrc(input, output, &log, c.settings);
    EXPECT_EQ(output.Content(), drc.output);
    EXPECT_EQ(log.Content(), drc.log);
  }
  // The overload without settings must give the same result with the default ones.
  rtl::StringLineReader input(drc.input);
  rtl::StringLineWriter output, log;
  TranslateDrc(input, output, &log);
  EXPECT_EQ(output.Content(), drc.output);
  EXPECT_EQ(log.Content(), drc.log);
}

// A writer whose writes fail once they would pass limit bytes, as on a full
// disk; it counts the writes tried after that.
class FailingWriter : public rtl::LineWriter {
 public:
  explicit FailingWriter(size_t limit) : limit_(limit) {}
  void WriteLine(std::string_view text) override {
    Write(text);
    Write("\r\n");
  }
  void Write(std::string_view text) override {
    if (failed_) ++writes_after_failure_;
    // Tested before appending, so a write that would cross the limit leaves no part of itself.
    // With a limit of 10 and 8 bytes held, 2 more bytes fit, while 3 throw and the content stays
    // at 8.
    if (content_.size() + text.size() > limit_) {
      failed_ = true;
      throw rtl::EFileError(rtl::FileOp::Write, name_, "No space left on device");
    }
    content_.append(text);
  }
  void Flush() override {}
  void Close() override {}
  const std::string& Name() const override { return name_; }
  const std::string& Content() const { return content_; }
  int WritesAfterFailure() const { return writes_after_failure_; }

 private:
  size_t limit_;
  bool failed_ = false;
  int writes_after_failure_ = 0;
  std::string content_;
  std::string name_ = "full.txt";
};

bool StartsWith(const std::string& text, const std::string& prefix) {
  // A text shorter than the prefix compares unequal and gives false; an empty prefix matches
  // everything.
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The output or the error log failing half-way: the merge fails with the
// write failure and writes nothing more.
TEST_F(TranslateDrcTest, WriteFailureInTheMiddleFails) {
  for (const auto& [id, text] : kGerman) Translations->Add(id, text);
  const Drc drc = ManyEntriesDrc();
  for (const auto& c : kDrcSettings) {
    for (const bool log_fails : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (log_fails ? ", error log fails" : ", output fails"));
      rtl::StringLineReader input(drc.input);
      // Half the expected size ensures that the failure comes before the text is complete.
      FailingWriter failing(log_fails ? drc.log.size() / 2 : drc.output.size() / 2);
      rtl::StringLineWriter other;
      // The casts give both branches the type LineWriter&, which the two unrelated writer classes
      // would not have in common by themselves.
      rtl::LineWriter& output = log_fails ? static_cast<rtl::LineWriter&>(other) : failing;
      rtl::LineWriter& log = log_fails ? static_cast<rtl::LineWriter&>(failing) : other;
      try {
        TranslateDrc(input, output, &log, c.settings);
        ADD_FAILURE() << "no failure";
      } catch (const rtl::EFileError& e) {
        EXPECT_EQ(e.Op(), rtl::FileOp::Write);
        EXPECT_EQ(e.Path(), "full.txt");
      }
      EXPECT_EQ(failing.WritesAfterFailure(), 0);
      // Only prefixes can be compared, because the two texts stop at different points. A block's
      // output is written before its reports: in the one-block run a failing log stays empty while
      // the output is already complete.
      EXPECT_TRUE(StartsWith(drc.output, log_fails ? other.Content() : failing.Content()));
      EXPECT_TRUE(StartsWith(drc.log, log_fails ? failing.Content() : other.Content()));
    }
  }
}

TEST_F(TranslateDrcTest, WithoutErrorLogNothingIsReported) {
  Translations->Add("A", "a");
  rtl::StringLineReader input("S\r\nB\r\n\tA,\t\"x\"\r\n\tB,\t\"y\"\r\n");
  rtl::StringLineWriter output;
  // With a null log MergeBlock builds no report text, but the untranslated entry B must still be
  // copied.
  TranslateDrc(input, output, nullptr);
  EXPECT_EQ(output.Content(), "S\r\nB\r\n\tA,\t\"a\"\r\n\tB,\t\"y\"\r\n");
}

TEST_F(TranslateDrcTest, DoubleByteIdentifier) {
  // Has to come before the merge, since TranslateDrc fetches the lead byte table once, ahead of
  // the body.
  rtl::SetAnsiCodePageOverride(932);
  // 0x82 is a lead byte of code page 932: the comma after it is its second
  // byte and does not end the identifier.
  Translations->Add("Unit1_\x82,X", "\x83\x65\x83\x58\x83\x67");
  // If the comma after 0x82 ended the identifier, both entries would be looked up as the same
  // shortened name and the first would not be translated. The second differs only after that comma
  // and must stay untranslated.
  rtl::StringLineReader input("S\r\nB\r\n\tUnit1_\x82,X,\t\"old\"\r\n\tUnit1_\x82,Y,\t\"old\"\r\n");
  rtl::StringLineWriter output, log;
  TranslateDrc(input, output, &log);
  EXPECT_EQ(output.Content(), "S\r\nB\r\n\tUnit1_\x82,X,\t\"\x83\x65\x83\x58\x83\x67\"\r\n\tUnit1_\x82,Y,\t\"old\"\r\n");
  EXPECT_EQ(log.Content(), "No translation for Unit1_\x82,Y,\t\"old\"\r\n");
}

}  // namespace
