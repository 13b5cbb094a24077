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
// memory to set up and a large one few chunks.
constexpr size_t kFirstChunkSize = size_t{256} << 10;
constexpr unsigned kChunkDoublings = 4;  // to 4 MiB
constexpr unsigned kOffsetBits = 20;  // offsets within a chunk, in units of 4 bytes
constexpr size_t kMaxChunks = size_t{1} << (32 - kOffsetBits);
constexpr size_t kHeaderSize = 2 * sizeof(uint32_t);
constexpr unsigned kFirstSlotBits = 10;

// The bytes of a record: header, identifier, text and NUL, kept to a
// multiple of 4 (references count in units of 4 bytes).
size_t RecordBytes(size_t identifier_size, size_t text_size) {
  return (kHeaderSize + identifier_size + text_size + 1 + 3) & ~size_t{3};
}

uint64_t Mix(uint64_t h) {
  h ^= h >> 31;
  h *= 0x7FB5D329728EA185ull;
  h ^= h >> 27;
  h *= 0x81DADEF4BC2DD44Dull;
  h ^= h >> 33;
  return h;
}

// A 64-bit hash of a short text, taken eight bytes at a time.
uint64_t Hash(std::string_view text) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
  const char* p = text.data();
  size_t n = text.size();
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, p, n);
  return Mix(h ^ tail);
}

// The folded identifier of the call in progress, and of a candidate entry.
struct Scratch {
  std::string folded, candidate;
};
Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

}  // namespace

uint32_t TTranslationTable::TagOf(std::string_view folded) { return static_cast<uint32_t>(Hash(folded) >> 32); }

void TTranslationTable::PrefetchSlot(uint32_t tag) const {
#if defined(__GNUC__)
  if (slot_count_ != 0) __builtin_prefetch(slots_ + (tag >> (32 - slot_bits_)));
#else
  (void)tag;
#endif
}

TTranslationTable::TTranslationTable() = default;

TTranslationTable::~TTranslationTable() = default;

const char* TTranslationTable::RecordAt(Ref ref) const {
  return chunks_[ref >> kOffsetBits].bytes.data() + (static_cast<size_t>(ref & ((1u << kOffsetBits) - 1)) << 2);
}

std::string_view TTranslationTable::IdentifierOf(const char* record) {
  uint32_t size;
  std::memcpy(&size, record, sizeof size);
  return std::string_view(record + kHeaderSize, size);
}

size_t TTranslationTable::RecordSize(const char* record) {
  uint32_t sizes[2];
  std::memcpy(sizes, record, sizeof sizes);
  return RecordBytes(sizes[0], sizes[1]);
}

const char* TTranslationTable::TextOf(const char* record) {
  uint32_t size;
  std::memcpy(&size, record, sizeof size);
  return record + kHeaderSize + size;
}

bool TTranslationTable::Matches(Ref ref, std::string_view identifier, std::string_view folded) const {
  const std::string_view candidate = IdentifierOf(RecordAt(ref));
  // Folding keeps the length; the same bytes need no folding.
  if (candidate.size() != identifier.size()) return false;
  if (candidate == identifier) return true;
  std::string& folded_candidate = ThreadScratch().candidate;
  rtl::AnsiFoldCase(candidate, folded_candidate);
  return folded_candidate == folded;
}

size_t TTranslationTable::Probe(uint32_t tag, std::string_view identifier, std::string_view folded) const {
  const size_t mask = slot_count_ - 1;
  for (size_t i = tag >> (32 - slot_bits_);; i = (i + 1) & mask) {
    const uint64_t slot = slots_[i];
    if (slot == 0) return i;
    if (static_cast<uint32_t>(slot >> 32) == tag && Matches(static_cast<Ref>(slot - 1), identifier, folded)) return i;
  }
}

void TTranslationTable::Grow() {
  const unsigned bits = slot_count_ == 0 ? kFirstSlotBits : slot_bits_ + 1;
  if (bits > 31) throw std::length_error("translation table full");
  const size_t count = size_t{1} << bits;
  rtl::LargeBlock block(count * sizeof(uint64_t));  // zero: all slots empty
  auto* grown = reinterpret_cast<uint64_t*>(block.data());
  const size_t mask = count - 1;
  for (size_t k = 0; k < slot_count_; ++k) {
    const uint64_t slot = slots_[k];
    if (slot == 0) continue;
    size_t i = static_cast<uint32_t>(slot >> 32) >> (32 - bits);
    while (grown[i] != 0) i = (i + 1) & mask;
    grown[i] = slot;
  }
  slot_block_ = std::move(block);
  slots_ = grown;
  slot_count_ = count;
  slot_bits_ = bits;
}

