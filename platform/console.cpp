/*
 * Implements the console over the standard streams, turning their exceptions into EInOutError, and
 * in memory, where output and calls are recorded.
 */
#include "platform/console.h"

#include "platform/exceptions.h"
#include "platform/text_file.h"

namespace rtl {

namespace {

class StdioConsole : public Console {
 public:
  void WriteLine(std::string_view text) override {
    try {
      StdOutWriter().WriteLine(text);
      // Flushed inside the try, so a failure that shows only on flushing is still reported by this
      // call.
      StdOutWriter().Flush();
    } catch (const Exception& e) {
      throw EInOutError("Console output failed: " + e.Message());
    }
  }
  void ReadLine() override {
    try {
      std::string discarded;
      StdInReader().ReadLine(discarded);
    } catch (const Exception& e) {
      throw EInOutError("Console input failed: " + e.Message());
    }
  }
};

}  // namespace

Console& StdConsole() {
  static StdioConsole console;
  return console;
}

void MemoryConsole::WriteLine(std::string_view text) {
  // With fail_after at 2, calls see writes_ as 0, 1, then 2: the third throws before output or
  // writes_ changes.
  if (fail_after >= 0 && writes_ >= fail_after) throw EInOutError("Console output failed: test");
  ++writes_;
  output.append(text);
  output.append("\r\n");
}

void MemoryConsole::ReadLine() { ++reads; }

}  // namespace rtl
