// The similarity search of the suggestions. Each text is read as characters
// of the ANSI code page, each character given a small number; the
// candidates are grouped by their length in characters. A query visits the
// lengths in the order of the best similarity a candidate of that length
// could have (2 * min(n, m) / (n + m)), as long as a length can reach the
// best found so far, and bounds every candidate there by the counts of its
// characters (sorted into 64 buckets). The candidates that the bound leaves
// get, in the order of the bound, the highest first, the exact length of
// their longest common subsequence from the bit-parallel algorithm (one bit
// a character of the query, 64 to a word; several candidates side by side,
// see LcsKernel.h), each left as soon as it cannot beat the best. Every skip is by a bound that no candidate exceeds, so the
// result is the exact best.
#include "lintomar/SimilarOriginals.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lintomar/LcsKernel.h"

namespace {

constexpr unsigned kBuckets = 64;

// A character's code: the byte, or for a lead byte and the byte after it the
// two bytes as one number (a lead byte is never 0, so a pair's number is at
// least 256 and differs from every single byte's).
template <class Each>
void ForEachCharacter(std::string_view text, const rtl::LeadByteTable& lead, Each each) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  for (size_t i = 0; i < size; ++i) {
    unsigned code = bytes[i];
    if (lead.lead[code] && i + 1 < size) code = code << 8 | bytes[++i];
    each(static_cast<uint16_t>(code));
  }
}

