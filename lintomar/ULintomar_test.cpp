#include "lintomar/ULintomar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "lintomar/CutTranslations.h"
#include "lintomar/UGlobals.h"
#include "lintomar/UnreadableCsvLines.h"
#include "platform/dbcs.h"
#include "platform/file.h"
#include "shared/UKQCSVReader.h"

namespace {

// A fresh folder for the test's files, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device rd;
    path_ = (std::filesystem::temp_directory_path() / ("lintomar-test-" + std::to_string(rd()))).string();
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

struct IdCase {
  std::string line;
  std::string identifier;
};

TEST(ExtractIdentifier, SingleByteCodePage) {
  rtl::SetAnsiCodePageOverride(1252);
  const std::vector<IdCase> cases = {
      {"\tUnit1_SHello,\t\"Hello\"", "Unit1_SHello"},
      {"Unit1_SHello,\t\"Hello\"", "Unit1_SHello"},
      {"", ""},
      {" \t \t", ""},
      {"  x", "x"},
      {"\tEND", "END"},
      {"a b", "a"},
      {"a\tb", "a"},
      {",abc,def", ",abc"},
      {"\t,", ","},
      {"#define X 1", "#define"},
      {"\t\x82,x", "\x82"},  // no lead bytes in this code page
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractIdentifier(c.line), c.identifier) << c.line;
  // Long identifiers, searched a word at a time: each end at each
  // place, with bytes above 0x7F and bytes next to the delimiters' values.
  for (const char end : {'\t', ' ', ','}) {
    for (size_t length = 1; length <= 26; ++length) {
      std::string identifier;
      for (size_t k = 0; k < length; ++k) identifier.push_back("A\xE4\x1F!\x2D+\x08_"[k % 8]);
      EXPECT_EQ(ExtractIdentifier("\t" + identifier + end + "\"a, b\""), identifier) << length << " " << int{end};
      EXPECT_EQ(ExtractIdentifier(identifier), identifier) << length;
    }
  }
  rtl::SetAnsiCodePageOverride(0);
}

TEST(ExtractIdentifier, DoubleByteCodePageKeepsPairsTogether) {
  rtl::SetAnsiCodePageOverride(932);
  const std::vector<IdCase> cases = {
      {"\tUnit1_\x82,x,\t\"y\"", "Unit1_\x82,x"},   // second byte a comma
      {"\t\x82\tA B", "\x82\tA"},                    // lead byte first, second byte a tab
      {"\tA\x82 B,", "A\x82 B"},                     // second byte a blank
      {"\tAB\x82", "AB\x82"},                        // lead byte as the last byte: alone
      {"\x82", "\x82"},
      {"\t\xE0\x40\xFC\x2C,\"t\"", "\xE0\x40\xFC\x2C"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractIdentifier(c.line), c.identifier) << c.line;
  rtl::SetAnsiCodePageOverride(0);
}

TEST(FieldOrEmpty, OutOfRangeIsEmpty) {
  const std::vector<std::string> list = {"a", "b"};
  EXPECT_EQ(FieldOrEmpty(list, 0), "a");
  EXPECT_EQ(FieldOrEmpty(list, 1), "b");
  EXPECT_EQ(FieldOrEmpty(list, 2), "");
  EXPECT_EQ(FieldOrEmpty(list, -1), "");
}

TEST(CsvLineToStrings, AppendsWithoutEmptyingFirst) {
  std::vector<std::string> list = {"kept"};
  CsvLineToStrings("X,\"a, b\",c", list);
  EXPECT_EQ(list, (std::vector<std::string>{"kept", "X", "a, b", "c"}));
}

class LoadTranslationFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRunSettings(); }
  void TearDown() override { ResetRunSettings(); }

  std::vector<std::pair<std::string, std::string>> Load(const std::string& content) {
    const std::string path = dir_ / "t.csv";
    WriteFile(path, content);
    TTranslationTable table;
    LoadTranslationFile(path, table);
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < table.Count(); ++i) entries.emplace_back(table.IdentifierAt(i), table.TextAt(i));
    return entries;
  }

  ScratchDir dir_;
};

struct LoadCase {
  std::string line;
  int column;
  std::vector<std::pair<std::string, std::string>> entries;
};

TEST_F(LoadTranslationFileTest, OneLineEach) {
  const std::vector<LoadCase> cases = {
      {"Form1_Caption,Hello", 1, {{"Form1_Caption", "Hello"}}},
      {"; Form1_Caption,Hello", 1, {}},
      {" ;x,y", 1, {{" ;x", "y"}}},
      {"", 1, {}},
      {"Form1_Caption", 1, {}},
      {"Form1_Caption,", 1, {}},
      {",Hello", 1, {}},
      {"X,\"a, b\"", 1, {{"X", "a, b"}}},
      {"X,\"say \"\"hi\"\"\"", 1, {{"X", "say \"hi\""}}},
      {"X, Hello", 1, {{"X", " Hello"}}},
      {"X ,Hello", 1, {{"X ", "Hello"}}},
      {"X,old,new", 1, {{"X", "old"}}},
      {"X,old,new", 2, {{"X", "new"}}},
      {"X,old,new", 3, {}},
      {"X,old", 0, {{"X", "X"}}},
      {"X,old", -1, {}},
      {"Identifier,Translation", 1, {{"Identifier", "Translation"}}},
  };
  for (const auto& c : cases) {
    TranslationColumn = c.column;
    EXPECT_EQ(Load(c.line + "\r\n"), c.entries) << c.line << " column " << c.column;
  }
}

