#include "lintomar/SimilarOriginals.h"

#include "lintomar/LcsKernel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

rtl::LeadByteTable TableOf(int code_page) {
  rtl::LeadByteTable table{};
  for (int b = 0; b < 256; ++b) {
    table.lead[b] = rtl::IsLeadByteOf(code_page, static_cast<uint8_t>(b));
    table.any = table.any || table.lead[b];
  }
  return table;
}

const rtl::LeadByteTable kSingle = TableOf(1252);
const rtl::LeadByteTable kJapanese = TableOf(932);

// The reference: a text cut into characters as the code page reads it, and
// the longest common subsequence by the full table.
std::vector<std::string> Characters(const std::string& text, const rtl::LeadByteTable& lead) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t size = lead.lead[static_cast<unsigned char>(text[i])] && i + 1 < text.size() ? 2 : 1;
    out.push_back(text.substr(i, size));
    i += size - 1;
  }
  return out;
}

// A character as a number: the byte, or 0x10000 and the two bytes of a pair.
std::vector<uint32_t> Numbers(const std::string& text, const rtl::LeadByteTable& lead) {
  std::vector<uint32_t> out;
  for (const std::string& c : Characters(text, lead)) {
    const auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(c[k])); };
    out.push_back(c.size() == 1 ? byte(0) : 0x10000 | byte(0) << 8 | byte(1));
  }
  return out;
}

TSimilarity Reference(const std::vector<uint32_t>& x, const std::vector<uint32_t>& y) {
  std::vector<std::vector<uint32_t>> table(x.size() + 1, std::vector<uint32_t>(y.size() + 1, 0));
  for (size_t i = 1; i <= x.size(); ++i)
    for (size_t j = 1; j <= y.size(); ++j)
      table[i][j] = x[i - 1] == y[j - 1] ? table[i - 1][j - 1] + 1 : std::max(table[i - 1][j], table[i][j - 1]);
  TSimilarity s;
  s.common = table[x.size()][y.size()];
  s.total = static_cast<uint32_t>(x.size() + y.size());
  return s;
}

std::string Folded(std::string id) {
  for (char& c : id)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return id;
}

struct Candidate {
  std::string original, identifier;
};

// The best candidate by trying every one: the highest fraction of at least
// 0.6, then the first folded identifier (bytes unsigned), then the first added.
TSimilarOriginals::Match BruteForce(const std::vector<Candidate>& candidates, const std::string& text,
                                    const rtl::LeadByteTable& lead) {
  TSimilarOriginals::Match best;
  const auto query = Numbers(text, lead);
  for (uint32_t i = 0; i < candidates.size(); ++i) {
    const TSimilarity s = Reference(query, Numbers(candidates[i].original, lead));
    if (s.total == 0 || 10ull * s.common < 3ull * s.total) continue;
    bool take = !best.found;
    if (!take) {
      const uint64_t left = uint64_t{s.common} * best.similarity.total;
      const uint64_t right = uint64_t{best.similarity.common} * s.total;
      const std::string a = Folded(candidates[i].identifier), b = Folded(candidates[best.candidate].identifier);
      const auto bytes = [](const std::string& x) { return std::basic_string<unsigned char>(x.begin(), x.end()); };
      take = left > right || (left == right && bytes(a) < bytes(b));
    }
    if (take) {
      best.found = true;
      best.candidate = i;
      best.similarity = s;
    }
  }
  return best;
}

std::string Describe(const TSimilarOriginals::Match& m) {
  if (!m.found) return "none";
  return "candidate " + std::to_string(m.candidate) + " at " + std::to_string(m.similarity.common) + "/" +
         std::to_string(m.similarity.total);
}

