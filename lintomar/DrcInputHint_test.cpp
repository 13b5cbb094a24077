/*
 * Checks the terminal note through the function that takes its inputs as arguments, so no real
 * console is needed: a string writer collects the line, and a subclass that throws plays a broken
 * standard error.
 */
#include "lintomar/DrcInputHint.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DrcInputHint, OneLineForATerminalNamingTheKeysThatEndTheText) {
  const struct {
    bool terminal;
    rtl::EndOfInputKeys keys;
    const char* said;
  } cases[] = {
      {true, rtl::EndOfInputKeys::kCtrlD, "WARNING: The DRC text is read from standard input (a terminal) until Ctrl+D\r\n"},
      {true, rtl::EndOfInputKeys::kCtrlZEnter,
       "WARNING: The DRC text is read from standard input (a terminal) until Ctrl+Z and Enter\r\n"},
      {false, rtl::EndOfInputKeys::kCtrlD, ""},
      {false, rtl::EndOfInputKeys::kCtrlZEnter, ""},
  };
  for (const auto& c : cases) {
    rtl::StringLineWriter err;
    HintDrcFromTerminal(c.terminal, c.keys, err);
    EXPECT_EQ(err.Content(), c.said) << c.terminal;
  }
}

// A standard error that cannot be written to.
class FailingWriter : public rtl::StringLineWriter {
 public:
  // WriteLine stays as inherited; the failure comes from the flush.
  void Flush() override { throw rtl::Exception("Cannot write standard error"); }
};

TEST(DrcInputHint, AFailedWriteIsDropped) {
  FailingWriter err;
  // The first argument must be true: with false the function returns before it touches err.
  EXPECT_NO_THROW(HintDrcFromTerminal(true, rtl::EndOfInputKeys::kCtrlD, err));
}

}  // namespace