// Records of every shape the loader may split without the general splitter,
// and their near misses, give the fields that SplitCsvLine gives them, in a
// single-byte and a double-byte code page, at each list separator (the
// comma of the shapes stands for it; the other two stay ordinary bytes).
TEST_F(LoadTranslationFileTest, RecordsAsTheSplitterReadsThem) {
  const std::string nul(1, '\0'), quote(1, '"');
  const std::vector<std::string> identifiers = {"", "a\"b", "\0z", std::string(1030, 'i'), " ;x", "a;b\tc"};
  const std::vector<std::string> translations = {
      "t", "\"a, b\"", "\"say \"\"hi\"\"\"", "\"x\"y", "\"open", "\"\"", "", "u\"v", "t,more", "\"q\",more",
      std::string(1023, 'w'), std::string(1024, 'w'), quote + std::string(1030, 'w') + quote, "a" + nul + "b",
      "\"a" + nul + "b\"", ",x", "\"a\",\"b\"", "a;b\tc", "\"a;b\tc\""};
  // Shapes whose comma, semicolon and tab stay as they are.
  const std::vector<std::string> as_they_are = {"\"q\",x", "\"q\";x", "\"q\"\tx", "q,x;y\tz"};
  for (const char separator : {',', ';', '\t'}) {
    SCOPED_TRACE("separator " + std::to_string(int{separator}));
    std::string content;
    std::vector<std::pair<std::string, std::string>> expected;
    int n = 0;
    for (const auto& id : identifiers) {
      std::vector<std::string> shapes = translations;
      for (std::string& shape : shapes) std::replace(shape.begin(), shape.end(), ',', separator);
      shapes.insert(shapes.end(), as_they_are.begin(), as_they_are.end());
      for (const std::string& translation : shapes) {
        for (const bool quoted_id : {false, true}) {
          std::string key = "K";
          key += std::to_string(n++);
          std::string line = quoted_id ? quote + key + id + quote + separator + translation
                                       : key + id + separator + translation;
          if (id.find('\0') != std::string::npos) std::replace(line.begin(), line.end(), 'z', '\0');
          // A line that ends inside quotes fails the load (see
          // LinesEndingInsideQuotesFailTheLoad).
          TCsvDelimiters delimiters;
          delimiters.set(static_cast<uint8_t>(separator));
          TCsvSplitNotes notes;
          SplitCsvLine(line, delimiters, [](std::string_view, void*) {}, nullptr, &notes);
          if (notes.open_quote) continue;
          content += line + "\r\n";
          std::vector<std::string> fields;
          CsvLineToStrings(line, fields, separator);
          const std::string identifier = FieldOrEmpty(fields, 0), text = FieldOrEmpty(fields, 1);
          if (!identifier.empty() && !text.empty()) expected.emplace_back(identifier, text);
        }
      }
    }
    std::sort(expected.begin(), expected.end());
    for (const int code_page : {1252, 932}) {
      SCOPED_TRACE(code_page);
      rtl::SetAnsiCodePageOverride(code_page);
      CsvSeparator = separator;
      auto entries = Load(content);
      std::sort(entries.begin(), entries.end());
      EXPECT_EQ(entries, expected);
    }
  }
  rtl::SetAnsiCodePageOverride(0);
}

TEST(CsvLineToStrings, SplitsAtTheSeparatorGiven) {
  const struct {
    const char* line;
    char separator;
    std::vector<std::string> fields;
  } cases[] = {
      {"X;\"a; b\";c,d", ';', {"X", "a; b", "c,d"}},
      {"X\t\"a\tb\"\tc;d", '\t', {"X", "a\tb", "c;d"}},
      {"X,a;b\tc", ',', {"X", "a;b\tc"}},
      {"X;\"say \"\"hi\"\"\";", ';', {"X", "say \"hi\""}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> fields;
    CsvLineToStrings(c.line, fields, c.separator);
    EXPECT_EQ(fields, c.fields) << c.line;
  }
}

// Without a mark, /u reads a file as UTF-8 from its first byte; a file
// with the mark is read by it either way.
TEST_F(LoadTranslationFileTest, Utf8FilesWithoutTheMark) {
  rtl::SetAnsiCodePageOverride(1252);
  const std::vector<std::pair<std::string, std::string>> converted = {{"\xC4rger", "Gr\xFC\xDF" "e"}};
  Utf8Files = true;
  EXPECT_EQ(Load("\xC3\x84rger,Gr\xC3\xBC\xC3\x9F" "e\r\n"), converted);
  EXPECT_EQ(Load("\xEF\xBB\xBF\xC3\x84rger,Gr\xC3\xBC\xC3\x9F" "e\r\n"), converted);
  Utf8Files = false;
  EXPECT_EQ(Load("\xEF\xBB\xBF\xC3\x84rger,Gr\xC3\xBC\xC3\x9F" "e\r\n"), converted);
  EXPECT_EQ(Load("\xC3\x84rger,Gr\xC3\xBC\xC3\x9F" "e\r\n"),
            (std::vector<std::pair<std::string, std::string>>{{"\xC3\x84rger", "Gr\xC3\xBC\xC3\x9F" "e"}}));
  rtl::SetAnsiCodePageOverride(0);
}

TEST_F(LoadTranslationFileTest, WholeFiles) {
  // A last line without a line end, and "\n" line ends.
  EXPECT_EQ(Load("A,1\nB,\"x\"\nC,3"),
            (std::vector<std::pair<std::string, std::string>>{{"A", "1"}, {"B", "x"}, {"C", "3"}}));
  EXPECT_TRUE(Load("").empty());
  // Only the first 1023 bytes of a field count, an identifier's too.
  EXPECT_EQ(Load("L," + std::string(2000, 'x') + ",y\r\n"),
            (std::vector<std::pair<std::string, std::string>>{{"L", std::string(1023, 'x')}}));
  for (const size_t size : {size_t{1023}, size_t{1024}, size_t{1025}}) {
    EXPECT_EQ(Load(std::string(size, 'I') + ",t\r\n"),
              (std::vector<std::pair<std::string, std::string>>{{std::string(1023, 'I'), "t"}}))
        << size;
  }
}

TEST_F(LoadTranslationFileTest, DuplicateNamesIdentifierFileAndLine) {
  const std::string path = dir_ / "de.csv";
  WriteFile(path, "; comment\r\nForm1_Caption,Hallo\r\n\r\nB,b\r\nFORM1_CAPTION,Nochmal\r\nC,c\r\n");
  TTranslationTable table;
  try {
    LoadTranslationFile(path, table);
    FAIL() << "duplicate accepted";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Duplicate identifier 'FORM1_CAPTION' in CSV file '" + path + "' at line 5");
  }
  // The entries before the failing line stay; nothing after it is read.
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table.TextAt(table.IndexOf("form1_caption")), "Hallo");
  EXPECT_EQ(table.IndexOf("C"), -1);
}

