// The translation table: identifier of a resource string -> translated text.
// Seen in ascending order of identifier under rtl::AnsiCompareText (letter
// case ignored); an identifier occurs at most once; the table owns a
// NUL-terminated copy of every text.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/exceptions.h"
#include "platform/memory.h"
#include "platform/threads.h"

namespace rtl {
struct AnsiFoldBytes;
}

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

  // Adds an entry, with the original its text was made from (empty: none
  // recorded); false, and the table unchanged, when an identifier that
  // compares equal is already present.
  bool TryAdd(std::string_view identifier, std::string_view text, std::string_view original = {});
  // Adds an entry; throws ETranslationDuplicate for an identifier already
  // present.
  void Add(std::string_view identifier, std::string_view text);

  // Makes room for about entries more entries holding about bytes of
  // identifiers and texts, so that a load of known size neither grows the
  // hash table nor takes many arena chunks. Only a hint.
  void Reserve(size_t entries, size_t bytes);

  // The text of the entry whose identifier compares equal, if there is one.
  // The lookup of the merge: one hash probe, whatever the table's size. Safe
  // to call from several threads while nothing is added.
  std::optional<std::string_view> Find(std::string_view identifier) const;

  // An entry's parts, and the reference that names an entry for MarkUsed.
  struct Fields {
    std::string_view identifier, text;
    std::string_view original;  // empty: none recorded
  };
  using EntryRef = uint32_t;

  // Find for a batch of identifiers at once: the memory reads of all of them
  // are asked for before any is waited on, which hides most of the cache
  // misses of a large table. text is set for each, and for an entry found,
  // entry names it for MarkUsed. Safe from several threads, as Find.
  struct Lookup {
    std::string_view identifier;  // in
    const char* text;             // out: the text's bytes, or nullptr
    size_t text_size;             // out: its bytes, when found
    EntryRef entry;               // out: the entry, when found
    // The work of the batch.
    uint64_t hash;
    size_t slot;
    std::string_view original = {};  // out: its recorded original, when found (empty: none)
  };
  void FindBatch(Lookup* lookups, size_t count) const;

  // Marks entries that lookups found as used (see ForEachEntry). Safe from
  // several threads at once, and while others look up; the marks are read
  // once the marking threads are done.
  void MarkUsed(const EntryRef* entries, size_t count) const;
  // The number of entries marked used.
  size_t UsedCount() const { return used_count_.load(std::memory_order_relaxed); }

  // The parts of an addition, for loaders that hash identifiers on other
  // threads: hash is HashOf(identifier). PrefetchSlot asks the processor
  // for the slot of hash ahead of its use.
  static uint64_t HashOf(std::string_view identifier);
  // The same with fold as rtl::AnsiFoldTable() gives it, asked once for
  // many identifiers.
  static uint64_t HashOf(std::string_view identifier, const rtl::AnsiFoldBytes& fold);
  void PrefetchSlot(uint64_t hash) const {
#if defined(__GNUC__)
    if (slot_count_ != 0) __builtin_prefetch(slots_ + HomeSlot(hash));
#endif
  }
  bool TryAddHashed(std::string_view identifier, uint64_t hash, std::string_view text,
                    std::string_view original = {});

  // An addition in two steps, so that loaders write the entries on their
  // worker threads and only hash them into the table on the thread that owns
  // it. Place reserves bytes in the arena (the sum of RecordBytes of the
  // entries) and may be called from several threads at once, while the owner
  // adds placed entries, but not while TryAdd, Add or Free run. WriteRecord
  // writes an entry there and gives its bytes; the entry's reference is the
  // placement's first plus the bytes before it. TryAddPlaced adds it under
  // hash (HashOf of its identifier, which is the entry's): false, and the
  // entry left out, for an identifier already present. Entries count as added
  // in the order of TryAddPlaced.
  struct Placement {
    char* bytes;
    uint32_t first;
  };
  static size_t RecordBytes(size_t identifier_size, size_t text_size, size_t original_size = 0);
  static size_t WriteRecord(char* at, std::string_view identifier, std::string_view text,
                            std::string_view original = {});
  Placement Place(size_t bytes);
  bool TryAddPlaced(uint32_t ref, uint64_t hash, std::string_view identifier);
  // The entry whose identifier compares equal (hash: HashOf of it), if any.
  std::optional<EntryRef> RefOfIdentifier(uint64_t hash, std::string_view identifier) const;
  // Puts the placed entry ref in the place of old_entry, of the same
  // identifier: old_entry is no longer found, counted, listed or ordered,
  // but keeps its place in the order of addition (ForEachEntry sees it as
  // used, ForEachLiveEntry skips it), so that ordinals stay as they were.
  void ReplacePlaced(EntryRef old_entry, uint32_t ref, uint64_t hash, std::string_view identifier);

  // Entries that stay where they lie, in lines of a file the loader has
  // mapped: no copy is made. decode(line, end, fields, next) gives the
  // entry of the line that starts at line (the bytes end before end) and
  // sets next to the start of the line after it; false for a line that holds
  // no entry. With next null the line is known to hold one, and only its
  // fields are asked for. AdoptLines takes bytes, kept alive by owner, and
  // gives the reference of their first byte: the entry of the line at
  // offset k is added by TryAddPlaced(first + k, ...). Of the lines of
  // adopted bytes, those decode finds an entry in must be added in their
  // order, up to the last one added; entries start at least 4 bytes apart.
  // One decode for all adopted bytes of a table; not while Place runs.
  using LineDecoder = bool (*)(const char* line, const char* end, Fields& fields, const char** next);
  uint32_t AdoptLines(std::shared_ptr<const void> owner, std::string_view bytes, LineDecoder decode);
  // Lookups ask for a third cache line of each entry: for entries whose
  // lines hold more than the identifier and text (an original), read too.
  void SetLongEntries(bool long_entries) { long_entries_ = long_entries; }
  // Whether AdoptLines takes lines of decode: no lines or only such adopted yet.
  bool AdoptsLinesOf(LineDecoder decode) const { return decode_ == nullptr || decode_ == decode; }

  // Entries in the order of their addition, with their used marks (set by
  // MarkUsed): on_entry(identifier, text, used), both string views.
  template <class OnEntry>
  void ForEachEntry(OnEntry on_entry) const;
  // The entries not replaced, in the order of their addition:
  // on_entry(ref, fields, ordinal), ordinal counting every entry added.
  template <class OnEntry>
  void ForEachLiveEntry(OnEntry on_entry) const;
  // Whether a later entry replaced entry (ReplacePlaced).
  bool IsReplaced(EntryRef entry) const { return Replaced(entry); }
  // The fields of an entry that a lookup found.
  Fields FieldsOfEntry(EntryRef entry) const { return FieldsOf(entry); }

  // The references of the entries in the order of their addition: the entry
  // added as number k is at k.
  std::vector<EntryRef> EntriesInOrder() const;

  // Index of the entry whose identifier compares equal, or -1.
  int IndexOf(std::string_view identifier);
  int Count() const { return static_cast<int>(count_); }
  // Index access, 0 to Count() - 1, in ascending order of identifier; an
  // index is valid until the next addition.
  std::string_view IdentifierAt(int index);
  std::string_view TextAt(int index);

  // Releases every text, then every entry; the table is empty afterwards.
  void Free();

 private:
  // An entry is a record in the arena, a multiple of 4 bytes: a header,
  // the identifier, the text and a NUL. The header's first byte is unused;
  // the other three hold the sizes (12 bits each), or all ones, and then two
  // 32-bit sizes follow. Or an entry is a line of adopted bytes. A reference
  // is the entry's place in bytes, counted over all chunks as if they were
  // one block; each chunk starts at a multiple of kMapUnits. Entries start at
  // least 4 bytes apart, so that a used mark is a bit per 4 bytes.
  struct Chunk {
    rtl::LargeBlock bytes;
    size_t used = 0;   // bytes
    size_t first = 0;  // the reference of its first byte
    std::shared_ptr<const void> owner;  // adopted lines: what keeps them
  };
  using Ref = uint32_t;
  struct Sizes {
    size_t header, identifier, text;
  };
  // For each kMapUnits references: the address of reference 0 as the chunk
  // that holds them sees it (its start minus its first reference), plus 1
  // for adopted lines; and the chunk's end.
  struct MapEntry {
    uintptr_t base;
    const char* end;
  };

  const char* AddressOf(Ref ref) const {
    return reinterpret_cast<const char*>((map_[ref >> kMapShift].base & ~uintptr_t{1}) + ref);
  }
  bool IsLine(Ref ref) const { return (map_[ref >> kMapShift].base & 1) != 0; }
  Fields FieldsOf(Ref ref) const {
    const char* at = AddressOf(ref);
    if (IsLine(ref)) {
      Fields fields;
      decode_(at, map_[ref >> kMapShift].end, fields, nullptr);
      return fields;
    }
    return RecordFields(at);
  }
  static Sizes SizesOf(const char* record);
  static Fields RecordFields(const char* record);
  // Counts ref as added (TryAdd and TryAddPlaced).
  void Added(Ref ref, uint64_t hash, size_t slot, std::string_view identifier);
  Placement PlaceUnlocked(size_t bytes);
  static size_t RecordSize(const char* record);
  // The slot that holds identifier, or the empty slot where it would go.
  size_t Probe(uint64_t hash, std::string_view identifier) const;
  Ref Append(std::string_view identifier, std::string_view text, std::string_view original);
  void NewChunk(size_t size);
  // Counts chunk, whose bytes are start to start + size, as the next one.
  void AddChunk(Chunk chunk, const char* start, size_t size, bool lines);
  // Makes the hash table anew from the entries, with at least slots slots
  // and room for the references of every entry.
  void Rebuild(size_t slots);
  // Rebuild with room for more entries.
  void Grow();
  // The first slot to look at for hash: its high 32 bits scaled to the
  // slots (the tag is taken from the low ones); and the slot after i.
  size_t HomeSlot(uint64_t hash) const { return static_cast<size_t>(((hash >> 32) * slot_count_) >> 32); }
  size_t NextSlot(size_t i) const { return i + 1 == slot_count_ ? 0 : i + 1; }
  uint32_t TagOf(uint64_t hash) const { return static_cast<uint32_t>(hash) >> ref_bits_; }
  uint32_t SlotOf(uint64_t hash, Ref ref) const { return TagOf(hash) << ref_bits_ | (ref + 1); }
  Ref RefOf(uint32_t slot) const { return (slot & ((uint32_t{1} << ref_bits_) - 1)) - 1; }
  // on_entry(ref, fields) for each entry, in the order of addition.
  template <class OnEntry>
  void ForEachRef(OnEntry on_entry) const {
    for (const Run& run : runs_) {
      if (IsLine(run.first)) {
        const char* end = map_[run.first >> kMapShift].end;
        const char* at = AddressOf(run.first);
        for (Ref ref = run.first; ref < run.end;) {
          Fields fields;
          const char* next = end;
          if (decode_(at, end, fields, &next)) on_entry(ref, fields);
          ref += static_cast<Ref>(next - at);
          at = next;
        }
        continue;
      }
      for (Ref ref = run.first; ref < run.end;) {
        const char* record = AddressOf(ref);
        on_entry(ref, RecordFields(record));
        ref += static_cast<Ref>(RecordSize(record));
      }
    }
  }
  bool Marked(Ref ref) const;
  bool Replaced(Ref ref) const { return !replaced_.empty() && replaced_.count(ref) != 0; }
  // The used marks, a bit per 4 bytes of references: made at the first
  // MarkUsed for the references up to marks_refs_, grown for additions after.
  void GrowMarks(size_t refs) const;
  // The word of the marks that holds ref's mark, and its bit there.
  static size_t MarkWord(Ref ref) { return ref >> 7; }
  static uint32_t MarkBit(Ref ref) { return uint32_t{1} << ((ref >> 2) & 31); }
  void Order();
  Ref RefAt(int index);

  static constexpr unsigned kMapShift = 16;  // 64 KiB
  // Chunks and map_ change under place_mutex_ only; map_ keeps its storage
  // (reserved at the first chunk for the most references), so that the
  // owner reads it while workers place.
  rtl::Mutex place_mutex_;
  std::vector<Chunk> chunks_;
  std::vector<MapEntry> map_;
  size_t next_ref_ = 0;  // the first reference after the last chunk
  LineDecoder decode_ = nullptr;
  bool long_entries_ = false;
  // The entries in the order of their addition: runs of records lying one
  // after another, or of entries in the lines of one chunk, as references
  // from first to end.
  struct Run {
    Ref first, end;
  };
  std::vector<Run> runs_;
  // Entries that a later one of the same identifier replaced (ReplacePlaced).
  std::unordered_set<Ref> replaced_;
  size_t count_ = 0;
  size_t longest_ = 0;  // bytes of the longest identifier
  mutable std::atomic<size_t> used_count_{0};
  mutable rtl::Mutex marks_mutex_;
  mutable rtl::LargeBlock marks_block_;
  mutable std::atomic<uint32_t*> marks_{nullptr};
  mutable size_t marks_refs_ = 0;
  // Open addressing with linear probing, at most 6 of 10 slots full, over the
  // hash of the folded identifier: its high bits give the home slot
  // (HomeSlot), for any number of slots. A slot holds the
  // entry's reference plus one in its low ref_bits_ bits (as many as the
  // references need) and, above them, a tag of further bits of the hash,
  // which spares most comparisons with entries of other identifiers; 0 is
  // empty.
  rtl::LargeBlock slot_block_;
  uint32_t* slots_ = nullptr;
  size_t slot_count_ = 0;
  unsigned ref_bits_ = 16;
  // The references in ascending order of identifier, made when index access
  // first needs it after an addition.
  std::vector<Ref> order_;
};

template <class OnEntry>
void TTranslationTable::ForEachEntry(OnEntry on_entry) const {
  ForEachRef([&](Ref ref, const Fields& fields) {
    on_entry(fields.identifier, fields.text, Marked(ref) || Replaced(ref));
  });
}

template <class OnEntry>
void TTranslationTable::ForEachLiveEntry(OnEntry on_entry) const {
  size_t ordinal = 0;
  ForEachRef([&](Ref ref, const Fields& fields) {
    if (!Replaced(ref)) on_entry(ref, fields, ordinal);
    ++ordinal;
  });
}

namespace rtl {
class LineWriter;
}

// The debug listing: the heading, then one line per entry in table order:
// identifier, ", \"", text, "\"" (nothing escaped).
void ListTranslations(TTranslationTable& table, rtl::LineWriter& out);
// The listing of the run's table (Translations) on standard output.
void ListTranslations();
