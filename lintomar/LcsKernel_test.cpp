/*
 * Checks the kernel's lanes against a plain table computation of the longest common subsequence.
 * Each test lays the candidates end to end in one array of numbers, derives the bytes and the
 * match masks from the same numbers, and hands them to Measure through a feed that records what is
 * reported. The feed raises its demands as reports come in, so which candidates are left early may
 * depend on the order in which lanes finish; the checks therefore allow for the final raise rather
 * than expect a fixed set. Force sets a way for the whole process, so each test puts Widest back
 * at its end.
 */
#include "lintomar/LcsKernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Keeps one row of the table: before b[j] is handled, row[j + 1] still holds the value for the
// characters of a before c, and diagonal the one to the left of that, saved before it was
// overwritten. For a = 1 2 3 and b = 3 2 1 the row ends as 0 1 1 1, so the result is 1. An empty b
// leaves only row[0], which is 0.
uint32_t TableLcs(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
  std::vector<uint32_t> row(b.size() + 1, 0);
  for (const uint16_t c : a) {
    uint32_t diagonal = 0;
    for (size_t j = 0; j < b.size(); ++j) {
      const uint32_t above = row[j + 1];
      row[j + 1] = c == b[j] ? diagonal + 1 : std::max(above, row[j]);
      diagonal = above;
    }
  }
  return row.back();
}

// Candidates with a least common length each; every fifth candidate that
// counts raises what all need by one.
class TRecordingFeed final : public lcs::TFeed {
 public:
  // Holds starts and lengths by reference, so both must outlive the feed; least is taken by value
  // and may be a temporary. A reported length of -1 means not reported, which no real length can
  // be.
  TRecordingFeed(const std::vector<uint32_t>& starts, const std::vector<uint32_t>& lengths, std::vector<uint32_t> least)
      : starts_(starts), lengths_(lengths), least_(std::move(least)), reported_(starts.size(), -1) {}
  // The tag is the candidate's index, so that least_, reported_ and the tests' own vectors all
  // line up.
  bool Next(Item& item) override {
    if (next_ == starts_.size()) return false;
    item.start = starts_[next_];
    item.length = lengths_[next_];
    item.tag = static_cast<uint32_t>(next_++);
    return true;
  }
  // A raise applies to every tag at once, so the need of a candidate already in a lane can grow
  // while it is measured.
  uint32_t Needed(uint32_t tag) const override { return least_[tag] + raised_; }
  // The fifth, tenth and so on report returns true, which makes the kernel ask Needed again for
  // the lanes still busy.
  bool Done(uint32_t tag, uint32_t common) override {
    EXPECT_EQ(reported_[tag], -1) << "candidate " << tag << " reported twice";
    reported_[tag] = static_cast<int64_t>(common);
    if (++counted_ % 5 != 0) return false;
    ++raised_;
    return true;
  }
  int64_t Reported(size_t tag) const { return reported_[tag]; }
  uint32_t Raised() const { return raised_; }
  size_t Asked() const { return next_; }

 private:
  const std::vector<uint32_t>& starts_;
  const std::vector<uint32_t>& lengths_;
  std::vector<uint32_t> least_;
  std::vector<int64_t> reported_;
  size_t next_ = 0, counted_ = 0;
  uint32_t raised_ = 0;
};

struct TWayCase {
  lcs::TWay way;
  const char* name;
};

