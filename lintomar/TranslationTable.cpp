// Structure and cost. Identifiers are hashed on their letter-case folded
// form (rtl::AnsiFoldCase), whose byte equality is the equality of
// rtl::AnsiCompareText, so adding and looking up cost one probe of a hash
// table and no locale comparison: a merge of a million entries does a
// million probes. Entries live in a chunked arena, a few bytes beyond their
// identifier and text, and are never moved. The order of identifiers is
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
#include <utility>

#include "lintomar/UGlobals.h"
#include "lintomar/messages.h"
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
constexpr size_t kMapUnits = size_t{1} << 16;  // references per map entry
constexpr size_t kMapBytes = kMapUnits * 4;
constexpr unsigned kMaxRefBits = 31;  // at least one bit of tag
constexpr size_t kMaxRefs = (size_t{1} << kMaxRefBits) - 1;  // a reference plus one fits
constexpr unsigned kMinRefBits = 16;
constexpr unsigned kFirstSlotBits = 10;
constexpr size_t kShortHeader = 4;
constexpr size_t kLongHeader = 12;
constexpr size_t kShortLimit = 0xFFF;  // sizes below fit the short header

// The bytes of a record: header, identifier, text and NUL, kept to a
// multiple of 4 (references count in units of 4 bytes).
size_t RecordBytesOf(size_t identifier_size, size_t text_size) {
  const size_t header = identifier_size < kShortLimit && text_size < kShortLimit ? kShortHeader : kLongHeader;
  return (header + identifier_size + text_size + 1 + 3) & ~size_t{3};
}

uint64_t Mix(uint64_t h) {
  h ^= h >> 31;
  h *= 0x7FB5D329728EA185ull;
  h ^= h >> 27;
  h *= 0x81DADEF4BC2DD44Dull;
  h ^= h >> 33;
  return h;
}

// Eight bytes below 0x80 (in the order of a little-endian load) folded as
// ASCII letters: to lower case, or else to upper case.
uint64_t FoldAsciiWord(uint64_t w, bool to_lower) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t first = to_lower ? 'A' : 'a', last = to_lower ? 'Z' : 'z';
  // No byte carries into the next: every byte is below 0x80.
  const uint64_t letters = (w + kOnes * (0x80 - first)) & ~(w + kOnes * (0x80 - last - 1)) & (kOnes * 0x80);
  return w ^ (letters >> 2);
}

// A 64-bit hash of a short text with each byte mapped through fold, taken
// eight bytes at a time; lead (kFoldLead) says whether a byte mapped to a
// lead byte. Over a folded copy with the identity it gives the same hash.
// ascii says how fold maps bytes below 0x80, so that eight of them are
// folded at once (kAsciiOther: byte by byte).
template <class Fold>
uint64_t HashMapped(std::string_view text, Fold fold, uint32_t& lead, rtl::AnsiFoldBytes::AsciiFold ascii) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  size_t n = text.size();
  uint32_t seen = 0;
  const bool by_words = ascii != rtl::AnsiFoldBytes::kAsciiOther && std::endian::native == std::endian::little;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word = 0;
    if (by_words) {
      std::memcpy(&word, p, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        word = FoldAsciiWord(word, ascii == rtl::AnsiFoldBytes::kAsciiToLower);
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
        continue;
      }
      word = 0;
    }
    for (unsigned k = 0; k < 8; ++k) {
      const uint32_t v = fold(p[k]);
      seen |= v;
      word |= static_cast<uint64_t>(v & 0xFF) << (8 * k);
    }
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
  }
  uint64_t tail = 0;
  for (unsigned k = 0; k < n; ++k) {
    const uint32_t v = fold(p[k]);
    seen |= v;
    tail |= static_cast<uint64_t>(v & 0xFF) << (8 * k);
  }
  lead = seen & rtl::AnsiFoldBytes::kFoldLead;
  return Mix(h ^ tail);
}

