#include "lintomar/LineBlocks.h"

#include <algorithm>

#include "platform/process.h"

TBlockSettings DefaultBlockSettings() {
  const unsigned processors = rtl::UsableProcessors();
  return TBlockSettings{256 * 1024, std::min(processors, 3u), 8};
}
