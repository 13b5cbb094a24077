/*
 * Gives whoever types the text at a terminal the keys that end it: one function asks the process
 * for its console state, keys and error writer, the other builds and writes the line from them.
 */
#include "lintomar/DrcInputHint.h"

#include "lintomar/messages.h"
#include "platform/format.h"
#include "platform/messages.h"

void HintDrcFromTerminal(bool input_is_terminal, rtl::EndOfInputKeys keys, rtl::LineWriter& err) {
  if (!input_is_terminal) return;
  const int ends = keys == rtl::EndOfInputKeys::kCtrlD ? SEndKeysCtrlD : SEndKeysCtrlZEnter;
  try {
    // Inside the try, so an rtl::Exception from building the text is dropped too.
    const std::string note = rtl::Format(rtl::LoadResString(SDrcFromTerminal), rtl::LoadResString(ends));
    err.WriteLine(rtl::Format(rtl::LoadResString(SWarningFmt), note));
    err.Flush();
  } catch (const rtl::Exception&) {
    // Nowhere to say it: the text is read all the same.
  }
}

void HintDrcFromStandardInput() {
  HintDrcFromTerminal(rtl::StdConsoleDevice(rtl::StdStream::kInput)->IsConsole(), rtl::ConsoleEndOfInputKeys(),
                      rtl::StdErrWriter());
}
