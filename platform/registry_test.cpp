/*
 * Checks both registries through the Registry interface: the in-memory double on every platform,
 * the Wine reader everywhere but on Windows. Each Wine case writes a small system.reg into a
 * temporary folder, opens a key of it and compares the bytes that ReadString gives. Cases with
 * characters beyond ASCII first choose an ANSI code page, because the expected bytes depend on it,
 * and set the override back to 0 at their end.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dbcs.h"
#include "platform/exceptions.h"
#include "tests/support/process.h"

namespace rtl {
namespace {

TEST(MemoryRegistry, CountsLivesAndOpenKeys) {
  MemoryRegistryStore store;
  // The explicit length keeps the NUL inside the text; built from the literal alone, the string
  // would end at "x".
  store.keys["Software\\A"]["Text"].text = std::string("x\0y", 3);
  store.keys["Software\\A"]["Number"] = {"", false};
  {
    // The inner scope destroys the registry before the counters are compared, so its destructor
    // has to close the key that is still open.
    auto registry = store.Factory()();
    EXPECT_FALSE(registry->OpenKey("Software\\B"));
    ASSERT_TRUE(registry->OpenKey("software\\a"));
    EXPECT_EQ(store.open_keys, 1);
    EXPECT_EQ(registry->ReadString("TEXT"), "x");
    EXPECT_EQ(registry->ReadString("Missing"), "");
    EXPECT_THROW(registry->ReadString("Number"), Exception);
  }
  EXPECT_EQ(store.created, 1);
  EXPECT_EQ(store.released, 1);
  EXPECT_EQ(store.open_keys, 0);
}

#ifndef _WIN32

// Goes ahead of every body that WriteReg writes. It has no line starting with a bracket, so an
// "#arch" line that opens the body still comes before the first section.
const char kHeader[] = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";

class WineRegistryTest : public ::testing::Test {
 protected:
  void WriteReg(const std::string& body) { e2e::WriteFile(dir_ / "system.reg", kHeader + body); }
  // Uses EXPECT rather than ASSERT because a function that returns a value cannot use the latter;
  // the registry comes back even when the open did not go as expected.
  std::unique_ptr<Registry> Open(const std::string& key, bool expect_open = true) {
    auto registry = CreateWineRegistry(dir_.path());
    registry->SetRootKey(RegistryRoot::LocalMachine);
    EXPECT_EQ(registry->OpenKey(key), expect_open) << key;
    return registry;
  }
  // The framework builds a new fixture for each test, so each starts with a folder of its own and
  // no system.reg.
  e2e::TempDir dir_;
};

TEST_F(WineRegistryTest, ReadsQuotedTextsWithTheirEscapes) {
  // Two layers of escaping meet here: four backslashes in the source are two in the file and one
  // in the key or value. In \xe9lphi the escape stops after two digits, as "l" is not hexadecimal.
  WriteReg(
      "#arch=win32\n\n"
      "[Software\\\\Test] 1700000000\n"
      "#time=1d9a0b1c2d3e4f5\n"
      "\"Plain\"=\"C:\\\\Program Files\\\\Borland\\\\Delphi 3\"\n"
      "\"Quote\"=\"say \\\"hi\\\"\"\n"
      "\"Breaks\"=\"a\\nb\\rc\\td\"\n"
      "\"Latin\"=\"D\\xe9lphi \\x20ac \\x0100\"\n"
      "\"Pair\"=\"\\xd83d\\xde00!\"\n"
      "\"Nul\"=\"cut\\0here\"\n"
      "\"Expand\"=str(2):\"%SystemRoot%\\\\x\"\n"
      "\"Empty\"=\"\"\n"
      "\"Number\"=dword:00000001\n"
      "\"Bytes\"=hex:01,02,\\\n  03,04\n"
      "\"Multi\"=str(7):\"a\\0b\\0\"\n"
      "\"Broken\"=\"no end\n"
      "@=\"default\"\n"
      "\n[Software\\\\Other] 1700000000\n"
      "\"Elsewhere\"=\"other key\"\n");
  // In code page 1252, U+00E9 is the byte E9 and U+20AC the byte 80, while U+0100 has no byte and
  // becomes "?". "Pair" gives a single "?" because its two surrogates were joined into one
  // character.
  SetAnsiCodePageOverride(1252);
  auto registry = Open("Software\\Test");
  const struct {
    const char* name;
    std::string expected;
  } texts[] = {
      {"Plain", "C:\\Program Files\\Borland\\Delphi 3"},
      {"plain", "C:\\Program Files\\Borland\\Delphi 3"},
      {"Quote", "say \"hi\""},
      {"Breaks", "a\nb\rc\td"},
      {"Latin", "D\xe9lphi \x80 ?"},
      {"Pair", "?!"},
      {"Nul", "cut"},
      {"Expand", "%SystemRoot%\\x"},
      {"Empty", ""},
      {"Missing", ""},
      {"Elsewhere", ""},
      {"", "default"},
  };
  for (const auto& t : texts) EXPECT_EQ(registry->ReadString(t.name), t.expected) << t.name;
  // These values exist but are of other types, so they must throw instead of giving the empty text
  // of a missing value. The exception is caught by hand to compare its message.
  for (const char* name : {"Number", "Bytes", "Multi"}) {
    try {
      registry->ReadString(name);
      ADD_FAILURE() << name << " is no text";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string("Registry value \"") + name + "\" does not hold text");
    }
  }
  // Starts with a quote but never closes it, which is a malformed text rather than a value of
  // another type.
  EXPECT_THROW(registry->ReadString("Broken"), Exception);
  SetAnsiCodePageOverride(0);
}

// Damaged or unusual files: each entry is read as far as it goes, a broken
// text fails its read, and nothing is read beyond the file.
TEST_F(WineRegistryTest, MalformedEntriesAreReadSafely) {
  // 1,048,576 characters, far more than the 65,536-byte buffer of the file reader, so the value is
  // put together from many reads.
  const std::string huge(1 << 20, 'h');
  WriteReg(
      "[Software\\\\Test] 1\n"
      "\"NoDigits\"=\"a\\xZ\\q\"\n"
      "\"Octal\"=\"\\101\\0609\\1011\"\n"
      "\"LongHex\"=\"\\x0041BC\"\n"
      "\"NameOnly\"\n"
      "\"NoEquals\" \"text\"\n"
      "\"NoData\"=\n"
      "\"Unquoted\"=text\n"
      "\"Huge\"=\"" + huge + "\"\n"
      "\"LoneSurrogate\"=\"\\xd800x\"\n"
      "\"OpenAtEnd\"=\"\\x");
  SetAnsiCodePageOverride(1252);
  auto registry = Open("Software\\Test");
  // "Octal" reads as \101 = A, \060 = 0, a plain 9, \101 = A and a plain 1, since an octal escape
  // ends after three digits. "NameOnly" and "NoEquals" have no equals sign after the name and
  // count as missing.
  const struct {
    const char* name;
    std::string expected;
  } texts[] = {{"NoDigits", "axZq"}, {"Octal", "A09A1"}, {"LongHex", "ABC"}, {"NameOnly", ""}, {"NoEquals", ""},
               {"Huge", huge},      {"LoneSurrogate", "?x"}};
  for (const auto& t : texts) EXPECT_EQ(registry->ReadString(t.name), t.expected) << t.name;
  // The first two have no opening quote after the equals sign; the last ends with the file, in the
  // middle of an escape and without a closing quote.
  for (const char* name : {"NoData", "Unquoted", "OpenAtEnd"}) EXPECT_THROW(registry->ReadString(name), Exception) << name;
  SetAnsiCodePageOverride(0);

  // A header cut off before its closing bracket names no key; an escaped
  // bracket is part of the name.
  WriteReg("[Software\\\\A\\]B] 1\n\"V\"=\"x\"\n[Software\\\\Cut");
  // The escaped bracket does not end the header, so the name runs on to the second one.
  EXPECT_EQ(Open("Software\\A]B")->ReadString("V"), "x");
  Open("Software\\Cut", false);
}

TEST_F(WineRegistryTest, DoubleByteCodePageGetsItsBytes) {
  // U+3042 becomes the two bytes 82 A0 in code page 932; U+00E9 has no place there and becomes
  // "?".
  WriteReg("[Software\\\\Test] 1\n\"Kana\"=\"\\x3042\\x00e9\"\n");
  SetAnsiCodePageOverride(932);
  EXPECT_EQ(Open("Software\\Test")->ReadString("Kana"), "\x82\xa0?");
  SetAnsiCodePageOverride(0);
}

TEST_F(WineRegistryTest, SixtyFourBitPrefixGivesTheThirtyTwoBitView) {
  WriteReg(
      "#arch=win64\n\n"
      "[Software\\\\Only64] 1\n\"V\"=\"64\"\n"
      "[Software\\\\Wow6432Node\\\\Borland\\\\Delphi\\\\3.0] 1\n\"V\"=\"32\"\n"
      "[System\\\\Setup] 1\n\"V\"=\"system\"\n");
  EXPECT_EQ(Open("Software\\Borland\\Delphi\\3.0")->ReadString("V"), "32");
  EXPECT_EQ(Open("SOFTWARE\\BORLAND\\delphi\\3.0")->ReadString("V"), "32");
  // The section is in the file, but the name looked for is Software\Wow6432Node\Only64, which is
  // not.
  Open("Software\\Only64", false);
  // Keys outside Software are the same in both views.
  EXPECT_EQ(Open("System\\Setup")->ReadString("V"), "system");
}

// In a 64-bit prefix only keys whose first name is "Software" move to
// Wow6432Node: a longer first name that begins like it stays where it is.
TEST_F(WineRegistryTest, SixtyFourBitRedirectionTakesSoftwareAsAWholeName) {
  WriteReg(
      "#arch=win64\n\n"
      "[Software] 1\n\"V\"=\"64\"\n"
      "[Software\\\\Wow6432Node] 1\n\"V\"=\"32\"\n"
      "[SoftwareX\\\\Y] 1\n\"V\"=\"x\"\n"
      "[Softwar\\\\Z] 1\n\"V\"=\"z\"\n");
  // The differing "V" texts tell which section was reached. A leading backslash is dropped before
  // the redirection, and Software\Y fails because there is no Y below Wow6432Node.
  const struct {
    const char* key;
    const char* value;  // nullptr: the key cannot be opened
  } cases[] = {
      {"Software", "32"},
      {"\\Software", "32"},
      {"SOFTWARE", "32"},
      {"SoftwareX\\Y", "x"},
      {"softwarex\\y", "x"},
      {"Softwar\\Z", "z"},
      {"Software\\Y", nullptr},
  };
  for (const auto& c : cases) {
    auto registry = Open(c.key, c.value != nullptr);
    if (c.value != nullptr) {
      EXPECT_EQ(registry->ReadString("V"), c.value) << c.key;
    }
  }
}

TEST_F(WineRegistryTest, ThirtyTwoBitPrefixHasNoRedirection) {
  WriteReg("#arch=win32\n\n[Software\\\\Borland\\\\Delphi\\\\3.0] 1\n\"V\"=\"direct\"\n");
  EXPECT_EQ(Open("Software\\Borland\\Delphi\\3.0")->ReadString("V"), "direct");
  // A key that holds only other keys exists too; a name that merely begins
  // like one does not.
  Open("Software\\Borland");
  // The section name goes on with "a" where a backslash would have to follow "Borl".
  Open("Software\\Borl", false);
  Open("Software\\Borland\\Delphi\\3.0\\Sub", false);
}

TEST_F(WineRegistryTest, NoPrefixNoFileOrNoKeyCannotOpen) {
  Open("Software\\Borland", false);  // no system.reg yet
  WriteReg("[Software\\\\Other] 1\n");
  Open("Software\\Borland", false);
  auto registry = CreateWineRegistry("");
  EXPECT_FALSE(registry->OpenKey("Software"));
  // Reading after a failed open gives the empty text and does not throw.
  EXPECT_EQ(registry->ReadString("V"), "");
}

TEST_F(WineRegistryTest, PrefixComesFromTheEnvironment) {
  WriteReg("[Software\\\\Env] 1\n");
  e2e::MakeDirs(dir_ / "home/.wine");
  e2e::WriteFile(dir_ / "home/.wine/system.reg", std::string(kHeader) + "[Software\\\\Home] 1\n");
  const char* saved_prefix = std::getenv("WINEPREFIX");
  const char* saved_home = std::getenv("HOME");
  // Copied at once, because the pointers from getenv may no longer be valid after the setenv and
  // unsetenv calls below.
  const std::string old_prefix = saved_prefix ? saved_prefix : "", old_home = saved_home ? saved_home : "";

  setenv("WINEPREFIX", dir_.path().c_str(), 1);
  EXPECT_TRUE(CreateRegistry()->OpenKey("Software\\Env"));
  // With WINEPREFIX gone, the prefix must come from .wine in the home folder, where only the Home
  // key exists.
  unsetenv("WINEPREFIX");
  setenv("HOME", (dir_ / "home").c_str(), 1);
  EXPECT_TRUE(CreateRegistry()->OpenKey("Software\\Home"));
  EXPECT_FALSE(CreateRegistry()->OpenKey("Software\\Env"));

  // WINEPREFIX is already unset here, so it needs restoring only if it existed; HOME was set by
  // the test and must be removed if it did not exist before.
  if (saved_prefix) setenv("WINEPREFIX", old_prefix.c_str(), 1);
  if (saved_home) setenv("HOME", old_home.c_str(), 1); else unsetenv("HOME");
}

#endif

}  // namespace
}  // namespace rtl
