/*
 * Checks that the folded hash ignores ASCII letter case while the byte hash keeps it, and that
 * byte hashes differ across lengths and last bytes.
 */
#include "lintomar/TextHash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/locale_compare.h"

TEST(TextHash, FoldedHashIgnoresAsciiCaseAndBytesHashKeepsIt) {
  const rtl::AnsiFoldBytes& fold = rtl::AnsiFoldTable();
  // Lengths 10, 1, 8, 17 and 1000 cover whole eight-byte words with and without a tail, and a tail
  // alone.
  for (const std::string& text : {std::string("Main_SOpen"), std::string("a"), std::string("exactly8"),
                                  std::string("Seventeen bytes!!"), std::string(1000, 'Q')}) {
    std::string lower = text;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    EXPECT_EQ(HashFolded(text, fold), HashFolded(lower, fold)) << text;
    if (lower != text) {
      EXPECT_NE(HashBytes(text), HashBytes(lower)) << text;
    }
    EXPECT_EQ(HashBytes(text), HashBytes(std::string(text))) << text;
  }
}

TEST(TextHash, BytesHashTellsTextsOfEveryLengthApart) {
  // Every length from 0 to 40 and each last byte: the tail words too.
  std::set<uint64_t> seen;
  size_t texts = 0;
  for (size_t n = 0; n <= 40; ++n) {
    for (const char last : {'a', 'b', '\x80', '\xff', '\0'}) {
      std::string text(n, 'x');
      if (n > 0) text.back() = last;
      // The empty text has no last byte to vary, so it counts once: 1 + 40 * 5 = 201 texts.
      if (n == 0 && last != 'a') continue;
      seen.insert(HashBytes(text));
      ++texts;
    }
  }
  EXPECT_EQ(seen.size(), texts);
}
