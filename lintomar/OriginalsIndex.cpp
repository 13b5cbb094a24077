#include "lintomar/OriginalsIndex.h"

#include <algorithm>
#include <mutex>

#include "lintomar/TextHash.h"

void TOriginalsIndex::Build() const {
  std::lock_guard<rtl::Mutex> lock(build_mutex_);
  if (built_.load(std::memory_order_acquire)) return;
  table_.ForEachLiveEntry([&](TTranslationTable::EntryRef ref, const TTranslationTable::Fields& fields, size_t ordinal) {
    if (!fields.original.empty()) items_.push_back(Item{HashBytes(fields.original), static_cast<uint32_t>(ordinal), ref});
  });
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    return a.hash != b.hash ? a.hash < b.hash : a.ordinal < b.ordinal;
  });
  built_.store(true, std::memory_order_release);
}

TOriginalsIndex::Match TOriginalsIndex::Find(std::string_view text) const {
  Match match;
  if (text.empty()) return match;
  if (!built_.load(std::memory_order_acquire)) Build();
  const uint64_t hash = HashBytes(text);
  auto it = std::lower_bound(items_.begin(), items_.end(), hash, [](const Item& item, uint64_t h) { return item.hash < h; });
  std::vector<std::string_view> translations;
  for (; it != items_.end() && it->hash == hash; ++it) {
    const TTranslationTable::Fields fields = table_.FieldsOfEntry(it->entry);
    if (fields.original != text) continue;
    match.records.push_back(Record{it->entry, it->ordinal});
    if (std::find(translations.begin(), translations.end(), fields.text) == translations.end())
      translations.push_back(fields.text);
  }
  match.translations = translations.size();
  return match;
}
