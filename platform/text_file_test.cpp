#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace rtl {
namespace {

// The reader's own buffer size, where a line or a "\r\n" pair may lie across
// two reads from the file.
constexpr size_t kReaderBuffer = 128 * 1024;

// A File that hands out one byte per read, as a pipe or a terminal may: the
// reader must not take a short read for the end, nor miss a line end that
// arrives alone.
class OneByteFile : public File {
 public:
  explicit OneByteFile(std::string content) : content_(std::move(content)) {}
  size_t Read(void* buffer, size_t size) override {
    if (size == 0 || pos_ == content_.size()) return 0;
    *static_cast<char*>(buffer) = content_[pos_++];
    return 1;
  }
  void Write(const void*, size_t) override {}
  void Close() override {}
  const std::string& Name() const override { return name_; }

 private:
  std::string content_;
  size_t pos_ = 0;
  std::string name_ = "one byte at a time";
};

std::vector<std::string> ReadAll(LineReader& reader) {
  std::vector<std::string> lines;
  std::string line;
  while (!reader.Eof()) {
    reader.ReadLine(line);
    lines.push_back(line);
  }
  return lines;
}

struct LineCase {
  const char* name;
  std::string content;
  std::vector<std::string> lines;
};

TEST(LineReader, LineEndRules) {
  const std::vector<LineCase> cases = {
      {"empty", "", {}},
      {"lf", "a\nb\n", {"a", "b"}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"mixed", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"no final line end", "a\nb", {"a", "b"}},
      {"lone cr is a byte", "a\rb\n\r", {"a\rb", "\r"}},
      {"cr before crlf stays", "a\r\r\n", {"a\r"}},
      {"ctrl-z is a byte", "a\x1a" "b\n\x1a" "c\n", {"a\x1a" "b", "\x1a" "c"}},
      {"final ctrl-z ends the text", "a\x1a" "b\n\x1a", {"a\x1a" "b"}},
      {"final ctrl-z line ends the text", "a\r\n\x1a\r\n", {"a"}},
      {"final ctrl-z and lf", "a\n\x1a\n", {"a"}},
      {"ctrl-z right after the text", "a\r\nb\x1a", {"a", "b"}},
      {"ctrl-z and a lone cr is no end", "a\n\x1a\r", {"a", "\x1a\r"}},
      {"only the last ctrl-z", "a\n\x1a\x1a", {"a", "\x1a"}},
      {"ctrl-z before a last line", "a\n\x1a\nb", {"a", "\x1a", "b"}},
      {"only ctrl-z", "\x1a", {}},
      {"empty lines", "\n\r\n\n", {"", "", ""}},
      {"nul bytes kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {"high bytes kept", "\xe4\xf6\xfc\x81,\n", {"\xe4\xf6\xfc\x81,"}},
  };
  for (const auto& c : cases) {
    StringLineReader reader(c.content);
    EXPECT_EQ(ReadAll(reader), c.lines) << c.name;
    auto trickle = MakeLineReader(std::make_unique<OneByteFile>(c.content));
    EXPECT_EQ(ReadAll(*trickle), c.lines) << c.name << ", one byte per read";
  }
}

TEST(LineReader, ReadAtEndYieldsEmptyLine) {
  StringLineReader reader("x");
  std::string line;
  reader.ReadLine(line);
  EXPECT_EQ(line, "x");
  EXPECT_TRUE(reader.Eof());
  line = "stale";
  reader.ReadLine(line);
  EXPECT_EQ(line, "");
  EXPECT_TRUE(reader.Eof());
}

TEST(LineReader, CrLfSplitAcrossBlocks) {
  // Put the "\r" last in the reader's first buffer.
  const std::string first(kReaderBuffer - 1, 'a');
  StringLineReader reader(first + "\r\nb\r\n");
  EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{first, "b"}));
}

TEST(LineReader, LineOfSeveralMegabytes) {
  std::string big(5 * 1024 * 1024 + 17, 'x');
  for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  StringLineReader reader("head\n" + big + "\r\ntail");
  EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"head", big, "tail"}));
}

