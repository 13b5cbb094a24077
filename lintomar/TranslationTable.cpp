// Structure and cost. Identifiers are hashed on their letter-case folded
// form (rtl::AnsiFoldCase), whose byte equality is the equality of
// rtl::AnsiCompareText, so adding and looking up cost one probe of a hash
// table and no locale comparison: a merge of a million entries does a
// million probes. Entries live in a chunked arena, a few bytes beyond their
// identifier and text, and are never moved; or they stay in the lines of a
// mapped CSV file, and cost no memory of their own. The order of identifiers is
// needed only for index access (the debug listing); it is made then, once
// after the additions, by sorting on rtl::AnsiTextSortKey keys computed once
// per identifier. Every observable result is that of a sorted list with
// insertion at the place: Count() counts all entries, duplicates are refused
// at the add, and a failed add leaves all earlier entries in the table.
#include "lintomar/TranslationTable.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "lintomar/TextHash.h"
#include "lintomar/UGlobals.h"
#include "lintomar/messages.h"
#include "platform/byte_search.h"
#include "platform/format.h"
#include "platform/locale_compare.h"
#include "platform/messages.h"
#include "platform/text_file.h"

ETranslationDuplicate::ETranslationDuplicate(std::string identifier)
    : Exception(rtl::Format(rtl::LoadResString(SDuplicateIdentifier), identifier)),
      identifier_(std::move(identifier)) {}

namespace {

// Chunks grow from 256 KiB to 4 MiB, so that a small table costs little
// memory to set up and a large one few chunks; Reserve makes one of the
// size asked for.
constexpr size_t kFirstChunkSize = size_t{256} << 10;
constexpr unsigned kChunkDoublings = 4;  // to 4 MiB
constexpr size_t kMapUnits = size_t{1} << 16;  // references (bytes) per map entry
constexpr unsigned kMaxRefBits = 31;  // at least one bit of tag
constexpr size_t kMaxRefs = (size_t{1} << kMaxRefBits) - 1;  // a reference plus one fits
constexpr unsigned kMinRefBits = 16;
constexpr size_t kFirstSlots = 1024;
constexpr size_t kMaxSlots = size_t{1} << 31;
constexpr size_t kShortHeader = 4;
constexpr size_t kLongHeader = 12;
constexpr size_t kShortLimit = 0xFFF;  // sizes below fit the short header

// The bytes of a record: header, identifier, text and NUL, then for a
// recorded original (original_size not 0) its size in 4 bytes, its bytes
// and a NUL; kept to a multiple of 4, so that records stay aligned and 4
// bytes apart.
size_t RecordBytesOf(size_t identifier_size, size_t text_size, size_t original_size = 0) {
  const size_t header = identifier_size < kShortLimit && text_size < kShortLimit ? kShortHeader : kLongHeader;
  const size_t original = original_size == 0 ? 0 : 4 + original_size + 1;
  return (header + identifier_size + text_size + 1 + original + 3) & ~size_t{3};
}
// The first byte of a record's header: 1 when an original follows the text.
constexpr char kWithOriginal = 1;

// Whether two identifiers of the same size are equal once folded.
bool EqualFolded(std::string_view a, std::string_view b, const rtl::AnsiFoldBytes& table) {
  if (rtl::SameBytes(a.data(), b.data(), a.size())) return true;  // the same bytes need no folding
  const auto* pa = reinterpret_cast<const uint8_t*>(a.data());
  const auto* pb = reinterpret_cast<const uint8_t*>(b.data());
  for (size_t i = 0; i < a.size(); ++i) {
    const uint16_t fa = table.fold[pa[i]], fb = table.fold[pb[i]];
    if ((fa | fb) & rtl::AnsiFoldBytes::kFoldLead) {
      std::string folded_a, folded_b;
      rtl::AnsiFoldCase(a, folded_a);
      rtl::AnsiFoldCase(b, folded_b);
      return folded_a == folded_b;
    }
    if (fa != fb) return false;
  }
  return true;
}

// Entries fill at most 6 of 10 slots: lookups stay as fast as at half full,
// and a million entries take 6.8 MB of slots rather than the 8 MB of a
// power of two.
constexpr size_t kFullTenths = 6;
bool OverFull(size_t entries, size_t slots) { return entries * 10 > slots * kFullTenths; }

// The slots for entries at the most filling, in whole cache lines of slots.
size_t SlotsFor(size_t entries) {
  const size_t slots = entries / kFullTenths * 10 + 16;
  return (slots + 15) & ~size_t{15};
}

void Prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

}  // namespace

