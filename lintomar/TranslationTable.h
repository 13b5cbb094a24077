// The translation table: identifier of a resource string -> translated text.
// Seen in ascending order of identifier under rtl::AnsiCompareText (letter
// case ignored); an identifier occurs at most once; the table owns a
// NUL-terminated copy of every text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exceptions.h"
#include "platform/memory.h"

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

  // Adds an entry; false, and the table unchanged, when an identifier that
  // compares equal is already present.
  bool TryAdd(std::string_view identifier, std::string_view text);
  // Adds an entry; throws ETranslationDuplicate for an identifier already
  // present.
  void Add(std::string_view identifier, std::string_view text);

  // The text of the entry whose identifier compares equal, or nullptr. The
  // lookup of the merge: one hash probe, whatever the table's size. Safe to
  // call from several threads while nothing is added.
  const char* Find(std::string_view identifier) const;

  // The parts of an addition, for loaders that fold and hash identifiers on
  // other threads: folded is rtl::AnsiFoldCase(identifier) and tag is
  // TagOf(folded). PrefetchSlot asks the processor for the slot of tag ahead
  // of its use.
  static uint32_t TagOf(std::string_view folded);
  void PrefetchSlot(uint32_t tag) const;
  bool TryAddFolded(std::string_view identifier, std::string_view folded, uint32_t tag, std::string_view text);

  // Index of the entry whose identifier compares equal, or -1.
  int IndexOf(std::string_view identifier);
  int Count() const { return static_cast<int>(count_); }
  // Index access, 0 to Count() - 1, in ascending order of identifier; an
  // index is valid until the next addition.
  std::string_view IdentifierAt(int index);
  const char* TextAt(int index);

  // Releases every text, then every entry; the table is empty afterwards.
  void Free();

 private:
  // An entry is a record in the arena: its identifier's and text's sizes,
  // the identifier, the text and a NUL. A reference names the chunk and the
  // record's offset in it (in units of 4 bytes) in 32 bits.
  struct Chunk {
    rtl::LargeBlock bytes;
    size_t used = 0;
  };
  using Ref = uint32_t;

  const char* RecordAt(Ref ref) const;
  static std::string_view IdentifierOf(const char* record);
  static const char* TextOf(const char* record);
  static size_t RecordSize(const char* record);
  bool Matches(Ref ref, std::string_view identifier, std::string_view folded) const;
  // The slot that holds identifier, or the empty slot where it would go.
  size_t Probe(uint32_t tag, std::string_view identifier, std::string_view folded) const;
  Ref Append(std::string_view identifier, std::string_view text);
  void Grow();
  void Order();
  Ref RefAt(int index);

  std::vector<Chunk> chunks_;
  size_t count_ = 0;
  size_t longest_ = 0;  // bytes of the longest identifier
  // Open addressing with linear probing, at most half full. A slot holds
  // the upper 32 bits of the hash of the folded identifier (its home slot is
  // their top bits) and the entry's reference plus one; 0 is empty.
  rtl::LargeBlock slot_block_;
  uint64_t* slots_ = nullptr;
  size_t slot_count_ = 0;
  unsigned slot_bits_ = 0;
  // The references in ascending order of identifier, made when index access
  // first needs it after an addition.
  std::vector<Ref> order_;
};

namespace rtl {
class LineWriter;
}

// The debug listing: the heading, then one line per entry in table order:
// identifier, ", \"", text, "\"" (nothing escaped).
void ListTranslations(TTranslationTable& table, rtl::LineWriter& out);
// The listing of the run's table (Translations) on standard output.
void ListTranslations();
