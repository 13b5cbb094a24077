// Windows: the command line exactly as the system hands it over, quotes and
// blanks included, for the tokenizer to split.
#include <windows.h>

#include "platform/cmdline.h"

namespace rtl {

void SetProgramArguments(int /*argc*/, char** /*argv*/) {}

std::string CmdLine() {
  const char* line = GetCommandLineA();
  return line != nullptr ? std::string(line) : std::string();
}

}  // namespace rtl
