#include "lintomar/Dictionary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lintomar/Lintomar.h"
#include "lintomar/UGlobals.h"
#include "lintomar/ULintomar.h"
#include "platform/dbcs.h"
#include "platform/format.h"
#include "platform/text_file.h"

namespace {

TEST(DictionaryTest, CheckEntry) {
  const std::string long_text(1024, 'a');
  const std::string long_id(1024, 'I');
  const std::string longest_id(1023, 'I');
  const struct {
    std::string line;
    TDictionaryCheck check;
    std::string text;
  } cases[] = {
      {"\tA,\t\"Hello\"", dcFits, "Hello"},
      {"\tA,\t\"x\"", dcFits, "x"},
      {"\tA,\t\"say \"\"hi\"\", \\n\"", dcFits, "say \"\"hi\"\", \\n"},
      {"\tA,\t\"\"\"\"", dcFits, "\"\""},
      {"\tA,\t\"" + std::string(1023, 'a') + "\"", dcFits, std::string(1023, 'a')},
      {"\tA,\t\"" + long_text + "\"", dcTextTooLong, long_text},
      {"\t" + longest_id + ",\t\"x\"", dcFits, "x"},
      {"\t" + long_id + ",\t\"x\"", dcIdentifierTooLong, "x"},
      {"\tA,\t\"\"", dcEmptyText, ""},
      {"\tA,\t\"", dcNotEntryForm, ""},
      {"\tA,\t\"x\" // c", dcNotEntryForm, ""},
      {"\tA,\t\"x\"\r", dcNotEntryForm, ""},
      {"\tA,\tx", dcNotEntryForm, ""},
      {"\tA", dcNotEntryForm, ""},
      {"A,\t\"x\"", dcNotEntryForm, ""},
      {"\t\tA,\t\"x\"", dcNotEntryForm, ""},
      {" A,\t\"x\"", dcNotEntryForm, ""},
      {"\tA, \"x\"", dcNotEntryForm, ""},
      {"\tA,\"x\"", dcNotEntryForm, ""},
      {"\tA ,\t\"x\"", dcNotEntryForm, ""},
      // A field read from a CSV file ends at a NUL byte.
      {std::string("\tA,\t\"a\0b\"", 9), dcNulByte, std::string("a\0b", 3)},
      {std::string("\tA,\t\"\0\"", 7), dcNulByte, std::string("\0", 1)},
      {std::string("\tA\0B,\t\"x\"", 9), dcNulByte, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40));
    const std::string_view identifier = FindIdentifier(c.line);
    std::string_view text;
    EXPECT_EQ(CheckDictionaryEntry(c.line, identifier, text), c.check);
    if (c.check != dcNotEntryForm) {
      EXPECT_EQ(text, c.text);
    }
  }
}

