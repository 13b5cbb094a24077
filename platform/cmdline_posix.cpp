// POSIX: arguments arrive split; the text is formed from them.
#include "platform/cmdline.h"

namespace rtl {

namespace {
std::vector<std::string>& Arguments() {
  static std::vector<std::string> args;
  return args;
}
}  // namespace

void SetProgramArguments(int argc, char** argv) {
  Arguments().assign(argv, argv + argc);
}

std::string CmdLine() { return JoinCommandLine(Arguments()); }

}  // namespace rtl
