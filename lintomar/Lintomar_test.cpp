#include "lintomar/Lintomar.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lintomar/UGlobals.h"
#include "platform/dbcs.h"
#include "platform/text_file.h"

namespace {

using Translations_t = std::vector<std::pair<std::string, std::string>>;

class TranslateDrcTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateRunState(); }
  void TearDown() override {
    FreeRunState();
    ResetRunSettings();
    rtl::SetAnsiCodePageOverride(0);
  }
};

struct MergeCase {
  const char* name;
  Translations_t table;
  std::string input;
  std::string output;
  std::string log;
};

const Translations_t kGerman = {{"Unit1_SHello", "Hallo"}, {"Unit1_SBye", "Tschuess"}};

TEST_F(TranslateDrcTest, Cases) {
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
    Translations->Free();
    for (const auto& [id, text] : c.table) Translations->Add(id, text);
    rtl::StringLineReader input(c.input);
    rtl::StringLineWriter output, log;
    TranslateDrc(input, output, &log);
    EXPECT_EQ(output.Content(), c.output);
    EXPECT_EQ(log.Content(), c.log);
  }
}

TEST_F(TranslateDrcTest, WithoutErrorLogNothingIsReported) {
  Translations->Add("A", "a");
  rtl::StringLineReader input("S\r\nB\r\n\tA,\t\"x\"\r\n\tB,\t\"y\"\r\n");
  rtl::StringLineWriter output;
  TranslateDrc(input, output, nullptr);
  EXPECT_EQ(output.Content(), "S\r\nB\r\n\tA,\t\"a\"\r\n\tB,\t\"y\"\r\n");
}

TEST_F(TranslateDrcTest, DoubleByteIdentifier) {
  rtl::SetAnsiCodePageOverride(932);
  // 0x82 is a lead byte of code page 932: the comma after it is its second
  // byte and does not end the identifier.
  Translations->Add("Unit1_\x82,X", "\x83\x65\x83\x58\x83\x67");
  rtl::StringLineReader input("S\r\nB\r\n\tUnit1_\x82,X,\t\"old\"\r\n\tUnit1_\x82,Y,\t\"old\"\r\n");
  rtl::StringLineWriter output, log;
  TranslateDrc(input, output, &log);
  EXPECT_EQ(output.Content(), "S\r\nB\r\n\tUnit1_\x82,X,\t\"\x83\x65\x83\x58\x83\x67\"\r\n\tUnit1_\x82,Y,\t\"old\"\r\n");
  EXPECT_EQ(log.Content(), "No translation for Unit1_\x82,Y,\t\"old\"\r\n");
}

}  // namespace
