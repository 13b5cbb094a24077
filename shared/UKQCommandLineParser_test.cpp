/*
 * Runs command lines through the tokenizer and the parser and compares what comes back with tables
 * of expected values. The tokenizer tests check count, index and stop position, and also that
 * joined argument lists split back into the same arguments. The parser tests build one fresh
 * parser per line through CreateCommandLineParser and read its public fields; small derived
 * parsers record calls or throw. InteractiveLaunch and the message overrides outlive a parser, so
 * tests that depend on them set them first and put them back afterwards.
 */
#include "shared/UKQCommandLineParser.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/cmdline.h"
#include "platform/exceptions.h"
#include "platform/messages.h"

namespace {

using namespace std::string_literals;

// ---- Tokenizer ----------------------------------------------------------

TEST(Tokenizer, SplitsCommandLines) {
  // Lengths of 300 and 10001 bytes show that a parameter comes back uncut, both bare and inside
  // quotes, where the blank between the q and r halves must survive.
  const std::string long_param(300, 'L');
  const std::string long_quoted = std::string(5000, 'q') + " " + std::string(5000, 'r');
  const struct {
    std::string cmdline;
    std::vector<std::string> params;  // program name first
  } cases[] = {
      {"", {""}},
      {"prog", {"prog"}},
      {"prog a  b", {"prog", "a", "b"}},
      {"prog\ta\tb", {"prog", "a", "b"}},
      {"prog\x01" "a\x1f" "b\r\nc", {"prog", "a", "b", "c"}},  // every byte 1..32 is a blank
      {"prog \"a b\" c", {"prog", "a b", "c"}},
      {"prog a\"b c\"d", {"prog", "ab cd"}},
      {"prog \"\" a", {"prog", "a"}},
      {"prog \"\"", {"prog"}},
      {"prog \"\"\"\" \"\"  a", {"prog", "a"}},
      {"prog \"a", {"prog", "a"}},
      {"prog a \"", {"prog", "a"}},
      {"prog \" \"", {"prog", " "}},
      {"prog a\\\"b c\" \\\"d", {"prog", "a\\b c", "\\d"}},  // no escapes: the backslash stays
      {"\"C:\\Program Files\\Demo\\prog.exe\" x", {"C:\\Program Files\\Demo\\prog.exe", "x"}},
      {"prog x\"\"y", {"prog", "xy"}},
      {"prog \xE4\x80\xFF \x81\x40", {"prog", "\xE4\x80\xFF", "\x81\x40"}},
      {"prog !a\x7f ! \x21\x20\x21", {"prog", "!a\x7f", "!", "!", "!"}},  // 33, the first parameter byte
      {"prog a\0b c"s, {"prog", "a"}},  // the text ends at its first NUL
      {"  \"\" prog  x  ", {"prog", "x"}},
      {"prog " + long_param + " \"" + long_quoted + "\"", {"prog", long_param, long_quoted}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.cmdline.substr(0, 60)));
    // The program name is index 0 and is not counted. The empty line therefore has count 0,
    // although its table row holds one entry, the empty program name.
    const int count = static_cast<int>(c.params.size()) - 1;
    EXPECT_EQ(ParamCountOf(c.cmdline), count);
    for (int i = 0; i <= count; ++i) EXPECT_EQ(ParamStrOf(c.cmdline, i), c.params[i]) << "index " << i;
    EXPECT_EQ(ParamStrOf(c.cmdline, count + 1), "");
    // A negative index counts down further from zero and so matches no parameter; the walk ends at
    // the first empty one, which is the end of the text.
    EXPECT_EQ(ParamStrOf(c.cmdline, -1), "");
  }
}

// Callers continue from the returned pointer, so its exact position is checked as well as the
// text. Quotes in the middle of a word neither split it nor appear in it: ab"c d"e fills offsets 0
// to 7 and gives "abc de".
TEST(Tokenizer, NextParamStopsOnTheByteThatEndedTheParameter) {
  const char* text = "ab\"c d\"e\tx \"";
  std::string param;
  const char* pos = NextParam(text, param);
  EXPECT_EQ(param, "abc de");
  EXPECT_EQ(pos, text + 8);  // on the tab
  pos = NextParam(pos, param);
  EXPECT_EQ(param, "x");
  EXPECT_EQ(*pos, ' ');
  // The blank is skipped, then a quote followed by NUL is not an empty pair, so it opens a quoted
  // part that ends at once with nothing in it.
  pos = NextParam(pos, param);  // the lone quote at the end
  EXPECT_EQ(param, "");
  EXPECT_EQ(*pos, '\0');
  EXPECT_EQ(NextParam(pos, param), pos);  // at the end: empty, same position
  EXPECT_EQ(param, "");
}

