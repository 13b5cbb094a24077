// lintomar/LcsKernel.cpp
//
// Each lane holds a candidate: where its next character is, how many are
// left, and its words of v. A step reads each lane's next character, its
// match mask x, and applies
//   u = v & x;  v = (v + u) | (v & ~x)
// over the words, the carry of each addition taken into the next word. The
// lanes go kStride steps at a time; a lane past its candidate's end reads
// number 0 instead of what follows, which leaves v as it is. After each
// stretch the lanes are looked at one by one: a candidate that ended is
// reported, one that can no longer reach what it needs is left, and either
// lane takes the next candidate.
#include "lintomar/LcsKernel.h"

#include <atomic>
#include <cstddef>

namespace lcs {

namespace {

// The bits set in x (the processors of the 32-bit and the basic 64-bit
// builds have no instruction for it).
inline uint32_t Ones(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<uint32_t>((x * 0x0101010101010101ull) >> 56);
}

// The zeros among the first k bits of v (k <= W * 64).
template <uint32_t W>
uint32_t ZerosBelow(const uint64_t* v, uint32_t k) {
  uint32_t ones = 0;
  for (uint32_t w = 0; w < W && 64 * w < k; ++w) {
    const uint32_t bits = k - 64 * w;
    ones += Ones(bits >= 64 ? v[w] : v[w] & ((uint64_t{1} << bits) - 1));
  }
  return k - ones;
}

constexpr unsigned kLanes = 4;

template <uint32_t W>
void MeasureIn(const TQuery& q, TFeed& feed) {
  constexpr unsigned L = kLanes;
  const uint16_t* at[L];
  uint32_t left[L], length[L], needed[L], tag[L];
  uint64_t v[L][W];
  bool busy[L];
  bool more = true;
  // Lane l takes the next candidate that can reach what it needs.
  auto fill = [&](unsigned l) {
    busy[l] = false;
    left[l] = 0;
    at[l] = q.codes;
    TFeed::Item item;
    while (more && (more = feed.Next(item))) {
      const uint32_t need = feed.Needed(item.tag);
      if (item.length < need) continue;  // no common subsequence is longer
      at[l] = q.codes + item.start;
      left[l] = length[l] = item.length;
      needed[l] = need;
      tag[l] = item.tag;
      for (uint32_t w = 0; w < W; ++w) v[l][w] = ~uint64_t{0};
      busy[l] = true;
      return;
    }
  };
  for (unsigned l = 0; l < L; ++l) fill(l);
  const uint32_t n = q.n;
  const uint64_t* const masks = q.masks;
  for (;;) {
    bool any = false;
    for (unsigned l = 0; l < L; ++l) any = any || busy[l];
    if (!any) return;
    for (uint32_t j = 0; j < kStride; ++j) {
      // (unrolled, so that the lanes stay in registers)
#pragma GCC unroll 8
      for (unsigned l = 0; l < L; ++l) {
        const uint64_t* x = masks + std::size_t{j < left[l] ? at[l][j] : 0u} * W;
        if constexpr (W == 1) {
          v[l][0] = (v[l][0] + (v[l][0] & x[0])) | (v[l][0] & ~x[0]);
        } else {
          uint64_t carry = 0;
          for (uint32_t w = 0; w < W; ++w) {
            const uint64_t vw = v[l][w];
            const uint64_t u = vw & x[w];
            const uint64_t sum = vw + carry;
            const uint64_t c1 = sum < carry;
            const uint64_t s = sum + u;
            carry = c1 | (s < u);
            v[l][w] = s | (vw & ~x[w]);
          }
        }
      }
    }
    bool raised = false;
    for (unsigned l = 0; l < L; ++l) {
      if (!busy[l]) continue;
      if (left[l] > kStride) {
        at[l] += kStride;
        left[l] -= kStride;
        continue;
      }
      // The candidate ended.
      const uint32_t common = ZerosBelow<W>(v[l], n);
      if (common >= needed[l]) raised = feed.Done(tag[l], common) || raised;
      fill(l);
    }
    for (unsigned l = 0; l < L; ++l) {
      if (!busy[l]) continue;
      if (raised) needed[l] = feed.Needed(tag[l]);
      const uint32_t j = length[l] - left[l];
      if (j == 0) continue;  // (taken just now)
      // After j of its m characters, the zeros among the first n - m + j
      // bits are the common subsequence of those prefixes, and the rest of
      // each holds at most m - j more.
      const int64_t k = int64_t{n} - length[l] + j;
      const uint32_t zeros = k <= 0 ? 0 : ZerosBelow<W>(v[l], k < n ? static_cast<uint32_t>(k) : n);
      if (zeros + left[l] < needed[l]) fill(l);
    }
  }
}

std::atomic<int> forced{static_cast<int>(TWay::Widest)};

}  // namespace

#if defined(LINTOMAR_LCS_AVX512)
// (lintomar/LcsKernel_avx512.cpp: false, untouched, when the query does not
// suit it)
bool MeasureInAvx512(const TQuery& query, TFeed& feed);
#endif

bool Has(TWay way) {
  if (way != TWay::Avx512) return true;
#if defined(LINTOMAR_LCS_AVX512)
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("popcnt");
  }();
  return has;
#else
  return false;
#endif
}

void Force(TWay way) { forced.store(static_cast<int>(way), std::memory_order_relaxed); }

void Measure(const TQuery& query, TFeed& feed) {
#if defined(LINTOMAR_LCS_AVX512)
  if (static_cast<TWay>(forced.load(std::memory_order_relaxed)) != TWay::General && Has(TWay::Avx512) &&
      MeasureInAvx512(query, feed))
    return;
#endif
  switch (query.words) {
    case 1: MeasureIn<1>(query, feed); break;
    case 2: MeasureIn<2>(query, feed); break;
    case 3: MeasureIn<3>(query, feed); break;
    case 4: MeasureIn<4>(query, feed); break;
    default: break;
  }
}

}  // namespace lcs