// Random queries of one to four words against random candidates (some near
// copies of the query), over alphabets of 2 to 300 characters (so that some
// queries hold more than 31 different ones and some numbers from 255 on),
// each way of the processor: every candidate that can reach what it needs
// is reported once with its exact common length, the others not at all.
TEST(LcsKernel, MeasuresWhatTheTableGivesEveryWay) {
  const TWayCase ways[] = {{lcs::TWay::General, "general"}, {lcs::TWay::Avx512, "avx512"}, {lcs::TWay::Widest, "widest"}};
  for (const TWayCase& way : ways) {
    if (!lcs::Has(way.way)) {
      std::printf("(the processor running has no %s lanes: not tried)\n", way.name);
      continue;
    }
    lcs::Force(way.way);
    // Seeded anew for each way, so that all ways measure the same queries and candidates.
    std::mt19937 random(2801);
    const auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    size_t left_early = 0, counted = 0;
    for (int round = 0; round < 80; ++round) {
      // The kind of alphabet changes every four rounds while the word count changes every round,
      // so each kind meets each width: rounds 0 to 3 draw 2 to 21 characters, 4 to 7 use 40, 8 to
      // 11 use 300.
      const uint32_t alphabet = round / 4 % 3 == 2 ? 300 : round / 4 % 3 == 1 ? 40 : 2 + below(20);
      const uint32_t words = 1 + round % lcs::kMostWords;
      // Between one bit and all 64 of the last word are in use: two words give 65 to 128
      // characters.
      const uint32_t n = 64 * (words - 1) + 1 + below(64);
      std::vector<uint16_t> text(n);
      for (auto& c : text) c = static_cast<uint16_t>(1 + below(alphabet));
      if (round % 7 == 0) text[below(n)] = 0;  // a character no candidate holds
      std::vector<uint16_t> codes;
      std::vector<uint32_t> starts, lengths, least;
      std::vector<std::vector<uint16_t>> candidates;
      for (int k = 0; k < 40; ++k) {
        std::vector<uint16_t> c;
        if (k % 3 == 0) {
          // Drops about one character in eight and redraws about one in ten of the rest; the
          // maximum turns the query's 0 into 1, since 0 is kept for what no candidate holds.
          for (const uint16_t t : text)
            if (below(8) != 0) c.push_back(below(10) == 0 ? static_cast<uint16_t>(1 + below(alphabet)) : std::max<uint16_t>(t, 1));
        } else {
          // May be empty, or longer than the query.
          c.resize(below(2 * n + 40));
          for (auto& x : c) x = static_cast<uint16_t>(1 + below(alphabet));
        }
        starts.push_back(static_cast<uint32_t>(codes.size()));
        lengths.push_back(static_cast<uint32_t>(c.size()));
        codes.insert(codes.end(), c.begin(), c.end());
        // The sum below is signed because it can go under zero: an exact length of 10 gives a need
        // of 8 to 12, one of 0 gives 1 or 2.
        const uint32_t exact = TableLcs(text, c);
        // Around the exact length: some reach it, some just miss.
        least.push_back(static_cast<uint32_t>(std::max<int64_t>(1, int64_t{exact} + below(5) - 2)));
        candidates.push_back(std::move(c));
      }
      // Padding for reads past the last candidate: the 512-bit lanes load eight bytes at a time,
      // so one of 9 characters is read up to its 16th byte.
      codes.resize(codes.size() + lcs::kStride, 0);
      std::vector<uint8_t> bytes(codes.size());
      // Numbers 255 to 300 all become 255 here; only codes still tells them apart.
      for (size_t i = 0; i < codes.size(); ++i) bytes[i] = static_cast<uint8_t>(std::min(codes[i], lcs::kByteEscape));
      std::vector<uint64_t> masks(size_t{alphabet + 1} * words, 0);
      // With two words, character 5 at position 70 sets bit 6 of masks[5 * 2 + 1]. The row of
      // number 0 stays zero.
      for (uint32_t i = 0; i < n; ++i)
        if (text[i] != 0) masks[size_t{text[i]} * words + i / 64] |= uint64_t{1} << (i % 64);
      lcs::TQuery query;
      query.masks = masks.data();
      query.words = words;
      query.n = n;
      query.codes = codes.data();
      query.bytes = bytes.data();
      query.text = text.data();
      TRecordingFeed feed(starts, lengths, least);
      lcs::Measure(query, feed);
      EXPECT_EQ(feed.Asked(), starts.size()) << way.name << " round " << round;
      for (size_t k = 0; k < candidates.size(); ++k) {
        const uint32_t exact = TableLcs(text, candidates[k]);
        if (feed.Reported(k) >= 0) {
          ++counted;
          EXPECT_EQ(feed.Reported(k), exact) << way.name << " round " << round << " candidate " << k;
          // Compared with the need before any raise, as the feed does not record how far it had
          // risen at the time of the report.
          EXPECT_GE(exact, least[k]) << way.name << " round " << round << " candidate " << k;
        } else {
          ++left_early;
          // The need only grows, so whatever a candidate fell short of when it was left is at most
          // this final value.
          EXPECT_LT(exact, least[k] + feed.Raised()) << way.name << " round " << round << " candidate " << k;
        }
      }
    }
    // Guards the test itself: the random data must lead to both outcomes.
    EXPECT_GT(counted, 0u) << way.name;
    EXPECT_GT(left_early, 0u) << way.name;
  }
  // A failed EXPECT does not leave the test, so this is reached after failures too.
  lcs::Force(lcs::TWay::Widest);
}

