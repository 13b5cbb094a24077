// The translation table: identifier of a resource string -> translated text.
// Kept in ascending order of identifier under rtl::AnsiCompareText (letter
// case ignored); an identifier occurs at most once; the table owns a
// NUL-terminated copy of every text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/exceptions.h"

// The failure of Add for an identifier that is already present.
class ETranslationDuplicate : public rtl::Exception {
 public:
  explicit ETranslationDuplicate(std::string identifier);
  const std::string& Identifier() const noexcept { return identifier_; }

 private:
  std::string identifier_;
};

class TTranslationTable {
 public:
  TTranslationTable();
  ~TTranslationTable();
  TTranslationTable(const TTranslationTable&) = delete;
  TTranslationTable& operator=(const TTranslationTable&) = delete;

  // Adds an entry at its place; false, and the table unchanged, when an
  // identifier that compares equal is already present.
  bool TryAdd(std::string_view identifier, std::string_view text);
  // Adds an entry; throws ETranslationDuplicate for an identifier already
  // present.
  void Add(std::string_view identifier, std::string_view text);

  // Index of the entry whose identifier compares equal, or -1.
  int IndexOf(std::string_view identifier);
  int Count() const { return static_cast<int>(entries_.size()); }
  // Index access, 0 to Count() - 1, in ascending order of identifier.
  const std::string& IdentifierAt(int index);
  const char* TextAt(int index);

  // Releases every text, then every entry; the table is empty afterwards.
  void Free();

 private:
  struct Entry {
    // The first 8 bytes of key as a number (zeros after a shorter key):
    // ordering by head first, then by key, is the byte order of the keys,
    // and most comparisons end at the head without touching the key.
    uint64_t head;
    std::string key;  // rtl::AnsiTextSortKey(identifier), computed once
    std::string identifier;
    std::unique_ptr<char[]> text;
  };
  static uint64_t HeadOf(const std::string& key);
  static bool Less(const Entry& a, const Entry& b);
  struct KeyHash {
    const TTranslationTable* table;
    size_t operator()(uint32_t index) const;
  };
  struct KeyEqual {
    const TTranslationTable* table;
    bool operator()(uint32_t a, uint32_t b) const;
  };

  void Settle();
  void RebuildKeySet();

  // entries_[0, sorted_) are in key order; entries_[sorted_, end) are the
  // additions not yet merged in (see TranslationTable.cpp).
  std::vector<Entry> entries_;
  size_t sorted_ = 0;
  // Indexes into entries_, hashed by key: the duplicate test of an addition.
  // Valid while key_set_valid_; Settle() moves entries and invalidates it.
  std::unordered_set<uint32_t, KeyHash, KeyEqual> key_set_;
  bool key_set_valid_ = true;
  // The length of the longest identifier in the table. Identifiers that
  // compare equal are the same bytes up to letter case, so a longer one is
  // not there: IndexOf answers without computing its sort key, whose size
  // is many times the text's (a DRC line of 100 MB would need gigabytes).
  size_t longest_ = 0;
};

namespace rtl {
class LineWriter;
}

// The debug listing: the heading, then one line per entry in table order:
// identifier, ", \"", text, "\"" (nothing escaped).
void ListTranslations(TTranslationTable& table, rtl::LineWriter& out);
// The listing of the run's table (Translations) on standard output.
void ListTranslations();