// ---- Block reads and line views ------------------------------------------

struct TextCase {
  const char* name;
  std::string content;
};

std::vector<TextCase> BlockTexts() {
  std::string short_lines;
  for (int i = 0; i < 12000; ++i) {
    short_lines.append(static_cast<size_t>(i % 41), static_cast<char>('a' + i % 26));
    short_lines += i % 5 == 0 ? "\n" : "\r\n";
  }
  std::string long_line(300000, 'x');
  for (size_t i = 0; i < long_line.size(); i += 331) long_line[i] = '\r';  // lone "\r" bytes inside
  return {
      {"empty", ""},
      {"crlf lines", "one\r\ntwo\r\nthree\r\n"},
      {"lf lines", "one\ntwo\nthree\n"},
      {"no final line end", "one\r\ntwo\nthree"},
      {"final lone cr", "one\r\ntwo\r"},
      {"lone cr inside lines", "a\rb\r\n\rc\n\r\r\r\n"},
      {"empty lines", "\r\n\n\r\n\r\n\n"},
      {"one byte", "x"},
      {"one line end", "\n"},
      {"a line longer than every block", "s\r\n" + std::string(1000, 'L') + "\r\nt\r\n" + std::string(999, 'M')},
      {"crlf across the reader's buffer", std::string(kReaderBuffer - 1, 'a') + "\r\nb\r\n"},
      {"lf first in the reader's next buffer", std::string(kReaderBuffer, 'a') + "\nb"},
      {"many short lines", short_lines},
      {"a line longer than the reader's buffer", "head\r\n" + long_line + "\r\ntail\r\n" + long_line},
  };
}

// Where a reader's bytes come from.
enum class Source { kMemory, kFile, kOneByte };
const Source kSources[] = {Source::kMemory, Source::kFile, Source::kOneByte};
const char* SourceName(Source source) {
  return source == Source::kMemory ? "" : source == Source::kFile ? ", file" : ", one byte per read";
}

// A reader of the same text as the in-memory double, as a file on disk, and
// through reads of one byte each.
class BothReaders {
 public:
  std::unique_ptr<LineReader> Open(const std::string& content, Source source) {
    if (source == Source::kMemory) return std::make_unique<StringLineReader>(content);
    if (source == Source::kOneByte) return MakeLineReader(std::make_unique<OneByteFile>(content));
    const std::string path = dir_ / ("in" + std::to_string(files_++) + ".txt");
    e2e::WriteFile(path, content);
    return OpenTextRead(path);
  }

 private:
  e2e::TempDir dir_;
  int files_ = 0;
};

std::vector<std::string> ReadAllViews(LineReader& reader) {
  std::vector<std::string> lines;
  while (!reader.Eof()) lines.emplace_back(reader.ReadLineView());  // copied before the next read
  return lines;
}

// Blocks must be whole lines ending in "\n" (so "\r\n" is never cut), the
// last one possibly ending with the text; each at least size bytes unless it
// is the last, and no longer than needed: without its last line it is below
// size. Together they are the text.
void ExpectBlocks(LineReader& reader, const std::string& content, size_t size) {
  std::vector<std::string> blocks;
  std::string block = "stale";
  while (reader.ReadLines(block, size)) {
    blocks.push_back(block);
    ASSERT_LE(blocks.size(), content.size()) << "no end";
  }
  EXPECT_EQ(block, "");
  EXPECT_FALSE(reader.ReadLines(block, size));
  EXPECT_TRUE(reader.Eof());
  std::string joined;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const std::string& b = blocks[i];
    joined += b;
    ASSERT_FALSE(b.empty()) << "block " << i;
    const bool last = i + 1 == blocks.size();
    if (!last) {
      EXPECT_EQ(b.back(), '\n') << "block " << i << " ends inside a line";
      EXPECT_GE(b.size(), size) << "block " << i;
    }
    const size_t before_last_line = b.size() < 2 ? std::string::npos : b.rfind('\n', b.size() - 2);
    if (before_last_line != std::string::npos) {
      EXPECT_LT(before_last_line + 1, size) << "block " << i << " too long";
    }
  }
  EXPECT_TRUE(joined == content) << "blocks differ from the text";
}