TEST(Similarity, HandWorkedPairs) {
  const struct {
    const char* a;
    const char* b;
    uint32_t common, total;
    bool similar;
    unsigned percent;
  } cases[] = {
      {"", "", 0, 0, false, 0},
      {"abc", "", 0, 3, false, 0},
      {"abc", "abc", 3, 6, true, 100},
      {"abc", "ABC", 0, 6, false, 0},  // case-sensitive
      {"abcd", "acbd", 3, 8, true, 75},
      {"Buffer fault.", "Bad address.", 4, 25, false, 32},
      {"kitten", "sitting", 4, 13, true, 61},
      {"abc", "cba", 1, 6, false, 33},
      {"ab", "abc", 2, 5, true, 80},
      {"Open file", "Open the file", 9, 22, true, 81},
      {"a\"b\\n", "a\\\"b", 3, 9, true, 66},  // bytes as written, escapes included
      {"\xE4\xF6\xFC", "\xE4\xFC", 2, 5, true, 80},  // single-byte page: each byte a character
  };
  for (const auto& c : cases) {
    const TSimilarity s = Similarity(c.a, c.b, kSingle);
    EXPECT_EQ(s.common, c.common) << c.a << " / " << c.b;
    EXPECT_EQ(s.total, c.total) << c.a << " / " << c.b;
    EXPECT_EQ(s.Similar(), c.similar) << c.a << " / " << c.b;
    EXPECT_EQ(s.Percent(), c.percent) << c.a << " / " << c.b;
    const TSimilarity back = Similarity(c.b, c.a, kSingle);
    EXPECT_EQ(back.common, c.common) << "symmetric: " << c.a << " / " << c.b;
  }
}

// In code page 932 a lead byte and the byte after it are one character: the
// common subsequence of the bytes can be longer than that of the characters.
TEST(Similarity, DoubleByteCharactersOfCodePage932) {
  const struct {
    const char* a;
    const char* b;
    uint32_t common, total;  // over characters
    uint32_t byte_common;    // over single bytes, for comparison
  } cases[] = {
      // Two kana sharing a lead byte: no common character, one common byte.
      {"\x82\xA0", "\x82\xA2", 0, 2, 1},
      // A kana and the half-width katakana that is its second byte alone.
      {"\x82\xA0", "\xA0", 0, 2, 1},
      // The second byte of a pair is no character of its own: 'A' inside
      // "\x82\x41" is not the letter.
      {"\x82" "A" "B", "AB", 1, 4, 2},
      {"x\x82\xA0y\x83\x41", "x\x83\x41y", 2, 7, 3},
      {"\x82\xA0\x82\xA2\x82\xA4", "\x82\xA0\x82\xA4", 2, 5, 4},
      // A lead byte as the last byte is one character alone.
      {"ab\x82", "ab\x82", 3, 6, 3},
      {"ab\x82", "ab", 2, 5, 2},
  };
  for (const auto& c : cases) {
    const TSimilarity s = Similarity(c.a, c.b, kJapanese);
    EXPECT_EQ(s.common, c.common) << c.a << " / " << c.b;
    EXPECT_EQ(s.total, c.total) << c.a << " / " << c.b;
    EXPECT_EQ(Similarity(c.a, c.b, kSingle).common, c.byte_common) << c.a << " / " << c.b;
  }
  // The search reads the candidates the same way: the pair that matches only
  // as bytes is not similar, the one that matches as characters is.
  const std::string text = "\x82\xA0\x82\xA0\x82\xA0";
  const std::string bytes = "\xA0\x82\xA0\x82\xA0\x82";  // 2 * 5 / 12 as bytes, 2 * 2 / 7 as characters
  const std::string characters = "\x82\xA0\x82\xA0z";     // 2 * 4 / 11 as bytes, 2 * 2 / 6 as characters
  EXPECT_TRUE(Similarity(text, bytes, kSingle).Similar());
  EXPECT_FALSE(Similarity(text, bytes, kJapanese).Similar());
  TSimilarOriginals search(kJapanese);
  search.Add(bytes, "Bytes", 1);
  search.Add(characters, "Characters", 2);
  search.Build();
  const auto m = search.FindBest(text);
  ASSERT_TRUE(m.found);
  EXPECT_EQ(m.candidate, 2u);
  EXPECT_EQ(m.similarity.common, 2u);
  EXPECT_EQ(m.similarity.total, 6u);
}

// 2 * 30 / 100 is exactly 0.6 and similar; 2 * 29 / 97 is just below.
TEST(Similarity, TheBoundOfSixTenthsIsExact) {
  const std::string at(30, 'x'), below(29, 'x');
  const struct {
    std::string text, original;
    uint32_t common, total;
    bool similar;
    unsigned percent;
  } cases[] = {
      {at, at + std::string(40, 'y'), 30, 100, true, 60},
      {below, below + std::string(39, 'y'), 29, 97, false, 59},
      {"abc", "abcdefg", 3, 10, true, 60},
      {"abc", "abcdefgh", 3, 11, false, 54},
  };
  for (const auto& c : cases) {
    const TSimilarity s = Similarity(c.text, c.original, kSingle);
    EXPECT_EQ(s.common, c.common) << c.original;
    EXPECT_EQ(s.total, c.total) << c.original;
    EXPECT_EQ(s.Similar(), c.similar) << c.original;
    EXPECT_EQ(s.Percent(), c.percent) << c.original;
    TSimilarOriginals search(kSingle);
    search.Add(c.original, "Only", 7);
    search.Build();
    const auto m = search.FindBest(c.text);
    EXPECT_EQ(m.found, c.similar) << c.original;
    if (m.found) {
      EXPECT_EQ(m.candidate, 7u);
      EXPECT_EQ(m.similarity.common, c.common);
      EXPECT_EQ(m.similarity.total, c.total);
    }
  }
}

