/*
 * Checks the two looks at a DRC text, with string readers and writers in place of files: the
 * refusal of a text that begins with the UTF-8 mark, down to its exact message, and the warning
 * for a text without a string table.
 */
#include "lintomar/DrcInput.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/exceptions.h"
#include "platform/text_file.h"

namespace {

TEST(DrcInputTest, TextWithTheUtf8MarkIsRefused) {
  const struct {
    const char* what;
    std::string text;
    bool refused;
  } cases[] = {
      {"the mark, then a define", "\xEF\xBB\xBF#define A 1\r\nSTRINGTABLE\r\n", true},
      {"the mark alone on its line", "\xEF\xBB\xBF\r\n", true},
      {"no mark", "#define A 1\r\nSTRINGTABLE\r\n", false},
      {"empty", "", false},
      {"two bytes of the mark", "\xEF\xBBx\r\n", false},
      {"the mark after the first byte", " \xEF\xBB\xBF\r\n", false},
      {"the mark on the second line", "#define A 1\r\n\xEF\xBB\xBF\r\n", false},
      // Nothing is read ahead of a text without a line end: it passes.
      {"the mark and no line end", "\xEF\xBB\xBFSTRINGTABLE", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rtl::StringLineReader input(c.text);
    if (c.refused) {
      try {
        RefuseMarkedDrcText(input, "'app.drc'");
        // Records the failure without throwing, so the case still goes on to the read below.
        ADD_FAILURE() << "not refused";
      } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot read 'app.drc': DRC texts with a UTF-8 mark are not read (save as ANSI)");
      }
    } else {
      EXPECT_NO_THROW(RefuseMarkedDrcText(input, "'app.drc'"));
    }
    // The text is read from its first byte on, as if nothing had looked.
    std::string first;
    // The empty text has no line to read: first stays empty, as the comparison expects.
    if (!input.Eof()) input.ReadLine(first);
    // Without a line end, find gives npos and substr takes the whole text: the last case expects
    // all 14 bytes, its mark included.
    EXPECT_EQ(first, c.text.substr(0, c.text.find("\r\n")));
  }
}

TEST(DrcInputTest, WarningForATextWithoutAStringTable) {
  rtl::StringLineWriter out;
  WarnAboutDrcText(true, "'app.drc'", out);
  EXPECT_EQ(out.Content(), "");
  WarnAboutDrcText(false, "'app.drc'", out);
  // The same writer goes on collecting, so the check below sees both warnings in order.
  WarnAboutDrcText(false, "standard input", out);
  EXPECT_EQ(out.Content(),
            "WARNING: the DRC text of 'app.drc' has no STRINGTABLE line after its defines and comments\r\n"
            "WARNING: the DRC text of standard input has no STRINGTABLE line after its defines and comments\r\n");
}

}  // namespace