TEST(LineReader, BlocksAreWholeLinesOfTheText) {
  BothReaders readers;
  for (const auto& text : BlockTexts()) {
    for (const size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}, size_t{4096},
                              kReaderBuffer, size_t{1} << 20}) {
      for (const Source source : kSources) {
        SCOPED_TRACE(std::string(text.name) + ", " + std::to_string(size) + " bytes" + SourceName(source));
        auto reader = readers.Open(text.content, source);
        ExpectBlocks(*reader, text.content, size);
        reader->Close();
      }
    }
  }
}

// ReadBlock gives the blocks of ReadLines, in storage that keeps its size
// (and its stale bytes past the block), also after lines read one by one.
TEST(LineReader, ReadBlockGivesTheBlocksOfReadLines) {
  BothReaders readers;
  for (const auto& text : BlockTexts()) {
    for (const size_t size : {size_t{0}, size_t{1}, size_t{3}, size_t{64}, size_t{4096}, kReaderBuffer}) {
      for (const size_t lines_first : {size_t{0}, size_t{2}}) {
        for (const Source source : kSources) {
          SCOPED_TRACE(std::string(text.name) + ", " + std::to_string(size) + " bytes, " +
                       std::to_string(lines_first) + " lines first" + SourceName(source));
          auto by_lines = readers.Open(text.content, source);
          auto by_block = readers.Open(text.content, source);
          for (size_t i = 0; i < lines_first; ++i) {
            if (!by_lines->Eof()) {
              EXPECT_EQ(by_lines->ReadLineView(), by_block->ReadLineView());
            }
          }
          std::string block, storage = "stale bytes before the first block";
          for (;;) {
            const bool more = by_lines->ReadLines(block, size);
            const std::string_view view = by_block->ReadBlock(storage, size);
            ASSERT_EQ(view.empty(), !more);
            if (!more) break;
            if (source != Source::kFile) {
              EXPECT_EQ(view.data(), storage.data());  // a file lies mapped
            }
            ASSERT_EQ(view, block);
          }
          EXPECT_TRUE(by_block->Eof());
        }
      }
    }
  }
}

TEST(LineReader, ViewsAreTheLinesOfReadLine) {
  BothReaders readers;
  for (const auto& text : BlockTexts()) {
    for (const Source source : kSources) {
      SCOPED_TRACE(std::string(text.name) + SourceName(source));
      auto by_line = readers.Open(text.content, source);
      auto by_view = readers.Open(text.content, source);
      const std::vector<std::string> lines = ReadAll(*by_line);
      EXPECT_TRUE(ReadAllViews(*by_view) == lines);
      EXPECT_EQ(by_view->ReadLineView(), "");  // at the end
    }
  }
}

TEST(LineReader, ViewsGiveTheLineEndRules) {
  const std::vector<LineCase> cases = {
      {"crlf and lf", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"lone cr inside and last", "a\rb\r\n\r\nc\r", {"a\rb", "", "c\r"}},
      {"cr before crlf stays", "a\r\r\n\r", {"a\r", "\r"}},
      {"empty lines", "\n\r\n\n", {"", "", ""}},
      {"no final line end", "x\ny", {"x", "y"}},
  };
  BothReaders readers;
  for (const auto& c : cases) {
    for (const Source source : kSources) {
      auto reader = readers.Open(c.content, source);
      EXPECT_EQ(ReadAllViews(*reader), c.lines) << c.name << SourceName(source);
    }
  }
}

