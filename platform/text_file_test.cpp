#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"

namespace rtl {
namespace {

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
      {"ctrl-z is a byte", "a\x1a" "b\n\x1a", {"a\x1a" "b", "\x1a"}},
      {"empty lines", "\n\r\n\n", {"", "", ""}},
      {"nul bytes kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {"high bytes kept", "\xe4\xf6\xfc\x81,\n", {"\xe4\xf6\xfc\x81,"}},
  };
  for (const auto& c : cases) {
    StringLineReader reader(c.content);
    EXPECT_EQ(ReadAll(reader), c.lines) << c.name;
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
  // The reader fills 64 KiB blocks; put the "\r" last in the first block.
  const std::string first(64 * 1024 - 1, 'a');
  StringLineReader reader(first + "\r\nb\r\n");
  EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{first, "b"}));
}

TEST(LineReader, LineOfSeveralMegabytes) {
  std::string big(5 * 1024 * 1024 + 17, 'x');
  for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  StringLineReader reader("head\n" + big + "\r\ntail");
  EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"head", big, "tail"}));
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