// A CSV file of many lines, loaded in many blocks over several threads:
// records with both line ends and quoted fields, comment lines, empty lines
// and a last line without a line end. ids[n] is the identifier that line n
// (from 1) adds, empty for a line that adds nothing.
struct ManyLinesCsv {
  std::string content;
  std::vector<std::string> ids;
  std::vector<std::pair<std::string, std::string>> entries;  // in the order of the file
};

ManyLinesCsv MakeManyLinesCsv(int lines, int duplicate_line = 0) {
  ManyLinesCsv csv;
  csv.ids.emplace_back();  // no line 0
  for (int n = 1; n <= lines; ++n) {
    const std::string end = n == lines ? "" : n % 4 == 0 ? "\n" : "\r\n";
    if (n % 101 == 0) {
      csv.content += "; comment " + std::to_string(n) + end;
      csv.ids.emplace_back();
    } else if (n % 97 == 0) {
      csv.content += end;
      csv.ids.emplace_back();
    } else {
      const std::string id = n == duplicate_line ? "unit1_scaption" : "Unit" + std::to_string(n) + "_SCaption";
      const std::string text = "Text " + std::to_string(n) + (n % 3 == 0 ? ", with a comma" : "");
      csv.content += id + (n % 3 == 0 ? ",\"" + text + "\"" : "," + text) + ",old" + end;
      csv.ids.push_back(id);
      csv.entries.emplace_back(id, text);
    }
  }
  return csv;
}

std::vector<std::pair<std::string, std::string>> Entries(TTranslationTable& table) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < table.Count(); ++i) entries.emplace_back(table.IdentifierAt(i), table.TextAt(i));
  return entries;
}

TEST_F(LoadTranslationFileTest, LargeFileInBlocksGivesEveryRecord) {
  const ManyLinesCsv csv = MakeManyLinesCsv(20000);
  ASSERT_GT(csv.content.size(), size_t{4} << 17) << "the file should take several blocks";
  const std::string path = dir_ / "large.csv";
  WriteFile(path, csv.content);
  TTranslationTable loaded, expected;
  LoadTranslationFile(path, loaded);
  for (const auto& [id, text] : csv.entries) expected.Add(id, text);
  ASSERT_EQ(loaded.Count(), expected.Count());
  EXPECT_TRUE(Entries(loaded) == Entries(expected));
  for (const auto& [id, text] : csv.entries) ASSERT_EQ(loaded.Find(id), text.c_str()) << id;
}

// A duplicate of line 1's identifier (in other letter case) early, at and
// near block boundaries far into the file, and on its last line: reported
// with its own line number; the lines before it are added, none after it.
TEST_F(LoadTranslationFileTest, DuplicateFarIntoTheFileNamesItsLine) {
  constexpr int kLines = 20000;
  for (const int duplicate : {3, 4501, 9001, 17777, kLines}) {
    SCOPED_TRACE("duplicate at line " + std::to_string(duplicate));
    const ManyLinesCsv csv = MakeManyLinesCsv(kLines, duplicate);
    ASSERT_EQ(csv.ids[1], "Unit1_SCaption");
    ASSERT_FALSE(csv.ids[static_cast<size_t>(duplicate)].empty()) << "not a record line";
    const std::string path = dir_ / "dup.csv";
    WriteFile(path, csv.content);
    TTranslationTable table;
    try {
      LoadTranslationFile(path, table);
      ADD_FAILURE() << "duplicate accepted";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), "Duplicate identifier 'unit1_scaption' in CSV file '" + path + "' at line " +
                                 std::to_string(duplicate));
    }
    int before = 0;
    for (int n = 1; n < duplicate; ++n) {
      if (csv.ids[static_cast<size_t>(n)].empty()) continue;
      ++before;
      ASSERT_NE(table.Find(csv.ids[static_cast<size_t>(n)]), std::nullopt) << "line " << n;
    }
    EXPECT_EQ(table.Count(), before);
    for (int n = duplicate + 1; n <= kLines; ++n)
      ASSERT_EQ(table.Find(csv.ids[static_cast<size_t>(n)]), std::nullopt) << "line " << n << " added";
  }
}