// Quoting is expected only where reading back would otherwise change the field. In the third case
// the DRC text already holds four quotes; each is doubled to eight and the field gets an enclosing
// pair. A ';' matters at the start of a line's first field, or anywhere when it is itself the
// separator.
TEST(DictionaryTest, CsvFieldQuotedOnlyWhereTheLoaderNeedsIt) {
  const struct {
    const char* field;
    bool leading;
    char separator;
    const char* csv;
  } cases[] = {
      {"Hello", false, ',', "Hello"},
      {"a, b", false, ',', "\"a, b\""},
      {"say \"\"hi\"\"", false, ',', "\"say \"\"\"\"hi\"\"\"\"\""},
      {"\"x", false, ',', "\"\"\"x\""},
      {";x", true, ',', "\";x\""},
      {";x", false, ',', ";x"},
      {"x;", true, ',', "x;"},
      {" \tx\\n", false, ',', " \tx\\n"},
      // At another separator, it is quoted in place of the comma.
      {"a, b", false, ';', "a, b"},
      {"a; b", false, ';', "\"a; b\""},
      {"x;", true, ';', "\"x;\""},
      {";x", false, ';', "\";x\""},
      {"say \"hi\"", false, ';', "\"say \"\"hi\"\"\""},
      {"a\tb", false, '\t', "\"a\tb\""},
      {"a, b; c", false, '\t', "a, b; c"},
      {";x", true, '\t', "\";x\""},
      {"a\tb", false, ',', "a\tb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    std::string out;
    AppendCsvField(out, c.field, c.leading, c.separator);
    EXPECT_EQ(out, c.csv);
  }
}

// In code page 932 the loader takes the byte after a lead byte as its second,
// whatever it is: each field is written so that it reads back as it is.
TEST(DictionaryTest, CsvFieldOfDoubleByteCharactersReadsBack) {
  rtl::SetAnsiCodePageOverride(932);
  const struct {
    std::string field;
    char separator;
    std::string csv;
  } cases[] = {
      {"a\x88\"b", ',', "\"a\x88\"b\""},             // the quote is the second byte: not doubled
      {"\x88\"", ',', "\"\x88\"\""},
      {"\x88\"\"x", ',', "\"\x88\"\"\"x\""},      // the second quote is one: doubled
      {"\x88,\"", ',', "\"\x88,\"\"\""},
      {"x,\x88", ',', "\"x,\"\x88"},               // a last lead byte after the closing quote
      {"\"\x88", ';', "\"\"\"\"\x88"},
      {"\x83\x5C,\x88\x88", ',', "\"\x83\x5C,\x88\x88\""},  // 0x88 0x88 is one character
      {"a\x88", ',', "a\x88"},                      // no quotes needed: as it is
      {"\x83\x5C;x", ';', "\"\x83\x5C;x\""},
      {"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    std::string out;
    AppendCsvField(out, c.field, false, c.separator);
    EXPECT_EQ(out, c.csv);
    std::vector<std::string> fields;
    std::string line = "A";
    line.push_back(c.separator);
    line.append(out);
    CsvLineToStrings(line, fields, c.separator);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[1], c.field);
  }
  rtl::SetAnsiCodePageOverride(1252);
  std::string single;
  AppendCsvField(single, "a\x88\"b", false, ',');
  EXPECT_EQ(single, "\"a\x88\"\"b\"") << "in a single-byte code page every quote is doubled";
  rtl::SetAnsiCodePageOverride(0);
}

class ExtractDictionaryTest : public ::testing::Test {
 protected:
  // Translations and Origins are used by the test bodies straight away, so the run state must
  // exist before them.
  void SetUp() override { CreateRunState(); }
  void TearDown() override {
    FreeRunState();
    ResetRunSettings();
    // Takes back the code page a test has set; 932 left in force would change how later tests
    // split bytes into characters.
    rtl::SetAnsiCodePageOverride(0);
  }
};

// The text mixes entries to keep with ones to pass over. UNIT1_SDONE matches the table despite its
// letter case, the commented entry is no entry, and unit1_shello repeats an earlier identifier.
// The second Unit1_SEmpty has a usable text but is neither written nor logged: its identifier was
// already seen, even though that first entry was left out.
TEST_F(ExtractDictionaryTest, UntranslatedEntriesOnceEachInOrder) {
  Translations->Add("Unit1_SDone", "Fertig");
  const std::string drc =
      "/* VER150\r\n  #define X 1\r\n*/\r\n\r\n#define Unit1_SHello 1\r\nSTRINGTABLE\r\nBEGIN\r\n"
      "\tUnit1_SHello,\t\"Hello, you\"\r\n"
      "\tUNIT1_SDONE,\t\"Done\"\r\n"
      "\t/* Unit1_SOld,\t\"Old\" */\r\n"
      "\tUnit1_SBye,\t\"Bye\"\r\n"
      "\tunit1_shello,\t\"Hello again\"\r\n"
      "\r\n"
      "\tUnit1_SEmpty,\t\"\"\r\n"
      "\tUnit1_SAfter,\t\"x\" // c\r\n"
      "\tUnit1_SEmpty,\t\"again\"\r\n"
      "\t;Unit1_SSemi,\t\"\"\"quoted\"\"\"\r\n"
      "END\r\n";
  // The result must not depend on how the input is cut into blocks. Tiny blocks put repeated
  // identifiers into different blocks, so duplicates and the logged line numbers 14 and 15 have to
  // carry across block borders, with or without workers.
  const struct {
    const char* name;
    TBlockSettings settings;
  } settings[] = {{"default", DefaultBlockSettings()}, {"1 byte, 3 workers", {1, 3}}, {"16 bytes, none", {16, 0}}};
  for (const auto& s : settings) {
    SCOPED_TRACE(s.name);
    rtl::StringLineReader input(drc);
    rtl::StringLineWriter dictionary, log;
    const TDictionaryCounts counts = ExtractDictionary(input, dictionary, &log, "'app.drc'", *Translations, s.settings);
    EXPECT_EQ(dictionary.Content(),
              "; Untranslated entries of 'app.drc'\r\n"
              "Unit1_SHello,\"Hello, you\"\r\n"
              "Unit1_SBye,Bye\r\n"
              "\";Unit1_SSemi\",\"\"\"\"\"quoted\"\"\"\"\"\r\n");
    EXPECT_EQ(log.Content(),
              "Left out of the dictionary: Unit1_SEmpty at line 14: the text is empty\r\n"
              "Left out of the dictionary: Unit1_SAfter at line 15: the line is not a tab, the identifier, a comma, "
              "a tab and the text in double quotes\r\n");
    EXPECT_EQ(counts.written, 3);
    EXPECT_EQ(counts.left_out, 2);
  }
}

// A random DRC text: entries with texts of commas, doubled quotes, escapes,
// tabs, a leading ";" or double quote, and (in code page 932) double-byte
// characters, some of them with a second byte of "\" or "|".
std::string RandomText(std::mt19937& rng, bool dbcs) {
  // Quotes and backslashes come only in complete pairs or escapes. A lone quote would break the
  // entry form, and a text ending in a single backslash would be refused as a translation, so
  // either would upset the round trip.
  static const char* const kPieces[] = {"a", "Hello", ",", "\"\"", "\\n", "\\\\", "\t", " ", ";", "%s", "x,y", "'"};
  static const char* const kDoubleByte[] = {"\x83\x5C", "\x83\x7C", "\x8A\xBF", "\x82\xA0", "\x95\x5C"};
  // Used only outside the double-byte run: in code page 932, 0xE4 and 0xFC are lead bytes and
  // would swallow the byte after them.
  static const char* const kSingleByte[] = {"\xE4", "\xDF", "\x80", "\xFC"};
  std::string text;
  // At least one piece, because an empty text is left out of the dictionary and the round trip
  // counts on every entry being written. Eight short pieces stay far below the field limit.
  const int n = std::uniform_int_distribution<int>(1, 8)(rng);
  for (int i = 0; i < n; ++i) {
    if (rng() % 3 == 0) {
      text += dbcs ? kDoubleByte[rng() % std::size(kDoubleByte)] : kSingleByte[rng() % std::size(kSingleByte)];
    } else {
      text += kPieces[rng() % std::size(kPieces)];
    }
  }
  if (rng() % 8 == 0) text = std::string(rng() % 2 ? ";" : "\"\"") + text;
  return text;
}

// With the checks: an entry whose translation would be refused goes into
// the dictionary with its own text, once, while the error log names every
// such entry line with the reason and the translation's origin, as the merge
// would; translations that pass keep their entries out.
TEST_F(ExtractDictionaryTest, RefusedTranslationsComeBack) {
  Origins->BeginFile("de.csv");
  Translations->Add("Unit1_SPath", "C:\\");  // ends in a backslash
  Origins->Add(3);
  Translations->Add("Unit1_SFine", "Gut");
  Origins->Add(4);
  const std::string drc =
      "STRINGTABLE\r\nBEGIN\r\n"
      "\tUnit1_SPath,\t\"Path\"\r\n"
      "\tUnit1_SFine,\t\"Fine\"\r\n"
      "\tUnit1_SLeft,\t\"Left\"\r\n"
      "\tUNIT1_SPATH,\t\"Path again\"\r\n"
      "END\r\n";
  const std::string refusal =
      "Refused translation of %s (string literal): the translation ends in a backslash, which would escape the "
      "closing quote; in CSV file 'de.csv' at line 3\r\n";
  // The same input runs both ways. Without the check, Unit1_SPath simply counts as translated, so
  // it stays out of the dictionary and nothing is logged.
  for (const bool check : {true, false}) {
    SCOPED_TRACE(check);
    rtl::StringLineReader input(drc);
    rtl::StringLineWriter dictionary, log;
    const TDictionaryCounts counts = ExtractDictionary(input, dictionary, &log, "'app.drc'", *Translations,
                                                       DefaultBlockSettings(), {}, check, Origins.get());
    if (check) {
      EXPECT_EQ(dictionary.Content(), "; Untranslated entries of 'app.drc'\r\nUnit1_SPath,Path\r\nUnit1_SLeft,Left\r\n");
      EXPECT_EQ(log.Content(), rtl::Format(refusal, "Unit1_SPath") + rtl::Format(refusal, "UNIT1_SPATH"));
      EXPECT_EQ(counts.written, 2);
      // Counts refused entry lines, not identifiers: both spellings of Unit1_SPath count, though
      // only the first is written.
      EXPECT_EQ(counts.refused, 2);
    } else {
      EXPECT_EQ(dictionary.Content(), "; Untranslated entries of 'app.drc'\r\nUnit1_SLeft,Left\r\n");
      EXPECT_EQ(log.Content(), "");
      EXPECT_EQ(counts.refused, 0);
    }
  }
}

// Owns a temporary file for as long as the object lives, since the loader takes a path rather than
// a string.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& content) {
    std::random_device rd;
    path_ = (std::filesystem::temp_directory_path() / ("dictionary-test-" + std::to_string(rd()) + ".csv")).string();
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // anyone opens the path. Binary mode keeps the "\r\n" line ends as given.
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~ScratchFile() {
    // With an error code, remove reports failure without throwing, which a destructor must not do.
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The dictionary of a DRC text, loaded as translations, merges every entry
// line of the usual form back byte for byte and reports nothing: at each
// list separator, and in UTF-8.
TEST_F(ExtractDictionaryTest, RoundTripOverGeneratedTexts) {
  // A fixed seed makes every run generate the same texts, so a failure can be repeated from its
  // trace.
  std::mt19937 rng(20261222);
  int entries = 0;
  const struct {
    char separator;
    bool utf8;
  } formats[] = {{',', false}, {';', false}, {'\t', false}, {';', true}, {',', true}};
  for (const int code_page : {1252, 932}) {
    rtl::SetAnsiCodePageOverride(code_page);
    for (int round = 0; round < 20; ++round) {
      // Twenty rounds over five formats give each format four rounds per code page.
      const auto& format = formats[round % std::size(formats)];
      SCOPED_TRACE("code page " + std::to_string(code_page) + ", round " + std::to_string(round) + ", separator " +
                   std::to_string(int{format.separator}) + (format.utf8 ? ", UTF-8" : ""));
      std::string drc = "#define X 1\r\nSTRINGTABLE\r\nBEGIN\r\n";
      for (int i = 0; i < 50; ++i) {
        std::string id = "Unit" + std::to_string(round) + "_S" + std::to_string(i);
        // Hits i = 3, 20 and 37: an identifier starting with ';' would read as a comment line
        // unless its field is quoted.
        if (i % 17 == 3) id = ";" + id;
        // Ends ten of the fifty identifiers in a double-byte character whose second byte is a
        // backslash, which must not be taken for a character of its own.
        if (code_page == 932 && i % 5 == 1) id += "\x83\x5C";
        drc += "\t" + id + ",\t\"" + RandomText(rng, code_page == 932) + "\"\r\n";
        ++entries;
      }
      drc += "END\r\n";

      // Empties the table of the previous round's translations. Identifiers repeat when the second
      // code page starts its rounds, so leftovers would count as translated and the dictionary
      // would come out short.
      Translations->Free();
      rtl::StringLineReader input(drc);
      rtl::StringLineWriter dictionary, log;
      const TDictionaryCounts counts = ExtractDictionary(input, dictionary, &log, "'x.drc'", *Translations,
                                                         DefaultBlockSettings(),
                                                         {format.separator, format.utf8, code_page});
      EXPECT_EQ(counts.written, 50);
      EXPECT_EQ(log.Content(), "");
      // rfind with position 0 tests only the start of the content: the byte-order mark must stand
      // before the heading exactly when the format is UTF-8.
      EXPECT_EQ(dictionary.Content().rfind("\xEF\xBB\xBF; Untranslated", 0) == 0, format.utf8);

      const ScratchFile csv(dictionary.Content());
      // The loader is not passed a separator, so this global must match the one the dictionary was
      // written with before the file is loaded.
      CsvSeparator = format.separator;
      LoadTranslationFile(csv.path(), *Translations);
      EXPECT_EQ(Translations->Count(), 50);
      rtl::StringLineReader again(drc);
      rtl::StringLineWriter merged, reports;
      // The loaded texts are the originals, so the merge replaces each entry with itself and any
      // lost or altered byte shows up as a difference from drc.
      TranslateDrc(again, merged, &reports);
      EXPECT_EQ(merged.Content(), drc);
      EXPECT_EQ(reports.Content(), "");
    }
  }
  // Two code pages, twenty rounds and fifty entries make 2000; this guards against loops that
  // quietly cover less.
  EXPECT_EQ(entries, 2000);
}

// In UTF-8, an entry whose bytes stand for no character, or that would come
// back as other bytes, is left out with its reason; the heading is converted.
TEST_F(ExtractDictionaryTest, Utf8LeavesOutWhatDoesNotComeBack) {
  rtl::SetAnsiCodePageOverride(932);
  // A holds three valid double-byte characters. In B, 0x7F is no valid second byte after 0x81; in
  // C, the lead byte 0x82 is followed directly by the closing quote. Both stay out, while D shows
  // that the entries after them are still written.
  const std::string drc =
      "STRINGTABLE\r\nBEGIN\r\n"
      "\tA,\t\"\x83\x65\x83\x58\x83\x67\"\r\n"
      "\tB,\t\"x\x81\x7F\"\r\n"
      "\tC,\t\"y\x82\"\r\n"
      "\tD,\t\"plain\"\r\n"
      "END\r\n";
  rtl::StringLineReader input(drc);
  rtl::StringLineWriter dictionary, log;
  const TDictionaryCounts counts = ExtractDictionary(input, dictionary, &log, "'\x83\x65.drc'", *Translations,
                                                     DefaultBlockSettings(), {',', true, 932});
  // Each two-byte character becomes three bytes in UTF-8, so A's text grows from six bytes to
  // nine, and the name in the heading is converted the same way.
  EXPECT_EQ(dictionary.Content(),
            "\xEF\xBB\xBF; Untranslated entries of '\xE3\x83\x86.drc'\r\n"
            "A,\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\r\n"
            "D,plain\r\n");
  EXPECT_EQ(log.Content(),
            "Left out of the dictionary: B at line 4: the line does not convert to UTF-8 and back byte for byte\r\n"
            "Left out of the dictionary: C at line 5: the line does not convert to UTF-8 and back byte for byte\r\n");
  EXPECT_EQ(counts.written, 2);
  EXPECT_EQ(counts.left_out, 2);
}

// Entries that a CSV file cannot give back unless written with care: in code
// page 932 a double quote as the second byte of a double-byte character, and
// a last lead byte in a quoted text, come back byte for byte; a NUL byte ends
// a field in any code page, so such an entry is left out with its reason.
TEST_F(ExtractDictionaryTest, DoubleByteQuotesComeBackAndNulBytesStayOut) {
  const std::string nul_line = std::string("\tB,\t\"a\0b\"\r\n", 11);
  const std::string drc = "STRINGTABLE\r\nBEGIN\r\n"
                          "\tA,\t\"a\x88\"b\"\r\n" +
                          nul_line +
                          "\tC,\t\"x,\x88\"\r\n"
                          "\tD,\t\"\x81\"\"\"\r\n"
                          "END\r\n";
  for (const int code_page : {932, 1252}) {
    SCOPED_TRACE(code_page);
    rtl::SetAnsiCodePageOverride(code_page);
    Translations->Free();
    rtl::StringLineReader input(drc);
    rtl::StringLineWriter dictionary, log;
    const TDictionaryCounts counts =
        ExtractDictionary(input, dictionary, &log, "'app.drc'", *Translations, DefaultBlockSettings());
    if (code_page == 932) {
      EXPECT_EQ(dictionary.Content(), "; Untranslated entries of 'app.drc'\r\n"
                                      "A,\"a\x88\"b\"\r\n"
                                      "C,\"x,\"\x88\r\n"
                                      "D,\"\x81\"\"\"\"\r\n");
    } else {
      EXPECT_EQ(dictionary.Content(), "; Untranslated entries of 'app.drc'\r\n"
                                      "A,\"a\x88\"\"b\"\r\n"
                                      "C,\"x,\x88\"\r\n"
                                      "D,\"\x81\"\"\"\"\"\r\n");
    }
    EXPECT_EQ(log.Content(), "Left out of the dictionary: B at line 4: the line holds a NUL byte, where a field "
                             "read from a CSV file ends\r\n");
    EXPECT_EQ(counts.written, 3);
    EXPECT_EQ(counts.left_out, 1);

    const ScratchFile csv(dictionary.Content());
    LoadTranslationFile(csv.path(), *Translations);
    EXPECT_EQ(Translations->Count(), 3);
    rtl::StringLineReader again(drc);
    rtl::StringLineWriter merged, reports;
    TranslateDrc(again, merged, &reports);
    EXPECT_EQ(merged.Content(), drc);
    EXPECT_EQ(reports.Content(), "No translation for " + nul_line.substr(1));
  }
}

}  // namespace