// Queries of 30 to 33 different characters, each one at least once (the
// 512-bit lanes hold the masks of 31), of one and two words: each way gives
// what the table gives.
TEST(LcsKernel, QueriesOfAsManyCharactersAsTheTablesHold) {
  for (const lcs::TWay way : {lcs::TWay::General, lcs::TWay::Widest}) {
    lcs::Force(way);
    std::mt19937 random(2833);
    // 30 and 31 fit the 512-bit tables; at 32 MeasureInAvx512 returns false before drawing a
    // candidate, and the general lanes take over.
    for (const uint32_t letters : {30u, 31u, 32u, 33u}) {
      for (const uint32_t n : {40u, 100u}) {
        std::vector<uint16_t> text(n);
        // The first positions take each number once, which guarantees the count of different
        // characters; the shuffle then spreads them.
        for (uint32_t i = 0; i < n; ++i) text[i] = static_cast<uint16_t>(1 + (i < letters ? i : random() % letters));
        std::shuffle(text.begin(), text.end(), random);
        std::vector<uint16_t> codes;
        std::vector<uint32_t> starts, lengths, least;
        std::vector<std::vector<uint16_t>> candidates;
        for (int k = 0; k < 30; ++k) {
          std::vector<uint16_t> c = text;
          for (auto& x : c)
            if (random() % 4 == 0) x = static_cast<uint16_t>(1 + random() % letters);
          starts.push_back(static_cast<uint32_t>(codes.size()));
          lengths.push_back(static_cast<uint32_t>(c.size()));
          codes.insert(codes.end(), c.begin(), c.end());
          least.push_back(1);
          candidates.push_back(std::move(c));
        }
        codes.resize(codes.size() + lcs::kStride, 0);
        // Copied without the cap at kByteEscape, as no number here exceeds 33.
        const std::vector<uint8_t> bytes(codes.begin(), codes.end());
        const uint32_t words = (n + 63) / 64;
        std::vector<uint64_t> masks(size_t{letters + 1} * words, 0);
        for (uint32_t i = 0; i < n; ++i) masks[size_t{text[i]} * words + i / 64] |= uint64_t{1} << (i % 64);
        lcs::TQuery query;
        query.masks = masks.data();
        query.words = words;
        query.n = n;
        query.codes = codes.data();
        query.bytes = bytes.data();
        query.text = text.data();
        // (what all need raised by one every fifth: the lengths near n pass)
        TRecordingFeed feed(starts, lengths, least);
        lcs::Measure(query, feed);
        for (size_t k = 0; k < candidates.size(); ++k) {
          const uint32_t exact = TableLcs(text, candidates[k]);
          if (feed.Reported(k) >= 0)
            EXPECT_EQ(feed.Reported(k), exact) << letters << " letters, " << n << " characters, candidate " << k;
          else
            EXPECT_LT(exact, 1 + feed.Raised()) << letters << " letters, " << n << " characters, candidate " << k;
        }
      }
    }
  }
  lcs::Force(lcs::TWay::Widest);
}