// Split arguments joined into one command line come back whole from the
// tokenizer, whatever blanks, backslashes and high bytes they hold.
TEST(Tokenizer, GivesBackTheArgumentsOfAJoinedCommandLine) {
  // No argument here is empty or holds a double quote, because the tokenizer drops an empty pair
  // standing alone and knows no escape for a quote. A backslash just before a closing quote is the
  // telling case: it must stay in the argument and the quote must still close.
  const std::vector<std::vector<std::string>> cases = {
      {"/usr/bin/prog"},
      {"prog", "a", "b c", "\tlead", "trail\x01"},
      {"/opt/my tools/prog", " ", "C:\\Program Files\\", "a\\", "\\\\server\\share"},
      {"prog", "\xE4\x81\x40\xFF", "-pt", "/p x", std::string(1000, 'w') + " " + std::string(1000, 'v')},
  };
  for (const auto& args : cases) {
    const std::string cmdline = rtl::JoinCommandLine(args);
    SCOPED_TRACE(testing::PrintToString(cmdline.substr(0, 60)));
    // A wrong count leaves the test here, before the comparisons by index, which would then only
    // report shifted arguments.
    ASSERT_EQ(ParamCountOf(cmdline), static_cast<int>(args.size()) - 1);
    for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(ParamStrOf(cmdline, static_cast<int>(i)), args[i]);
  }
}

// ---- Parser -------------------------------------------------------------

// The results of a parse; the initial state unless a case says otherwise.
struct Expected {
  TLaunchMode mode = lmDefault;
  bool show_splash = true;
  bool embedding = false;
  bool automation = false;
  // Mirrors the global InteractiveLaunch rather than a parser field; true is the value ExpectParse
  // sets before parsing.
  bool interactive = true;
  std::string document, printer, driver, port;

  // The comma operator assigns first and then yields the object, so the setters can be chained in
  // one table entry, which copies the finished temporary.
  Expected& Mode(TLaunchMode m) { return mode = m, *this; }
  Expected& NoSplash() { return show_splash = false, *this; }
  Expected& ForEmbedding() { return embedding = true, *this; }
  Expected& ForAutomation() { return automation = true, *this; }
  Expected& NotInteractive() { return interactive = false, *this; }
  // Names left out default to empty, so a case also checks that the parser stored nothing in them.
  Expected& Names(std::string d, std::string pr = "", std::string dr = "", std::string po = "") {
    document = std::move(d), printer = std::move(pr), driver = std::move(dr), port = std::move(po);
    return *this;
  }
};
using E = Expected;

void ExpectParse(const std::string& params, const Expected& e) {
  SCOPED_TRACE("parameters '" + params + "'");
  // Parsing can only clear this flag, so without the reset one "/dde" case would make the later
  // cases fail.
  InteractiveLaunch = true;
  const auto p = CreateCommandLineParser("prog " + params);
  EXPECT_EQ(p->LaunchMode, e.mode);
  EXPECT_EQ(p->ShowSplash, e.show_splash);
  EXPECT_EQ(p->Embedding, e.embedding);
  EXPECT_EQ(p->Automation, e.automation);
  EXPECT_EQ(InteractiveLaunch, e.interactive);
  EXPECT_EQ(p->DocumentName, e.document);
  EXPECT_EQ(p->PrinterName, e.printer);
  EXPECT_EQ(p->DriverName, e.driver);
  EXPECT_EQ(p->PortName, e.port);
}

TEST(CommandLineParser, RecognisesSwitchesAndNames) {
  // Order matters in the name cases. In "doc printer /pt driver port" the word "printer" arrives
  // while the mode is still lmDefault and is dropped, so "driver" lands in PrinterName and "port"
  // in DriverName. In "/pt /p a b" the later switch wins, so "b" finds no print-to mode and is
  // dropped. Only one marker byte is removed: "--pt" is looked up as "-pt" and matches no word.
  const struct {
    std::string params;
    Expected expected;
  } cases[] = {
      {"", E()},
      // The print and DDE words mind case; the others do not.
      {"/P", E()},
      {"/PT", E()},
      {"/DDE", E()},
      {"/p", E().Mode(lmPrint)},
      {"/dde", E().Mode(lmDde).NotInteractive()},
      {"/EMBEDDING", E().NoSplash().ForEmbedding().NotInteractive()},
      {"-Automation", E().NoSplash().ForAutomation().NotInteractive()},
      {"/UnRegServer", E().Mode(lmUnregister)},
      {"-UNREGISTER", E().Mode(lmUnregister)},
      {"/nosplash", E().NoSplash()},
      {"/NoSplash", E().NoSplash()},
      {"/nosplashx", E()},
      // Print-to names, in the order they arrive.
      {"/pt doc printer driver port", E().Mode(lmPrintTo).Names("doc", "printer", "driver", "port")},
      {"/pt doc printer driver port fifth", E().Mode(lmPrintTo).Names("doc", "printer", "driver", "port")},
      {"doc printer /pt driver port", E().Mode(lmPrintTo).Names("doc", "driver", "port")},
      {"/p /pt", E().Mode(lmPrintTo)},
      {"/pt /p a b", E().Mode(lmPrint).Names("a")},
      {"a b c", E().Names("a")},
      // Only the first byte marks a switch.
      {"-", E()},
      {"/", E()},
      {"-doc", E()},
      {"--pt", E()},
      {"//p x", E().Names("x")},
      {"\"/p\"", E().Mode(lmPrint)},  // quotes vanish before the switch test
      {"/unknown doc", E().Names("doc")},
  };
  for (const auto& c : cases) ExpectParse(c.params, c.expected);
}

