#include "platform/windows_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/dbcs.h"
#include "platform/exceptions.h"
#include "tests/support/process.h"

namespace rtl {
namespace {

TEST(SlashPathMapper, TurnsBackslashesIntoSlashes) {
  EXPECT_EQ(SlashPathMapper().ToFilePath("/d3/x\\Source\\\\ole2.pas"), "/d3/x/Source//ole2.pas");
}

#ifndef _WIN32

// A Wine prefix: c: is drive_c, z: is the root of the host.
class WinePrefixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    e2e::MakeDirs(dir_ / "dosdevices");
    e2e::MakeDirs(dir_ / "drive_c/Program Files/Borland/Delphi 3");
    e2e::MakeDirs(dir_ / "drive_c/proj");
    e2e::MakeDirs(dir_ / "drive_c/D\xc3\xa9lphi");
    e2e::MakeDirs(dir_ / "drive_c/a\xc3\xb7");  // a and the division sign
    e2e::MakeDirs(dir_ / "outside");
    ASSERT_EQ(symlink("../drive_c", (dir_ / "dosdevices/c:").c_str()), 0);
    ASSERT_EQ(symlink("/", (dir_ / "dosdevices/z:").c_str()), 0);
  }
  std::string Map(const std::string& path, const std::string& cwd) const {
    return WinePathMapper(dir_.path(), dir_ / cwd).ToFilePath(path);
  }
  std::string C(const std::string& rest) const { return dir_ / ("dosdevices/c:" + rest); }

  e2e::TempDir dir_;
};

TEST_F(WinePrefixTest, MapsDrivePathsFindingNamesIgnoringCase) {
  struct Case {
    const char* path;
    const char* cwd;
    const char* expected;  // below dosdevices/c:
  } cases[] = {
      {"C:\\Program Files\\Borland", "outside", "/Program Files/Borland"},
      {"c:\\PROGRAM FILES\\borland\\delphi 3\\NEW.PAS", "outside", "/Program Files/Borland/Delphi 3/NEW.PAS"},
      // A name that does not exist keeps its spelling, as do those after it.
      {"C:\\Program Files\\Missing\\Sub\\X.pas", "outside", "/Program Files/Missing/Sub/X.pas"},
      // Empty names, "." and ".." as Windows reads them; ".." stops at the top.
      {"C:\\\\Program Files\\\\Borland\\", "outside", "/Program Files/Borland"},
      {"C:/program files/./x/../BORLAND", "outside", "/Program Files/Borland"},
      {"C:\\..\\..\\Program Files", "outside", "/Program Files"},
      {"C:", "outside", ""},
      // A rooted path without a drive is on the drive of the current directory.
      {"\\Program Files\\Borland", "drive_c/proj", "/Program Files/Borland"},
      // A drive-relative path starts at the current directory on that drive.
      {"C:borland", "drive_c/Program Files", "/Program Files/Borland"},
      {"C:Program Files", "outside", "/Program Files"},
      // ANSI names are looked up by their host (UTF-8) spelling.
      {"C:\\D\xe9lphi", "outside", "/D\xc3\xa9lphi"},
      {"C:\\D\xc9LPHI\\new", "outside", "/D\xc3\xa9lphi/new"},
      // The multiplication sign is no capital of the division sign.
      {"C:\\A\xd7", "outside", "/A\xc3\x97"},
      {"C:\\A\xf7", "outside", "/a\xc3\xb7"},
  };
  SetAnsiCodePageOverride(1252);
  for (const Case& c : cases) {
    EXPECT_EQ(Map(c.path, c.cwd), C(c.expected)) << c.path << " from " << c.cwd;
  }
  SetAnsiCodePageOverride(0);
}

// Names that differ only in letter case side by side, as a case-sensitive
// host file system allows: the exact spelling wins; any other spelling
// takes the first of them in byte order, at every level of the path.
TEST_F(WinePrefixTest, ExactNameIsPreferredAmongNamesDifferingInCase) {
  for (const char* folder : {"drive_c/Borland/Bin", "drive_c/BORLAND/Bin", "drive_c/BORLAND/bin", "drive_c/Borland/BIN"})
    e2e::MakeDirs(dir_ / folder);
  const struct {
    const char* path;
    const char* expected;  // below dosdevices/c:
  } cases[] = {
      {"C:\\Borland", "/Borland"},
      {"C:\\BORLAND", "/BORLAND"},
      {"C:\\borland", "/BORLAND"},
      {"C:\\bORLAND", "/BORLAND"},
      {"C:\\Borland\\Bin\\x", "/Borland/Bin/x"},
      {"C:\\Borland\\bin", "/Borland/BIN"},
      {"C:\\BORLAND\\bin", "/BORLAND/bin"},
      {"C:\\BORLAND\\BIN", "/BORLAND/Bin"},
  };
  for (const auto& c : cases) EXPECT_EQ(Map(c.path, "outside"), C(c.expected)) << c.path;
}