// What a file suggests is gathered over all its blocks, as the same bytes
// judged at once would give it, and only for a file read as ANSI counts
// as reading as UTF-8.
TEST_F(LoadTranslationFileTest, HintsOfTheWholeFileWhateverItsBlocks) {
  const ManyLinesCsv csv = MakeManyLinesCsv(20000);
  const long n = static_cast<long>(csv.entries.size());
  const struct {
    const char* what;
    std::string content;
    char separator;
    bool utf8_files;
    bool read_as_ansi, reads_as_utf8;
    long lines, commas, semicolons;
  } cases[] = {
      {"ASCII", csv.content, ',', false, true, false, n, 0, 0},
      {"one UTF-8 character far into the file", csv.content + "\r\nZ,\xC3\xA4", ',', false, true, true, n + 1, 0, 0},
      {"UTF-8, then one ANSI byte in a comment at its end", csv.content + "\r\nZ,\xC3\xA4\r\n; \xE4", ',', false, true,
       false, n + 1, 0, 0},
      {"UTF-8 read with /u, one line at a semicolon", csv.content + "\r\nZ;\xC3\xA4", ',', true, false, false, n + 1, 0, 1},
      {"read at semicolons", csv.content + "\r\nZ;\xC3\xA4", ';', false, true, true, n + 1, n, 0},
      // The other separator only in the second half of the file's one block.
      {"small, semicolons at its end", "A," + std::string(60, 'x') + "\r\nB;y\r\nC;z\r\n", ',', false, true, false, 3, 0, 2},
  };
  rtl::SetAnsiCodePageOverride(1252);  // the umlaut converts
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_ / "h.csv";
    WriteFile(path, c.content);
    Utf8Files = c.utf8_files;
    CsvSeparator = c.separator;
    TTranslationTable table;
    TCsvLoadHints hints;
    LoadTranslationFile(path, table, nullptr, &hints);
    EXPECT_EQ(hints.read_as_ansi, c.read_as_ansi);
    EXPECT_EQ(hints.hints.ReadsAsUtf8(), c.reads_as_utf8);
    EXPECT_EQ(hints.hints.lines, c.lines);
    EXPECT_EQ(hints.hints.first[0], c.commas);
    EXPECT_EQ(hints.hints.first[1], c.semicolons);
  }
  rtl::SetAnsiCodePageOverride(0);
}

// Each entry's origin is its own line, in the first block and far into the
// file.
TEST_F(LoadTranslationFileTest, OriginsAreTheLinesOfTheRecords) {
  const ManyLinesCsv csv = MakeManyLinesCsv(20000);
  const std::string path = dir_ / "origins.csv";
  WriteFile(path, csv.content);
  TTranslationTable table;
  TTranslationOrigins origins;
  LoadTranslationFile(path, table, &origins);
  size_t ordinal = 0;
  for (size_t line = 1; line < csv.ids.size(); ++line) {
    if (csv.ids[line].empty()) continue;
    const TTranslationOrigins::Origin origin = origins.Of(ordinal++);
    ASSERT_EQ(origin.line, static_cast<long>(line)) << csv.ids[line];
    ASSERT_EQ(*origin.file, path);
  }
  EXPECT_EQ(ordinal, static_cast<size_t>(table.Count()));
}

TEST_F(LoadTranslationFileTest, MissingFileAndFolderFail) {
  TTranslationTable table;
  try {
    LoadTranslationFile(dir_ / "missing.csv", table);
    FAIL() << "missing file accepted";
  } catch (const rtl::EFileError& e) {
    EXPECT_EQ(e.Op(), rtl::FileOp::Open);
    EXPECT_EQ(e.Path(), dir_ / "missing.csv");
  }
  EXPECT_THROW(LoadTranslationFile(dir_.path(), table), rtl::EFileError);
}

}  // namespace

// A mapped file's usual records stay in its lines, the others are copied:
// the table must give what a table of copies gives. The same text is loaded
// from a regular file (mapped) and through a pipe (read and copied); the
// entries, their order, their texts and their used marks must agree.
TEST_F(LoadTranslationFileTest, EntriesLeftInTheirLinesAreThoseOfACopy) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a named pipe of POSIX; the mapped load is checked by the other tests here";
#else
  // A long comment first: a file this large stays mapped.
  const std::string base_text = "; " + std::string(70000, 'c') + "\r\n" +
                           "Plain,text\r\n"
                           "; a comment, with a comma\r\n"  // among entries left in their lines
                           "Quoted,\"with, comma\"\r\n"
                           "\r\n"
                           "\"QuotedId\",x\r\n"          // copied: a quoted identifier
                           "Doubled,\"say \"\"hi\"\"\"\r\n"  // copied: a doubled quote
                           "Third,a,b,c\n"               // a line feed alone
                           "Empty,\r\n"                  // no translation: not added
                           "CrInText,lone\rcr\r\n"
                           "TwoCr,t\r\r\n" +
                           "Nul,a" + std::string(1, '\0') + "b\r\n" +  // copied: a NUL
                           "Long," + std::string(1500, 'L') + "\r\n" +  // copied: over the limit
                           ",no identifier\r\n"
                           "Mixed,\"tail\"junk\r\n"
                           "Last,end\r";
  for (const char separator : {',', ';', '\t'}) {
  SCOPED_TRACE("separator " + std::to_string(int{separator}));
  CsvSeparator = separator;
  std::string text = base_text;
  std::replace(text.begin(), text.end(), ',', separator);
  auto load = [&](bool through_pipe) {
    TTranslationTable table;
    const std::string path = dir_ / (through_pipe ? "p.csv" : "f.csv");
    std::filesystem::remove(path);
    if (!through_pipe) {
      WriteFile(path, text);
      LoadTranslationFile(path, table);
    } else {
      EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
      std::thread writer([&] { WriteFile(path, text); });
      LoadTranslationFile(path, table);
      writer.join();
    }
    // Every second entry found and marked used.
    std::vector<std::string> ids;
    table.ForEachEntry([&](std::string_view id, std::string_view, bool) { ids.emplace_back(id); });
    std::vector<TTranslationTable::EntryRef> used;
    for (size_t i = 0; i < ids.size(); i += 2) {
      TTranslationTable::Lookup lookup{ids[i], nullptr, 0, 0, 0, 0};
      table.FindBatch(&lookup, 1);
      EXPECT_NE(lookup.text, nullptr) << ids[i];
      used.push_back(lookup.entry);
    }
    table.MarkUsed(used.data(), used.size());
    std::vector<std::tuple<std::string, std::string, bool, std::string>> seen;
    table.ForEachEntry([&](std::string_view id, std::string_view t, bool is_used) {
      seen.emplace_back(id, t, is_used, std::string(table.Find(id).value_or("(not found)")));
    });
    EXPECT_EQ(table.UsedCount(), used.size());
    return seen;
  };
  const auto mapped = load(false), copied = load(true);
  EXPECT_EQ(mapped, copied);
  EXPECT_EQ(mapped.size(), 11u);
  }