// The merge reads its header line by line and the body in blocks: the
// blocks go on right after the lines read.
TEST(LineReader, BlocksGoOnAfterLinesRead) {
  BothReaders readers;
  for (const auto& text : BlockTexts()) {
    for (const size_t lines_first : {size_t{1}, size_t{2}, size_t{5}}) {
      for (const Source source : kSources) {
        SCOPED_TRACE(std::string(text.name) + ", " + std::to_string(lines_first) + " lines first" +
                     SourceName(source));
        auto whole = readers.Open(text.content, Source::kMemory);
        const std::vector<std::string> all = ReadAll(*whole);
        auto reader = readers.Open(text.content, source);
        std::vector<std::string> lines;
        for (size_t i = 0; i < lines_first && !reader->Eof(); ++i) lines.emplace_back(reader->ReadLineView());
        std::string rest, block;
        while (reader->ReadLines(block, 5)) rest += block;
        StringLineReader rest_reader(rest);
        for (auto& line : ReadAll(rest_reader)) lines.push_back(std::move(line));
        EXPECT_TRUE(lines == all);
      }
    }
  }
}

// The head of a DRC text is copied in runs of the lines read ahead: a peek
// gives whole lines only, the next ones, at least one while a line end is
// left (also past a mapped reader's window of a megabyte), and Skip goes on
// behind them. The last line without a line end is never peeked; it is read.
TEST(LineReader, PeekedLinesAreWholeLinesAhead) {
  const std::vector<TextCase> cases = {
      {"last line without line end", "one\r\ntwo\nthree"},
      {"line ends only", "\n\r\n\n"},
      {"no line end", "only"},
      {"a line longer than a megabyte", std::string((size_t{1} << 20) + 10, 'x') + "\r\nnext\r\ntail"},
      {"a line across the reader's buffer", std::string(kReaderBuffer + 5, 'y') + "\nz"},
  };
  BothReaders readers;
  for (const auto& c : cases) {
    for (const Source source : kSources) {
      // A peek looks back over all it holds after each read: one byte per
      // read makes a long line cost the square of its length.
      if (source == Source::kOneByte && c.content.size() > 1000) continue;
      SCOPED_TRACE(std::string(c.name) + SourceName(source));
      auto reader = readers.Open(c.content, source);
      std::string_view rest = c.content;
      for (size_t peeks = 0; rest.find('\n') != std::string_view::npos; ++peeks) {
        const std::string peeked(reader->PeekLines());
        ASSERT_FALSE(peeked.empty());
        ASSERT_EQ(peeked.back(), '\n');
        ASSERT_TRUE(rest.substr(0, peeked.size()) == peeked);
        reader->Skip(peeked.size());
        rest.remove_prefix(peeked.size());
        ASSERT_LE(peeks, c.content.size());
      }
      EXPECT_EQ(reader->PeekLines(), "");
      EXPECT_EQ(std::string(reader->ReadLineView()), std::string(rest));
      EXPECT_TRUE(reader->Eof());
    }
  }
}

TEST(LineWriter, EveryLineEndsWithCrLf) {
  e2e::TempDir dir;
  const std::string path = dir / "out.txt";
  {
    auto writer = CreateTextWrite(path);
    writer->WriteLine("a");
    writer->WriteLine("");
    writer->Write("b\n");
    writer->WriteLine("c");
    writer->WriteLine(std::string(200000, 'z'));
    writer->Close();
  }
  EXPECT_EQ(e2e::ReadFile(path), "a\r\n\r\nb\nc\r\n" + std::string(200000, 'z') + "\r\n");
}

// The writer's own buffer size.
constexpr size_t kWriterBuffer = 128 * 1024;

// A File that keeps what is written to it, counts the writes and may fail
// every write.
class RecordingFile : public File {
 public:
  struct Log {
    std::string content;
    int writes = 0;
    bool closed = false;
  };
  RecordingFile(Log& log, bool fail) : log_(log), fail_(fail) {}
  size_t Read(void*, size_t) override { return 0; }
  void Write(const void* data, size_t size) override {
    ++log_.writes;
    if (fail_) throw EFileError(FileOp::Write, name_, "No space left on device");
    log_.content.append(static_cast<const char*>(data), size);
  }
  void Close() override { log_.closed = true; }
  const std::string& Name() const override { return name_; }

 private:
  Log& log_;
  bool fail_;
  std::string name_ = "recorded";
};

