// lintomar/SimilarOriginals.h
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>
#include "platform/dbcs.h"

// Similarity of two texts of the ANSI code page: 2 * LCS(a, b) / (|a| + |b|), over characters (a lead
// byte and the byte after it are one character; a lead byte as the last byte is one character alone),
// case-sensitive, bytes as written. Given as the exact fraction.
struct TSimilarity {
  uint32_t common = 0;  // LCS(a, b), in characters
  uint32_t total = 0;   // |a| + |b|, in characters
  // Whether 2*common/total >= 0.6 (exactly: 10 * common >= 3 * total); false when total is 0.
  bool Similar() const;
  // floor(100 * 2 * common / total); 0 when total is 0.
  unsigned Percent() const;
};
TSimilarity Similarity(std::string_view a, std::string_view b, const rtl::LeadByteTable& lead);

// The candidates of the suggestions: recorded originals with the identifier that orders ties. Add all,
// then Build once, then FindBest from any number of threads (const, no shared mutable state).
class TSimilarOriginals {
 public:
  explicit TSimilarOriginals(const rtl::LeadByteTable& lead);
  ~TSimilarOriginals();
  TSimilarOriginals(const TSimilarOriginals&) = delete;
  TSimilarOriginals& operator=(const TSimilarOriginals&) = delete;
  // A candidate: its recorded original, its identifier, and the caller's number for it (returned by
  // FindBest). The views must stay valid until the object is destroyed.
  void Add(std::string_view original, std::string_view identifier, uint32_t candidate);
  void Build();
  struct Match {
    bool found = false;
    uint32_t candidate = 0;
    TSimilarity similarity;
  };
  // The candidate of the highest similarity to text, when that is Similar() (>= 0.6). Ties (equal
  // fractions, compared exactly) go to the candidate whose identifier comes first in byte order with
  // ASCII capitals taken as small letters (then, if equal so, the one added first). Exact, not a
  // heuristic's guess.
  Match FindBest(std::string_view text) const;
 private:
  struct Impl;
  Impl* impl_;
};
