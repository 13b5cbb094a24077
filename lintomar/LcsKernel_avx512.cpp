// lintomar/LcsKernel_avx512.cpp: the lanes in 512-bit registers, eight
// candidates at once, for queries of up to two words whose characters are at
// most 31 different ones, all among the 254 most frequent of the candidates.
// Compiled for processors with these registers (and their byte permutes);
// run only on such, as lcs::Measure asks the processor. Nothing here is
// shared with code that may run on another processor: no template or
// inline function of a header is instantiated.
//
// The characters of the query are numbered 1 to 31 (0 for any other), and
// their match masks are held in registers, 32 to a table, so that a lane's
// mask is a permute, not a load. Every 16 steps each lane's next 16
// characters are loaded (bytes, in two gathers), renumbered for the query by
// a byte permute over all 256 numbers, and cut at the candidate's end; the
// steps then shift them down a byte at a time.
#include <immintrin.h>

#include "lintomar/LcsKernel.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"  // (the compiler's own intrinsics)
#endif

namespace lcs {

namespace {

constexpr unsigned kLanes = 8;
constexpr unsigned kMostLetters = 31;
// Lanes go kStride steps between looks, 8 a load.
constexpr unsigned kChunks = kStride / 8;

// The zeros among the first k bits of lane l (k <= W * 64).
template <unsigned W>
uint32_t ZerosBelow(const uint64_t (&vs)[W][kLanes], unsigned l, uint32_t k) {
  uint32_t ones = 0;
  for (unsigned w = 0; w < W && 64 * w < k; ++w) {
    const uint32_t bits = k - 64 * w;
    const uint64_t low = bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    ones += static_cast<uint32_t>(__builtin_popcountll(vs[w][l] & low));
  }
  return k - ones;
}

template <unsigned W>
void MeasureIn(const TQuery& q, TFeed& feed, const uint8_t (&local)[256]) {
  // The masks by the query's numbers: table[w][0..3] the 32 of word w.
  alignas(64) uint64_t flat[W][32] = {};
  for (unsigned d = 0; d < 256; ++d) {
    if (local[d] == 0) continue;
    for (unsigned w = 0; w < W; ++w) flat[w][local[d]] = q.masks[static_cast<uint64_t>(d) * W + w];
  }
  __m512i table[W][4];
  for (unsigned w = 0; w < W; ++w)
    for (unsigned k = 0; k < 4; ++k) table[w][k] = _mm512_load_si512(flat[w] + 8 * k);
  __m512i renumber[4];
  for (unsigned k = 0; k < 4; ++k) renumber[k] = _mm512_loadu_si512(local + 64 * k);

  alignas(64) uint64_t at[kLanes], left[kLanes], vs[W][kLanes];
  uint32_t length[kLanes], needed[kLanes], tag[kLanes];
  unsigned busy = 0;  // a bit for each lane with a candidate
  bool more = true;
  // Lane l takes the next candidate that can reach what it needs.
  unsigned changed = 0;  // lanes whose candidate fill changed
  auto fill = [&](unsigned l) {
    busy &= ~(1u << l);
    changed |= 1u << l;
    left[l] = 0;
    at[l] = 0;
    TFeed::Item item;
    while (more && (more = feed.Next(item))) {
      const uint32_t need = feed.Needed(item.tag);
      if (item.length < need) continue;  // no common subsequence is longer
      at[l] = item.start;
      left[l] = length[l] = item.length;
      needed[l] = need;
      tag[l] = item.tag;
      for (unsigned w = 0; w < W; ++w) vs[w][l] = ~uint64_t{0};
      busy |= 1u << l;
      return;
    }
  };
  for (unsigned l = 0; l < kLanes; ++l) fill(l);
  changed = 0;
  __m512i v[W];
  for (unsigned w = 0; w < W; ++w) v[w] = _mm512_load_si512(vs[w]);
  const __m512i ones = _mm512_set1_epi64(-1), sixteen = _mm512_set1_epi64(16);
  const uint32_t n = q.n;
  while (busy != 0) {
    // The next 16 characters of each lane, those past its candidate's end
    // cut (a lane without a candidate gets none). Loaded a lane at a time:
    // the processor's gathers are slower.
    uint64_t chunk[kChunks][kLanes];
    for (unsigned l = 0; l < kLanes; ++l) {
      const uint64_t rest = busy >> l & 1u ? left[l] : 0;
      for (unsigned c = 0; c < kChunks; ++c) {
        uint64_t eight = 0;
        if (rest > 8 * c) {
          __builtin_memcpy(&eight, q.bytes + at[l] + 8 * c, 8);
          if (rest < 8 * c + 8) eight &= (uint64_t{1} << 8 * (rest - 8 * c)) - 1;
        }
        chunk[c][l] = eight;
      }
    }
    __m512i next[kChunks];
    for (unsigned c = 0; c < kChunks; ++c)
      next[c] = _mm512_set_epi64(static_cast<long long>(chunk[c][7]), static_cast<long long>(chunk[c][6]),
                                 static_cast<long long>(chunk[c][5]), static_cast<long long>(chunk[c][4]),
                                 static_cast<long long>(chunk[c][3]), static_cast<long long>(chunk[c][2]),
                                 static_cast<long long>(chunk[c][1]), static_cast<long long>(chunk[c][0]));
    for (unsigned c = 0; c < kChunks; ++c) {
      __m512i chars = next[c];
      const __mmask64 high = _mm512_movepi8_mask(chars);
      chars = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(renumber[0], chars, renumber[1]),
                                     _mm512_permutex2var_epi8(renumber[2], chars, renumber[3]));
      for (unsigned step = 0; step < 8; ++step) {
        const __mmask8 upper = _mm512_test_epi64_mask(chars, sixteen);
        __mmask8 carry = 0;
        for (unsigned w = 0; w < W; ++w) {
          const __m512i x = _mm512_mask_blend_epi64(upper, _mm512_permutex2var_epi64(table[w][0], chars, table[w][1]),
                                                    _mm512_permutex2var_epi64(table[w][2], chars, table[w][3]));
          const __m512i u = _mm512_and_si512(v[w], x);
          __m512i s = _mm512_add_epi64(v[w], u);
          __mmask8 out = _mm512_cmplt_epu64_mask(s, u);
          if (w > 0) {
            s = _mm512_mask_sub_epi64(s, carry, s, ones);  // + 1 where the word below carried
            out = static_cast<__mmask8>(out | (carry & _mm512_cmpeq_epu64_mask(s, _mm512_setzero_si512())));
          }
          v[w] = _mm512_or_si512(s, _mm512_andnot_si512(x, v[w]));
          carry = out;
        }
        chars = _mm512_srli_epi64(chars, 8);
      }
    }
    unsigned ended = 0;
    for (unsigned l = 0; l < kLanes; ++l) {
      if ((busy >> l & 1u) == 0) continue;
      at[l] += 8 * kChunks;
      left[l] -= left[l] < 8 * kChunks ? left[l] : 8 * kChunks;
      if (left[l] == 0) ended |= 1u << l;
    }

    // Each lane looked at: as in the general registers' lanes.
    for (unsigned w = 0; w < W; ++w) _mm512_store_si512(vs[w], v[w]);
    bool raised = false;
    for (unsigned l = 0; l < kLanes; ++l) {
      if ((ended >> l & 1u) == 0) continue;
      const uint32_t common = ZerosBelow<W>(vs, l, n);
      if (common >= needed[l]) raised = feed.Done(tag[l], common) || raised;
      fill(l);
    }
    for (unsigned l = 0; l < kLanes; ++l) {
      if ((busy >> l & 1u) == 0) continue;
      if (raised) needed[l] = feed.Needed(tag[l]);
      const uint32_t rest = static_cast<uint32_t>(left[l]);
      const uint32_t j = length[l] - rest;
      if (j == 0) continue;  // (taken just now)
      const int64_t k = int64_t{n} - length[l] + j;
      const uint32_t zeros = k <= 0 ? 0 : ZerosBelow<W>(vs, l, k < n ? static_cast<uint32_t>(k) : n);
      if (zeros + rest < needed[l]) fill(l);
    }
    // (v of the lanes that took another candidate set in the registers
    // themselves: loading what was just stored a lane at a time would wait
    // for the stores)
    if (changed != 0) {
      for (unsigned w = 0; w < W; ++w) v[w] = _mm512_mask_mov_epi64(v[w], static_cast<__mmask8>(changed), ones);
      changed = 0;
    }
  }
}

}  // namespace

bool MeasureInAvx512(const TQuery& q, TFeed& feed) {
  if (q.words > 2) return false;
  // The query's characters numbered 1 on, in the order met.
  alignas(64) uint8_t local[256] = {};
  unsigned letters = 0;
  for (uint32_t i = 0; i < q.n; ++i) {
    const uint16_t d = q.text[i];
    if (d == 0) continue;  // (no candidate holds it)
    if (d >= kByteEscape) return false;
    if (local[d] == 0) {
      if (letters == kMostLetters) return false;
      local[d] = static_cast<uint8_t>(++letters);
    }
  }
  if (q.words == 1)
    MeasureIn<1>(q, feed, local);
  else
    MeasureIn<2>(q, feed, local);
  return true;
}

}  // namespace lcs
