/*
 * Finds the records made from an original through an open-addressed hash table whose 32-bit slots
 * point into items_, a list in the order of addition. Add appends an item and puts its slot in the
 * first empty place from its home; Find and OrdinalOf walk the same path and stop at the first
 * zero slot. So at least one slot must stay empty, and no slot may be cleared singly: a gap would
 * hide what lies behind it. Growth rebuilds the slots from the hashes kept in items_, without
 * reading the table.
 */
#include "lintomar/OriginalsIndex.h"

#include <algorithm>
#include <stdexcept>

#include "lintomar/TextHash.h"

namespace {

// At most 6 of 10 slots full, as in the translation table.
bool OverFull(size_t records, size_t slots) { return records * 10 > slots * 6; }

constexpr size_t kFirstSlots = 1024;
constexpr unsigned kMaxIndexBits = 31;  // at least one bit of tag

}  // namespace

void TOriginalsIndex::Rehash(size_t slots, size_t records) {
  // 16 bits serve up to 65534 records; 65535 take 17, which leaves the tag 15 bits.
  unsigned bits = 16;
  while (records + 1 > (size_t{1} << bits) - 1) ++bits;
  // Thrown before a member changes, so the old slots still work.
  if (bits > kMaxIndexBits) throw std::length_error("originals' index full");
  index_bits_ = bits;
  slot_block_ = rtl::LargeBlock(slots * sizeof(uint32_t));
  slots_ = reinterpret_cast<uint32_t*>(slot_block_.data());
  slot_count_ = slots;
  // In the order of addition: the records of one hash keep it.
  for (size_t k = 0; k < items_.size(); ++k) {
    size_t i = HomeSlot(items_[k].hash);
    while (slots_[i] != 0) i = NextSlot(i);
    slots_[i] = SlotOf(items_[k].hash, k);
  }
}

void TOriginalsIndex::Reserve(size_t records) {
  const size_t wanted = items_.size() + records;
  items_.reserve(wanted);
  if (slot_count_ == 0 || OverFull(wanted, slot_count_) || wanted + 1 > (size_t{1} << index_bits_) - 1) {
    size_t slots = std::max(slot_count_, kFirstSlots);
    while (OverFull(wanted, slots)) slots *= 2;
    Rehash(slots, wanted);
  }
}

void TOriginalsIndex::Add(uint64_t hash, TTranslationTable::EntryRef entry) {
  const size_t index = items_.size();
  // The index bits can run out before the slots do: after Reserve(60000) on an empty index there
  // are 131072 slots but 16 bits, so the 65535th Add rehashes into as many slots with 17 bits.
  if (slot_count_ == 0 || OverFull(index + 1, slot_count_) || index + 2 > (size_t{1} << index_bits_) - 1)
    Rehash(std::max(kFirstSlots, OverFull(index + 1, slot_count_) ? 2 * slot_count_ : slot_count_), 2 * (index + 1));
  // Only after the Rehash, which places all of items_: an item already there would get a second
  // slot below.
  items_.push_back(Item{hash, Record{entry, next_ordinal_++}});
  size_t i = HomeSlot(hash);
  while (slots_[i] != 0) i = NextSlot(i);
  slots_[i] = SlotOf(hash, index);
}

void TOriginalsIndex::PrefetchRecord(uint64_t hash) const {
#if defined(__GNUC__)
  if (items_.empty()) return;
  const uint32_t tag = TagOf(hash);
  for (size_t i = HomeSlot(hash); slots_[i] != 0; i = NextSlot(i)) {
    if (slots_[i] >> index_bits_ != tag) continue;
    __builtin_prefetch(&items_[IndexOf(slots_[i])]);
    return;
  }
#else
  (void)hash;
#endif
}

TOriginalsIndex::Match TOriginalsIndex::Find(std::string_view text, const TTranslationTable& table) const {
  return Find(text, HashBytes(text), table);
}

TOriginalsIndex::Match TOriginalsIndex::Find(std::string_view text, uint64_t hash, const TTranslationTable& table) const {
  Match match;
  if (text.empty() || items_.empty()) return match;
  const uint32_t tag = TagOf(hash);
  std::vector<std::string_view> translations;
  for (size_t i = HomeSlot(hash); slots_[i] != 0; i = NextSlot(i)) {
    if (slots_[i] >> index_bits_ != tag) continue;
    const Item& item = items_[IndexOf(slots_[i])];
    // Equal tags do not make equal hashes, nor equal hashes equal texts, so the original itself is
    // compared last.
    if (item.hash != hash || table.IsReplaced(item.record.entry)) continue;
    const TTranslationTable::Fields fields = table.FieldsOfEntry(item.record.entry);
    if (fields.original != text) continue;
    match.records.push_back(item.record);
    if (std::find(translations.begin(), translations.end(), fields.text) == translations.end())
      translations.push_back(fields.text);
  }
  match.translations = translations.size();
  return match;
}

int64_t TOriginalsIndex::OrdinalOf(TTranslationTable::EntryRef entry, std::string_view original) const {
  if (original.empty()) return -1;
  return OrdinalOf(entry, HashBytes(original));
}

int64_t TOriginalsIndex::OrdinalOf(TTranslationTable::EntryRef entry, uint64_t hash) const {
  if (items_.empty()) return -1;
  const uint32_t tag = TagOf(hash);
  for (size_t i = HomeSlot(hash); slots_[i] != 0; i = NextSlot(i)) {
    if (slots_[i] >> index_bits_ != tag) continue;
    const Item& item = items_[IndexOf(slots_[i])];
    // Replaced records are found too, as the table is not asked.
    if (item.record.entry == entry) return item.record.ordinal;
  }
  return -1;
}

void TOriginalsIndex::Clear() {
  slot_block_ = rtl::LargeBlock();
  slots_ = nullptr;
  slot_count_ = 0;
  index_bits_ = 16;
  items_.clear();
  items_.shrink_to_fit();
  next_ordinal_ = 0;
}
