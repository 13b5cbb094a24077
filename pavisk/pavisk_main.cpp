// Pavisk takes no parameters: the command line is never read.
#include "pavisk/Pavisk.h"
#include "platform/process.h"

int main() {
  rtl::PrepareStandardStreams();
  return pavisk::Run(rtl::StdConsole(), rtl::CreateRegistry, rtl::SystemPathMapper());
}
