#include "lintomar/CsvEncoding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "lintomar/TranslationTable.h"
#include "lintomar/UGlobals.h"
#include "lintomar/ULintomar.h"
#include "platform/dbcs.h"
#include "platform/exceptions.h"

namespace {

using namespace std::string_literals;
using Entries = std::vector<std::pair<std::string, std::string>>;

const std::string kMark = "\xEF\xBB\xBF";

class CsvEncodingTest : public ::testing::Test {
 protected:
  CsvEncodingTest() {
    std::random_device rd;
    dir_ = (std::filesystem::temp_directory_path() / ("csv-encoding-test-" + std::to_string(rd()))).string();
    std::filesystem::create_directories(dir_);
  }
  ~CsvEncodingTest() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    rtl::SetAnsiCodePageOverride(0);
    ResetRunSettings();
  }

  std::string Write(const std::string& content, const std::string& name = "t.csv") {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
  }

  // The entries that loading content gives in the table's order.
  Entries Load(const std::string& content) {
    TTranslationTable table;
    LoadTranslationFile(Write(content), table);
    return EntriesOf(table);
  }

  static Entries EntriesOf(TTranslationTable& table) {
    Entries entries;
    for (int i = 0; i < table.Count(); ++i) entries.emplace_back(table.IdentifierAt(i), table.TextAt(i));
    return entries;
  }

  // The failure that loading content gives, "" when it loads.
  std::string Failure(const std::string& content, TTranslationTable& table) {
    try {
      LoadTranslationFile(Write(content), table);
    } catch (const rtl::Exception& e) {
      return e.Message();
    }
    return "";
  }

  std::string dir_;
};

// ---- The mark --------------------------------------------------------------

TEST_F(CsvEncodingTest, TheMarkTellsUtf8AndIsNotPartOfTheFirstLine) {
  const struct {
    std::string content;
    bool utf8;
    std::vector<std::string> lines;
  } cases[] = {
      {"", false, {}},
      {"A", false, {"A"}},
      {"AB\r\nC", false, {"AB", "C"}},
      {"\xEF\xBB" "A,b", false, {"\xEF\xBB" "A,b"}},  // part of a mark: bytes like any other
      {"\xEF\xBB", false, {"\xEF\xBB"}},
      {"\xFF" "A\r\n", false, {"\xFF" "A"}},
      {"A\xEF\xBB\xBF", false, {"A\xEF\xBB\xBF"}},  // not at the start
      {kMark, true, {}},
      {kMark + "A,b\r\nC,d", true, {"A,b", "C,d"}},
      {kMark + "\r\n", true, {""}},
      {kMark + kMark + "x", true, {kMark + "x"}},  // only the first mark is one
  };
  for (const auto& c : cases) {
    const TCsvFile csv = OpenCsvFile(Write(c.content), 1252);
    EXPECT_EQ(csv.decoder.utf8, c.utf8) << c.content;
    EXPECT_EQ(csv.decoder.code_page, 1252);
    std::vector<std::string> lines;
    std::string line;
    while (!csv.reader->Eof()) {
      csv.reader->ReadLine(line);
      lines.push_back(line);
    }
    EXPECT_EQ(lines, c.lines) << c.content;
  }
}