uint64_t TTranslationTable::HashOf(std::string_view identifier) { return HashFolded(identifier, rtl::AnsiFoldTable()); }

uint64_t TTranslationTable::HashOf(std::string_view identifier, const rtl::AnsiFoldBytes& fold) {
  return HashFolded(identifier, fold);
}


TTranslationTable::TTranslationTable() = default;

TTranslationTable::~TTranslationTable() = default;

TTranslationTable::Sizes TTranslationTable::SizesOf(const char* record) {
  const auto* b = reinterpret_cast<const uint8_t*>(record);
  const uint32_t packed = static_cast<uint32_t>(b[1]) | static_cast<uint32_t>(b[2]) << 8 | static_cast<uint32_t>(b[3]) << 16;
  if (packed != 0xFFFFFF) return Sizes{kShortHeader, packed & 0xFFF, packed >> 12};
  uint32_t sizes[2];
  std::memcpy(sizes, record + 4, sizeof sizes);
  return Sizes{kLongHeader, sizes[0], sizes[1]};
}

TTranslationTable::Fields TTranslationTable::RecordFields(const char* record) {
  const Sizes sizes = SizesOf(record);
  const char* text = record + sizes.header + sizes.identifier;
  Fields fields{std::string_view(record + sizes.header, sizes.identifier), std::string_view(text, sizes.text), {}};
  if (record[0] == kWithOriginal) {
    uint32_t original_size;
    std::memcpy(&original_size, text + sizes.text + 1, sizeof original_size);
    fields.original = std::string_view(text + sizes.text + 1 + 4, original_size);
  }
  return fields;
}

size_t TTranslationTable::RecordSize(const char* record) {
  const Fields fields = RecordFields(record);
  return RecordBytesOf(fields.identifier.size(), fields.text.size(), fields.original.size());
}

size_t TTranslationTable::RecordBytes(size_t identifier_size, size_t text_size, size_t original_size) {
  if (identifier_size > UINT32_MAX || text_size > UINT32_MAX - 1 || original_size > UINT32_MAX - 1)
    throw std::length_error("entry too long");
  return RecordBytesOf(identifier_size, text_size, original_size);
}

size_t TTranslationTable::Probe(uint64_t hash, std::string_view identifier) const {
  const uint32_t tag = TagOf(hash);
  const rtl::AnsiFoldBytes& table = rtl::AnsiFoldTable();
  for (size_t i = HomeSlot(hash);; i = NextSlot(i)) {
    const uint32_t slot = slots_[i];
    if (slot == 0) return i;
    if (slot >> ref_bits_ != tag) continue;
    const std::string_view candidate = FieldsOf(RefOf(slot)).identifier;
    if (candidate.size() == identifier.size() && EqualFolded(candidate, identifier, table)) return i;
  }
}

void TTranslationTable::Rebuild(size_t slots) {
  size_t refs;  // every reference of the chunks made so far, plus one, fits
  {
    std::lock_guard<rtl::Mutex> lock(place_mutex_);
    refs = next_ref_;
  }
  unsigned ref_bits = kMinRefBits;
  while (refs > (size_t{1} << ref_bits) - 1) ++ref_bits;
  slots = std::max({slots, slot_count_, kFirstSlots});
  if (slots > kMaxSlots) throw std::length_error("translation table full");
  rtl::LargeBlock block(slots * sizeof(uint32_t));  // zero: all slots empty
  slot_block_ = std::move(block);
  slots_ = reinterpret_cast<uint32_t*>(slot_block_.data());
  slot_count_ = slots;
  ref_bits_ = ref_bits;
  // The tags hold too few bits of the hash to place an entry: hash again.
  const rtl::AnsiFoldBytes& table = rtl::AnsiFoldTable();
  ForEachRef([&](Ref ref, const Fields& fields) {
    if (Replaced(ref)) return;
    const uint64_t hash = HashFolded(fields.identifier, table);
    size_t i = HomeSlot(hash);
    while (slots_[i] != 0) i = NextSlot(i);
    slots_[i] = SlotOf(hash, ref);
  });
}

