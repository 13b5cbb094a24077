// Windows: a closed standard stream has no handle, so no file can take its
// place and its reads and writes fail (see file_win32.cpp); a write to a pipe
// without reader fails with an error code. Nothing to prepare.
#include "platform/process.h"

namespace rtl {

void PrepareStandardStreams() {}

}  // namespace rtl
