#include "lintomar/OriginalsIndex.h"

#include <algorithm>

#include "lintomar/TextHash.h"

namespace {

// At most half the slots full: a probe of a missing text ends soon.
bool OverHalf(size_t records, size_t slots) { return records * 2 > slots; }

}  // namespace

void TOriginalsIndex::Rehash(size_t slots) {
  std::vector<uint64_t> old = std::move(slots_);
  slots_.assign(slots, 0);
  // In the order of the old probe sequences' records: the records of one
  // hash keep their order when put back in the order of their indexes.
  std::vector<uint64_t> taken;
  taken.reserve(records_.size());
  for (const uint64_t slot : old)
    if (slot != 0) taken.push_back(slot);
  std::sort(taken.begin(), taken.end(), [](uint64_t a, uint64_t b) {
    return static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
  });
  for (const uint64_t slot : taken) {
    size_t i = HomeSlot(slot);
    while (slots_[i] != 0) i = i + 1 == slots_.size() ? 0 : i + 1;
    slots_[i] = slot;
  }
}

void TOriginalsIndex::Reserve(size_t records) {
  const size_t wanted = records_.size() + records;
  if (slots_.empty() || OverHalf(wanted, slots_.size())) {
    size_t slots = std::max<size_t>(slots_.size(), 1024);
    while (OverHalf(wanted, slots)) slots *= 2;
    Rehash(slots);
  }
  records_.reserve(wanted);
}

void TOriginalsIndex::Add(uint64_t hash, TTranslationTable::EntryRef entry) {
  if (slots_.empty() || OverHalf(records_.size() + 1, slots_.size())) Rehash(std::max<size_t>(1024, 2 * slots_.size()));
  records_.push_back(Record{entry, next_ordinal_++});
  size_t i = HomeSlot(hash);
  while (slots_[i] != 0) i = i + 1 == slots_.size() ? 0 : i + 1;
  slots_[i] = (hash >> 32) << 32 | static_cast<uint64_t>(records_.size());
}

TOriginalsIndex::Match TOriginalsIndex::Find(std::string_view text, const TTranslationTable& table) const {
  return Find(text, HashBytes(text), table);
}

TOriginalsIndex::Match TOriginalsIndex::Find(std::string_view text, uint64_t hash, const TTranslationTable& table) const {
  Match match;
  if (text.empty() || records_.empty()) return match;
  const uint64_t high = hash >> 32;
  std::vector<std::string_view> translations;
  for (size_t i = HomeSlot(hash); slots_[i] != 0; i = i + 1 == slots_.size() ? 0 : i + 1) {
    if (slots_[i] >> 32 != high) continue;
    const Record& record = records_[static_cast<uint32_t>(slots_[i]) - 1];
    if (table.IsReplaced(record.entry)) continue;
    const TTranslationTable::Fields fields = table.FieldsOfEntry(record.entry);
    if (fields.original != text) continue;
    match.records.push_back(record);
    if (std::find(translations.begin(), translations.end(), fields.text) == translations.end())
      translations.push_back(fields.text);
  }
  match.translations = translations.size();
  return match;
}

int64_t TOriginalsIndex::OrdinalOf(TTranslationTable::EntryRef entry, std::string_view original) const {
  if (original.empty() || records_.empty()) return -1;
  const uint64_t hash = HashBytes(original);
  for (size_t i = HomeSlot(hash); slots_[i] != 0; i = i + 1 == slots_.size() ? 0 : i + 1) {
    const Record& record = records_[static_cast<uint32_t>(slots_[i]) - 1];
    if (record.entry == entry) return record.ordinal;
  }
  return -1;
}

void TOriginalsIndex::Clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  records_.clear();
  records_.shrink_to_fit();
  next_ordinal_ = 0;
}
