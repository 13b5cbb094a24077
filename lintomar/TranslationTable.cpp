// Order and cost. Observers see the table sorted at all times, but inserting
// each addition into a vector at its place costs O(n) moves, O(n^2) for a
// million identifiers. Additions therefore go to the end of the vector
// (the pending part), with their duplicate test made at once against a hash
// set of sort keys; the first index access, lookup or listing after
// additions sorts the pending part and merges it into the sorted part. Every
// observable result is that of insertion at the place: Count() counts both
// parts, duplicates are refused at the add, and a failed add leaves all
// earlier entries in the table. In a run all additions come before the first
// lookup, so the table is sorted once, in O(n log n).
//
// Comparison. rtl::AnsiTextSortKey gives, once per identifier, a key whose
// byte order and equality are those of rtl::AnsiCompareText; the table
// compares and hashes keys only.
#include "lintomar/TranslationTable.h"

#include <algorithm>
#include <cstring>
#include <functional>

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

// The owned NUL-terminated copy of a text.
std::unique_ptr<char[]> StrNew(std::string_view text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

}  // namespace

size_t TTranslationTable::KeyHash::operator()(uint32_t index) const {
  return std::hash<std::string_view>()(table->entries_[index].key);
}

bool TTranslationTable::KeyEqual::operator()(uint32_t a, uint32_t b) const {
  return table->entries_[a].key == table->entries_[b].key;
}

uint64_t TTranslationTable::HeadOf(const std::string& key) {
  uint64_t head = 0;
  for (size_t i = 0; i < 8; ++i) head = head << 8 | (i < key.size() ? static_cast<uint8_t>(key[i]) : 0u);
  return head;
}

bool TTranslationTable::Less(const Entry& a, const Entry& b) {
  if (a.head != b.head) return a.head < b.head;
  return a.key < b.key;
}

TTranslationTable::TTranslationTable() : key_set_(16, KeyHash{this}, KeyEqual{this}) {}

TTranslationTable::~TTranslationTable() = default;

bool TTranslationTable::TryAdd(std::string_view identifier, std::string_view text) {
  if (!key_set_valid_) RebuildKeySet();
  std::string key = rtl::AnsiTextSortKey(identifier);
  const uint64_t head = HeadOf(key);
  entries_.push_back(Entry{head, std::move(key), std::string(identifier), nullptr});
  const auto index = static_cast<uint32_t>(entries_.size() - 1);
  bool inserted = false;
  try {
    inserted = key_set_.insert(index).second;
  } catch (...) {
    entries_.pop_back();
    throw;
  }
  if (!inserted) {
    entries_.pop_back();
    return false;
  }
  try {
    entries_.back().text = StrNew(text);
  } catch (...) {
    key_set_.erase(index);
    entries_.pop_back();
    throw;
  }
  longest_ = std::max(longest_, identifier.size());
  return true;
}

void TTranslationTable::Add(std::string_view identifier, std::string_view text) {
  if (!TryAdd(identifier, text)) throw ETranslationDuplicate(std::string(identifier));
}

void TTranslationTable::Settle() {
  if (sorted_ == entries_.size()) return;
  const auto middle = entries_.begin() + static_cast<std::ptrdiff_t>(sorted_);
  std::sort(middle, entries_.end(), Less);
  std::inplace_merge(entries_.begin(), middle, entries_.end(), Less);
  sorted_ = entries_.size();
  // The hash set holds indexes, which the sort has moved.
  key_set_.clear();
  key_set_valid_ = false;
}

void TTranslationTable::RebuildKeySet() {
  key_set_.reserve(entries_.size());
  for (uint32_t i = 0; i < entries_.size(); ++i) key_set_.insert(i);
  key_set_valid_ = true;
}

int TTranslationTable::IndexOf(std::string_view identifier) {
  if (identifier.size() > longest_) return -1;
  Settle();
  Entry probe{0, rtl::AnsiTextSortKey(identifier), std::string(), nullptr};
  probe.head = HeadOf(probe.key);
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), probe, Less);
  if (it == entries_.end() || it->head != probe.head || it->key != probe.key) return -1;
  return static_cast<int>(it - entries_.begin());
}

const std::string& TTranslationTable::IdentifierAt(int index) {
  Settle();
  return entries_.at(static_cast<size_t>(index)).identifier;
}

const char* TTranslationTable::TextAt(int index) {
  Settle();
  return entries_.at(static_cast<size_t>(index)).text.get();
}

void TTranslationTable::Free() {
  for (auto& entry : entries_) entry.text.reset();
  entries_.clear();
  entries_.shrink_to_fit();
  sorted_ = 0;
  key_set_.clear();
  key_set_valid_ = true;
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