TEST_F(WinePrefixTest, CurrentDirectoryOutsideEveryOtherDriveIsOnZ) {
  EXPECT_EQ(Map("\\Source\\x", "outside"), dir_ / "dosdevices/z:/Source/x");
  EXPECT_EQ(Map("Sub\\x.pas", "outside"), dir_ / "outside/Sub/x.pas");
  // Above the current directory, one folder for each "..".
  EXPECT_EQ(Map("..\\..\\Sub", "outside"), dir_ / "outside/../../Sub");
}

// Drives nested in one another: a rooted path is on the drive whose top
// holds the current directory most closely, and a drive's top holds only
// the folders below it, not a sibling whose name begins like it.
TEST_F(WinePrefixTest, RootedPathIsOnTheInnermostDriveOfTheCurrentDirectory) {
  e2e::MakeDirs(dir_ / "drive_c/proj/deep/er");
  e2e::MakeDirs(dir_ / "drive_c/projects");
  ASSERT_EQ(symlink("../drive_c/proj", (dir_ / "dosdevices/d:").c_str()), 0);
  ASSERT_EQ(symlink("../drive_c/proj/deep", (dir_ / "dosdevices/e:").c_str()), 0);
  const struct {
    const char* cwd;
    const char* drive;  // the host top of the drive the path is on
  } cases[] = {
      {"outside", "dosdevices/z:"},
      {"drive_c", "dosdevices/c:"},
      {"drive_c/proj", "dosdevices/d:"},
      {"drive_c/proj/deep", "dosdevices/e:"},
      {"drive_c/proj/deep/er", "dosdevices/e:"},
      {"drive_c/projects", "dosdevices/c:"},
  };
  for (const auto& c : cases) EXPECT_EQ(Map("\\x", c.cwd), dir_ / (std::string(c.drive) + "/x")) << c.cwd;
  // A drive-relative path goes on from the current directory only on its
  // own drive.
  EXPECT_EQ(Map("D:x", "drive_c/proj/deep"), dir_ / "dosdevices/d:/x");
  EXPECT_EQ(Map("E:x", "drive_c/proj/deep/er"), dir_ / "dosdevices/e:/er/x");
  EXPECT_EQ(Map("D:x", "drive_c/projects"), dir_ / "dosdevices/d:/x");
}

TEST_F(WinePrefixTest, PathsThatLeadNowhereFail) {
  try {
    Map("Q:\\x", "outside");
    FAIL() << "no drive Q:";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot find \"Q:\\x\": drive Q: is not defined in the Wine prefix \"" + dir_.path() + "\"");
  }
  try {
    WinePathMapper("", dir_.path()).ToFilePath("C:\\x");
    FAIL() << "no prefix";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot find \"C:\\x\": there is no Wine prefix");
  }
  ASSERT_EQ(unlink((dir_ / "dosdevices/z:").c_str()), 0);
  EXPECT_THROW(Map("\\Source\\x", "outside"), Exception);
  EXPECT_EQ(Map("\\Source\\x", "drive_c/proj"), C("/Source/x"));
}

TEST(CodePageConversion, UnmappedCharactersBecomeQuestionMarks) {
  SetAnsiCodePageOverride(1252);
  EXPECT_EQ(UnicodeToAnsi(U"caf\u00e9 \u20ac \u0100 \U0001F600"), "caf\xe9 \x80 ? ?");
  // C1 controls: only those of the five unassigned bytes have a byte.
  EXPECT_EQ(UnicodeToAnsi(U"\u0080\u0081\u009f\u00a0"), "?\x81?\xa0");
  EXPECT_EQ(AnsiToUnicode("\xe9\x80\x81"), U"\u00e9\u20ac\u0081");
  SetAnsiCodePageOverride(932);
  EXPECT_EQ(UnicodeToAnsi(U"a\u3042\u0100"), "a\x82\xa0?");
  EXPECT_EQ(AnsiToUnicode("a\x82\xa0"), U"a\u3042");
  SetAnsiCodePageOverride(0);
}

// UTF-8 at both sides of each length boundary; what is no Unicode scalar
// (a surrogate, beyond U+10FFFF) becomes U+FFFD.
TEST(CodePageConversion, Utf8AtTheLengthBoundaries) {
  const struct {
    char32_t c;
    const char* utf8;
  } cases[] = {
      {0x7F, "\x7f"},
      {0x80, "\xc2\x80"},
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0xD7FF, "\xed\x9f\xbf"},
      {0xD800, "\xef\xbf\xbd"},
      {0xDFFF, "\xef\xbf\xbd"},
      {0xE000, "\xee\x80\x80"},
      {0xFFFF, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},
      {0x110000, "\xef\xbf\xbd"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8FromUnicode(std::u32string(1, c.c)), c.utf8) << std::hex << static_cast<uint32_t>(c.c);
}

#endif

}  // namespace
}  // namespace rtl
