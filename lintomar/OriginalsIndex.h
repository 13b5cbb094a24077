// The translations of the table by the original they were made from: for an
// entry without a translation of its own, the records whose recorded
// original is the entry's text, byte for byte. The loader adds each record
// as it adds it to the table, with the hash of its original taken on the
// loader's workers, so that a merge finds the records of a text with one
// probe and builds nothing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lintomar/TranslationTable.h"
#include "platform/memory.h"

class TOriginalsIndex {
 public:
  // A record of the table: its entry and its place in the order of addition
  // (the ordinal that TTranslationOrigins knows it by).
  struct Record {
    TTranslationTable::EntryRef entry;
    uint32_t ordinal;
  };
  // What the records of one original give an entry whose text it is.
  struct Match {
    std::vector<Record> records;  // all records of that original not replaced, in the order of addition
    size_t translations = 0;      // how many different translations they hold
  };

  // The next record added to the table, whose original has hash (HashBytes);
  // and the next one without a recorded original, which only takes its
  // ordinal. Called in the order of addition to the table.
  void Add(uint64_t hash, TTranslationTable::EntryRef entry);
  void Skip() { ++next_ordinal_; }
  // Room for about records more records with an original.
  void Reserve(size_t records);
  // Asks the processor for the slot of hash ahead of its Add.
  void Prefetch(uint64_t hash) const {
#if defined(__GNUC__)
    if (slot_count_ != 0) __builtin_prefetch(slots_ + HomeSlot(hash));
#endif
  }
  // Asks for the first record of hash's probe sequence whose tag matches,
  // once its slot is near (see Prefetch).
  void PrefetchRecord(uint64_t hash) const;
  bool Empty() const { return items_.empty(); }

  // The records of table whose recorded original is text (none for an empty
  // text). Safe from several threads at once while nothing is added.
  Match Find(std::string_view text, const TTranslationTable& table) const;
  // The same with hash = HashBytes(text), asked for ahead with Prefetch.
  Match Find(std::string_view text, uint64_t hash, const TTranslationTable& table) const;

  // The ordinal of entry, a record added with original; -1 if none.
  int64_t OrdinalOf(TTranslationTable::EntryRef entry, std::string_view original) const;
  // The same with hash = HashBytes(original), asked for ahead with Prefetch.
  int64_t OrdinalOf(TTranslationTable::EntryRef entry, uint64_t hash) const;

  void Clear();

 private:
  // A record as the index keeps it: with the hash of its original, so that
  // growing needs no hashing.
  struct Item {
    uint64_t hash;
    Record record;
  };
  // A slot: the record's index plus one in its low index_bits_ bits (0:
  // empty), and above them a tag of the hash's low bits, which spares most
  // looks at records of other originals. The high 32 bits of the hash give
  // the home slot. Records of one hash lie along one probe sequence in the
  // order of their addition.
  size_t HomeSlot(uint64_t hash) const { return static_cast<size_t>(((hash >> 32) * slot_count_) >> 32); }
  size_t NextSlot(size_t i) const { return i + 1 == slot_count_ ? 0 : i + 1; }
  uint32_t TagOf(uint64_t hash) const { return static_cast<uint32_t>(hash) >> index_bits_; }
  uint32_t SlotOf(uint64_t hash, size_t index) const {
    return TagOf(hash) << index_bits_ | static_cast<uint32_t>(index + 1);
  }
  size_t IndexOf(uint32_t slot) const { return (slot & ((uint32_t{1} << index_bits_) - 1)) - 1; }
  // Makes the slots anew for slots slots and the records up to records.
  void Rehash(size_t slots, size_t records);

  // Zeroed by the system as they are first touched, in large pages where
  // there are: the slots are reached at random.
  rtl::LargeBlock slot_block_;
  uint32_t* slots_ = nullptr;
  size_t slot_count_ = 0;
  unsigned index_bits_ = 16;
  std::vector<Item> items_;
  uint32_t next_ordinal_ = 0;
};