#endif
}

// The table decodes all lines it keeps alike: a large file at semicolons
// after one at commas is copied, and both give their entries.
TEST_F(LoadTranslationFileTest, LargeFilesAtTwoSeparatorsInOneTable) {
  const std::string comment = "; " + std::string(70000, 'c') + "\r\n";
  WriteFile(dir_ / "a.csv", comment + "A,\"one; 1\"\r\nB,two\r\n");
  WriteFile(dir_ / "b.csv", comment + "C;\"three, 3\"\r\nD;four\r\n");
  WriteFile(dir_ / "c.csv", comment + "E,five\r\n");
  TTranslationTable table;
  LoadTranslationFile(dir_ / "a.csv", table);
  CsvSeparator = ';';
  LoadTranslationFile(dir_ / "b.csv", table);
  CsvSeparator = ',';
  LoadTranslationFile(dir_ / "c.csv", table);
  EXPECT_EQ(Entries(table), (std::vector<std::pair<std::string, std::string>>{
                                {"A", "one; 1"}, {"B", "two"}, {"C", "three, 3"}, {"D", "four"}, {"E", "five"}}));
  std::vector<std::string> order;
  table.ForEachEntry([&](std::string_view id, std::string_view text, bool) { order.push_back(std::string(id) + "=" + std::string(text)); });
  EXPECT_EQ(order, (std::vector<std::string>{"A=one; 1", "B=two", "C=three, 3", "D=four", "E=five"}));
}

// ---- Lines that fail the load, cut translations, line ends -----------------

namespace {

// The texts of the failure of loading content from a file or a pipe (empty:
// no failure), with the entries added before it.
struct LoadOutcome {
  std::vector<std::string> failure;
  std::vector<std::pair<std::string, std::string>> entries;
  TCsvLoadHints hints;
  std::vector<bool> cut;  // for each entry: noted as cut
  bool operator==(const LoadOutcome& o) const {
    return failure == o.failure && entries == o.entries && hints.cut_lines == o.hints.cut_lines && cut == o.cut;
  }
};

// A regular file (mapped) and, on POSIX, a named pipe (read).
#ifndef _WIN32
const bool kThroughPipe[] = {false, true};
#else
const bool kThroughPipe[] = {false};
#endif

LoadOutcome LoadThrough(const std::string& path, const std::string& content, bool through_pipe) {
  std::filesystem::remove(path);
  LoadOutcome outcome;
  TTranslationTable table;
  TCutTranslations cuts;
  std::thread writer;
#ifndef _WIN32
  if (through_pipe) {
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    writer = std::thread([&] { WriteFile(path, content); });
  } else {
    WriteFile(path, content);
  }
#else
  (void)through_pipe;
  WriteFile(path, content);
#endif
  try {
    LoadTranslationFile(path, table, nullptr, &outcome.hints, &cuts);
  } catch (const ECsvLinesUnreadable& e) {
    outcome.failure = e.Texts();
  }
  if (writer.joinable()) writer.join();
  table.ForEachEntry([&](std::string_view id, std::string_view t, bool) { outcome.entries.emplace_back(id, t); });
  for (const auto& [id, t] : outcome.entries) {
    TTranslationTable::Lookup lookup{id, nullptr, 0, 0, 0, 0};
    table.FindBatch(&lookup, 1);
    outcome.cut.push_back(cuts.Contains(lookup.entry));
  }
  return outcome;
}

}  // namespace

