// The merge tool's entry.
#include "lintomar/Lintomar.h"
#include "platform/cmdline.h"

int main(int argc, char** argv) {
  rtl::SetProgramArguments(argc, argv);
  return RunLintomar();
}