void TTranslationTable::Grow() {
  // Doubled, so that adding one by one costs a constant per entry.
  Rebuild(std::max(SlotsFor(count_ + 1), 2 * slot_count_));
}

void TTranslationTable::AddChunk(Chunk chunk, const char* start, size_t size, bool lines) {
  size = (size + kMapUnits - 1) & ~(kMapUnits - 1);
  if (size > kMaxRefs - next_ref_) throw std::length_error("translation table full");
  chunks_.reserve(chunks_.size() + 1);
  if (map_.capacity() == 0) map_.reserve(kMaxRefs / kMapUnits + 1);  // never moved after
  chunk.first = next_ref_;
  const uintptr_t base = reinterpret_cast<uintptr_t>(start) - static_cast<uintptr_t>(next_ref_);
  map_.insert(map_.end(), size / kMapUnits, MapEntry{base | (lines ? 1 : 0), start + (lines ? chunk.used : size)});
  chunks_.push_back(std::move(chunk));
  next_ref_ += size;
}

void TTranslationTable::NewChunk(size_t size) {
  size = (size + kMapUnits - 1) & ~(kMapUnits - 1);
  Chunk chunk{rtl::LargeBlock(size), 0, 0, nullptr};
  const char* start = chunk.bytes.data();
  AddChunk(std::move(chunk), start, size, false);
}

uint32_t TTranslationTable::AdoptLines(std::shared_ptr<const void> owner, std::string_view bytes, LineDecoder decode) {
  if (decode_ != nullptr && decode_ != decode) throw std::logic_error("adopted lines of another kind");
  std::lock_guard<rtl::Mutex> lock(place_mutex_);
  decode_ = decode;
  const Ref first = static_cast<Ref>(next_ref_);
  // The lowest bit of a map entry tells adopted lines: their start is even,
  // as any mapping's is.
  if ((reinterpret_cast<uintptr_t>(bytes.data()) & 1) != 0) throw std::logic_error("adopted lines at an odd address");
  // Records placed later go to an arena chunk after these.
  AddChunk(Chunk{rtl::LargeBlock(), bytes.size(), 0, std::move(owner)}, bytes.data(), bytes.size(), true);
  return first;
}

TTranslationTable::Placement TTranslationTable::PlaceUnlocked(size_t bytes) {
  if (chunks_.empty() || chunks_.back().used + bytes > chunks_.back().bytes.size()) {
    // Records longer than a chunk get a chunk of their own, at offset 0; so
    // do records after adopted lines, whose chunk has no bytes of its own.
    const size_t grown = kFirstChunkSize << std::min<size_t>(chunks_.size(), kChunkDoublings);
    NewChunk(std::max(grown, bytes));
  }
  Chunk& chunk = chunks_.back();
  const Placement placement{chunk.bytes.data() + chunk.used, static_cast<Ref>(chunk.first + chunk.used)};
  chunk.used += bytes;
  return placement;
}

TTranslationTable::Placement TTranslationTable::Place(size_t bytes) {
  std::lock_guard<rtl::Mutex> lock(place_mutex_);
  return PlaceUnlocked(bytes);
}

size_t TTranslationTable::WriteRecord(char* record, std::string_view identifier, std::string_view text,
                                      std::string_view original) {
  size_t header = kShortHeader;
  record[0] = original.empty() ? 0 : kWithOriginal;
  if (identifier.size() < kShortLimit && text.size() < kShortLimit) {
    const auto packed = static_cast<uint32_t>(identifier.size() | text.size() << 12);
    record[1] = static_cast<char>(packed & 0xFF);
    record[2] = static_cast<char>((packed >> 8) & 0xFF);
    record[3] = static_cast<char>(packed >> 16);
  } else {
    header = kLongHeader;
    record[1] = record[2] = record[3] = static_cast<char>(0xFF);
    const uint32_t sizes[2] = {static_cast<uint32_t>(identifier.size()), static_cast<uint32_t>(text.size())};
    std::memcpy(record + 4, sizes, sizeof sizes);
  }
  std::memcpy(record + header, identifier.data(), identifier.size());
  std::memcpy(record + header + identifier.size(), text.data(), text.size());
  // The padding to a multiple of 4 stays as the arena came: zero.
  char* end = record + header + identifier.size() + text.size();
  *end = '\0';
  if (!original.empty()) {
    const auto original_size = static_cast<uint32_t>(original.size());
    std::memcpy(end + 1, &original_size, sizeof original_size);
    std::memcpy(end + 1 + 4, original.data(), original.size());
    end[1 + 4 + original.size()] = '\0';
  }
  return RecordBytesOf(identifier.size(), text.size(), original.size());
}

