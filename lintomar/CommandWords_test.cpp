/*
 * Checks the option-word lookup and the flags derived from whole command lines, using literal
 * strings only. Cases for the shape begin with the program name, as CommandShapeOf expects, and
 * concentrate on how position and value-taking options change the meaning of a parameter.
 */
#include "lintomar/CommandWords.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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
  EXPECT_EQ(CommandWordOf("O"), TCommandWord::kOrig);
  EXPECT_EQ(CommandWordOf("orig"), TCommandWord::kOrig);
  EXPECT_EQ(CommandWordOf("r"), TCommandWord::kReplace);
  EXPECT_EQ(CommandWordOf("Replace"), TCommandWord::kReplace);
  EXPECT_EQ(CommandWordOf("f"), TCommandWord::kFull);
  EXPECT_EQ(CommandWordOf("FULL"), TCommandWord::kFull);
  // "tt" and "sepx" show that the whole text must match, not just a prefix; empty text is a name
  // as well.
  for (const char* name : {"de.csv", "app.drc", "tt", "sepx", "", "?"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CommandWordOf(name), TCommandWord::kNone);
  }
}

// One command line with its expected flags. names_drc_file is never true without names_file, since
// the scan sets both in the same branch.
struct ShapeCase {
  const char* cmdline;
  bool names_file;
  bool names_drc_file;
};

TEST(CommandWords, LastNameIsTheDrcFileAfterACsvFileOrWithExtract) {
  // Position decides, not the file extension: "/s de.csv de-2.csv" has a DRC file because a second
  // name comes last. In "de.csv app.drc /d" the last parameter is an option, so the name before it
  // was not seen as last and the flag stays false. With "/x app.drc" the option stands in for the
  // earlier name, but only when it comes first.
  const std::vector<ShapeCase> cases = {
      {"lintomar", false, false},
      {"lintomar /d /s", false, false},
      {"lintomar /t app.drc", false, false},
      {"lintomar /sep app.drc /d", false, false},
      {"lintomar de.csv", true, false},
      {"lintomar de.csv app.drc", true, true},
      {"lintomar /s de.csv de-2.csv", true, true},
      {"lintomar de.csv fr.csv app.drc", true, true},
      {"lintomar de.csv /s", true, false},
      {"lintomar de.csv app.drc /d", true, false},
      {"lintomar /x app.drc", true, true},
      {"lintomar app.drc /x", true, false},
      {"lintomar -X de.csv", true, true},
      {"lintomar extract app.drc", true, true},
      // The values of /t and /sep are no names, whatever they read.
      {"lintomar de.csv /t 2", true, false},
      {"lintomar de.csv /t app.drc", true, false},
      {"lintomar de.csv /sep ;", true, false},
      {"lintomar de.csv /sep app.drc", true, false},
      {"lintomar /t 2 de.csv", true, false},
      {"lintomar /t 2 de.csv app.drc", true, true},
      {"lintomar /sep tab de.csv app.drc", true, true},
      {"lintomar /o 2 de.csv", true, false},
      {"lintomar de.csv /orig app.drc", true, false},
      {"lintomar /o 2 de.csv app.drc", true, true},
      // A value that is not valid is still taken as the value.
      {"lintomar /t x de.csv", true, false},
      {"lintomar /sep : de.csv app.drc", true, true},
      // The base parser's own switches are names for this tool.
      {"lintomar /embedding app.drc", true, true},
      {"lintomar \"my de.csv\" \"my app.drc\"", true, true},
  };
  for (const auto& c : cases) {
    // Adds the command line to a failure message, as the two expectations below do not show which
    // case they belong to.
    SCOPED_TRACE(c.cmdline);
    const TCommandShape shape = CommandShapeOf(c.cmdline);
    EXPECT_EQ(shape.names_file, c.names_file);
    EXPECT_EQ(shape.names_drc_file, c.names_drc_file);
  }
}

// /r holds for the whole run wherever it stands, also after the CSV files it
// concerns; a value of /t, /o or /sep that reads "r" is no /r.
TEST(CommandWords, OriginalsAreSeenAnywhere) {
  EXPECT_FALSE(CommandShapeOf("lintomar de.csv app.drc").originals);
  // The 2 is consumed as the value of /o, and scanning then goes on with fr.csv; later names do
  // not clear the flag.
  EXPECT_TRUE(CommandShapeOf("lintomar de.csv /o 2 fr.csv app.drc").originals);
  EXPECT_TRUE(CommandShapeOf("lintomar /ORIG 2 de.csv").originals);
  EXPECT_FALSE(CommandShapeOf("lintomar /t o de.csv").originals) << "the value of /t";
}

TEST(CommandWords, ReplaceIsSeenAnywhere) {
  // The last three rows put r directly after each option that takes a value. HandleParam returns
  // before looking the word up, so replace stays false. In the rows with /r or -REPLACE, the flag
  // once set is not reset by the names that follow.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"lintomar de.csv", false},          {"lintomar /r de.csv app.drc", true},
      {"lintomar de.csv app.drc /r", true}, {"lintomar de.csv -REPLACE app.drc", true},
      {"lintomar /t r de.csv", false},      {"lintomar /o r de.csv", false},
      {"lintomar /sep r de.csv", false},
  };
  for (const auto& [cmdline, replace] : cases) {
    SCOPED_TRACE(cmdline);
    EXPECT_EQ(CommandShapeOf(cmdline).replace, replace);
  }
}

}  // namespace
