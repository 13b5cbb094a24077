// The merge's output buffer: every length of piece copied whole, from and to
// every place in sixteen bytes, and pieces appended across its growth.
#include "lintomar/TextBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextBuffer, CopiesEveryLengthFromAndToEveryPlace) {
  std::string from(100, '\0');
  for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<char>('A' + i % 53);
  for (size_t size = 0; size <= 70; ++size) {
    for (size_t offset = 0; offset < 16; ++offset) {
      // The bytes right before and after the copy must stay as they are.
      std::string to(offset + size + 16, '.');
      TTextBuffer::Copy(to.data() + offset, from.data() + 16 - offset % 7, size);
      const std::string expected =
          std::string(offset, '.') + from.substr(16 - offset % 7, size) + std::string(16, '.');
      ASSERT_EQ(to, expected) << "size " << size << " offset " << offset;
    }
  }
}

TEST(TextBuffer, KeepsWhatWasAppendedAcrossGrowth) {
  TTextBuffer buffer;
  EXPECT_EQ(buffer.View(), "");
  std::string expected;
  for (size_t i = 0; expected.size() < 20000; ++i) {
    const std::string piece(i % 37, static_cast<char>('a' + i % 26));
    buffer.Append(piece);
    buffer.Append('\n');
    expected += piece + '\n';
  }
  const std::string big(9000, 'z');  // more than the buffer doubles by
  buffer.Append(big.data(), big.size());
  expected += big;
  EXPECT_EQ(buffer.Size(), expected.size());
  EXPECT_EQ(buffer.View(), expected);

  buffer.Clear();
  EXPECT_EQ(buffer.View(), "");
  buffer.Append("\tId,\t\"");
  EXPECT_EQ(buffer.View(), "\tId,\t\"");

  // A first piece larger than the first storage and than twice it.
  for (const size_t size : {size_t{5000}, size_t{100000}}) {
    TTextBuffer fresh;
    const std::string piece(size, 'p');
    fresh.Append(piece);
    fresh.Append('!');
    EXPECT_EQ(fresh.View(), piece + "!");
  }
}

}  // namespace