TTranslationTable::Ref TTranslationTable::Append(std::string_view identifier, std::string_view text,
                                                 std::string_view original) {
  const Placement placement = PlaceUnlocked(RecordBytes(identifier.size(), text.size(), original.size()));
  WriteRecord(placement.bytes, identifier, text, original);
  return placement.first;
}

void TTranslationTable::Reserve(size_t entries, size_t bytes) {
  // Records are a few bytes longer than their identifier and text.
  const size_t wanted = bytes == 0 ? 0 : bytes + entries * (kShortHeader + 4);
  size_t refs;
  {
    std::lock_guard<rtl::Mutex> lock(place_mutex_);
    if (wanted > kFirstChunkSize && (chunks_.empty() || chunks_.back().owner != nullptr ||
                                     chunks_.back().bytes.size() - chunks_.back().used < wanted))
      NewChunk(wanted);
    refs = next_ref_;
  }
  const size_t slots = OverFull(count_ + entries, slot_count_) ? SlotsFor(count_ + entries) : slot_count_;
  if (slots > slot_count_ || refs > (size_t{1} << ref_bits_) - 1) Rebuild(slots);
}

bool TTranslationTable::TryAdd(std::string_view identifier, std::string_view text, std::string_view original) {
  return TryAddHashed(identifier, HashOf(identifier), text, original);
}

bool TTranslationTable::TryAddHashed(std::string_view identifier, uint64_t hash, std::string_view text,
                                     std::string_view original) {
  if (OverFull(count_ + 1, slot_count_)) Grow();
  const size_t slot = Probe(hash, identifier);
  if (slots_[slot] != 0) return false;
  const Ref ref = Append(identifier, text, original);
  Added(ref, hash, slot, identifier);
  return true;
}

bool TTranslationTable::TryAddPlaced(uint32_t ref, uint64_t hash, std::string_view identifier) {
  if (OverFull(count_ + 1, slot_count_)) Grow();
  const size_t slot = Probe(hash, identifier);
  if (slots_[slot] != 0) return false;
  Added(ref, hash, slot, identifier);
  return true;
}

std::optional<TTranslationTable::EntryRef> TTranslationTable::RefOfIdentifier(uint64_t hash,
                                                                            std::string_view identifier) const {
  if (slot_count_ == 0) return std::nullopt;
  const uint32_t slot = slots_[Probe(hash, identifier)];
  if (slot == 0) return std::nullopt;
  return RefOf(slot);
}

void TTranslationTable::ReplacePlaced(EntryRef old_entry, uint32_t ref, uint64_t hash, std::string_view identifier) {
  const size_t slot = Probe(hash, identifier);
  if (slots_[slot] == 0 || RefOf(slots_[slot]) != old_entry) throw std::logic_error("no such entry to replace");
  replaced_.insert(old_entry);
  order_.clear();
  --count_;  // Added counts the new one
  Added(ref, hash, slot, identifier);
}

