#include "platform/text_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_file.h"

namespace rtl {
namespace {

struct EndCase {
  std::string bytes;
  std::string text;
};

const std::vector<EndCase> kEndCases = {
    {"", ""},
    {"\x1A", ""},
    {"a\r\n\x1A", "a\r\n"},
    {"a\r\n\x1A\r\n", "a\r\n"},
    {"a\n\x1A\n", "a\n"},
    {"a\x1A", "a"},
    {"a\x1A\r\n", "a"},
    {"a\n\x1A\r", "a\n\x1A\r"},        // a lone carriage return is no line end
    {"a\n\x1A\x1A", "a\n\x1A"},        // only the last Ctrl+Z
    {"a\n\x1A\nb", "a\n\x1A\nb"},      // a Ctrl+Z before more text is a byte
    {"a\n\x1A\r\n\r\n", "a\n\x1A\r\n\r\n"},
    {"a\x1A" "b\r\n", "a\x1A" "b\r\n"},
    {"\r\n", "\r\n"},
};

TEST(TextOfBytes, DropsAFinalCtrlZAndItsLineEnd) {
  for (const EndCase& c : kEndCases) EXPECT_EQ(TextOfBytes(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

// A File handing out at most step bytes per read.
class SteppedFile : public File {
 public:
  SteppedFile(std::string content, size_t step) : content_(std::move(content)), step_(step) {}
  size_t Read(void* buffer, size_t size) override {
    const size_t n = std::min({size, step_, content_.size() - pos_});
    std::copy_n(content_.data() + pos_, n, static_cast<char*>(buffer));
    pos_ += n;
    return n;
  }
  void Write(const void*, size_t) override {}
  void Close() override {}
  const std::string& Name() const override { return name_; }

 private:
  std::string content_;
  size_t step_;
  size_t pos_ = 0;
  std::string name_ = "stepped";
};

std::string ReadWhole(File& file, size_t size) {
  std::string all;
  std::string buffer(size, '\0');
  for (;;) {
    const size_t n = file.Read(buffer.data(), size);
    if (n == 0) return all;
    EXPECT_LE(n, size);
    all.append(buffer.data(), n);
  }
}

// The reader gives the same text as TextOfBytes, however the bytes arrive
// and however few are asked for at a time.
TEST(ReadToTextEnd, GivesTheTextWhateverTheReads) {
  for (const EndCase& c : kEndCases) {
    for (const size_t step : {size_t{1}, size_t{2}, size_t{3}, size_t{1000}}) {
      for (const size_t size : {size_t{1}, size_t{2}, size_t{4096}}) {
        const auto file = ReadToTextEnd(std::make_unique<SteppedFile>(c.bytes, step));
        EXPECT_EQ(ReadWhole(*file, size), c.text) << testing::PrintToString(c.bytes) << " step " << step << " size " << size;
      }
    }
  }
  const std::string large = std::string(200000, 'x') + "\r\n\x1A";
  const auto file = ReadToTextEnd(std::make_unique<SteppedFile>(large, 70000));
  EXPECT_EQ(ReadWhole(*file, 50000), large.substr(0, large.size() - 1));
}

// A read that need not wait for more bytes does not: the bytes before a
// possible Ctrl+Z are handed out at once.
TEST(ReadToTextEnd, HandsOutWhatIsSurelyText) {
  const auto file = ReadToTextEnd(std::make_unique<SteppedFile>("ab\x1A\r\nc", 5));
  char buffer[16];
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 2u);
  EXPECT_EQ(std::string(buffer, 2), "ab");
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 4u);
  EXPECT_EQ(std::string(buffer, 4), "\x1A\r\nc");
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 0u);
}

// Mapped and read files end their text alike.
TEST(ReadToTextEnd, MappedAndReadLinesAlike) {
  for (const EndCase& c : kEndCases) {
    for (const bool mappable : {false, true}) {
      auto reader = MakeLineReader(MakeMemoryFile(c.bytes, "m", mappable));
      std::string block, all;
      while (reader->ReadLines(block, 3)) all += block;
      EXPECT_EQ(all, c.text) << testing::PrintToString(c.bytes) << (mappable ? " mapped" : " read");
    }
  }
}

}  // namespace
}  // namespace rtl
