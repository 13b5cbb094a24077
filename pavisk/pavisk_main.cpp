// Pavisk takes no parameters: the command line is never read.
#include "pavisk/Pavisk.h"

int main() { return pavisk::Run(rtl::StdConsole(), rtl::CreateRegistry, rtl::SystemPathMapper()); }