void TTranslationTable::Added(Ref ref, uint64_t hash, size_t slot, std::string_view identifier) {
  if (IsLine(ref)) {
    // Lines of one chunk: the entries between lie in its lines.
    Run* last = runs_.empty() ? nullptr : &runs_.back();
    if (last != nullptr && IsLine(last->first) && map_[last->first >> kMapShift].base == map_[ref >> kMapShift].base) {
      last->end = ref + 1;
    } else {
      runs_.push_back(Run{ref, ref + 1});
    }
  } else {
    const Ref end = ref + static_cast<Ref>(RecordSize(AddressOf(ref)));
    if (!runs_.empty() && runs_.back().end == ref && !IsLine(runs_.back().first)) {
      runs_.back().end = end;
    } else {
      runs_.push_back(Run{ref, end});
    }
  }
  ++count_;
  longest_ = std::max(longest_, identifier.size());
  if (marks_.load(std::memory_order_relaxed) != nullptr && ref >= marks_refs_) GrowMarks(next_ref_);
  if (ref + size_t{1} > (size_t{1} << ref_bits_) - 1) {
    Rebuild(slot_count_);  // a new chunk's references need more bits; the new entry is in
  } else {
    slots_[slot] = SlotOf(hash, ref);
  }
}

void TTranslationTable::Add(std::string_view identifier, std::string_view text) {
  if (!TryAdd(identifier, text)) throw ETranslationDuplicate(std::string(identifier));
}

void TTranslationTable::FindBatch(Lookup* lookups, size_t count) const {
  constexpr size_t kNone = SIZE_MAX;
  const rtl::AnsiFoldBytes& table = rtl::AnsiFoldTable();
  // Hash each identifier and ask for its home slot.
  for (size_t k = 0; k < count; ++k) {
    Lookup& l = lookups[k];
    l.text = nullptr;
    // Folding keeps the length, so a longer identifier is not there; a huge
    // DRC line is then not hashed whole.
    if (count_ == 0 || l.identifier.size() > longest_) {
      l.slot = kNone;
      continue;
    }
    l.hash = HashFolded(l.identifier, table);
    l.slot = HomeSlot(l.hash);
    Prefetch(slots_ + l.slot);
  }
  // Find the first slot of a matching tag and ask for its entry.
  for (size_t k = 0; k < count; ++k) {
    Lookup& l = lookups[k];
    if (l.slot == kNone) continue;
    const uint32_t tag = TagOf(l.hash);
    for (;; l.slot = NextSlot(l.slot)) {
      const uint32_t slot = slots_[l.slot];
      if (slot == 0) break;
      if (slot >> ref_bits_ == tag) {
        // An entry in its line runs on into the next cache line often.
        const char* entry = AddressOf(RefOf(slot));
        Prefetch(entry);
        Prefetch(entry + 64);
        if (long_entries_) Prefetch(entry + 128);
        break;
      }
    }
  }
  // Compare, going on past slots whose tag matched by chance.
  for (size_t k = 0; k < count; ++k) {
    Lookup& l = lookups[k];
    if (l.slot == kNone) continue;
    const uint32_t tag = TagOf(l.hash);
    for (size_t i = l.slot;; i = NextSlot(i)) {
      const uint32_t slot = slots_[i];
      if (slot == 0) break;
      if (slot >> ref_bits_ != tag) continue;
      const Ref ref = RefOf(slot);
      const Fields fields = FieldsOf(ref);
      if (fields.identifier.size() != l.identifier.size() || !EqualFolded(fields.identifier, l.identifier, table)) continue;
      l.text = fields.text.data();
      l.text_size = fields.text.size();
      l.original = fields.original;
      l.entry = ref;
      break;
    }
  }
}

void TTranslationTable::GrowMarks(size_t refs) const {
  const size_t words = (refs / 4 + 31) / 32;  // a bit per 4 bytes, as MarkWord and MarkBit count
  rtl::LargeBlock grown(words * sizeof(uint32_t));
  if (marks_block_.data() != nullptr) std::memcpy(grown.data(), marks_block_.data(), marks_block_.size());
  marks_block_ = std::move(grown);
  marks_refs_ = refs;
  marks_.store(reinterpret_cast<uint32_t*>(marks_block_.data()), std::memory_order_release);
}

