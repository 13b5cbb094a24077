// Hashes of short texts: eight bytes taken at a time, with the letter case
// folded on the way for identifiers, so that no folded copy is made.
#include "lintomar/TextHash.h"

#include <bit>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

uint64_t Mix(uint64_t h) {
  h ^= h >> 31;
  h *= 0x7FB5D329728EA185ull;
  h ^= h >> 27;
  h *= 0x81DADEF4BC2DD44Dull;
  h ^= h >> 33;
  return h;
}

// Bytes below 0x80, a word of them, folded as ASCII letters: to lower case,
// or else to upper case.
template <class Word>
Word FoldAsciiBytes(Word w, bool to_lower) {
  constexpr Word kOnes = ~Word{0} / 0xFF;
  const Word first = to_lower ? 'A' : 'a', last = to_lower ? 'Z' : 'z';
  // No byte carries into the next: every byte is below 0x80.
  const Word letters = (w + kOnes * (0x80 - first)) & ~(w + kOnes * (0x80 - last - 1)) & (kOnes * 0x80);
  return w ^ (letters >> 2);
}

// Eight bytes below 0x80 (in the order of a little-endian load) folded so:
// where registers have 32 bits, in two halves, which need no carry between
// them.
uint64_t FoldAsciiWord(uint64_t w, bool to_lower) {
  if constexpr (sizeof(size_t) >= 8) {
    return FoldAsciiBytes<uint64_t>(w, to_lower);
  } else {
    return FoldAsciiBytes<uint32_t>(static_cast<uint32_t>(w), to_lower) |
           uint64_t{FoldAsciiBytes<uint32_t>(static_cast<uint32_t>(w >> 32), to_lower)} << 32;
  }
}

// The state of the hash, eight bytes taken at a time. Where registers have
// 64 bits, one 64-bit state.
struct WideHashState {
  uint64_t h;
  explicit WideHashState(size_t size) : h(0x9E3779B97F4A7C15ull ^ size) {}
  void Add(uint64_t word) {
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
  }
  uint64_t Finish(uint64_t tail) const { return Mix(h ^ tail); }
};

// Where they have 32 bits, a 64-bit multiplication takes three, and one of
// 32 by 32 bits gives all 64 bits of its product: a 32-bit state, eight
// bytes taken with one such multiplication, its halves folded together. The
// 64 bits of the hash come from the state's last mix: its high half gives
// the home slot, its low half the tag, as from the wide state.
struct NarrowHashState {
  uint32_t h;
  explicit NarrowHashState(size_t size) : h(0x9E3779B9u ^ static_cast<uint32_t>(size)) {}
  static uint32_t MulFold(uint32_t a, uint32_t b) {
    const uint64_t product = uint64_t{a} * b;
    return static_cast<uint32_t>(product) ^ static_cast<uint32_t>(product >> 32);
  }
  void Add(uint64_t word) {
    h = MulFold(h ^ static_cast<uint32_t>(word) ^ 0xA0761D65u, static_cast<uint32_t>(word >> 32) ^ 0xE7037ED1u);
  }
  uint64_t Finish(uint64_t tail) const {
    NarrowHashState last = *this;
    last.Add(tail);
    uint32_t x = last.h;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    return uint64_t{x} << 32 | static_cast<uint32_t>(x * 0xC2B2AE35u ^ (x >> 16));
  }
};

using HashState = std::conditional_t<(sizeof(size_t) >= 8), WideHashState, NarrowHashState>;

// A 64-bit hash of a short text with each byte mapped through fold, taken
// eight bytes at a time; lead (kFoldLead) says whether a byte mapped to a
// lead byte. Over a folded copy with the identity it gives the same hash.
// ascii says how fold maps bytes below 0x80, so that eight of them are
// folded at once (kAsciiOther: byte by byte). kAsIs: fold is the identity
// for every byte, and all words are taken as they are.
template <bool kAsIs = false, class Fold>
uint64_t HashMapped(std::string_view text, Fold fold, uint32_t& lead, rtl::AnsiFoldBytes::AsciiFold ascii) {
  HashState state(text.size());
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  size_t n = text.size();
  uint32_t seen = 0;
  const bool by_words = ascii != rtl::AnsiFoldBytes::kAsciiOther && std::endian::native == std::endian::little;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word = 0;
    if (by_words) {
      std::memcpy(&word, p, 8);
      if (kAsIs) {
        state.Add(word);
        continue;
      }
      if ((word & 0x8080808080808080ull) == 0) {
        state.Add(FoldAsciiWord(word, ascii == rtl::AnsiFoldBytes::kAsciiToLower));
        continue;
      }
      word = 0;
    }
    for (unsigned k = 0; k < 8; ++k) {
      const uint32_t v = fold(p[k]);
      seen |= v;
      word |= static_cast<uint64_t>(v & 0xFF) << (8 * k);
    }
    state.Add(word);
  }
  uint64_t tail = 0;
  if (by_words && n > 0) {
    // The last bytes in one word too, from a load of four, two and one.
    uint64_t word = 0;
    unsigned at = 0;
    if (n & 4) {
      uint32_t v;
      std::memcpy(&v, p, 4);
      word = v;
      at = 4;
    }
    if (n & 2) {
      uint16_t v;
      std::memcpy(&v, p + at, 2);
      word |= static_cast<uint64_t>(v) << (8 * at);
      at += 2;
    }
    if (n & 1) word |= static_cast<uint64_t>(p[at]) << (8 * at);
    if (kAsIs) {
      tail = word;
      n = 0;
    } else if ((word & 0x8080808080808080ull) == 0) {
      tail = FoldAsciiWord(word, ascii == rtl::AnsiFoldBytes::kAsciiToLower);
      n = 0;
    }
  }
  for (unsigned k = 0; k < n; ++k) {
    const uint32_t v = fold(p[k]);
    seen |= v;
    tail |= static_cast<uint64_t>(v & 0xFF) << (8 * k);
  }
  lead = seen & rtl::AnsiFoldBytes::kFoldLead;
  return state.Finish(tail);
}

// The hash of the folded identifier: folded byte by byte while hashed when
// it holds no lead byte, else through a folded copy. (Copies of the call's
// own, not thread_local ones, here and below: lookups run on the merge's
// workers, and the Windows toolchain may run a thread_local object's
// destructor after the thread's storage is gone.)
}  // namespace

uint64_t HashFolded(std::string_view identifier, const rtl::AnsiFoldBytes& table) {
  uint32_t lead = 0;
  const uint64_t h = HashMapped(identifier, [&](uint8_t b) -> uint32_t { return table.fold[b]; }, lead, table.ascii);
  if (lead == 0) return h;
  std::string folded;
  rtl::AnsiFoldCase(identifier, folded);
  return HashMapped(folded, [](uint8_t b) -> uint32_t { return b; }, lead, rtl::AnsiFoldBytes::kAsciiOther);
}


uint64_t HashBytes(std::string_view text) {
  uint32_t lead = 0;
  if constexpr (std::endian::native == std::endian::little) {
    return HashMapped<true>(text, [](uint8_t b) -> uint32_t { return b; }, lead, rtl::AnsiFoldBytes::kAsciiToLower);
  } else {
    return HashMapped(text, [](uint8_t b) -> uint32_t { return b; }, lead, rtl::AnsiFoldBytes::kAsciiOther);
  }
}