// A quoted field that the end of its line leaves open (a spreadsheet cell
// with a line break) fails the load, whichever field it is, whatever path
// the line takes: every such line is named.
TEST_F(LoadTranslationFileTest, LinesEndingInsideQuotesFailTheLoad) {
  const std::string not_closed =
      ": a quoted field is not closed on its line (a text cannot run on into the next line: write a line break in it "
      "as \\r\\n, as the DRC file's texts do)";
  const std::string large = "; " + std::string(70000, 'c') + "\r\n";  // kept mapped, its usual lines in place
  struct Case {
    std::string name;
    int code_page;
    char separator;
    std::string content;
    std::vector<long> lines;  // named
    std::vector<std::pair<std::string, std::string>> entries;
    int original_column = -1;  // none
  };
  const std::vector<Case> cases = {
      {"cell with a line break", 1252, ';', "U_SD;\"Zeile eins\nZeile zwei\";;\r\n", {1}, {}},
      {"closed cells", 1252, ';', "U_SD;\"Zeile eins\";;\r\nU_X;\"a;\"\"b\"\"\";\"c\"\r\n", {},
       {{"U_SD", "Zeile eins"}, {"U_X", "a;\"b\""}}},
      {"later lines and fields", 1252, ',', "A,a\r\nB,\"b\r\nC,c\r\nD,d,\"note\r\nE,\"e\"\"\r\n", {2, 4, 5},
       {{"A", "a"}}},
      {"quoted identifier", 1252, ',', "\"A,a\r\n", {1}, {}},
      {"large file", 1252, ',', large + "A,a\r\nB,b,\"x\r\nC,\"c\r\nD,d\r\n", {3, 4}, {{"A", "a"}}},
      {"UTF-8", 1252, ',', "\xEF\xBB\xBF" "A,\"\xC3\xA4\r\nB,b\r\n", {1}, {}},
      {"second byte of a double-byte character", 932, ',', "A,\"x\x95\"\r\nB,\"x\x95\x40\"\r\n", {1}, {}},
      {"double-byte closed", 932, ',', "A,\"x\x95\x40\"\r\nB,\"\x95\x40\",\"c\"\r\n", {},
       {{"A", "x\x95\x40"}, {"B", "\x95\x40"}}},
      // Fields after the translation that the record does not take: closed
      // ones keep the line on the quick path, one left open fails it.
      {"large file, later fields closed", 1252, ',',
       large + "A,a,\"say \"\"hi\"\"\",x\r\nB,b,\"\"\r\nC,c,\"n, 1\",\r\n", {},
       {{"A", "a"}, {"B", "b"}, {"C", "c"}}},
      {"large file, a later field left open after a closed one", 1252, ',',
       large + "A,a,\"n, 1\"\r\nB,b,\"x\"\"y\",\"z\r\nC,c\r\n", {3}, {{"A", "a"}}},
      // With a column of originals the usual lines hold three fields: a
      // field after a quoted original may still be left open.
      {"originals: a field left open after a quoted original", 1252, ',',
       large + "A,a,\"o, 1\"\r\nB,b,\"o\",\"x\r\nC,c,o\"\r\n", {3}, {{"A", "a"}}, 2},
      {"originals: quoted originals closed", 1252, ';', large + "A;a;\"o; 1\"\r\nB;\"b\";\"o\";n\r\n", {},
       {{"A", "a"}, {"B", "b"}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rtl::SetAnsiCodePageOverride(c.code_page);
    CsvSeparator = c.separator;
    OriginalColumn = c.original_column;
    const std::string path = dir_ / "q.csv";
    std::vector<std::string> failure;
    for (const long line : c.lines) failure.push_back("Cannot read '" + path + "' at line " + std::to_string(line) + not_closed);
    for (const bool pipe : kThroughPipe) {
      const LoadOutcome outcome = LoadThrough(path, c.content, pipe);
      EXPECT_EQ(outcome.failure, failure) << (pipe ? "pipe" : "file");
      EXPECT_EQ(outcome.entries, c.entries) << (pipe ? "pipe" : "file");
    }
  }
  OriginalColumn = -1;
  rtl::SetAnsiCodePageOverride(0);
}

// Every unreadable line of a file is found in one load: the first 20 are
// named, the rest counted; lines of both kinds in their order.
TEST_F(LoadTranslationFileTest, UnreadableLinesNamedUpToTwentyThenCounted) {
  rtl::SetAnsiCodePageOverride(1252);
  const std::string path = dir_ / "u.csv";
  const std::string where = "Cannot read '" + path + "'";
  auto content_of = [](int bad) {
    std::string content = "\xEF\xBB\xBF";
    for (int i = 0; i < bad; ++i) {
      const std::string number = std::to_string(i);
      content.append("K").append(number).append(",\xE2\x82\xAC\xC4\x80\r\nG").append(number).append(",g\r\n");
    }
    return content;
  };
  for (const int bad : {1, 20, 21, 27}) {
    SCOPED_TRACE(bad);
    std::vector<std::string> failure;
    for (int i = 0; i < bad && i < 20; ++i)
      failure.push_back(where + " at line " + std::to_string(2 * i + 1) + ": U+0100 has no character in code page 1252");
    if (bad > 20) failure.push_back(where + ": " + std::to_string(bad - 20) + " more lines cannot be read");
    for (const bool pipe : kThroughPipe) EXPECT_EQ(LoadThrough(path, content_of(bad), pipe).failure, failure);
  }
  // Mixed kinds, and lines past many blocks.
  std::string content = "\xEF\xBB\xBF" "A,\"a\r\nB,\xC4\x80\r\n";
  for (int i = 0; i < 50000; ++i) content.append("L").append(std::to_string(i)).append(",l\r\n");
  content += "Z,\xFF\r\n";
  const std::vector<std::string> mixed = {
      where + " at line 1: a quoted field is not closed on its line (a text cannot run on into the next line: write a "
              "line break in it as \\r\\n, as the DRC file's texts do)",
      where + " at line 2: U+0100 has no character in code page 1252", where + " at line 50003: not valid UTF-8"};
  EXPECT_EQ(LoadThrough(path, content, false).failure, mixed);
  rtl::SetAnsiCodePageOverride(0);
}

// A translation that the field limit cuts is noted, with its line; in a
// double-byte code page the cut never splits a character.
TEST_F(LoadTranslationFileTest, CutTranslationsAreNoted) {
  const std::string path = dir_ / "c.csv";
  const std::string a1022(1022, 'a'), a1023(1023, 'a');
  struct Case {
    std::string name;
    int code_page;
    std::string content;
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<long> cut_lines;
    std::vector<bool> cut;
  };
  const std::vector<Case> cases = {
      {"single-byte", 1252, "A," + a1023 + "\r\nB," + a1023 + "b\r\nC,\"" + a1023 + "\"\"\"\r\n" + std::string(1030, 'I') + ",i\r\n",
       {{"A", a1023}, {"B", a1023}, {"C", a1023}, {std::string(1023, 'I'), "i"}}, {2, 3}, {false, true, true, false}},
      {"double-byte", 932, "A," + a1022 + "\x88\x9F\r\nB," + std::string(1021, 'a') + "\x88\x9F\r\n",
       {{"A", a1022}, {"B", std::string(1021, 'a') + "\x88\x9F"}}, {1}, {true, false}},
      {"UTF-8", 1252, "\xEF\xBB\xBF" "A," + a1022 + "\xC3\xA4\xC3\xA4\r\n", {{"A", a1022 + "\xE4"}}, {1}, {true}},
      {"past the first block", 1252, std::string(200000, '\n') + "A,a\r\n" + std::string(200000, '\n') + "B," + a1023 + "b\r\n",
       {{"A", "a"}, {"B", a1023}}, {400002}, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rtl::SetAnsiCodePageOverride(c.code_page);
    for (const bool pipe : kThroughPipe) {
      const LoadOutcome outcome = LoadThrough(path, c.content, pipe);
      EXPECT_TRUE(outcome.failure.empty());
      EXPECT_EQ(outcome.entries, c.entries);
      EXPECT_EQ(outcome.hints.cut_lines, c.cut_lines);
      EXPECT_EQ(outcome.cut, c.cut);
    }
  }
  rtl::SetAnsiCodePageOverride(0);
}

// A file without a line feed whose lines end in carriage returns is read
// line by line; in a file with a line feed a lone carriage return stays a
// byte. A Ctrl+Z at the very end ends the text.
TEST_F(LoadTranslationFileTest, LineEndsOfMacintoshFilesAndCtrlZ) {
  const std::string large = "; " + std::string(70000, 'c') + "\r";
  struct Case {
    std::string name;
    std::string content;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  const std::vector<Case> cases = {
      {"carriage returns", "A,a\rB,\"b, c\"\r\rC,c", {{"A", "a"}, {"B", "b, c"}, {"C", "c"}}},
      {"carriage returns, UTF-8", "\xEF\xBB\xBF" "A,\xC3\xA4\rB,b\r", {{"A", "\xE4"}, {"B", "b"}}},
      {"carriage returns, large", large + "A,a\rB,b\r", {{"A", "a"}, {"B", "b"}}},
      {"carriage returns and Ctrl+Z", "A,a\rB,b\r\x1A", {{"A", "a"}, {"B", "b"}}},
      {"carriage returns, Ctrl+Z line", "A,a\rB,b\r\x1A\r", {{"A", "a"}, {"B", "b"}}},
      {"a line feed too", "A,a\rB,b\r\nC,c\r", {{"A", "a\rB"}, {"C", "c\r"}}},
      {"Ctrl+Z after the text", "A,a\r\nB,b\x1A", {{"A", "a"}, {"B", "b"}}},
      {"Ctrl+Z line", "A,a\r\nB,b\r\n\x1A\r\n", {{"A", "a"}, {"B", "b"}}},
      {"Ctrl+Z in a text", "A,a\x1A\r\nB,\x1A" "b\r\n", {{"A", "a\x1A"}, {"B", "\x1A" "b"}}},
      {"Ctrl+Z ends a large file", "; " + std::string(70000, 'c') + "\r\nA,a\r\nB,b\x1A", {{"A", "a"}, {"B", "b"}}},
  };
  rtl::SetAnsiCodePageOverride(1252);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool pipe : kThroughPipe) {
      const LoadOutcome outcome = LoadThrough(dir_ / "m.csv", c.content, pipe);
      EXPECT_TRUE(outcome.failure.empty());
      EXPECT_EQ(outcome.entries, c.entries) << (pipe ? "pipe" : "file");
    }
  }
  rtl::SetAnsiCodePageOverride(0);
}

// The originals' column (/o): the original of every record as the general
// splitter reads it, whether the record stays in its line of a mapped file
// or is copied, at each list separator; an empty or missing field records
// none. The index finds each record by its original.
TEST_F(LoadTranslationFileTest, OriginalsInTheirLinesAreThoseOfACopy) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a named pipe of POSIX";
#else
  const std::string base_text = "; " + std::string(70000, 'c') + "\r\n" +
                                "Plain,text,orig\r\n"
                                "Quoted,\"t, 1\",\"o, 1\"\r\n"
                                "Empty,t,\r\n"
                                "Missing,t\r\n"
                                "QuotedEmpty,t,\"\"\r\n"
                                "Doubled,t,\"say \"\"hi\"\"\"\r\n"  // copied: a doubled quote in the original
                                "Nul,t,a" + std::string(1, '\0') + "b\r\n" +  // copied: a NUL in the original
                                "Long,t," + std::string(1500, 'L') + "\r\n" +  // copied: over the limit, not recorded
                                "More,t,o,x,y\r\n"
                                "LineFeed,t,lf\n"
                                "Tail,\"t\",\"o\"junk\r\n"  // copied: bytes after the closing quote
                                "Last,t,end";
  for (const char separator : {',', ';', '\t'}) {
    SCOPED_TRACE("separator " + std::to_string(int{separator}));
    CsvSeparator = separator;
    OriginalColumn = 2;
    std::string text = base_text;
    std::replace(text.begin(), text.end(), ',', separator);
    auto load = [&](bool through_pipe) {
      TTranslationTable table;
      TOriginalsIndex index;
      const std::string path = dir_ / (through_pipe ? "p.csv" : "f.csv");
      std::filesystem::remove(path);
      if (!through_pipe) {
        WriteFile(path, text);
        LoadTranslationFile(path, table, nullptr, nullptr, nullptr, &index);
      } else {
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        std::thread writer([&] { WriteFile(path, text); });
        LoadTranslationFile(path, table, nullptr, nullptr, nullptr, &index);
        writer.join();
      }
      std::vector<std::tuple<std::string, std::string, std::string, std::string, size_t>> seen;
      table.ForEachLiveEntry([&](TTranslationTable::EntryRef, const TTranslationTable::Fields& fields, size_t ordinal) {
        TTranslationTable::Lookup lookup{fields.identifier, nullptr, 0, 0, 0, 0};
        table.FindBatch(&lookup, 1);
        const TOriginalsIndex::Match match = index.Find(fields.original, table);
        const bool indexed = !match.records.empty() && match.records[0].entry == lookup.entry &&
                             match.records[0].ordinal == ordinal;
        seen.emplace_back(fields.identifier, fields.text, fields.original, std::string(lookup.original),
                          indexed ? 1u : 0u);
      });
      return seen;
    };
    const auto mapped = load(false), copied = load(true);
    EXPECT_EQ(mapped, copied);
    ASSERT_EQ(mapped.size(), 12u);
    auto original_of = [&](const std::string& id) {
      for (const auto& e : mapped)
        if (std::get<0>(e) == id) return std::get<2>(e);
      return std::string("(none)");
    };
    EXPECT_EQ(original_of("Plain"), "orig");
    EXPECT_EQ(original_of("Quoted"), std::string("o") + separator + " 1");
    EXPECT_EQ(original_of("Empty"), "");
    EXPECT_EQ(original_of("Missing"), "");
    EXPECT_EQ(original_of("QuotedEmpty"), "");
    EXPECT_EQ(original_of("Doubled"), "say \"hi\"");
    std::vector<std::string> nul_fields;
    CsvLineToStrings(std::string("Nul") + separator + "t" + separator + "a" + std::string(1, '\0') + "b", nul_fields,
                     separator);
    EXPECT_EQ(original_of("Nul"), nul_fields.at(2)) << "as the general splitter reads it";
    EXPECT_EQ(original_of("Long"), "") << "an original over the field limit is not recorded";
    EXPECT_EQ(original_of("More"), "o");
    EXPECT_EQ(original_of("LineFeed"), "lf");
    EXPECT_EQ(original_of("Last"), "end");
    for (const auto& e : mapped) {
      EXPECT_EQ(std::get<3>(e), std::get<2>(e)) << "the lookup gives the original: " << std::get<0>(e);
      EXPECT_EQ(std::get<4>(e), std::get<2>(e).empty() ? 0u : 1u) << "indexed by its original: " << std::get<0>(e);
    }
  }
#endif
}

// With /r a later file replaces an earlier one's translation; the replaced
// record is no longer found, listed or indexed, but keeps its ordinal.
TEST_F(LoadTranslationFileTest, ReplaceKeepsOrdinalsAndDropsTheReplaced) {
  WriteFile(dir_ / "a.csv", "A,old,same\r\nB,b,bo\r\n");
  WriteFile(dir_ / "b.csv", "a,new,other\r\n");
  ReplaceMode = true;
  OriginalColumn = 2;
  TTranslationTable table;
  TTranslationOrigins origins;
  TOriginalsIndex index;
  LoadTranslationFile(dir_ / "a.csv", table, &origins, nullptr, nullptr, &index);
  LoadTranslationFile(dir_ / "b.csv", table, &origins, nullptr, nullptr, &index);
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.Find("A").value_or(""), "new");
  EXPECT_TRUE(index.Find("same", table).records.empty());
  const TOriginalsIndex::Match other = index.Find("other", table);
  ASSERT_EQ(other.records.size(), 1u);
  EXPECT_EQ(other.records[0].ordinal, 2u);
  EXPECT_EQ(*origins.Of(2).file, dir_ / "b.csv");
  std::vector<std::string> live, all;
  table.ForEachLiveEntry([&](TTranslationTable::EntryRef, const TTranslationTable::Fields& f, size_t ordinal) {
    live.push_back(std::string(f.identifier) + "@" + std::to_string(ordinal));
  });
  table.ForEachEntry([&](std::string_view id, std::string_view, bool used) {
    all.push_back(std::string(id) + (used ? "+" : "-"));
  });
  EXPECT_EQ(live, (std::vector<std::string>{"B@1", "a@2"}));
  EXPECT_EQ(all, (std::vector<std::string>{"A+", "B-", "a-"})) << "the replaced one counts as used, not unused";
  EXPECT_EQ(table.IdentifierAt(0), "a");
  EXPECT_EQ(table.IdentifierAt(1), "B");
}
