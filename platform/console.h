// The console dialogue of a tool: whole lines written to standard output and
// lines read from standard input, with the console's I/O result tested after
// each operation. A failed operation throws EInOutError at once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rtl {

class Console {
 public:
  virtual ~Console() = default;
  // Writes text and "\r\n", pushes it out to the console, then tests the result.
  virtual void WriteLine(std::string_view text) = 0;
  // Waits for one line of input ("\n" or "\r\n" ends it; so does the end of
  // the input) and discards it.
  virtual void ReadLine() = 0;
};

// The process's console: standard output and standard input.
Console& StdConsole();

// A scripted console for unit tests. Each ReadLine consumes one scripted
// input line (or the end of input). With fail_after set, write number
// fail_after + 1 (counting from 1) fails.
class MemoryConsole : public Console {
 public:
  void WriteLine(std::string_view text) override;
  void ReadLine() override;

  std::string output;
  int reads = 0;
  int fail_after = -1;

 private:
  int writes_ = 0;
};

}  // namespace rtl