// A query holding number kByteEscape itself (and none above it) against
// candidates of numbers above it, which their bytes hold as kByteEscape
// too: each way tells them apart.
TEST(LcsKernel, TheEscapeByteIsNoCharacterOfItsOwn) {
  for (const lcs::TWay way : {lcs::TWay::General, lcs::TWay::Widest}) {
    lcs::Force(way);
    std::mt19937 random(2834);
    // The query draws from the first three, the candidates' replacements from the last three.
    const uint16_t kinds[] = {1, 2, lcs::kByteEscape, 256, 257, 300};
    std::vector<uint16_t> text(50);
    for (auto& c : text) c = kinds[random() % 3];
    std::vector<uint16_t> codes;
    std::vector<uint32_t> starts, lengths;
    std::vector<std::vector<uint16_t>> candidates;
    for (int k = 0; k < 20; ++k) {
      // About half of the 255s become larger numbers with the same byte. Lanes that compared bytes
      // alone would find all 50 characters in common.
      std::vector<uint16_t> c = text;
      for (auto& x : c)
        if (x == lcs::kByteEscape && random() % 2 == 0) x = kinds[3 + random() % 3];
      starts.push_back(static_cast<uint32_t>(codes.size()));
      lengths.push_back(static_cast<uint32_t>(c.size()));
      codes.insert(codes.end(), c.begin(), c.end());
      candidates.push_back(std::move(c));
    }
    codes.resize(codes.size() + lcs::kStride, 0);
    std::vector<uint8_t> bytes(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) bytes[i] = static_cast<uint8_t>(std::min(codes[i], lcs::kByteEscape));
    // One word a number, for 0 to 300; the rows of 256, 257 and 300 stay zero, so those characters
    // match nothing.
    std::vector<uint64_t> masks(301, 0);
    for (uint32_t i = 0; i < text.size(); ++i) masks[text[i]] |= uint64_t{1} << i;
    lcs::TQuery query;
    query.masks = masks.data();
    query.words = 1;
    query.n = static_cast<uint32_t>(text.size());
    query.codes = codes.data();
    query.bytes = bytes.data();
    query.text = text.data();
    TRecordingFeed feed(starts, lengths, std::vector<uint32_t>(candidates.size(), 1));
    lcs::Measure(query, feed);
    // Every candidate should be reported: 20 reports raise the need to 5 at most, while the copies
    // keep about five sixths of their 50 characters.
    for (size_t k = 0; k < candidates.size(); ++k) EXPECT_EQ(feed.Reported(k), TableLcs(text, candidates[k])) << k;
  }
  lcs::Force(lcs::TWay::Widest);
}

// A feed without candidates, and one whose candidates all fall short or are
// empty: nothing is reported.
TEST(LcsKernel, NothingToReport) {
  for (const lcs::TWay way : {lcs::TWay::General, lcs::TWay::Widest}) {
    lcs::Force(way);
    const std::vector<uint16_t> text = {1, 2, 3};
    std::vector<uint16_t> codes = {1, 2, 3, 3, 2, 1};
    codes.resize(codes.size() + lcs::kStride, 0);
    const std::vector<uint8_t> bytes(codes.begin(), codes.end());
    std::vector<uint64_t> masks(4, 0);
    for (uint32_t i = 0; i < 3; ++i) masks[text[i]] |= uint64_t{1} << i;
    lcs::TQuery query;
    query.masks = masks.data();
    query.words = 1;
    query.n = 3;
    query.codes = codes.data();
    query.bytes = bytes.data();
    query.text = text.data();
    const std::vector<uint32_t> none;
    TRecordingFeed empty(none, none, {});
    lcs::Measure(query, empty);
    EXPECT_EQ(empty.Asked(), 0u);
    // The first and third are refused by length before a lane takes them (3 below 4, 0 below 1);
    // the second, 3 2 1, is measured to its end and then dropped with 1 below 2.
    const std::vector<uint32_t> starts = {0, 3, 0}, lengths = {3, 3, 0};
    TRecordingFeed short_of(starts, lengths, {4, 2, 1});  // 3 of 4; LCS 1 of 2; empty
    lcs::Measure(query, short_of);
    EXPECT_EQ(short_of.Asked(), 3u);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(short_of.Reported(k), -1) << k;
  }
  lcs::Force(lcs::TWay::Widest);
}

}  // namespace