// The hash of the folded identifier: folded byte by byte while hashed when
// it holds no lead byte, else through a folded copy. (Copies of the call's
// own, not thread_local ones, here and below: lookups run on the merge's
// workers, and the Windows toolchain may run a thread_local object's
// destructor after the thread's storage is gone.)
uint64_t HashFolded(std::string_view identifier, const rtl::AnsiFoldBytes& table) {
  uint32_t lead = 0;
  const uint64_t h = HashMapped(identifier, [&](uint8_t b) -> uint32_t { return table.fold[b]; }, lead, table.ascii);
  if (lead == 0) return h;
  std::string folded;
  rtl::AnsiFoldCase(identifier, folded);
  return HashMapped(folded, [](uint8_t b) -> uint32_t { return b; }, lead, rtl::AnsiFoldBytes::kAsciiOther);
}

// Whether two identifiers of the same size are equal once folded.
bool EqualFolded(std::string_view a, std::string_view b, const rtl::AnsiFoldBytes& table) {
  if (a == b) return true;  // the same bytes need no folding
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

// The slot bits that keep entries at most half of the slots.
unsigned SlotBitsFor(size_t entries) {
  unsigned bits = 0;
  while ((size_t{1} << bits) < entries * 2) ++bits;
  return bits;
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
  // The first byte is the used mark, which MarkUsed may write while other
  // threads look up: never read here.
  const auto* b = reinterpret_cast<const uint8_t*>(record);
  const uint32_t packed = static_cast<uint32_t>(b[1]) | static_cast<uint32_t>(b[2]) << 8 | static_cast<uint32_t>(b[3]) << 16;
  if (packed != 0xFFFFFF) return Sizes{kShortHeader, packed & 0xFFF, packed >> 12};
  uint32_t sizes[2];
  std::memcpy(sizes, record + 4, sizeof sizes);
  return Sizes{kLongHeader, sizes[0], sizes[1]};
}

std::string_view TTranslationTable::IdentifierOf(const char* record) {
  const Sizes sizes = SizesOf(record);
  return std::string_view(record + sizes.header, sizes.identifier);
}

size_t TTranslationTable::RecordSize(const char* record) {
  const Sizes sizes = SizesOf(record);
  return RecordBytesOf(sizes.identifier, sizes.text);
}

size_t TTranslationTable::RecordBytes(size_t identifier_size, size_t text_size) {
  if (identifier_size > UINT32_MAX || text_size > UINT32_MAX - 1) throw std::length_error("entry too long");
  return RecordBytesOf(identifier_size, text_size);
}

const char* TTranslationTable::TextOf(const char* record) {
  const Sizes sizes = SizesOf(record);
  return record + sizes.header + sizes.identifier;
}

size_t TTranslationTable::Probe(uint64_t hash, std::string_view identifier) const {
  const uint32_t tag = TagOf(hash);
  const rtl::AnsiFoldBytes& table = rtl::AnsiFoldTable();
  const size_t mask = slot_count_ - 1;
  for (size_t i = hash >> (64 - slot_bits_);; i = (i + 1) & mask) {
    const uint32_t slot = slots_[i];
    if (slot == 0) return i;
    if (slot >> ref_bits_ != tag) continue;
    const std::string_view candidate = IdentifierOf(RecordAt(RefOf(slot)));
    if (candidate.size() == identifier.size() && EqualFolded(candidate, identifier, table)) return i;
  }
}

void TTranslationTable::Rebuild(unsigned slot_bits) {
  size_t refs;  // every reference of the chunks made so far, plus one, fits
  {
    std::lock_guard<std::mutex> lock(place_mutex_);
    refs = next_ref_;
  }
  unsigned ref_bits = kMinRefBits;
  while (refs > (size_t{1} << ref_bits) - 1) ++ref_bits;
  slot_bits = std::max({slot_bits, slot_bits_, kFirstSlotBits});
  if (slot_bits > 31) throw std::length_error("translation table full");
  const size_t count = size_t{1} << slot_bits;
  rtl::LargeBlock block(count * sizeof(uint32_t));  // zero: all slots empty
  slot_block_ = std::move(block);
  slots_ = reinterpret_cast<uint32_t*>(slot_block_.data());
  slot_count_ = count;
  slot_bits_ = slot_bits;
  ref_bits_ = ref_bits;
  // The tags hold too few bits of the hash to place an entry: hash again.
  const rtl::AnsiFoldBytes& table = rtl::AnsiFoldTable();
  const size_t mask = count - 1;
  ForEachRef([&](Ref ref, const char* record) {
    const uint64_t hash = HashFolded(IdentifierOf(record), table);
    size_t i = hash >> (64 - slot_bits);
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = SlotOf(hash, ref);
  });
}

void TTranslationTable::NewChunk(size_t size) {
  size = (size + kMapBytes - 1) & ~(kMapBytes - 1);
  const size_t units = size / 4;
  if (units > kMaxRefs - next_ref_) throw std::length_error("translation table full");
  chunks_.reserve(chunks_.size() + 1);
  if (map_.capacity() == 0) map_.reserve(kMaxRefs / kMapUnits + 1);  // never moved after
  Chunk chunk{rtl::LargeBlock(size), 0, next_ref_};
  const uintptr_t base = reinterpret_cast<uintptr_t>(chunk.bytes.data()) - (static_cast<uintptr_t>(next_ref_) << 2);
  map_.insert(map_.end(), units / kMapUnits, base);
  chunks_.push_back(std::move(chunk));
  next_ref_ += units;
}

TTranslationTable::Placement TTranslationTable::PlaceUnlocked(size_t bytes) {
  if (chunks_.empty() || chunks_.back().used + bytes > chunks_.back().bytes.size()) {
    // Records longer than a chunk get a chunk of their own, at offset 0.
    const size_t grown = kFirstChunkSize << std::min<size_t>(chunks_.size(), kChunkDoublings);
    NewChunk(std::max(grown, bytes));
  }
  Chunk& chunk = chunks_.back();
  const Placement placement{chunk.bytes.data() + chunk.used, static_cast<Ref>(chunk.first + chunk.used / 4)};
  chunk.used += bytes;
  return placement;
}

TTranslationTable::Placement TTranslationTable::Place(size_t bytes) {
  std::lock_guard<std::mutex> lock(place_mutex_);
  return PlaceUnlocked(bytes);
}

size_t TTranslationTable::WriteRecord(char* record, std::string_view identifier, std::string_view text) {
  size_t header = kShortHeader;
  record[0] = 0;  // not used yet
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
  record[header + identifier.size() + text.size()] = '\0';
  return RecordBytesOf(identifier.size(), text.size());
}

TTranslationTable::Ref TTranslationTable::Append(std::string_view identifier, std::string_view text) {
  if (identifier.size() > UINT32_MAX || text.size() > UINT32_MAX - 1) throw std::length_error("entry too long");
  const Placement placement = PlaceUnlocked(RecordBytesOf(identifier.size(), text.size()));
  WriteRecord(placement.bytes, identifier, text);
  return placement.first;
}

void TTranslationTable::Reserve(size_t entries, size_t bytes) {
  // Records are a few bytes longer than their identifier and text.
  const size_t wanted = bytes + entries * (kShortHeader + 4);
  size_t refs;
  {
    std::lock_guard<std::mutex> lock(place_mutex_);
    if (wanted > kFirstChunkSize && (chunks_.empty() || chunks_.back().bytes.size() - chunks_.back().used < wanted))
      NewChunk(wanted);
    refs = next_ref_;
  }
  const unsigned slot_bits = SlotBitsFor(count_ + entries);
  if (slot_bits > slot_bits_ || refs > (size_t{1} << ref_bits_) - 1) Rebuild(slot_bits);
}

bool TTranslationTable::TryAdd(std::string_view identifier, std::string_view text) {
  return TryAddHashed(identifier, HashOf(identifier), text);
}

bool TTranslationTable::TryAddHashed(std::string_view identifier, uint64_t hash, std::string_view text) {
  if ((count_ + 1) * 2 > slot_count_) Rebuild(SlotBitsFor(count_ + 1));
  const size_t slot = Probe(hash, identifier);
  if (slots_[slot] != 0) return false;
  const Ref ref = Append(identifier, text);
  Added(ref, hash, slot, RecordAt(ref));
  return true;
}

bool TTranslationTable::TryAddPlaced(uint32_t ref, uint64_t hash) {
  if ((count_ + 1) * 2 > slot_count_) Rebuild(SlotBitsFor(count_ + 1));
  const char* record = RecordAt(ref);
  const size_t slot = Probe(hash, IdentifierOf(record));
  if (slots_[slot] != 0) return false;
  Added(ref, hash, slot, record);
  return true;
}

void TTranslationTable::Added(Ref ref, uint64_t hash, size_t slot, const char* record) {
  const Ref end = ref + static_cast<Ref>(RecordSize(record) / 4);
  if (!runs_.empty() && runs_.back().end == ref) {
    runs_.back().end = end;
  } else {
    runs_.push_back(Run{ref, end});
  }
  ++count_;
  longest_ = std::max(longest_, IdentifierOf(record).size());
  order_.clear();
  if (ref + size_t{1} > (size_t{1} << ref_bits_) - 1) {
    Rebuild(slot_bits_);  // a new chunk's references need more bits; the new entry is in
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
  const size_t mask = slot_count_ - 1;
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
    l.slot = l.hash >> (64 - slot_bits_);
    Prefetch(slots_ + l.slot);
  }
  // Find the first slot of a matching tag and ask for its entry.
  for (size_t k = 0; k < count; ++k) {
    Lookup& l = lookups[k];
    if (l.slot == kNone) continue;
    const uint32_t tag = TagOf(l.hash);
    for (;; l.slot = (l.slot + 1) & mask) {
      const uint32_t slot = slots_[l.slot];
      if (slot == 0) break;
      if (slot >> ref_bits_ == tag) {
        Prefetch(RecordAt(RefOf(slot)));
        break;
      }
    }
  }
  // Compare, going on past slots whose tag matched by chance.
  for (size_t k = 0; k < count; ++k) {
    Lookup& l = lookups[k];
    if (l.slot == kNone) continue;
    const uint32_t tag = TagOf(l.hash);
    for (size_t i = l.slot;; i = (i + 1) & mask) {
      const uint32_t slot = slots_[i];
      if (slot == 0) break;
      if (slot >> ref_bits_ != tag) continue;
      const char* record = RecordAt(RefOf(slot));
      const std::string_view candidate = IdentifierOf(record);
      if (candidate.size() != l.identifier.size() || !EqualFolded(candidate, l.identifier, table)) continue;
      l.text = candidate.data() + candidate.size();
      l.text_size = SizesOf(record).text;
      l.entry = record;
      break;
    }
  }
}

void TTranslationTable::MarkUsed(const void* const* entries, size_t count) const {
  // The entries lie in this table's arena, where another thread may have
  // read them last: asked for ahead, so that the marks wait on several at
  // once. An entry marked already is not written again.
  constexpr size_t kAhead = 16;
  size_t newly = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
#if defined(__GNUC__)
      __builtin_prefetch(entries[i + kAhead], 1);
#endif
    }
    std::atomic_ref<char> mark(*const_cast<char*>(static_cast<const char*>(entries[i])));
    if (mark.load(std::memory_order_relaxed) == 0 && mark.exchange(1, std::memory_order_relaxed) == 0) ++newly;
  }
  used_count_.fetch_add(newly, std::memory_order_relaxed);
}

