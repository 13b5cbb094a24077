#include "lintomar/LineBlocks.h"

#include <algorithm>

#include "platform/process.h"

TBlockSettings DefaultBlockSettings() {
  const unsigned processors = rtl::UsableProcessors();
  TBlockSettings settings{192 * 1024, std::min(processors, 4u), 8};
  // With more than two workers the calling thread has a processor of its
  // own to finish on, and waiting for turns would cost the workers more
  // than handing results over; its ring of jobs holds smaller blocks.
  if (settings.workers > 2) {
    settings.finish_on_caller = true;
    settings.block_size = 128 * 1024;
  }
  return settings;
}

TBlockSettings HeavyLineBlockSettings() {
  const unsigned processors = rtl::UsableProcessors();
  TBlockSettings settings{16 * 1024, processors >= 2 ? processors : 0, 0};
  settings.finish_on_caller = true;
  return settings;
}