// Equal fractions, of equal or of other lengths, go to the identifier that
// comes first with ASCII capitals as small letters, whatever the order added;
// identifiers equal so go to the one added first.
TEST(SimilarOriginals, TiesGoToTheFirstFoldedIdentifier) {
  const struct {
    const char* name;
    std::vector<Candidate> candidates;  // with the same similarity to the text
    const char* text;
    const char* winner;
  } cases[] = {
      {"same original", {{"Open file", "Beta_S"}, {"Open file", "alpha_S"}, {"Open file", "Gamma_S"}},
       "Open files", "alpha_S"},
      // '_' is 0x5F: before 'a' but after 'A'; the capital counts as small.
      {"capitals as small letters", {{"Open file", "Alpha"}, {"Open file", "_Beta"}}, "Open files", "_Beta"},
      {"bytes unsigned", {{"Open file", "\xC4" "nderung"}, {"Open file", "zeta"}}, "Open files", "zeta"},
      // 2 * 2 / 6 and 2 * 4 / 12: the same fraction from candidates of two lengths.
      {"other lengths", {{"abcdwxyz", "Long"}, {"ab", "Short"}}, "abcd", "Long"},
      {"other lengths, other names", {{"abcdwxyz", "Zlong"}, {"ab", "Short"}}, "abcd", "Short"},
  };
  for (const auto& c : cases) {
    // Every rotation of the order added.
    for (size_t shift = 0; shift < c.candidates.size(); ++shift) {
      TSimilarOriginals search(kSingle);
      for (size_t k = 0; k < c.candidates.size(); ++k) {
        const size_t i = (k + shift) % c.candidates.size();
        search.Add(c.candidates[i].original, c.candidates[i].identifier, static_cast<uint32_t>(i));
      }
      search.Build();
      const auto m = search.FindBest(c.text);
      ASSERT_TRUE(m.found) << c.name;
      EXPECT_EQ(c.candidates[m.candidate].identifier, c.winner) << c.name << ", shift " << shift;
    }
  }
  // Identifiers equal but for the letter case: the one added first.
  for (const bool upper_first : {false, true}) {
    TSimilarOriginals search(kSingle);
    search.Add("Open file", upper_first ? "SAME" : "same", 1);
    search.Add("Open file", upper_first ? "same" : "SAME", 2);
    search.Build();
    EXPECT_EQ(search.FindBest("Open files").candidate, 1u);
  }
  // A higher fraction wins whatever its identifier.
  TSimilarOriginals search(kSingle);
  search.Add("Open a file", "A", 1);
  search.Add("Open file", "Z", 2);
  search.Build();
  EXPECT_EQ(search.FindBest("Open files").candidate, 2u);
}

TEST(SimilarOriginals, NothingToFind) {
  TSimilarOriginals none(kSingle);
  none.Build();
  EXPECT_FALSE(none.FindBest("Open file").found);
  TSimilarOriginals search(kSingle);
  search.Add("Open file", "A", 1);
  search.Add("", "B", 2);
  search.Build();
  EXPECT_FALSE(search.FindBest("").found);
  EXPECT_FALSE(search.FindBest("Close all windows").found);
  EXPECT_FALSE(search.FindBest("\x01\x02").found);  // characters no candidate has
  EXPECT_TRUE(search.FindBest("Open file").found);
}

