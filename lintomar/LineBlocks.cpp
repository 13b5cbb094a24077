#include "lintomar/LineBlocks.h"

#include <algorithm>

TBlockSettings DefaultBlockSettings() {
  const unsigned processors = std::thread::hardware_concurrency();
  return TBlockSettings{128 * 1024, std::min(processors == 0 ? 1u : processors, 8u)};
}