void TTranslationTable::MarkUsed(const EntryRef* entries, size_t count) const {
  uint32_t* marks = marks_.load(std::memory_order_acquire);
  if (marks == nullptr) {
    std::lock_guard<rtl::Mutex> lock(marks_mutex_);
    marks = marks_.load(std::memory_order_acquire);
    if (marks == nullptr) {
      GrowMarks(next_ref_);
      marks = marks_.load(std::memory_order_relaxed);
    }
  }
  // The marks of another thread's entries may lie in the same words: set
  // with an atomic or, and only when not set yet.
  size_t newly = 0;
  for (size_t i = 0; i < count; ++i) {
    const Ref ref = entries[i];
    std::atomic_ref<uint32_t> word(marks[MarkWord(ref)]);
    const uint32_t bit = MarkBit(ref);
    if ((word.load(std::memory_order_relaxed) & bit) == 0 && (word.fetch_or(bit, std::memory_order_relaxed) & bit) == 0)
      ++newly;
  }
  used_count_.fetch_add(newly, std::memory_order_relaxed);
}

bool TTranslationTable::Marked(Ref ref) const {
  const uint32_t* marks = marks_.load(std::memory_order_acquire);
  if (marks == nullptr) return false;  // else they cover every entry added
  return (std::atomic_ref<const uint32_t>(marks[MarkWord(ref)]).load(std::memory_order_relaxed) & MarkBit(ref)) != 0;
}

std::vector<TTranslationTable::EntryRef> TTranslationTable::EntriesInOrder() const {
  std::vector<EntryRef> refs;
  refs.reserve(count_);
  ForEachRef([&](Ref ref, const Fields&) { refs.push_back(ref); });
  return refs;
}

std::optional<std::string_view> TTranslationTable::Find(std::string_view identifier) const {
  Lookup lookup{identifier, nullptr, 0, 0, 0, 0};
  FindBatch(&lookup, 1);
  if (lookup.text == nullptr) return std::nullopt;
  return std::string_view(lookup.text, lookup.text_size);
}

void TTranslationTable::Order() {
  if (order_.size() == count_) return;
  std::vector<std::pair<std::string, Ref>> keyed;
  keyed.reserve(count_);
  ForEachRef([&](Ref ref, const Fields& fields) {
    if (!Replaced(ref)) keyed.emplace_back(rtl::AnsiTextSortKey(fields.identifier), ref);
  });
  std::sort(keyed.begin(), keyed.end());
  order_.resize(keyed.size());
  for (size_t i = 0; i < keyed.size(); ++i) order_[i] = keyed[i].second;
}

TTranslationTable::Ref TTranslationTable::RefAt(int index) {
  Order();
  return order_.at(static_cast<size_t>(index));
}

int TTranslationTable::IndexOf(std::string_view identifier) {
  if (identifier.size() > longest_) return -1;
  Order();
  const auto it = std::lower_bound(order_.begin(), order_.end(), identifier, [this](Ref ref, std::string_view id) {
    return rtl::AnsiCompareText(FieldsOf(ref).identifier, id) < 0;
  });
  if (it == order_.end() || rtl::AnsiCompareText(FieldsOf(*it).identifier, identifier) != 0) return -1;
  return static_cast<int>(it - order_.begin());
}

std::string_view TTranslationTable::IdentifierAt(int index) { return FieldsOf(RefAt(index)).identifier; }

std::string_view TTranslationTable::TextAt(int index) { return FieldsOf(RefAt(index)).text; }

void TTranslationTable::Free() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  map_.clear();
  map_.shrink_to_fit();
  next_ref_ = 0;
  decode_ = nullptr;
  long_entries_ = false;
  runs_.clear();
  runs_.shrink_to_fit();
  replaced_.clear();
  slot_block_ = rtl::LargeBlock();
  slots_ = nullptr;
  slot_count_ = 0;
  ref_bits_ = kMinRefBits;
  order_.clear();
  order_.shrink_to_fit();
  count_ = 0;
  longest_ = 0;
  used_count_.store(0, std::memory_order_relaxed);
  marks_.store(nullptr, std::memory_order_relaxed);
  marks_block_ = rtl::LargeBlock();
  marks_refs_ = 0;
}

void ListTranslations(TTranslationTable& table, rtl::LineWriter& out) {
  out.WriteLine(rtl::LoadResString(STranslationList));
  std::string line;
  const int count = table.Count();
  for (int i = 0; i < count; ++i) {
    line.assign(table.IdentifierAt(i));
    line.append(", \"");
    line.append(table.TextAt(i));
    line.append("\"");
    out.WriteLine(line);
  }
}

void ListTranslations() { ListTranslations(*Translations, rtl::StdOutWriter()); }