// Whether identifier a comes before b: bytes unsigned, ASCII capitals as
// small letters.
bool FoldedLess(std::string_view a, std::string_view b) {
  const size_t size = std::min(a.size(), b.size());
  for (size_t i = 0; i < size; ++i) {
    unsigned x = static_cast<unsigned char>(a[i]);
    unsigned y = static_cast<unsigned char>(b[i]);
    if (x - 'A' < 26u) x += 'a' - 'A';
    if (y - 'A' < 26u) y += 'a' - 'A';
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// The sum over the buckets of the smaller of the two counts: no common
// subsequence holds more characters.
unsigned CountBound(const uint8_t* a, const uint8_t* b) {
#if defined(__SSE2__)
  __m128i sum = _mm_setzero_si128();
  for (unsigned k = 0; k < kBuckets; k += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    sum = _mm_add_epi64(sum, _mm_sad_epu8(_mm_min_epu8(x, y), _mm_setzero_si128()));
  }
  return static_cast<unsigned>(_mm_cvtsi128_si32(sum) + _mm_cvtsi128_si32(_mm_srli_si128(sum, 8)));
#else
  unsigned sum = 0;
  for (unsigned k = 0; k < kBuckets; ++k) sum += std::min(a[k], b[k]);
  return sum;
#endif
}

// The bits set in x (the processors of the 32-bit and the basic 64-bit
// builds have no instruction for it, and the library's function costs a
// call).
inline uint32_t Ones(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<uint32_t>((x * 0x0101010101010101ull) >> 56);
}

}  // namespace

bool TSimilarity::Similar() const { return total != 0 && 10ull * common >= 3ull * total; }

unsigned TSimilarity::Percent() const {
  return total == 0 ? 0 : static_cast<unsigned>(200ull * common / total);
}

TSimilarity Similarity(std::string_view a, std::string_view b, const rtl::LeadByteTable& lead) {
  std::vector<uint16_t> x, y;
  ForEachCharacter(a, lead, [&](uint16_t c) { x.push_back(c); });
  ForEachCharacter(b, lead, [&](uint16_t c) { y.push_back(c); });
  // The classic table, a row at a time.
  std::vector<uint32_t> row(y.size() + 1, 0);
  for (const uint16_t c : x) {
    uint32_t diagonal = 0;
    for (size_t j = 0; j < y.size(); ++j) {
      const uint32_t above = row[j + 1];
      row[j + 1] = c == y[j] ? diagonal + 1 : std::max(above, row[j]);
      diagonal = above;
    }
  }
  TSimilarity s;
  s.common = row.back();
  s.total = static_cast<uint32_t>(x.size() + y.size());
  return s;
}

struct TSimilarOriginals::Impl {
  rtl::LeadByteTable lead;
  struct Added {
    std::string_view original, identifier;
    uint32_t candidate;
  };
  std::vector<Added> added;

  // Characters of the candidates by code: dense[c] is c's number among the
  // candidates' characters (from 1; 0 for a character none of them holds),
  // bucket_of[d] the count bucket of number d. The 63 most frequent
  // characters have a bucket each, the others share the last.
  std::vector<uint16_t> dense;
  std::vector<uint8_t> bucket_of;
  uint32_t characters = 0;  // numbers in use, 0 included

  // The candidates in the order of their length, and of the tie rule within
  // a length: slots first[m] to first[m + 1] have m characters.
  std::vector<uint32_t> first;
  std::vector<uint32_t> rank;     // place in the tie order
  std::vector<uint32_t> number;   // the caller's number
  std::vector<uint32_t> start;    // of the slot's characters in codes
  std::vector<uint16_t> codes;    // the slots' characters, as numbers
  std::vector<uint8_t> bytes;     // the same, lcs::kByteEscape for the rarer
  std::vector<uint8_t> counts;    // kBuckets counts a slot, at most 255
  // (a slot with a larger count has 255 in every bucket: its bound is then
  // the query's length)

  Match Find(std::string_view text) const;
};

TSimilarOriginals::TSimilarOriginals(const rtl::LeadByteTable& lead) : impl_(new Impl) { impl_->lead = lead; }

TSimilarOriginals::~TSimilarOriginals() { delete impl_; }

void TSimilarOriginals::Add(std::string_view original, std::string_view identifier, uint32_t candidate) {
  impl_->added.push_back({original, identifier, candidate});
}

void TSimilarOriginals::Build() {
  Impl& m = *impl_;
  const size_t n = m.added.size();
  // The characters, numbered in the order met; their frequencies.
  m.dense.assign(65536, 0);
  std::vector<uint64_t> frequency(1, 0);
  std::vector<uint32_t> length(n, 0);
  for (size_t i = 0; i < n; ++i) {
    ForEachCharacter(m.added[i].original, m.lead, [&](uint16_t c) {
      if (m.dense[c] == 0) {
        m.dense[c] = static_cast<uint16_t>(frequency.size());
        frequency.push_back(0);
      }
      ++frequency[m.dense[c]];
      ++length[i];
    });
  }
  m.characters = static_cast<uint32_t>(frequency.size());
  std::vector<uint32_t> by_frequency(m.characters - 1);
  std::iota(by_frequency.begin(), by_frequency.end(), 1u);
  std::stable_sort(by_frequency.begin(), by_frequency.end(),
                   [&](uint32_t a, uint32_t b) { return frequency[a] > frequency[b]; });
  // Renumbered by frequency, the most frequent 1: the lanes that hold a
  // character in a byte take the 254 most frequent.
  {
    std::vector<uint16_t> renumbered(m.characters, 0);
    for (size_t k = 0; k < by_frequency.size(); ++k) renumbered[by_frequency[k]] = static_cast<uint16_t>(k + 1);
    for (uint16_t& d : m.dense) d = renumbered[d];
  }
  m.bucket_of.assign(m.characters, kBuckets - 1);
  for (size_t k = 0; k < by_frequency.size() && k + 1 < kBuckets; ++k) m.bucket_of[k + 1] = static_cast<uint8_t>(k);

  // The tie order: identifiers folded, then the order added.
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const std::string_view x = m.added[a].identifier, y = m.added[b].identifier;
    return FoldedLess(x, y) || (!FoldedLess(y, x) && a < b);
  });
  std::vector<uint32_t> place(n);
  for (uint32_t k = 0; k < n; ++k) place[order[k]] = k;
  // Then by length, each length in the tie order: slots first[m] on.
  uint32_t longest = 0;
  for (size_t i = 0; i < n; ++i) longest = std::max(longest, length[i]);
  m.first.assign(longest + 2, 0);
  for (size_t i = 0; i < n; ++i) ++m.first[length[i] + 1];
  for (size_t k = 1; k < m.first.size(); ++k) m.first[k] += m.first[k - 1];
  {
    std::vector<uint32_t> by_length(n);
    std::vector<uint32_t> next(m.first.begin(), m.first.end() - 1);
    for (const uint32_t i : order) by_length[next[length[i]]++] = i;
    order.swap(by_length);
  }

  m.rank.resize(n);
  m.number.resize(n);
  m.start.resize(n);
  m.counts.assign(n * kBuckets, 0);
  m.codes.clear();
  m.codes.reserve(std::accumulate(length.begin(), length.end(), size_t{lcs::kStride}));
  m.bytes.clear();
  m.bytes.reserve(m.codes.capacity());
  for (uint32_t slot = 0; slot < n; ++slot) {
    const uint32_t i = order[slot];
    m.rank[slot] = place[i];
    m.number[slot] = m.added[i].candidate;
    m.start[slot] = static_cast<uint32_t>(m.codes.size());
    unsigned count[kBuckets] = {};
    ForEachCharacter(m.added[i].original, m.lead, [&](uint16_t c) {
      const uint16_t d = m.dense[c];
      m.codes.push_back(d);
      m.bytes.push_back(static_cast<uint8_t>(d < lcs::kByteEscape ? d : lcs::kByteEscape));
      ++count[m.bucket_of[d]];
    });
    const bool large = std::any_of(count, count + kBuckets, [](unsigned c) { return c > 255; });
    for (unsigned k = 0; k < kBuckets; ++k) m.counts[slot * kBuckets + k] = static_cast<uint8_t>(large ? 255 : count[k]);
  }
  // (read past the last slot's end by the lanes)
  m.codes.resize(m.codes.size() + lcs::kStride, 0);
  m.bytes.resize(m.bytes.size() + lcs::kStride, 0);
  m.added.clear();
  m.added.shrink_to_fit();
}