#ifndef _WIN32
// Through a pipe the file's first bytes may arrive one read at a time: the
// mark is still told from them, and an ANSI file's first bytes, read to look
// for it, still belong to its first line.
TEST_F(CsvEncodingTest, ThroughAPipeTheFirstBytesCountInPieces) {
  const struct {
    std::vector<std::string> pieces;  // written one after another, with pauses
    bool utf8;
    std::vector<std::string> lines;
  } cases[] = {
      {{"\xEF", "\xBB\xBF" "A,b\r\n"}, true, {"A,b"}},
      {{"\xEF\xBB", "\xBF" "A"}, true, {"A"}},
      {{"\xEF\xBB", "A"}, false, {"\xEF\xBB" "A"}},
      {{"A", ",b\r\nC"}, false, {"A,b", "C"}},
      {{"AB\r\nC,d"}, false, {"AB", "C,d"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = dir_ + "/pipe" + std::to_string(n++);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::thread writer([&] {
      std::ofstream out(path, std::ios::binary);
      for (const std::string& piece : c.pieces) {
        out << piece << std::flush;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    const TCsvFile csv = OpenCsvFile(path, 1252);
    EXPECT_EQ(csv.decoder.utf8, c.utf8) << c.pieces[0];
    std::vector<std::string> lines;
    std::string line;
    while (!csv.reader->Eof()) {
      csv.reader->ReadLine(line);
      lines.push_back(line);
    }
    writer.join();
    EXPECT_EQ(lines, c.lines) << c.pieces[0];
  }
}
#endif

TEST_F(CsvEncodingTest, Utf16FilesAreRefused) {
  for (const std::string& content : {"\xFF\xFE"s, "\xFE\xFF"s, "\xFF\xFE" "A\0,\0b\0"s, "\xFE\xFF\0A\0,\0b"s,
                                     "\xFF\xFE\0\0A\0\0\0"s}) {
    const std::string path = Write(content);
    try {
      OpenCsvFile(path, 1252);
      ADD_FAILURE() << "UTF-16 file opened";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), "Cannot read '" + path + "': UTF-16 files are not read (save as ANSI or UTF-8)");
    }
  }
}

// A UTF-8 file needs a converter into the code page; an ANSI file does not.
TEST_F(CsvEncodingTest, AUtf8FileWithoutConverterIsRefused) {
  const std::string utf8 = Write(kMark + "A,b\r\n");
  try {
    OpenCsvFile(utf8, 99999);
    ADD_FAILURE() << "opened without a converter";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot read '" + utf8 + "': no converter from UTF-8 to code page 99999");
  }
  EXPECT_FALSE(OpenCsvFile(Write("A,b\r\n"), 99999).decoder.utf8);
}

// ---- Loading -----------------------------------------------------------------

// A UTF-8 file gives the table the bytes that the same text saved in the
// code page gives: split after the conversion, with the 1023-byte field
// limit counted in converted bytes and double-byte characters kept whole.
TEST_F(CsvEncodingTest, AUtf8FileLoadsAsTheSameTextInTheCodePage) {
  const std::string ae = "\xC3\xA4", euro = "\xE2\x82\xAC", te = "\xE3\x83\x86", so = "\xE3\x82\xBD",
                    po = "\xE3\x83\x9D", kan = "\xE6\xBC\xA2";
  std::string long_umlauts, long_kana, long_kana_ansi;
  for (int i = 0; i < 700; ++i) long_umlauts += ae;  // 1400 bytes of UTF-8, 700 in 1252
  for (int i = 0; i < 600; ++i) long_kana += te, long_kana_ansi += "\x83\x65";
  std::string long_umlauts_ansi(700, '\xE4');
  const struct {
    int code_page;
    std::string utf8;
    std::string ansi;
  } cases[] = {
      {1252, "Form1_Caption,Gr" + ae + "\xC3\x9F" "e\r\nPrice,\"5 " + euro + ", bitte\"\r\n",
       "Form1_Caption,Gr\xE4\xDF" "e\r\nPrice,\"5 \x80, bitte\"\r\n"},
      {1252, "X," + long_umlauts + ",y\r\n", "X," + long_umlauts_ansi + ",y\r\n"},
      {1252, "\xC3\x84nderung,x\r\nx" + ae + ",ok\n", "\xC4nderung,x\r\nx\xE4,ok\n"},
      // so and po end in "\" and "|"; kan ji; the comma after a pair ends the field
      {932, "Unit1_S" + so + ",\"" + so + po + "\"\r\nUnit1_K," + kan + "\xE5\xAD\x97," + te + "\r\n",
       "Unit1_S\x83\x5C,\"\x83\x5C\x83\x7C\"\r\nUnit1_K,\x8A\xBF\x8E\x9A,\x83\x65\r\n"},
      {932, "L," + long_kana + "\r\n", "L," + long_kana_ansi + "\r\n"},
      {932, "A,\"a \\ b | c\"\r\n", "A,\"a \\ b | c\"\r\n"},
  };
  for (const auto& c : cases) {
    rtl::SetAnsiCodePageOverride(c.code_page);
    const Entries ansi = Load(c.ansi);
    EXPECT_FALSE(ansi.empty());
    EXPECT_EQ(Load(kMark + c.utf8), ansi) << c.code_page << ": " << c.utf8;
  }
}

// Comment lines and empty lines are skipped before any conversion, whatever
// they hold; the mark does not hide a comment on the first line.
TEST_F(CsvEncodingTest, SkippedLinesAreNotConverted) {
  rtl::SetAnsiCodePageOverride(932);
  EXPECT_EQ(Load(kMark + ";x,y\r\n; \xE2\x82\xAC \xC3\xA4 \xFF\xFE\r\n\r\nA,\xE3\x83\x86\r\n"),
            (Entries{{"A", "\x83\x65"}}));
  rtl::SetAnsiCodePageOverride(1252);
  EXPECT_EQ(Load(kMark + "; \xE3\x83\x86\r\nA,b\r\n;\xC0\r\n"), (Entries{{"A", "b"}}));
}

TEST_F(CsvEncodingTest, ALineThatCannotBeConvertedFailsWithFileLineAndReason) {
  const struct {
    int code_page;
    std::string content;
    std::string reason;
    Entries kept;
  } cases[] = {
      {932, kMark + "A,a\r\n; comment\r\nB,5 \xE2\x82\xAC\r\nC,c\r\n", "line 3: U+20AC has no character in code page 932",
       {{"A", "a"}}},
      {932, kMark + "Yen,\xC2\xA5\r\n", "line 1: U+00A5 has no character in code page 932", {}},
      {1252, kMark + "A,a\r\nB,\xE3\x83\x86\xE2\x82\xAC\xE6\xBC\xA2\r\n", "line 2: U+30C6 has no character in code page 1252",
       {{"A", "a"}}},
      {1252, kMark + "A,a\r\n\xE3\x83\x86,b\r\n", "line 2: U+30C6 has no character in code page 1252", {{"A", "a"}}},
      // a field the table would not take is still converted with its line
      {1252, kMark + "A,a,\xF0\x9F\x98\x80\r\n", "line 1: U+1F600 has no character in code page 1252", {}},
      {1252, kMark + "A,a\r\n\r\nB,b\xFF\r\nC,c\r\n", "line 3: not valid UTF-8", {{"A", "a"}}},
      {1252, kMark + "A,a\r\nB,\xC3", "line 2: not valid UTF-8", {{"A", "a"}}},
      {1252, kMark + "A,\xED\xA0\x80\r\n", "line 1: not valid UTF-8", {}},
      // the mark again: a character that 1252 has not
      {1252, kMark + kMark + "A,b\r\n", "line 1: U+FEFF has no character in code page 1252", {}},
  };
  for (const auto& c : cases) {
    rtl::SetAnsiCodePageOverride(c.code_page);
    TTranslationTable table;
    EXPECT_EQ(Failure(c.content, table), "Cannot read '" + dir_ + "/t.csv' at " + c.reason) << c.content;
    EXPECT_EQ(EntriesOf(table), c.kept) << c.content;
  }
}

// The failures come in the order of the lines: a duplicate before a line
// that cannot be converted is reported, and one after it is never met.
TEST_F(CsvEncodingTest, FailuresComeInTheOrderOfTheLines) {
  rtl::SetAnsiCodePageOverride(1252);
  TTranslationTable table;
  EXPECT_EQ(Failure(kMark + "A,a\r\na,b\r\nB,\xE3\x83\x86\r\n", table),
            "Duplicate identifier 'a' in CSV file '" + dir_ + "/t.csv' at line 2");
  TTranslationTable other;
  EXPECT_EQ(Failure(kMark + "A,a\r\nB,\xE3\x83\x86\r\na,b\r\n", other),
            "Cannot read '" + dir_ + "/t.csv' at line 2: U+30C6 has no character in code page 1252");
}

// A file of many blocks, converted on several threads: every record arrives,
// and a line that cannot be converted far into the file is named by its own
// number, with the lines before it added and none after it.
TEST_F(CsvEncodingTest, LargeFileFailsAtItsOwnLine) {
  rtl::SetAnsiCodePageOverride(1252);
  constexpr int kLines = 20000;
  auto make = [&](int bad_line) {
    std::string content = kMark;
    for (int n = 1; n <= kLines; ++n) {
      if (n % 101 == 0) content += "; \xE3\x83\x86 " + std::to_string(n);
      else if (n == bad_line) content += "Bad" + std::to_string(n) + ",\xE2\x82\xAC \xE6\xBC\xA2";
      else content += "Unit" + std::to_string(n) + ",\"Gr\xC3\xBC\xC3\x9F" "e, " + std::to_string(n) + "\"";
      content += n % 4 == 0 ? "\n" : "\r\n";
    }
    return content;
  };
  const std::string whole = make(0);
  ASSERT_GT(whole.size(), size_t{4} << 17) << "the file should take several blocks";
  TTranslationTable all;
  EXPECT_EQ(Failure(whole, all), "");
  EXPECT_EQ(all.Count(), kLines - kLines / 101);
  EXPECT_EQ(all.Find("Unit19999"), "Gr\xFC\xDF" "e, 19999");

  for (const int bad : {2, 4501, 9001, 17777, kLines}) {
    SCOPED_TRACE("bad line " + std::to_string(bad));
    TTranslationTable table;
    EXPECT_EQ(Failure(make(bad), table), "Cannot read '" + dir_ + "/t.csv' at line " + std::to_string(bad) +
                                             ": U+6F22 has no character in code page 1252");
    EXPECT_EQ(table.Count(), (bad - 1) - (bad - 1) / 101);
    int last = bad - 1;  // the last record before the bad line
    while (last % 101 == 0) --last;
    EXPECT_NE(table.Find("Unit" + std::to_string(last)), std::nullopt);
    EXPECT_EQ(table.Find("Unit" + std::to_string(bad + 1)), std::nullopt);
  }
}

}  // namespace
