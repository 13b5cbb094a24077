#include "lintomar/TranslationOrigins.h"

#include <algorithm>

void TTranslationOrigins::BeginFile(const std::string& file) {
  // A first record that is not on the line after the last file's last
  // record starts an anchor in Add, as any jump does.
  files_.push_back({file, count_});
}

void TTranslationOrigins::Add(long line) {
  if (line != next_line_) anchors_.push_back({count_, line});
  next_line_ = line + 1;
  ++count_;
}

TTranslationOrigins::Origin TTranslationOrigins::Of(size_t ordinal) const {
  // The last file and anchor that start at or before ordinal (a file without
  // records starts where the next one does, and comes before it).
  const auto file =
      std::upper_bound(files_.begin(), files_.end(), ordinal, [](size_t n, const File& f) { return n < f.first; });
  const auto anchor = std::upper_bound(anchors_.begin(), anchors_.end(), ordinal,
                                       [](size_t n, const Anchor& a) { return n < a.ordinal; });
  const Anchor& a = *(anchor - 1);
  return {&(file - 1)->name, a.line + static_cast<long>(ordinal - a.ordinal)};
}

std::optional<TTranslationOrigins::Origin> TEntryOrigins::Of(TTranslationTable::EntryRef entry) {
  if (origins_ == nullptr) return std::nullopt;
  if (index_.empty()) {
    const std::vector<TTranslationTable::EntryRef> refs = table_.EntriesInOrder();
    index_.reserve(refs.size());
    // References are 32 bits wide, so are the numbers of entries.
    for (size_t k = 0; k < refs.size(); ++k) index_.emplace_back(refs[k], static_cast<uint32_t>(k));
    std::sort(index_.begin(), index_.end());
  }
  const auto it = std::lower_bound(index_.begin(), index_.end(), std::make_pair(entry, uint32_t{0}));
  if (it == index_.end() || it->first != entry || it->second >= origins_->Count()) return std::nullopt;
  return origins_->Of(it->second);
}
