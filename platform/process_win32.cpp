// Windows: a closed standard stream has no handle, so no file can take its
// place and its reads and writes fail (see file_win32.cpp); a write to a pipe
// without reader fails with an error code. Nothing to prepare.
#include <windows.h>

#include "platform/process.h"

namespace rtl {

void PrepareStandardStreams() {}

unsigned UsableProcessors() {
  DWORD_PTR process_mask = 0, system_mask = 0;
  unsigned n = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) {
    for (; process_mask != 0; process_mask &= process_mask - 1) ++n;
  }
  if (n == 0) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    n = info.dwNumberOfProcessors;
  }
  return n == 0 ? 1 : n;
}

}  // namespace rtl