TTranslationTable::Ref TTranslationTable::Append(std::string_view identifier, std::string_view text) {
  if (identifier.size() > UINT32_MAX || text.size() > UINT32_MAX - 1) throw std::length_error("entry too long");
  const size_t size = RecordBytes(identifier.size(), text.size());
  if (chunks_.empty() || chunks_.back().used + size > chunks_.back().bytes.size()) {
    // A record longer than a chunk gets a chunk of its own, at offset 0.
    if (chunks_.size() == kMaxChunks) throw std::length_error("translation table full");
    chunks_.reserve(chunks_.size() + 1);
    const size_t grown = kFirstChunkSize << std::min<size_t>(chunks_.size(), kChunkDoublings);
    chunks_.push_back(Chunk{rtl::LargeBlock(std::max(grown, size)), 0});
  }
  Chunk& chunk = chunks_.back();
  char* record = chunk.bytes.data() + chunk.used;
  const uint32_t sizes[2] = {static_cast<uint32_t>(identifier.size()), static_cast<uint32_t>(text.size())};
  std::memcpy(record, sizes, sizeof sizes);
  std::memcpy(record + kHeaderSize, identifier.data(), identifier.size());
  std::memcpy(record + kHeaderSize + identifier.size(), text.data(), text.size());
  record[kHeaderSize + identifier.size() + text.size()] = '\0';
  const Ref ref = static_cast<Ref>((chunks_.size() - 1) << kOffsetBits | chunk.used >> 2);
  chunk.used += size;
  return ref;
}

bool TTranslationTable::TryAdd(std::string_view identifier, std::string_view text) {
  std::string& folded = ThreadScratch().folded;
  rtl::AnsiFoldCase(identifier, folded);
  return TryAddFolded(identifier, folded, TagOf(folded), text);
}

bool TTranslationTable::TryAddFolded(std::string_view identifier, std::string_view folded, uint32_t tag,
                                     std::string_view text) {
  if ((count_ + 1) * 2 > slot_count_) Grow();
  const size_t slot = Probe(tag, identifier, folded);
  if (slots_[slot] != 0) return false;
  const Ref ref = Append(identifier, text);
  slots_[slot] = static_cast<uint64_t>(tag) << 32 | (static_cast<uint64_t>(ref) + 1);
  ++count_;
  longest_ = std::max(longest_, identifier.size());
  order_.clear();
  return true;
}

void TTranslationTable::Add(std::string_view identifier, std::string_view text) {
  if (!TryAdd(identifier, text)) throw ETranslationDuplicate(std::string(identifier));
}

const char* TTranslationTable::Find(std::string_view identifier) const {
  // Folding keeps the length, so a longer identifier is not there; a huge
  // DRC line is then not folded into a copy of its own size.
  if (count_ == 0 || identifier.size() > longest_) return nullptr;
  std::string& folded = ThreadScratch().folded;
  rtl::AnsiFoldCase(identifier, folded);
  const uint64_t slot = slots_[Probe(TagOf(folded), identifier, folded)];
  return slot == 0 ? nullptr : TextOf(RecordAt(static_cast<Ref>(slot - 1)));
}

void TTranslationTable::Order() {
  if (order_.size() == count_) return;
  std::vector<std::pair<std::string, Ref>> keyed;
  keyed.reserve(count_);
  for (size_t c = 0; c < chunks_.size(); ++c) {
    for (size_t offset = 0; offset < chunks_[c].used;) {
      const char* record = chunks_[c].bytes.data() + offset;
      keyed.emplace_back(rtl::AnsiTextSortKey(IdentifierOf(record)), static_cast<Ref>(c << kOffsetBits | offset >> 2));
      offset += RecordSize(record);
    }
  }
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
  slot_block_ = rtl::LargeBlock();
  slots_ = nullptr;
  slot_count_ = 0;
  slot_bits_ = 0;
  order_.clear();
  order_.shrink_to_fit();
  count_ = 0;
  longest_ = 0;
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