const char* TTranslationTable::Find(std::string_view identifier) const {
  Lookup lookup{identifier, nullptr, 0, nullptr, 0, 0};
  FindBatch(&lookup, 1);
  return lookup.text;
}

void TTranslationTable::Order() {
  if (order_.size() == count_) return;
  std::vector<std::pair<std::string, Ref>> keyed;
  keyed.reserve(count_);
  ForEachRef([&](Ref ref, const char* record) { keyed.emplace_back(rtl::AnsiTextSortKey(IdentifierOf(record)), ref); });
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
    return rtl::AnsiCompareText(IdentifierOf(RecordAt(ref)), id) < 0;
  });
  if (it == order_.end() || rtl::AnsiCompareText(IdentifierOf(RecordAt(*it)), identifier) != 0) return -1;
  return static_cast<int>(it - order_.begin());
}

std::string_view TTranslationTable::IdentifierAt(int index) { return IdentifierOf(RecordAt(RefAt(index))); }

const char* TTranslationTable::TextAt(int index) { return TextOf(RecordAt(RefAt(index))); }

void TTranslationTable::Free() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  map_.clear();
  map_.shrink_to_fit();
  next_ref_ = 0;
  runs_.clear();
  runs_.shrink_to_fit();
  slot_block_ = rtl::LargeBlock();
  slots_ = nullptr;
  slot_count_ = 0;
  slot_bits_ = 0;
  ref_bits_ = kMinRefBits;
  order_.clear();
  order_.shrink_to_fit();
  count_ = 0;
  longest_ = 0;
  used_count_.store(0, std::memory_order_relaxed);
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
