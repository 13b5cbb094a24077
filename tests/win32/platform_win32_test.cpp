// The Win32 side of the platform layer against the real system calls: the
// string table in the executable, share modes and file identity, the
// system's locale comparison and lead-byte test.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lintomar/TranslationTable.h"
#include "lintomar/ULintomar.h"
#include "platform/dbcs.h"
#include "platform/file.h"
#include "platform/locale_compare.h"
#include "platform/messages.h"
#include "platform/pending_file.h"
#include "platform/text_file.h"

namespace {

using namespace std::string_literals;

// Reduces a comparison result to -1, 0 or 1, so that two functions can be checked for the same
// order although their results may differ in size: -7 gives 0 - 1 = -1.
int Sign(int v) { return (v > 0) - (v < 0); }

// ---------------------------------------------------------------------------
// String table

struct CatalogueEntry {
  int id;
  // Points at a string literal, so it needs no owner. The tests compare it as a C string, up to
  // its terminating NUL.
  const char* text;
};

// The texts as the definition files give them; the executable's string table
// is compiled from the same files by the resource compiler.
const CatalogueEntry kCatalogue[] = {
#define MESSAGE(id, name, text) {id, text},
#include "shared/UKQCommandLineParser_messages.def"
#include "lintomar/messages.def"
#undef MESSAGE
};

// Walks the whole catalogue and fetches each text in two ways, by the function that reports
// success and by the one that returns the text. The ASSERT ends the test at the first missing
// identifier, while a differing text is reported and the walk goes on.
TEST(Win32StringTable, EveryTextComesFromTheResourceByteForByte) {
  for (const auto& entry : kCatalogue) {
    std::string text;
    ASSERT_TRUE(rtl::FetchMessage(entry.id, text)) << "message " << entry.id << " missing from the string table";
    EXPECT_EQ(text, entry.text) << "message " << entry.id;
    EXPECT_EQ(rtl::LoadResString(entry.id), entry.text) << "message " << entry.id;
  }
}

TEST(Win32StringTable, LineFeedsArriveAsSingleBytes) {
  const std::string options = rtl::LoadResString(65525);
  EXPECT_EQ(std::count(options.begin(), options.end(), '\n'), 11);  // twelve option lines
  EXPECT_EQ(options.find('\r'), std::string::npos);
}

TEST(Win32StringTable, AnUnknownIdentifierGivesTheEmptyText) {
  std::string text = "untouched";
  EXPECT_FALSE(rtl::FetchMessage(1, text));
  EXPECT_FALSE(rtl::FetchMessage(-1, text));
  // Win32 string identifiers have 16 bits. Narrowed to that width, -1 would become 65535 and
  // 0x10000 would become 0, so a lookup that cut them down could answer with the text of another
  // message.
  EXPECT_FALSE(rtl::FetchMessage(0x10000, text));
  EXPECT_EQ(rtl::LoadResString(1), "");
}

TEST(Win32StringTable, AnOverrideWinsOverTheResource) {
  // The override is global state that outlives this call, so it has to be cleared before the test
  // ends or later tests would read the replaced text. The checks here are EXPECTs, which do not
  // return early, so the clearing line is reached even when one fails.
  rtl::OverrideMessage(65520, "keinsplash");
  EXPECT_EQ(rtl::LoadResString(65520), "keinsplash");
  rtl::ClearMessageOverrides();
  EXPECT_EQ(rtl::LoadResString(65520), "nosplash");
}

// ---------------------------------------------------------------------------
// Files

class Win32Files : public ::testing::Test {
 protected:
  // Gives each test a new folder, named by process id and a running number: the second test of
  // process 4711 gets "d3t-win32-4711-2". GetTempPathA returns its path with a closing backslash,
  // so none is added before the name.
  void SetUp() override {
    char base[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, base), 0u);
    // Static because googletest builds a new fixture object for each test; a plain member would
    // start again at the same number and the folder names would repeat.
    static int counter = 0;
    dir_ = std::string(base) + "d3t-win32-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++counter);
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr)) << dir_;
  }
  // Clears one level only: a subfolder is removed only if it is empty, so a test that puts files
  // into one has to delete them itself.
  void TearDown() override {
    WIN32_FIND_DATAA data;
    const HANDLE find = FindFirstFileA((dir_ + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = data.cFileName;
        // In a do-while loop, continue jumps to the condition, so FindNextFileA still advances
        // past these two entries.
        if (name == "." || name == "..") continue;
        const std::string path = dir_ + "\\" + name;
        // DeleteFileA refuses a file with the read-only attribute, which one of the tests sets, so
        // the attributes are reset first.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          RemoveDirectoryA(path.c_str());
        else
          DeleteFileA(path.c_str());
      } while (FindNextFileA(find, &data));
      // The search handle is closed before the folder is removed, because an open one can keep the
      // folder from going away.
      FindClose(find);
    }
    RemoveDirectoryA(dir_.c_str());
  }

  std::string Path(const std::string& name) const { return dir_ + "\\" + name; }

  // Writes through the file layer itself, so the tests that use it also exercise CreateFileWrite.
  // An existing file is replaced, and the explicit Close ends the write access before the test
  // opens the file again.
  static void Put(const std::string& path, const std::string& content) {
    auto file = rtl::CreateFileWrite(path);
    file->Write(content.data(), content.size());
    file->Close();
  }

  static std::string Get(const std::string& path) {
    auto file = rtl::OpenFileRead(path);
    std::string content;
    char buffer[4096];
    // A read may return fewer bytes than asked for, so exactly n are appended; 0 marks the end of
    // the file.
    for (size_t n; (n = file->Read(buffer, sizeof buffer)) > 0;) content.append(buffer, n);
    return content;
  }

  // A second, independent opening as another process would make it.
  static bool CanOpen(const std::string& path, DWORD access, DWORD share) {
    // Windows checks sharing in both directions: the access asked for here must be allowed by the
    // handles already open, and their access must be allowed by share. Callers therefore pass read
    // and write sharing, which leaves the decision to the handle under test. OPEN_EXISTING leaves
    // the content alone, so probing for write access does not empty the file.
    const HANDLE h = CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
  }

  std::string dir_;
};