TSimilarOriginals::Match TSimilarOriginals::FindBest(std::string_view text) const { return impl_->Find(text); }

TSimilarOriginals::Match TSimilarOriginals::Impl::Find(std::string_view text) const {
  Match best;
  // The query's characters as the candidates' numbers (0: none has it).
  std::vector<uint16_t> query;
  query.reserve(text.size());
  ForEachCharacter(text, lead, [&](uint16_t c) { query.push_back(dense.empty() ? 0 : dense[c]); });
  const uint32_t n = static_cast<uint32_t>(query.size());
  if (n == 0 || first.size() < 2) return best;

  // Match masks: bit i of word w of mask[d] tells whether character 64w + i
  // of the query is number d.
  const uint32_t words = (n + 63) / 64;
  std::vector<uint64_t> mask(static_cast<size_t>(characters) * words, 0);
  unsigned count[kBuckets] = {};
  for (uint32_t i = 0; i < n; ++i) {
    const uint16_t d = query[i];
    if (d == 0) continue;  // matches no candidate's character
    mask[static_cast<size_t>(d) * words + i / 64] |= uint64_t{1} << (i % 64);
    ++count[bucket_of[d]];
  }
  // A count above 255 would not be bounded by the candidates' counts of at
  // most 255: such a query is not filtered by counts.
  const bool filter = std::none_of(count, count + kBuckets, [](unsigned c) { return c > 255; });
  alignas(16) uint8_t counts_of_query[kBuckets];
  for (unsigned k = 0; k < kBuckets; ++k) counts_of_query[k] = static_cast<uint8_t>(std::min(count[k], 255u));

  // Whether a candidate of total length t, holding common characters in
  // common with the query, and of tie place r, comes before the best so far.
  uint32_t best_rank = 0;
  auto better = [&](uint64_t common, uint64_t t, uint32_t r) {
    if (!best.found) return 10 * common >= 3 * t;
    const uint64_t left = common * best.similarity.total, right = uint64_t{best.similarity.common} * t;
    return left > right || (left == right && r < best_rank);
  };
  // Whether a candidate of total t could at best tie (any tie place).
  auto reaches = [&](uint64_t common, uint64_t t) {
    if (!best.found) return 10 * common >= 3 * t;
    return common * best.similarity.total >= uint64_t{best.similarity.common} * t;
  };
  auto take = [&](uint32_t slot, uint32_t common, uint64_t t) {
    best.found = true;
    best.candidate = number[slot];
    best.similarity.common = common;
    best.similarity.total = static_cast<uint32_t>(t);
    best_rank = rank[slot];
  };

  // The length of the longest common subsequence of the query and a slot's
  // m characters, or less when the slot cannot come before the best (then
  // the slot is left as soon as that shows): after j characters of the slot,
  // the zeros among the first k = n - m + j bits of v are the common
  // subsequence of the query's first k characters and the slot's first j,
  // and the rest of each holds at most m - j more.
  std::vector<uint64_t> v(words);
  auto lcs = [&](uint32_t slot, uint32_t m, uint64_t t) -> uint32_t {
    const uint16_t* b = codes.data() + start[slot];
    const uint32_t r = rank[slot];
    if (words == 1) {
      // The usual text: a single word, in a register.
      uint64_t v1 = ~uint64_t{0};
      const uint64_t* x = mask.data();
      for (uint32_t j = 0; j < m; ++j) {
        const uint64_t xj = x[b[j]];
        v1 = (v1 + (v1 & xj)) | (v1 & ~xj);
        if ((j & 15) == 15 && j + 1 < m) {
          const int64_t k = std::min<int64_t>(int64_t{n} - m + j + 1, n);
          uint32_t zeros = 0;
          if (k > 0) {
            const uint64_t low = k == 64 ? ~uint64_t{0} : (uint64_t{1} << k) - 1;
            zeros = static_cast<uint32_t>(k) - Ones((v1 & low));
          }
          if (!better(zeros + (m - j - 1), t, r)) return 0;
        }
      }
      const uint64_t low = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
      return n - Ones((v1 & low));
    }
    std::fill(v.begin(), v.end(), ~uint64_t{0});
    for (uint32_t j = 0; j < m; ++j) {
      const uint64_t* x = mask.data() + static_cast<size_t>(b[j]) * words;
      uint64_t carry = 0;
      for (uint32_t w = 0; w < words; ++w) {
        const uint64_t vw = v[w];
        const uint64_t u = vw & x[w];
        const uint64_t sum = vw + carry;
        const uint64_t c1 = sum < carry;
        const uint64_t s = sum + u;
        carry = c1 | (s < u);
        v[w] = s | (vw & ~x[w]);
      }
      if ((j & 15) == 15 && j + 1 < m) {
        const int64_t k = std::min<int64_t>(int64_t{n} - m + j + 1, n);
        uint32_t zeros = 0;
        if (k > 0) {
          const uint32_t full = static_cast<uint32_t>(k / 64), rest = static_cast<uint32_t>(k % 64);
          uint32_t ones = 0;
          for (uint32_t w = 0; w < full; ++w) ones += Ones((v[w]));
          if (rest != 0) ones += Ones((v[full] & ((uint64_t{1} << rest) - 1)));
          zeros = static_cast<uint32_t>(k) - ones;
        }
        if (!better(zeros + (m - j - 1), t, r)) return 0;
      }
    }
    uint32_t ones = 0;
    for (uint32_t w = 0; w + 1 < words; ++w) ones += Ones((v[w]));
    const uint32_t top = n - 64 * (words - 1);
    const uint64_t low = top == 64 ? ~uint64_t{0} : (uint64_t{1} << top) - 1;
    ones += Ones((v[words - 1] & low));
    return n - ones;
  };

  // First pass, over the lengths in the order of their bound, the best
  // first, as long as a length can reach the best found so far: the bound
  // of every slot, and the slots that can reach the best kept; the slot of
  // each length with the highest bound is tried at once, so that the best
  // found so far soon keeps out most slots.
  struct Survivor {
    uint32_t bound, slot, m;
  };
  std::vector<Survivor> survivors;
  const uint32_t longest = static_cast<uint32_t>(first.size() - 2);
  // (Lengths beyond the longest candidate's hold none.)
  int64_t up = n, down = std::min<int64_t>(int64_t{n} - 1, longest);
  bool up_open = up <= longest, down_open = down >= 0;
  while (up_open || down_open) {
    uint32_t m;
    if (up_open && down_open) {
      // n / (n + up) against down / (n + down)
      m = uint64_t{n} * (n + down) >= static_cast<uint64_t>(down) * (n + up) ? static_cast<uint32_t>(up)
                                                                               : static_cast<uint32_t>(down);
    } else {
      m = up_open ? static_cast<uint32_t>(up) : static_cast<uint32_t>(down);
    }
    const uint64_t t = uint64_t{n} + m;
    const uint32_t most = std::min(n, m);
    if (!reaches(most, t)) {
      // Farther lengths in the same direction have smaller bounds.
      if (m >= n) up_open = false; else down_open = false;
      continue;
    }
    if (m >= n) {
      up_open = ++up <= longest;
    } else {
      down_open = --down >= 0;
    }
    const uint32_t begin = first[m], end = first[m + 1];
    size_t top = survivors.size();
    for (uint32_t slot = begin; slot < end; ++slot) {
      const uint32_t bound = filter ? std::min(most, CountBound(counts_of_query, counts.data() + size_t{slot} * kBuckets)) : most;
      if (!reaches(bound, t)) continue;
      survivors.push_back({bound, slot, m});
      if (survivors[top].bound < bound) top = survivors.size() - 1;
    }
    if (top < survivors.size() && better(survivors[top].bound, t, rank[survivors[top].slot])) {
      const uint32_t common = lcs(survivors[top].slot, m, t);
      if (better(common, t, rank[survivors[top].slot])) take(survivors[top].slot, common, t);
    }
  }

  // Then the slots kept, in the order of the bound's fraction, in steps of
  // 1/kSteps, the highest first, each as long as it can beat the best.
  constexpr uint32_t kSteps = 4096;
  // The step of a bound: 0 holds the fractions of 1/2 (the most there are,
  // as common <= total / 2), higher steps lower ones.
  auto step_of = [&](const Survivor& s) {
    return kSteps / 2 - static_cast<uint32_t>(uint64_t{s.bound} * kSteps / (uint64_t{n} + s.m));
  };
  std::vector<uint32_t> step_end(kSteps / 2 + 2, 0);
  for (const Survivor& s : survivors) ++step_end[step_of(s) + 1];
  for (uint32_t k = 1; k < step_end.size(); ++k) step_end[k] += step_end[k - 1];
  std::vector<Survivor> ordered(survivors.size());
  for (const Survivor& s : survivors) ordered[step_end[step_of(s)]++] = s;
  // (step_end[k] is now the end of step k)
  // A query of up to lcs::kMostWords words: the slots stream through the
  // lanes of lcs::Measure, each lane taking the next slot that can beat the
  // best as soon as it is free.
  if (words <= lcs::kMostWords) {
    struct Feed final : lcs::TFeed {
      const Impl& self;
      const std::vector<Survivor>& ordered;
      const std::vector<uint32_t>& step_end;
      const Match& best;
      const uint32_t& best_rank;
      decltype(better)& better_than_best;
      decltype(take)& take_it;
      uint32_t n;
      size_t at = 0;
      uint32_t k = 0;
      Feed(const Impl& s, const std::vector<Survivor>& o, const std::vector<uint32_t>& e, const Match& b,
           const uint32_t& r, decltype(better)& bt, decltype(take)& tk, uint32_t size)
          : self(s), ordered(o), step_end(e), best(b), best_rank(r), better_than_best(bt), take_it(tk), n(size) {}
      bool Next(Item& item) override {
        for (; at < ordered.size(); ++at) {
          while (at >= step_end[k]) ++k;
          // (as below: no slot of step k or after can reach the best)
          if (best.found && uint64_t{best.similarity.common} * kSteps >= uint64_t{kSteps / 2 - k + 1} * best.similarity.total) {
            at = ordered.size();
            return false;
          }
          // (the characters of slots a few places on are asked for from
          // memory now, so that they are there when their turn comes)
          if (at + 16 < ordered.size()) __builtin_prefetch(self.codes.data() + self.start[ordered[at + 16].slot]);
          const Survivor& s = ordered[at];
          if (!better_than_best(s.bound, uint64_t{n} + s.m, self.rank[s.slot])) continue;
          item.start = self.start[s.slot];
          item.length = s.m;
          item.tag = static_cast<uint32_t>(at++);
          return true;
        }
        return false;
      }
      // The least common length that comes before the best: by the bound of
      // 0.6 while there is none, else by the best's fraction, a tie counting
      // when the slot's tie place comes first.
      uint32_t Needed(uint32_t tag) const override {
        const Survivor& s = ordered[tag];
        const uint64_t t = uint64_t{n} + s.m;
        if (!best.found) return static_cast<uint32_t>((3 * t + 9) / 10);
        const uint64_t product = uint64_t{best.similarity.common} * t;
        const uint64_t whole = product / best.similarity.total;
        const bool tie_wins = product % best.similarity.total == 0 && self.rank[s.slot] < best_rank;
        return static_cast<uint32_t>(tie_wins ? whole : whole + 1);
      }
      bool Done(uint32_t tag, uint32_t common) override {
        const Survivor& s = ordered[tag];
        const uint64_t t = uint64_t{n} + s.m;
        if (!better_than_best(common, t, self.rank[s.slot])) return false;
        take_it(s.slot, common, t);
        return true;
      }
    };
    Feed feed(*this, ordered, step_end, best, best_rank, better, take, n);
    lcs::TQuery q;
    q.masks = mask.data();
    q.words = words;
    q.n = n;
    q.codes = codes.data();
    q.bytes = bytes.data();
    q.text = query.data();
    lcs::Measure(q, feed);
    return best;
  }
  // Else (a query of many words) one slot after another.
  uint32_t k = 0;
  for (size_t at = 0; at < ordered.size(); ++at) {
    // The characters of slots a few places on are asked for from memory
    // now, so that they are there when their turn comes.
    if (at + 16 < ordered.size()) __builtin_prefetch(codes.data() + start[ordered[at + 16].slot]);
    while (at >= step_end[k]) ++k;
    // The fractions of step k are below (kSteps / 2 - k + 1) / kSteps: none
    // of them, nor of the steps after it, can reach a best of that much.
    if (best.found && uint64_t{best.similarity.common} * kSteps >= uint64_t{kSteps / 2 - k + 1} * best.similarity.total) break;
    const Survivor& s = ordered[at];
    const uint64_t t = uint64_t{n} + s.m;
    if (!better(s.bound, t, rank[s.slot])) continue;
    const uint32_t common = lcs(s.slot, s.m, t);
    if (better(common, t, rank[s.slot])) take(s.slot, common, t);
  }
  return best;
}
