// The byte search and comparison, the same on both platforms (the Windows
// side has loops of its own, sixteen bytes at a time, with a last load over
// the end or over bytes compared already).
#include "platform/byte_search.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every length up to a few loads, the byte at every place, alone and with
// another one after it, from each place in sixteen bytes, with the byte
// right before and right after the bytes searched.
TEST(FindByte, FindsTheFirstAtEveryPlaceOfEveryLength) {
  for (const char wanted : {',', '\0', '\xFF', '\n'}) {
    const char filler = 'x';
    for (size_t offset = 0; offset < 17; ++offset) {
      for (size_t n = 0; n <= 70; ++n) {
        std::string bytes(offset + n + 16, wanted);  // the byte also right after the n bytes searched
        for (size_t i = offset; i < offset + n; ++i) bytes[i] = filler;
        const char* data = bytes.data() + offset;
        EXPECT_EQ(rtl::FindByte(data, wanted, n), nullptr) << "n " << n;
        for (size_t at = 0; at < n; ++at) {
          bytes[offset + at] = wanted;
          if (at + 5 < n) bytes[offset + at + 5] = wanted;
          EXPECT_EQ(rtl::FindByte(data, wanted, n), data + at) << "n " << n << " at " << at;
          bytes[offset + at] = filler;
          if (at + 5 < n) bytes[offset + at + 5] = filler;
        }
      }
    }
  }
}

TEST(FindByte, BytesAboveTheAsciiRangeAreNotTakenForOthers) {
  const std::string bytes = "\x80\x81\xFE\x7F\xFF\x01 abcdefghijklmnopqrstuvwxyz\xFF";
  EXPECT_EQ(rtl::FindByte(bytes.data(), '\x7F', bytes.size()), bytes.data() + 3);
  EXPECT_EQ(rtl::FindByte(bytes.data(), '\xFF', bytes.size()), bytes.data() + 4);
  EXPECT_EQ(rtl::FindByte(bytes.data() + 5, '\xFF', bytes.size() - 5), bytes.data() + bytes.size() - 1);
  EXPECT_EQ(rtl::FindByte(bytes.data(), '\x02', bytes.size()), nullptr);
}

// Every length up to a few loads, from each place in sixteen bytes: equal
// runs, and runs with one byte different at every place (a byte that differs
// only in its top bit too). The bytes right after the runs differ, so that a
// comparison past the end would tell.
TEST(SameBytes, TellsEveryDifferenceAtEveryPlaceOfEveryLength) {
  for (size_t offset = 0; offset < 17; ++offset) {
    for (size_t n = 0; n <= 70; ++n) {
      std::string a(offset + n + 16, 'a'), b(offset + n + 16, 'b');
      for (size_t i = offset; i < offset + n; ++i) a[i] = b[i] = static_cast<char>('0' + i % 43);
      EXPECT_TRUE(rtl::SameBytes(a.data() + offset, b.data() + offset, n)) << "n " << n;
      for (size_t at = 0; at < n; ++at) {
        for (const char other : {'\xFF', static_cast<char>(a[offset + at] ^ 0x80)}) {
          const char kept = b[offset + at];
          b[offset + at] = other;
          EXPECT_FALSE(rtl::SameBytes(a.data() + offset, b.data() + offset, n)) << "n " << n << " at " << at;
          b[offset + at] = kept;
        }
      }
    }
  }
}

}  // namespace