// Lines and texts that end just before, at and just after the end of the
// writer's buffer, behind something already buffered: all bytes arrive, in
// order, whatever goes through the buffer and whatever around it.
TEST(LineWriter, TextsAtTheEdgeOfTheBuffer) {
  for (const size_t before : {size_t{0}, size_t{1}, size_t{100}}) {
    for (size_t size = kWriterBuffer - before - 4; size <= kWriterBuffer - before + 1; ++size) {
      for (const bool as_line : {true, false}) {
        SCOPED_TRACE(std::to_string(before) + " bytes, then " + std::to_string(size) + (as_line ? " as a line" : ""));
        RecordingFile::Log log;
        auto writer = MakeLineWriter(std::make_unique<RecordingFile>(log, false));
        const std::string first(before, 'a'), text(size, 'b');
        writer->Write(first);
        if (as_line) {
          writer->WriteLine(text);
        } else {
          writer->Write(text);
        }
        writer->WriteLine("c");
        writer->Close();
        EXPECT_TRUE(log.content == first + text + (as_line ? "\r\n" : "") + "c\r\n");
        EXPECT_TRUE(log.closed);
      }
    }
  }
}

// A failed write is reported by the call that made it, once: the bytes it
// held are not tried again by a later flush, by the close or by the
// destructor, and a writer given up without a close neither throws nor loses
// what it held.
TEST(LineWriter, FailedWriteIsReportedOnceAndDroppingAWriterFlushesIt) {
  RecordingFile::Log failing;
  auto writer = MakeLineWriter(std::make_unique<RecordingFile>(failing, true));
  writer->WriteLine("lost");
  EXPECT_THROW(writer->Flush(), EFileError);
  EXPECT_NO_THROW(writer->Flush());
  EXPECT_NO_THROW(writer->Close());
  EXPECT_TRUE(failing.closed);
  writer.reset();
  EXPECT_EQ(failing.writes, 1);

  RecordingFile::Log dropped_failing;
  writer = MakeLineWriter(std::make_unique<RecordingFile>(dropped_failing, true));
  writer->WriteLine("lost");
  EXPECT_NO_THROW(writer.reset());
  EXPECT_EQ(dropped_failing.writes, 1);

  RecordingFile::Log dropped;
  writer = MakeLineWriter(std::make_unique<RecordingFile>(dropped, false));
  writer->WriteLine("kept");
  writer.reset();
  EXPECT_EQ(dropped.content, "kept\r\n");
}

TEST(LineWriter, CreateEmptiesAnExistingFile) {
  e2e::TempDir dir;
  const std::string path = dir / "out.txt";
  e2e::WriteFile(path, "old content that is longer");
  auto writer = CreateTextWrite(path);
  writer->WriteLine("new");
  writer->Close();
  EXPECT_EQ(e2e::ReadFile(path), "new\r\n");
}

TEST(TextFiles, RoundTripOfRealFile) {
  e2e::TempDir dir;
  const std::string path = dir / "in.txt";
  e2e::WriteFile(path, "one\r\ntwo\nthree");
  auto reader = OpenTextRead(path);
  EXPECT_EQ(ReadAll(*reader), (std::vector<std::string>{"one", "two", "three"}));
  reader->Close();
}

TEST(TextFiles, FailuresNameTheFileAndTheReason) {
  e2e::TempDir dir;
  const std::string missing = dir / "missing.csv";
  try {
    OpenTextRead(missing);
    FAIL() << "no failure";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.Op(), FileOp::Open);
    EXPECT_EQ(e.Path(), missing);
    EXPECT_NE(e.Message().find(missing), std::string::npos);
    EXPECT_NE(e.Message().find("No such file"), std::string::npos) << e.Message();
  }
  // A folder is no text file.
  EXPECT_THROW(OpenTextRead(dir.path()), EFileError);
  // A file in a folder that does not exist cannot be created.
  EXPECT_THROW(CreateTextWrite(dir / "nofolder/out.txt"), EFileError);
}

TEST(TextFiles, WriteToFullDeviceFailsAtCloseAtTheLatest) {
  auto writer = CreateTextWrite("/dev/full");
  writer->WriteLine("x");
  EXPECT_THROW(writer->Close(), EFileError);
}

}  // namespace
}  // namespace rtl