TEST(CommandLineParser, InteractiveLaunchIsNeverSetBack) {
  InteractiveLaunch = true;
  CreateCommandLineParser("prog /automation");
  EXPECT_FALSE(InteractiveLaunch);
  // Neither parameter of this second line touches the flag, so the false seen next is left over
  // from the first parser.
  const auto later = CreateCommandLineParser("prog doc /unregserver");
  EXPECT_FALSE(InteractiveLaunch);
  EXPECT_EQ(later->LaunchMode, lmUnregister);
  // Puts the process-wide flag back for whatever test runs next.
  InteractiveLaunch = true;
}

TEST(CommandLineParser, NoSplashWordComesFromTheStringTable) {
  // The override replaces the switch word instead of adding one, so "/nosplash" becomes an unknown
  // switch and leaves ShowSplash true until the overrides are cleared.
  rtl::OverrideMessage(65520, "sansecran");
  ExpectParse("/SansEcran", E().NoSplash());
  ExpectParse("/nosplash", E());
  rtl::ClearMessageOverrides();
  ExpectParse("/nosplash", E().NoSplash());
}

TEST(CommandLineParser, DefaultCreationParsesNothing) {
  TCommandLineParser p;
  EXPECT_EQ(p.LaunchMode, lmDefault);
  EXPECT_TRUE(p.ShowSplash);
  EXPECT_TRUE(p.DocumentName.empty());
}

// A derived parser: its own fields are set before the first parameter
// arrives, and every parameter reaches its handler.
class TRecordingParser : public TCommandLineParser {
 public:
  // Starting from lmNoDocument makes the last-parameter step visible: it changes only that mode,
  // to lmDefault, and the base class default would hide whether it ran.
  TRecordingParser() { LaunchMode = lmNoDocument; }
  void HandleParam(const std::string& param, bool is_switch, bool is_last) override {
    TCommandLineParser::HandleParam(param, is_switch, is_last);
    calls.emplace_back(param, is_switch, is_last, marker);
  }
  // Recorded with each call. Reading "ready" there shows that the object was complete before
  // parsing began.
  std::string marker = "ready";
  std::vector<std::tuple<std::string, bool, bool, std::string>> calls;
};

TEST(CommandLineParser, DerivedHandlerSeesEveryParameterWithItsFieldsInitialised) {
  const auto p = CreateCommandLineParser<TRecordingParser>("prog doc - /P --x");
  using Call = std::tuple<std::string, bool, bool, std::string>;
  // A lone "-" arrives as an empty text with is_switch true. "/P" keeps its case and matches no
  // switch word, so it does not disturb the launch mode.
  const std::vector<Call> expected = {
      {"doc", false, false, "ready"}, {"", true, false, "ready"}, {"P", true, false, "ready"}, {"-x", true, true, "ready"}};
  EXPECT_EQ(p->calls, expected);
  EXPECT_EQ(p->LaunchMode, lmDefault);  // the last-parameter step: a document was named
}

TEST(CommandLineParser, LastParameterStepRunsOnlyForTheLastParameter) {
  // With no parameters the handler is not called at all. In the next line the step does run, but
  // DocumentName is empty, so the mode stays.
  EXPECT_EQ(CreateCommandLineParser<TRecordingParser>("prog")->LaunchMode, lmNoDocument);  // no parameter, no step
  EXPECT_EQ(CreateCommandLineParser<TRecordingParser>("prog -")->LaunchMode, lmNoDocument);
  EXPECT_EQ(CreateCommandLineParser<TRecordingParser>("prog - doc")->LaunchMode, lmDefault);
  EXPECT_EQ(CreateCommandLineParser<TRecordingParser>("prog doc -")->LaunchMode, lmDefault);  // a lone "-" is still the last
}

// Reports through references to the caller's variables, since the parser itself is gone by the
// time the test can look. Both variables must outlive it.
class TFailingParser : public TCommandLineParser {
 public:
  explicit TFailingParser(std::vector<std::string>& seen, bool& released) : seen_(seen), released_(released) {}
  ~TFailingParser() override { released_ = true; }
  void HandleParam(const std::string& param, bool is_switch, bool is_last) override {
    TCommandLineParser::HandleParam(param, is_switch, is_last);
    seen_.push_back(param);
    // The parameter is recorded before the throw, so the failing one is in the list and the one
    // after it is not.
    if (seen_.size() == 2) throw rtl::Exception("bad parameter " + param);
  }

 private:
  std::vector<std::string>& seen_;
  bool& released_;
};

TEST(CommandLineParser, FailureInAHandlerReleasesTheParserAndTravelsOn) {
  std::vector<std::string> seen;
  bool released = false;
  try {
    // The parser is already owned by a unique_ptr inside the creation function when the handler
    // throws, so unwinding runs the destructor, which sets released.
    CreateCommandLineParser<TFailingParser>("prog one two three", seen, released);
    FAIL() << "no failure";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "bad parameter two");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(released);
}

}  // namespace
