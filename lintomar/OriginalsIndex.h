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
    if (!slots_.empty()) __builtin_prefetch(slots_.data() + HomeSlot(hash));
#endif
  }
  bool Empty() const { return records_.empty(); }

  // The records of table whose recorded original is text (none for an empty
  // text). Safe from several threads at once while nothing is added.
  Match Find(std::string_view text, const TTranslationTable& table) const;
  // The same with hash = HashBytes(text), asked for ahead with Prefetch.
  Match Find(std::string_view text, uint64_t hash, const TTranslationTable& table) const;

  // The ordinal of entry, a record added with original; -1 if none.
  int64_t OrdinalOf(TTranslationTable::EntryRef entry, std::string_view original) const;

  void Clear();

 private:
  // A slot: the high 32 bits of the hash, and the record's index plus one
  // (0: empty). Records of one hash lie along one probe sequence in the order
  // of their addition.
  size_t HomeSlot(uint64_t hash) const { return static_cast<size_t>(((hash >> 32) * slots_.size()) >> 32); }
  void Rehash(size_t slots);

  std::vector<uint64_t> slots_;
  std::vector<Record> records_;
  uint32_t next_ordinal_ = 0;
};
