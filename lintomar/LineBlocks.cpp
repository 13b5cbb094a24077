#include "lintomar/LineBlocks.h"

#include <algorithm>

#include "platform/process.h"

TBlockSettings DefaultBlockSettings() {
  const unsigned processors = rtl::UsableProcessors();
  return TBlockSettings{192 * 1024, std::min(processors, 4u), 8};
}
