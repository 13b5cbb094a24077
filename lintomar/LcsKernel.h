// The lengths of the longest common subsequences of one text (the query) and
// a stream of others (the candidates): the bit-parallel algorithm, one bit a
// character of the query, several candidates side by side, so that the
// processor works on their chains of additions at once. Each lane takes the
// next candidate as soon as its own is done or shown to fall short, so that
// candidates of any length keep the lanes busy.
#pragma once

#include <cstdint>

namespace lcs {

// Lanes read this many characters past a candidate's end (and discard
// them): so many numbers must follow the last candidate's characters.
constexpr uint32_t kStride = 32;

// The widest query the lanes take, in words of 64 characters; longer ones
// take the caller's own path.
constexpr uint32_t kMostWords = 4;

// The query: the match mask of each character number (words words each,
// bit i of word w set when character 64w + i of the query is that number;
// number 0's mask is all zeros), and its length n in characters. The
// candidates' characters are numbers in codes, with kStride more after the
// last candidate's.
// bytes holds the same numbers as codes, a byte each, kByteEscape for every
// number from kByteEscape on; text the query's characters as numbers.
constexpr uint16_t kByteEscape = 255;
struct TQuery {
  const uint64_t* masks = nullptr;
  uint32_t words = 0;  // 1 to kMostWords
  uint32_t n = 0;
  const uint16_t* codes = nullptr;
  const uint8_t* bytes = nullptr;
  const uint16_t* text = nullptr;
};

// The candidates and what becomes of them.
class TFeed {
 public:
  struct Item {
    uint32_t start = 0;   // of its characters in codes
    uint32_t length = 0;  // in characters
    uint32_t tag = 0;     // the caller's number for it
  };
  // The next candidate, or false when there are no more.
  virtual bool Next(Item& item) = 0;
  // The least common length with which the candidate of tag would count (at
  // least 1); a candidate shown to fall below it is left without a word.
  virtual uint32_t Needed(uint32_t tag) const = 0;
  // The exact common length of a candidate that was not left; true when
  // that raised what the others need (then Needed is asked again).
  virtual bool Done(uint32_t tag, uint32_t common) = 0;

 protected:
  ~TFeed() = default;
};

// Measures every candidate of feed against query (query.words 1 to
// kMostWords), reporting each to feed.
void Measure(const TQuery& query, TFeed& feed);

// Which way Measure goes: the widest the processor has (the default), or,
// for the tests, one forced (a way the processor lacks, or the query does
// not suit, gives the general registers). Affects every thread; set it while
// no search runs.
enum class TWay { Widest, General, Avx512 };
void Force(TWay way);
// Whether the build and the processor running have the way.
bool Has(TWay way);

}  // namespace lcs