// Random texts over small alphabets (some characters double-byte in code
// page 932), many near copies of the candidates among the queries, texts of
// up to 300 characters (several words of bits): every search gives the
// candidate that trying every one gives.
TEST(SimilarOriginals, FindsWhatTryingEveryCandidateFinds) {
  // Each way the lanes may go on this processor.
  for (const lcs::TWay way : {lcs::TWay::General, lcs::TWay::Avx512, lcs::TWay::Widest}) {
    if (!lcs::Has(way)) continue;
    lcs::Force(way);
    std::mt19937 random(28061);
    const auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
    for (int round = 0; round < 60; ++round) {
      const bool japanese = round % 3 == 2;
      const rtl::LeadByteTable& lead = japanese ? kJapanese : kSingle;
      // The alphabet: 1 to 8 characters.
      std::vector<std::string> alphabet;
      const size_t letters = 1 + below(8);
      for (size_t k = 0; k < letters; ++k) {
        if (japanese && k % 2 == 1)
          alphabet.push_back(std::string("\x82") + static_cast<char>(0xA0 + k));
        else
          alphabet.push_back(std::string(1, static_cast<char>('a' + k)));
      }
      if (japanese) alphabet.push_back("\xA0");  // a single byte that is a second byte above
      const size_t longest = round % 4 == 0 ? 300 : round % 4 == 1 ? 70 : 20;
      const auto text = [&](size_t size) {
        std::string s;
        for (size_t k = 0; k < size; ++k) s += alphabet[below(alphabet.size())];
        return s;
      };
      const auto change = [&](std::string s) {
        const auto chars = Characters(s, lead);
        std::string out;
        for (const auto& ch : chars) {
          const size_t r = below(10);
          if (r == 0) continue;                                    // deleted
          if (r == 1) out += alphabet[below(alphabet.size())];     // inserted
          out += r == 2 ? alphabet[below(alphabet.size())] : ch;  // replaced or kept
        }
        return out;
      };
      static const char* const kIds[] = {"Unit_A", "unit_a", "Unit_B", "_x", "Zeta", "zeta", "Alpha", "\xC4x"};
      std::vector<Candidate> candidates;
      const size_t count = 1 + below(longest > 100 ? 30 : 120);
      for (size_t k = 0; k < count; ++k) {
        std::string original = k > 0 && below(3) == 0 ? change(candidates[below(k)].original) : text(below(longest + 1));
        candidates.push_back({original, std::string(kIds[below(8)]) + (below(2) ? "" : std::to_string(below(3)))});
      }
      TSimilarOriginals search(lead);
      for (uint32_t k = 0; k < candidates.size(); ++k) search.Add(candidates[k].original, candidates[k].identifier, k);
      search.Build();
      for (int q = 0; q < (longest > 100 ? 20 : 40); ++q) {
        const std::string query = below(2) ? change(candidates[below(candidates.size())].original) : text(below(longest + 1));
        const auto expected = BruteForce(candidates, query, lead);
        const auto got = search.FindBest(query);
        ASSERT_EQ(Describe(got), Describe(expected)) << "way " << static_cast<int>(way) << ", round " << round << ", query '" << query << "'";
      }
    }

  }
  lcs::Force(lcs::TWay::Widest);
}

// Candidates of more than 255 different characters (double-byte ones of
// code page 932, each rare, among a few frequent single bytes), queries of
// the frequent ones only and near copies of candidates: each way gives the
// candidate that trying every one gives.
TEST(SimilarOriginals, ManyDifferentCharacters) {
  for (const lcs::TWay way : {lcs::TWay::General, lcs::TWay::Avx512, lcs::TWay::Widest}) {
    if (!lcs::Has(way)) continue;
    lcs::Force(way);
    std::mt19937 random(2832);
    const auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
    std::vector<std::string> rare;
    for (unsigned lead = 0x88; lead <= 0x89; ++lead)
      for (unsigned second = 0x40; second <= 0xFC; ++second)
        if (second != 0x7F) rare.push_back(std::string(1, static_cast<char>(lead)) + static_cast<char>(second));
    const auto frequent = [&] { return std::string(1, static_cast<char>('a' + below(8))); };
    std::vector<Candidate> candidates;
    for (size_t k = 0; k < 300; ++k) {
      std::string original;
      const size_t size = 20 + below(40);
      for (size_t i = 0; i < size; ++i) original += below(2) ? frequent() : rare[(k * 7 + i) % rare.size()];
      candidates.push_back({original, "Unit_M" + std::to_string(k)});
    }
    TSimilarOriginals search(kJapanese);
    for (uint32_t k = 0; k < candidates.size(); ++k) search.Add(candidates[k].original, candidates[k].identifier, k);
    search.Build();
    for (int q = 0; q < 60; ++q) {
      std::string query;
      if (q % 2 == 0) {
        const size_t size = 10 + below(40);
        for (size_t i = 0; i < size; ++i) query += frequent();
      } else {
        for (const auto& ch : Characters(candidates[below(candidates.size())].original, kJapanese))
          if (below(6) != 0) query += ch;
      }
      EXPECT_EQ(Describe(search.FindBest(query)), Describe(BruteForce(candidates, query, kJapanese)))
          << "way " << static_cast<int>(way) << ", query " << q;
    }
  }
  lcs::Force(lcs::TWay::Widest);
}