TEST_F(Win32Files, BytesGoThroughUnchanged) {
  // The s suffix keeps the bytes after the embedded NUL, where a plain C string would end. The
  // other bytes are ones that text mode would change: CR LF would shrink to LF, and 0x1A would be
  // taken for the end of the file.
  const std::string content = "line\r\nlone\rcr\n\x1a after ctrl-z\0nul\xff"s;
  Put(Path("bytes.txt"), content);
  EXPECT_EQ(Get(Path("bytes.txt")), content);
}

TEST_F(Win32Files, DenyWriteKeepsWritersOutButLetsReadersIn) {
  const std::string src = Path("ole2.pas");
  Put(src, "unit Ole2;");
  // The reader stays open through the attempts below; its share mode is what they run into.
  auto reader = rtl::OpenFileRead(src, /*deny_write=*/true);
  EXPECT_FALSE(CanOpen(src, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE));
  EXPECT_TRUE(CanOpen(src, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
  // Two openings that both deny writing go together, since neither asks for write access.
  EXPECT_NO_THROW(rtl::OpenFileRead(src, true));
  // The destination naming the source itself cannot be created; the source
  // keeps its content.
  try {
    // Creating empties an existing file, so the refusal has to come before any truncation. The
    // read at the end of the test shows that the content survived.
    rtl::CreateFileWrite(src);
    ADD_FAILURE() << "the source was opened for writing";
  } catch (const rtl::EFileError& e) {
    EXPECT_EQ(e.Op(), rtl::FileOp::Create);
    EXPECT_EQ(e.Path(), src);
    EXPECT_FALSE(e.Reason().empty());
  }
  reader->Close();
  EXPECT_EQ(Get(src), "unit Ole2;");
}

TEST_F(Win32Files, PlainReadLetsWritersIn) {
  const std::string path = Path("shared.txt");
  Put(path, "old");
  auto reader = rtl::OpenFileRead(path, /*deny_write=*/false);
  EXPECT_TRUE(CanOpen(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE));
  reader->Close();
}

TEST_F(Win32Files, WhileWrittenAFileCanBeReadButNotWrittenByOthers) {
  const std::string path = Path("out.txt");
  auto writer = rtl::CreateFileWrite(path);
  // This opening succeeds only because it shares writing as well: a reader that passed
  // FILE_SHARE_READ alone would be refused while the writer holds its access.
  EXPECT_TRUE(CanOpen(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
  EXPECT_FALSE(CanOpen(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE));
  writer->Close();
}

TEST_F(Win32Files, OpenAndCreateFailuresNameTheFileAndTheSystemReason) {
  const struct {
    const char* what;
    // Wrapping the call lets one loop run opening, creating and removing alike and put the same
    // checks to the exception each one throws.
    std::function<void(const std::string&)> act;
    std::string path;
    rtl::FileOp op;
  } cases[] = {
      {"missing file", [](const std::string& p) { rtl::OpenFileRead(p); }, Path("missing.txt"), rtl::FileOp::Open},
      {"folder opened for reading", [](const std::string& p) { rtl::OpenFileRead(p); }, dir_, rtl::FileOp::Open},
      {"missing folder", [](const std::string& p) { rtl::CreateFileWrite(p); }, Path("no\\such.txt"),
       rtl::FileOp::Create},
      {"removing a missing file", [](const std::string& p) { rtl::RemoveFile(p); }, Path("missing.txt"),
       rtl::FileOp::Remove},
  };
  for (const auto& c : cases) {
    try {
      c.act(c.path);
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const rtl::EFileError& e) {
      EXPECT_EQ(e.Op(), c.op) << c.what;
      EXPECT_EQ(e.Path(), c.path) << c.what;
      // An ASSERT, because back() on an empty string is undefined and the next two checks call it.
      ASSERT_FALSE(e.Reason().empty()) << c.what;
      // The system's message texts, as FormatMessage delivers them, end in CR LF; the reason must
      // come without that ending so that it can stand inside a longer message.
      EXPECT_NE(e.Reason().back(), '\n') << c.what;
      EXPECT_NE(e.Reason().back(), '\r') << c.what;
      EXPECT_NE(e.Message().find(c.path), std::string::npos) << c.what;
    }
  }
}

TEST_F(Win32Files, CreateEmptiesAnExistingFileAndExclusiveCreateRefusesIt) {
  const std::string path = Path("dest.pas");
  Put(path, "a much longer old content");
  // The second content is shorter on purpose: written over the 25 old bytes without emptying the
  // file, it would leave "newuch longer old content".
  Put(path, "new");
  EXPECT_EQ(Get(path), "new");
  EXPECT_THROW(rtl::CreateFileExclusive(path), rtl::EFileError);
  // A refused exclusive create must not have emptied the file on its way to failing.
  EXPECT_EQ(Get(path), "new");
  auto fresh = rtl::CreateFileExclusive(Path("fresh.tmp"));
  fresh->Close();
  EXPECT_TRUE(rtl::FileExists(Path("fresh.tmp")));
}

TEST_F(Win32Files, ReadOnlyAttributeIsSeenAndKeepsTheFile) {
  const std::string path = Path("ro.pas");
  Put(path, "keep");
  EXPECT_FALSE(rtl::IsReadOnlyFile(path));
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(rtl::IsReadOnlyFile(path));
  // Windows refuses to write a read-only file. Wine keeps the attribute as
  // missing write permission, which does not stop the superuser; there the
  // file layer, asking the system, may write it too. It never decides
  // otherwise than the system.
  const bool system_refuses = !CanOpen(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  bool refused = false;
  try {
    rtl::CreateFileWrite(path);
  } catch (const rtl::EFileError& e) {
    refused = true;
    EXPECT_EQ(e.Op(), rtl::FileOp::Create);
  }
  EXPECT_EQ(refused, system_refuses);
  // Only a refusal leaves the content to check; a create that went through has already emptied the
  // file.
  if (refused) {
    EXPECT_EQ(Get(path), "keep");
  }
  // A missing file counts as not read-only. GetFileAttributesA reports it as
  // INVALID_FILE_ATTRIBUTES, which has all bits set, so testing the read-only bit alone would say
  // yes.
  EXPECT_FALSE(rtl::IsReadOnlyFile(Path("missing")));
}

TEST_F(Win32Files, SameFileSeesThroughSpellingsOfOnePath) {
  Put(Path("Name.txt"), "x");
  // Has the same content as Name.txt, so a comparison by content instead of identity would fail
  // below.
  Put(Path("other.txt"), "x");
  CreateDirectoryA(Path("sub").c_str(), nullptr);
  std::string upper = Path("NAME.TXT");
  std::string slashes = Path("Name.txt");
  std::replace(slashes.begin(), slashes.end(), '\\', '/');
  EXPECT_TRUE(rtl::SameFile(Path("Name.txt"), Path("Name.txt")));
  EXPECT_TRUE(rtl::SameFile(Path("Name.txt"), upper));
  EXPECT_TRUE(rtl::SameFile(Path("Name.txt"), slashes));
  EXPECT_TRUE(rtl::SameFile(Path("Name.txt"), Path("sub\\..\\.\\Name.txt")));
  EXPECT_FALSE(rtl::SameFile(Path("Name.txt"), Path("other.txt")));
  // A path that does not exist is the same file as nothing, whichever side it stands on, and the
  // answer is false, not an exception.
  EXPECT_FALSE(rtl::SameFile(Path("Name.txt"), Path("missing.txt")));
  EXPECT_FALSE(rtl::SameFile(Path("missing.txt"), Path("Name.txt")));
  // A second name of the file (a hard link) is the file; folders are
  // identified as files are.
  ASSERT_TRUE(CreateHardLinkA(Path("link.txt").c_str(), Path("Name.txt").c_str(), nullptr));
  EXPECT_TRUE(rtl::SameFile(Path("link.txt"), Path("Name.txt")));
  EXPECT_FALSE(rtl::SameFile(Path("link.txt"), Path("other.txt")));
  EXPECT_TRUE(rtl::SameFile(Path("sub"), Path("sub\\.")));
  EXPECT_FALSE(rtl::SameFile(Path("sub"), Path("Name.txt")));
}

TEST_F(Win32Files, ReplaceMovesOverAnExistingFile) {
  Put(Path("new.tmp"), "new content");
  Put(Path("target.txt"), "old content that is longer");
  rtl::ReplaceFileWith(Path("new.tmp"), Path("target.txt"));
  EXPECT_EQ(Get(Path("target.txt")), "new content");
  EXPECT_FALSE(rtl::FileExists(Path("new.tmp")));
  // The first replace moved the file away instead of copying it, so the same call now has no
  // source and must fail.
  EXPECT_THROW(rtl::ReplaceFileWith(Path("new.tmp"), Path("target.txt")), rtl::EFileError);
}

// The new content is written beside the file and moved over it on Close
// (MoveFileExW); dropped, the earlier file stays and nothing is left beside.
TEST_F(Win32Files, ReplacingFileTakesThePlaceOnlyWhenClosed) {
  Put(Path("out.txt"), "old content that is longer");
  auto file = rtl::CreateFileReplacing(Path("out.txt"), ".test-");
  file->Write("new", 3);
  EXPECT_EQ(Get(Path("out.txt")), "old content that is longer");
  EXPECT_TRUE(rtl::FileExists(Path("out.txt.test-0.tmp")));
  file->Close();
  EXPECT_EQ(Get(Path("out.txt")), "new");
  EXPECT_FALSE(rtl::FileExists(Path("out.txt.test-0.tmp")));
  {
    auto dropped = rtl::CreateFileReplacing(Path("out.txt"), ".test-");
    dropped->Write("half", 4);
  }
  EXPECT_EQ(Get(Path("out.txt")), "new");
  EXPECT_FALSE(rtl::FileExists(Path("out.txt.test-0.tmp")));
  // A name taken by a file of the user's is skipped, and the file kept.
  Put(Path("out.txt.test-0.tmp"), "mine");
  auto next = rtl::CreateFileReplacing(Path("out.txt"), ".test-");
  next->Write("newer", 5);
  next->Close();
  EXPECT_EQ(Get(Path("out.txt")), "newer");
  EXPECT_EQ(Get(Path("out.txt.test-0.tmp")), "mine");
  EXPECT_FALSE(rtl::FileExists(Path("out.txt.test-1.tmp")));
}

// A device is no file to replace: NUL is written in place (a move over it
// would fail at Close). "NUL.test-0.tmp" would name the device too.
TEST_F(Win32Files, ReplacingTheNullDeviceWritesToIt) {
  auto file = rtl::CreateFileReplacing("NUL", ".test-");
  EXPECT_EQ(file->Name(), "NUL");
  file->Write("text", 4);
  EXPECT_NO_THROW(file->Close());
}

// A file whose bytes are kept is mapped; one read once is read instead, as
// a view would keep every page read until its end.
TEST_F(Win32Files, OnlyAFileWhoseBytesAreKeptIsMapped) {
  // The last byte differs from the rest, so a mapping or read that lost the end or repeated
  // earlier data would not compare equal.
  std::string content(300000, 'a');
  content.back() = 'z';
  Put(Path("kept.bin"), content);
  auto kept = rtl::OpenFileRead(Path("kept.bin"));
  const std::shared_ptr<rtl::MappedFile> mapping = kept->Map(rtl::MapUse::kKept);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(mapping->Bytes(), content);
  kept->Close();
  // Windows keeps a mapped view alive after the file handle is closed. The view belongs to the
  // shared pointer held here, so Bytes() can be used for as long as that pointer exists.
  EXPECT_EQ(mapping->Bytes(), content);  // valid after the close
  auto once = rtl::OpenFileRead(Path("kept.bin"));
  EXPECT_EQ(once->Map(rtl::MapUse::kReadOnce), nullptr);
  std::string read(content.size(), '\0');
  size_t got = 0;
  // Collects short reads until the buffer is full or the file ends. The comparison then takes just
  // the got bytes received, so a file that ended early shows up as a difference.
  for (size_t n; got < read.size() && (n = once->Read(read.data() + got, read.size() - got)) > 0;) got += n;
  EXPECT_EQ(read.substr(0, got), content);
}

// The merge tool's two ways of reading: the texts of a large ANSI CSV file
// are found where they lie in its mapping (the table keeps its lines; in a
// code page of single bytes, as here), and a text read once from start to
// end, as the DRC file is, is read into buffers, not mapped.
TEST_F(Win32Files, ACsvFileStaysMappedAndATextReadOnceIsNot) {
  // Sets the code page in its constructor and clears it in its destructor, so the override also
  // ends when an ASSERT below returns early. Left in place, it would change the lead-byte answers
  // for the tests that follow.
  struct SingleBytes {
    SingleBytes() { rtl::SetAnsiCodePageOverride(1252); }
    ~SingleBytes() { rtl::SetAnsiCodePageOverride(0); }
  } single_bytes;
  Put(Path("large.csv"), "; " + std::string(70000, 'c') + "\r\nPlain,text\r\n");
  TTranslationTable table;
  LoadTranslationFile(Path("large.csv"), table);
  // The view points into storage that the table keeps, so it may be used only while table exists.
  const std::optional<std::string_view> text = table.Find("Plain");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "text");
  MEMORY_BASIC_INFORMATION info;
  ASSERT_EQ(VirtualQuery(text->data(), &info, sizeof info), sizeof info);
  // Shows where the text lies: memory of a mapped file is MEM_MAPPED, while a copy in a string on
  // the heap would be MEM_PRIVATE. VirtualQuery returns the number of bytes it filled in, hence
  // the size check before this.
  EXPECT_EQ(info.Type, static_cast<DWORD>(MEM_MAPPED));
  const auto reader = rtl::OpenTextRead(Path("large.csv"));
  EXPECT_EQ(reader->Keep(), nullptr);
  // The first line is "; " and 70000 letters, 2 + 70000 = 70002, without its CR LF. It has to
  // arrive whole although it is longer than a small read buffer.
  EXPECT_EQ(reader->ReadLineView().size(), 70002u);
}

// ---------------------------------------------------------------------------
// Locale comparison under the user's default locale

// ASCII texts and, on a single-byte page, its high letters; on a double-byte
// page, pairs instead. Zero-weight bytes, hyphens and the empty text test the
// tie-break that the system's comparison needs.
std::vector<std::string> Samples() {
  // The s suffix keeps embedded NULs, so "a\0b"s has three bytes. Literals such as "a\x01" "b" are
  // split because b is a hex digit and would otherwise become part of the escape.
  std::vector<std::string> s = {
      ""s,          "a"s,          "A"s,          "b"s,           "B"s,          "ab"s,           "AB"s,
      "aB"s,        "a b"s,        "a-b"s,        "ab-"s,         "-ab"s,        "a'b"s,          "a_b"s,
      "ab1"s,       "ab10"s,       "ab2"s,        "_"s,           "-"s,          " "s,            "1"s,
      "z"s,         "Z"s,          "a\x01"s,      "\x01"s,        "\x02"s,       "a\x01" "b"s,    "a\x02" "b"s,
      "a\0b"s,      "A\0b"s,       "a\0"s,        "\0"s,          "Form1_Caption"s, "FORM1_CAPTION"s,
      "Form1_Caption "s, "Unit1_SHello"s, "unit1_sBye"s,
  };
  const UINT acp = GetACP();
  if (acp == 1252) {
    for (const char* t : {"\xC4", "\xE4", "\xC4rger", "\xE4rger", "Arger", "\xDF", "ss", "SS", "\x8A", "\x9A",
                          "\x9F", "\xFF", "\xD7", "\xF7", "\xC0\xC9\xDE", "\xE0\xE9\xFE"})
      s.push_back(t);
  } else if (acp == 932) {
    // Covers whole pairs, a pair after a plain letter, and a lead byte at the end of the text with
    // no second byte to follow. "x\x83" "A" is split for the same reason as above: A is a hex
    // digit.
    for (const char* t : {"\x83\x41", "\x83\x61", "\x82\x60", "\x82\x81", "x\x83" "A", "X\x83" "A", "\x88\x9F",
                          "\x81", "ab\x81", "\xB1", "\xB1\xB2"})
      s.push_back(t);
  }
  return s;
}

// PrintToString escapes control and high bytes, so a failure message shows samples that would
// otherwise look alike or be invisible.
std::string Show(const std::string& s) { return testing::PrintToString(s); }

TEST(Win32LocaleCompare, ATotalOrderThatTheSortKeysRepeat) {
  const auto samples = Samples();
  std::vector<std::string> keys;
  // keys[i] belongs to samples[i]; the loops below rely on the two lists running in step.
  for (const auto& t : samples) keys.push_back(rtl::AnsiTextSortKey(t));
  for (size_t i = 0; i < samples.size(); ++i) {
    for (size_t j = 0; j < samples.size(); ++j) {
      const auto& a = samples[i];
      const auto& b = samples[j];
      const int text = rtl::AnsiCompareText(a, b);
      const int str = rtl::AnsiCompareStr(a, b);
      // Swapping the arguments must flip the sign. Where i equals j this also demands 0, since no
      // other sign equals its own negative.
      EXPECT_EQ(Sign(text), -Sign(rtl::AnsiCompareText(b, a))) << Show(a) << " " << Show(b);
      EXPECT_EQ(Sign(str), -Sign(rtl::AnsiCompareStr(b, a))) << Show(a) << " " << Show(b);
      // Unlike the text comparison, this one may give 0 only for identical bytes.
      EXPECT_EQ(str == 0, a == b) << Show(a) << " " << Show(b);
      // Comparing two keys byte by byte must give the same order as comparing the texts, so that
      // keys can stand in for the texts when sorting or searching.
      EXPECT_EQ(Sign(keys[i].compare(keys[j])), Sign(text)) << Show(a) << " " << Show(b);
      for (const auto& c : samples) {
        // Transitivity: from a <= b and b <= c must follow a <= c. Sorting and binary search
        // depend on it, and a tie-break laid over the system's order could violate it. The 37
        // ASCII samples alone make 37 * 37 * 37 = 50653 triples.
        if (text <= 0 && rtl::AnsiCompareText(b, c) <= 0) {
          EXPECT_LE(rtl::AnsiCompareText(a, c), 0) << Show(a) << " " << Show(b) << " " << Show(c);
        }
        if (str <= 0 && rtl::AnsiCompareStr(b, c) <= 0) {
          EXPECT_LE(rtl::AnsiCompareStr(a, c), 0) << Show(a) << " " << Show(b) << " " << Show(c);
        }
      }
    }
  }
}

TEST(Win32LocaleCompare, OnlyLetterCaseIsIgnored) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  std::vector<Case> cases = {
      {"Form1_Caption", "FORM1_CAPTION", true},
      {"Unit1_SHello", "unit1_shello", true},
      {"Form1_Caption", "Form1_Caption ", false},
      {"a-b", "ab", false},      // the system gives hyphens little weight
      {"a\x01" "b", "ab", false},  // and control bytes none
      {"a\0b"s, "A\0B"s, true},
      {"a\0b"s, "a\0c"s, false},
  };
  if (GetACP() == 1252) {
    cases.push_back({"\xC0\xC9\xD6\xD8\xDE", "\xE0\xE9\xF6\xF8\xFE", true});
    // The distance between capital and small letter varies on this page: 0xC0 to 0xE0 is 0x20,
    // 0x8A to 0x9A is 0x10 and 0x9F to 0xFF is 0x60, so folding by a fixed offset would fail here.
    cases.push_back({"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", true});
    cases.push_back({"\xDF", "SS", false});
    cases.push_back({"\xC4", "A", false});
  }
  if (GetACP() == 932) {
    cases.push_back({"x\x83" "A", "X\x83" "A", true});  // a letter beside a pair folds
    // 0x41 and 0x61 are also the ASCII codes of A and a, so folding byte by byte would wrongly
    // make the two pairs equal.
    cases.push_back({"\x83\x41", "\x83\x61", false});   // the second byte of a pair is no letter
  }
  // Checks each pair in three ways: the text comparison and the sort keys must agree on equality,
  // and the exact comparison must still tell apart texts that differ only in case.
  for (const auto& c : cases) {
    EXPECT_EQ(rtl::AnsiCompareText(c.a, c.b) == 0, c.equal) << Show(c.a) << " " << Show(c.b);
    EXPECT_EQ(rtl::AnsiTextSortKey(c.a) == rtl::AnsiTextSortKey(c.b), c.equal) << Show(c.a) << " " << Show(c.b);
    EXPECT_EQ(rtl::AnsiCompareStr(c.a, c.b) == 0, c.a == c.b) << Show(c.a) << " " << Show(c.b);
  }
}

TEST(Win32LocaleCompare, FollowsTheSystemOrderWhereItDecides) {
  // Where the system's comparison tells two texts apart, that is the order.
  const auto samples = Samples();
  for (const auto& a : samples) {
    for (const auto& b : samples) {
      // The lengths are passed instead of -1, so bytes after an embedded NUL are compared too. The
      // result is 1, 2 or 3 for less, equal or greater, and 0 for failure; subtracting CSTR_EQUAL,
      // which is 2, turns it into -1, 0 or 1.
      const int system = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                        b.data(), static_cast<int>(b.size()));
      ASSERT_NE(system, 0);
      // Texts the system calls equal are skipped: the tie-break decides their order, and the
      // system has no opinion to compare with.
      if (system != CSTR_EQUAL) {
        EXPECT_EQ(Sign(rtl::AnsiCompareText(a, b)), system - CSTR_EQUAL) << Show(a) << " " << Show(b);
      }
    }
  }
}

TEST(Win32LocaleCompare, LongTextsCompareWhole) {
  // Puts the deciding letter at byte 5001, so a comparison or key that stopped at a shorter fixed
  // length would take x and y for equal.
  const std::string base(5000, 'q');
  EXPECT_EQ(rtl::AnsiCompareText(base + "X", base + "x"), 0);
  EXPECT_LT(rtl::AnsiCompareText(base + "x", base + "y"), 0);
  EXPECT_EQ(rtl::AnsiTextSortKey(base + "X"), rtl::AnsiTextSortKey(base + "x"));
  EXPECT_LT(rtl::AnsiTextSortKey(base + "a"), rtl::AnsiTextSortKey(base + "b"));
}

// ---------------------------------------------------------------------------
// Lead bytes of the ANSI code page

TEST(Win32Dbcs, TheSystemsLeadBytesAreTheKnownRangesOfItsCodePage) {
  const int acp = static_cast<int>(GetACP());
  EXPECT_EQ(rtl::AnsiCodePage(), acp);
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    // The leading :: calls the system's function of the same name. The next check sets the same
    // answer against the layer's own ranges for that code page, so the two sources must agree on
    // all 256 values.
    EXPECT_EQ(rtl::IsDBCSLeadByte(byte), ::IsDBCSLeadByte(byte) != 0) << "byte " << b;
    EXPECT_EQ(rtl::IsDBCSLeadByte(byte), rtl::IsLeadByteOf(acp, byte)) << "code page " << acp << ", byte " << b;
  }
}

TEST(Win32Dbcs, TheOverrideReplacesTheSystemsTestUntilCleared) {
  // Remembered before any override, since the answer depends on the machine's code page; the end
  // of the test compares against it.
  const bool system_81 = rtl::IsDBCSLeadByte(0x81);
  rtl::SetAnsiCodePageOverride(932);
  EXPECT_EQ(rtl::AnsiCodePage(), 932);
  EXPECT_TRUE(rtl::IsDBCSLeadByte(0x81));
  EXPECT_FALSE(rtl::IsDBCSLeadByte(0xA0));
  rtl::SetAnsiCodePageOverride(1252);
  EXPECT_FALSE(rtl::IsDBCSLeadByte(0x81));
  // 0 is no code page here but clears the override, after which both functions must answer from
  // the system again.
  rtl::SetAnsiCodePageOverride(0);
  EXPECT_EQ(rtl::IsDBCSLeadByte(0x81), system_81);
  EXPECT_EQ(rtl::AnsiCodePage(), static_cast<int>(GetACP()));
}

}  // namespace
