// The merge tool's entry.
#include "lintomar/Lintomar.h"
#include "platform/cmdline.h"
#include "platform/process.h"

// RunLintomar takes no parameters, so the arguments are set first; its result becomes the exit
// status.
int main(int argc, char** argv) {
  rtl::PrepareStandardStreams();
  rtl::SetProgramArguments(argc, argv);
  return RunLintomar();
}