// Three hundred candidates, each the same text of frequent characters with
// every fifth one replaced by a rare double-byte character of its own (the
// rare ones numbered from 9 on, past a byte's 255), the letters replaced
// before it: all tie, and the first identifier wins; a rare character taken
// for a frequent one would make another candidate more similar.
TEST(SimilarOriginals, RareCharactersBeyondAByte) {
  for (const lcs::TWay way : {lcs::TWay::General, lcs::TWay::Widest}) {
    lcs::Force(way);
    const std::string query = "abcdefghhgfedcbaabcdefghhgfedc";
    std::vector<Candidate> candidates;
    for (unsigned k = 0; k < 300; ++k) {
      const std::string rare = std::string(1, static_cast<char>(0x88 + k / 150)) + static_cast<char>(0x40 + k % 150);
      // (the letters replaced go first, so that the counts of characters
      // do not tell the candidates from the best at once)
      std::string original, replaced;
      for (size_t i = 0; i < query.size(); ++i) {
        if (i % 5 == 4) replaced += query[i];
        original += i % 5 == 4 ? rare : std::string(1, query[i]);
      }
      original = replaced + original;
      char id[16];
      std::snprintf(id, sizeof id, "Unit_R%03u", k);
      candidates.push_back({original, id});
    }
    TSimilarOriginals search(kJapanese);
    for (uint32_t k = 0; k < candidates.size(); ++k) search.Add(candidates[k].original, candidates[k].identifier, k);
    search.Build();
    const auto got = search.FindBest(query);
    EXPECT_EQ(Describe(got), Describe(BruteForce(candidates, query, kJapanese))) << static_cast<int>(way);
    EXPECT_TRUE(got.found);
    EXPECT_EQ(got.candidate, 0u);
  }
  lcs::Force(lcs::TWay::Widest);
}

// Texts with more than 255 of one character are searched as well (their
// counts do not fit the bound's bytes).
TEST(SimilarOriginals, LongRunsOfOneCharacter) {
  const std::vector<Candidate> candidates = {
      {std::string(400, 'a'), "A"}, {std::string(300, 'a') + "b", "B"}, {std::string(260, 'a') + "cc", "C"},
      {"abc", "D"},
  };
  TSimilarOriginals search(kSingle);
  for (uint32_t k = 0; k < candidates.size(); ++k) search.Add(candidates[k].original, candidates[k].identifier, k);
  search.Build();
  for (const std::string& query : {std::string(290, 'a'), std::string(262, 'a') + "c", std::string(600, 'a'), std::string("ab")}) {
    EXPECT_EQ(Describe(search.FindBest(query)), Describe(BruteForce(candidates, query, kSingle))) << query.size();
  }
}

// Searches from several threads at once give what one thread gives.
TEST(SimilarOriginals, SearchesFromSeveralThreads) {
  std::vector<std::string> originals, queries;
  for (int i = 0; i < 400; ++i) originals.push_back("Cannot open file number " + std::to_string(i * 7919 % 1000));
  for (int i = 0; i < 200; ++i) queries.push_back("Cannot read file number " + std::to_string(i * 31 % 1000));
  TSimilarOriginals search(kSingle);
  std::vector<std::string> ids;  // the views added must stay valid
  for (size_t i = 0; i < originals.size(); ++i) ids.push_back("Unit_S" + std::to_string(i));
  for (uint32_t i = 0; i < originals.size(); ++i) search.Add(originals[i], ids[i], i);
  search.Build();
  std::vector<std::string> alone;
  for (const auto& q : queries) alone.push_back(Describe(search.FindBest(q)));
  std::vector<std::vector<std::string>> results(4);
  std::vector<std::thread> threads;
  for (auto& r : results)
    threads.emplace_back([&] {
      for (const auto& q : queries) r.push_back(Describe(search.FindBest(q)));
    });
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, alone);
}

}  // namespace
