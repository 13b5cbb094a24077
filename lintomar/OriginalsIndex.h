// The translations of the table by the original they were made from: for an
// entry without a translation of its own, the records whose recorded
// original is the entry's text, byte for byte.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lintomar/TranslationTable.h"
#include "platform/threads.h"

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
    std::vector<Record> records;  // all records of that original, in the order of addition
    size_t translations = 0;      // how many different translations they hold
  };

  // Over the entries of table that are not replaced and have a recorded
  // original; made at the first Find, so that a merge whose entries all have
  // a translation of their own never makes it. The table must not change
  // after that.
  explicit TOriginalsIndex(const TTranslationTable& table) : table_(table) {}
  TOriginalsIndex(const TOriginalsIndex&) = delete;
  TOriginalsIndex& operator=(const TOriginalsIndex&) = delete;

  // The records whose recorded original is text (none for an empty text).
  // Safe from several threads at once.
  Match Find(std::string_view text) const;

 private:
  struct Item {
    uint64_t hash;
    uint32_t ordinal;
    TTranslationTable::EntryRef entry;
  };
  void Build() const;

  const TTranslationTable& table_;
  mutable rtl::Mutex build_mutex_;
  mutable std::atomic<bool> built_{false};
  mutable std::vector<Item> items_;  // sorted by hash, then ordinal
};
