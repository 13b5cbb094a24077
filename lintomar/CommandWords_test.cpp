#include "lintomar/CommandWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandWords, WordsInAnyLetterCaseAndNames) {
  EXPECT_EQ(CommandWordOf("t"), TCommandWord::kTrans);
  EXPECT_EQ(CommandWordOf("TRANS"), TCommandWord::kTrans);
  EXPECT_EQ(CommandWordOf("Debug"), TCommandWord::kDebug);
  EXPECT_EQ(CommandWordOf("q"), TCommandWord::kQuiet);
  EXPECT_EQ(CommandWordOf("X"), TCommandWord::kExtract);
  EXPECT_EQ(CommandWordOf("stats"), TCommandWord::kStats);
  EXPECT_EQ(CommandWordOf("SEP"), TCommandWord::kSep);
  EXPECT_EQ(CommandWordOf("utf8"), TCommandWord::kUtf8);
  EXPECT_EQ(CommandWordOf("c"), TCommandWord::kCheck);
  for (const char* name : {"de.csv", "app.drc", "tt", "sepx", "", "?"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CommandWordOf(name), TCommandWord::kNone);
  }
}

struct ShapeCase {
  const char* cmdline;
  bool names_drc_file;
};

TEST(CommandWords, LastNameIsTheDrcFileAfterACsvFileOrWithExtract) {
  const std::vector<ShapeCase> cases = {
      {"lintomar", false},
      {"lintomar de.csv", false},
      {"lintomar de.csv app.drc", true},
      {"lintomar /s de.csv de-2.csv", true},
      {"lintomar de.csv fr.csv app.drc", true},
      {"lintomar de.csv /s", false},
      {"lintomar de.csv app.drc /d", false},
      {"lintomar /x app.drc", true},
      {"lintomar app.drc /x", false},
      {"lintomar -X de.csv", true},
      {"lintomar extract app.drc", true},
      // The values of /t and /sep are no names, whatever they read.
      {"lintomar de.csv /t 2", false},
      {"lintomar de.csv /t app.drc", false},
      {"lintomar de.csv /sep ;", false},
      {"lintomar de.csv /sep app.drc", false},
      {"lintomar /t 2 de.csv", false},
      {"lintomar /t 2 de.csv app.drc", true},
      {"lintomar /sep tab de.csv app.drc", true},
      // A value that is not valid is still taken as the value.
      {"lintomar /t x de.csv", false},
      {"lintomar /sep : de.csv app.drc", true},
      // The base parser's own switches are names for this tool.
      {"lintomar /embedding app.drc", true},
      {"lintomar \"my de.csv\" \"my app.drc\"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmdline);
    EXPECT_EQ(CommandLineNamesDrcFile(c.cmdline), c.names_drc_file);
  }
}

}  // namespace
