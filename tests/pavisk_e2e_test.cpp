// End-to-end tests of pavisk: the tool run as a user runs it, against an
// installation on drive C of a Wine prefix, with the registry key that points
// at it.
//
// The tool comes from PAVISK_CMD (e.g. "wine build-win/pavisk.exe"), else the
// one built here. Built here, each case makes its own prefix: a hand-written
// system.reg, dosdevices/c: -> ../drive_c. Under Wine the prefix is the real
// $WINEPREFIX: the key is set with Wine's own registry command and the files
// live in a folder of their own on its drive C.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "tests/support/pavisk_dialogue.h"
#include "tests/support/process.h"

namespace {

const std::vector<std::string>& Tool() {
  static const std::vector<std::string> tool = e2e::ToolCommand("PAVISK_CMD", PAVISK_BIN);
  return tool;
}

bool UnderWine() { return e2e::UnderWine(Tool()); }

const char kKey[] = "Software\\Borland\\Delphi\\3.0";

const char kUnit[] = "unit Ole2;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n";

using namespace pavisk_dialogue;

// Under Wine the system's reason for a failed file operation is worded by
// Windows: compare such an "Exception - " line only up to its reason.
std::string WithoutSystemReason(const std::string& out) {
  const size_t line = out.find("Exception - ");
  if (line == std::string::npos) return out;
  const size_t end = out.find("\r\n", line);
  const size_t reason = out.rfind("\": ", end);
  if (reason == std::string::npos || reason < line) return out;
  return out.substr(0, reason + 3) + out.substr(end);
}

// A registry value as the key gets it.
struct Value {
  std::string name;
  std::string data;     // text of the ANSI code page (1252 here)
  bool is_text = true;  // false: a number
};

// The two views of the registry of a 64-bit prefix: the 32-bit one, where
// Delphi 3's installer writes (Software\Wow6432Node in the 64-bit view), and
// the 64-bit one.
enum class View { ThirtyTwoBit, SixtyFourBit };

// Quoted as system.reg quotes texts; bytes from 0xA0 on stand for the same
// Unicode characters.
std::string RegQuoted(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x80) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%04x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Utf8FromLatin1(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// One case's world: a folder on drive C of the prefix (the "area"), the
// installation in it, and the registry key.
class World {
 public:
  World() {
    if (UnderWine()) {
      const char* prefix = std::getenv("WINEPREFIX");
      prefix_ = prefix != nullptr && *prefix != '\0' ? prefix : std::string(std::getenv("HOME")) + "/.wine";
      // Cases share the prefix's registry: one at a time.
      lock_ = ::open((prefix_ + "/.pavisk-e2e.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (lock_ >= 0) ::flock(lock_, LOCK_EX);
      const std::string name = std::filesystem::path(dir_.path()).filename().string();
      link_ = prefix_ + "/drive_c/" + name;
      std::filesystem::create_directory_symlink(dir_.path(), link_);
      area_host_ = dir_.path();
      area_win_ = "C:\\" + name;
      RemoveKey();
    } else {
      prefix_ = dir_ / "prefix";
      e2e::MakeDirs(prefix_ + "/dosdevices");
      e2e::MakeDirs(prefix_ + "/drive_c");
      std::filesystem::create_directory_symlink("../drive_c", prefix_ + "/dosdevices/c:");
      area_host_ = prefix_ + "/drive_c";
      area_win_ = "C:";
    }
    e2e::MakeDirs(area_host_ + "/work");
  }

  ~World() {
    if (!refused_.empty()) AllowWrites();
    if (!UnderWine()) return;
    RemoveKey();
    std::error_code ec;
    std::filesystem::remove(link_, ec);
    if (!drive_link_.empty()) std::filesystem::remove(drive_link_, ec);
    if (lock_ >= 0) ::close(lock_);
  }

  // Windows path and host path of a place in the area ("" is the area itself).
  std::string Win(const std::string& below) const { return below.empty() ? area_win_ : area_win_ + "\\" + below; }
  std::string Host(const std::string& below) const {
    std::string path = below;
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    return path.empty() ? area_host_ : area_host_ + "/" + Utf8FromLatin1(path);
  }

  // The usual installation: RootDir and the folders below it.
  std::string Install(const std::string& below = "Program Files\\Borland\\Delphi 3",
                      const std::string& unit = kUnit) {
    const std::string root = Win(below);
    e2e::MakeDirs(Host(below + "\\Source\\Rtl\\Win"));
    e2e::MakeDirs(Host(below + "\\Lib\\Delphi2"));
    e2e::WriteFile(Host(below + "\\Source\\Rtl\\Win\\ole2.pas"), unit);
    SetKey({{"RootDir", root}, {"Version", "Client/Server"}});
    return root;
  }

  // Sets the key in the 32-bit view, where Delphi 3's installer writes it,
  // or only in the 64-bit view.
  void SetKey(const std::vector<Value>& values, View view = View::ThirtyTwoBit) { SetKeyInViews({{view, values}}); }

  // Sets the key with its own values in each view given, and in no other.
  void SetKeyInViews(const std::vector<std::pair<View, std::vector<Value>>>& views) {
    if (UnderWine()) {
      if (!views_set_.empty()) RemoveKey();
      for (const auto& [view, values] : views) {
        const char* flag = view == View::SixtyFourBit ? "/reg:64" : "/reg:32";
        views_set_.push_back(flag);
        for (const Value& v : values) {
          const auto r = e2e::Run({Tool()[0], "reg", "add", std::string("HKLM\\") + kKey, "/v", v.name, "/t",
                                   v.is_text ? "REG_SZ" : "REG_DWORD", "/d", Utf8FromLatin1(v.data), "/f", flag});
          ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
        }
      }
      return;
    }
    std::string reg = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
    reg += "[Software\\\\Classes] 1700000000\n#time=1da0000000000000\n\n";
    for (const auto& [view, values] : views) {
      reg += view == View::SixtyFourBit ? "[Software\\\\Borland\\\\Delphi\\\\3.0] 1700000000\n"
                                        : "[Software\\\\Wow6432Node\\\\Borland\\\\Delphi\\\\3.0] 1700000000\n";
      reg += "#time=1da0000000000000\n";
      for (const Value& v : values) {
        reg += RegQuoted(v.name) + "=" + (v.is_text ? RegQuoted(v.data) : "dword:" + v.data) + "\n";
      }
      reg += "\n";
    }
    WriteSystemReg(reg);
  }

  bool ThirtyTwoBitPrefix() const {
    return UnderWine() && SystemReg().find("\n#arch=win32\n") != std::string::npos;
  }

  void WriteSystemReg(const std::string& content) { e2e::WriteFile(prefix_ + "/system.reg", content); }
  std::string SystemReg() const { return e2e::ReadFile(prefix_ + "/system.reg"); }

  void RemoveKey() {
    if (UnderWine()) {
      if (views_set_.empty()) views_set_.push_back("/reg:32");  // left by an earlier run, perhaps
      for (const std::string& view : views_set_) {
        e2e::Run({Tool()[0], "reg", "delete", std::string("HKLM\\") + kKey, "/f", view});
      }
      views_set_.clear();
    } else {
      WriteSystemReg("WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
                     "[Software\\\\Classes] 1700000000\n#time=1da0000000000000\n\n");
    }
  }

  bool KeyExists() {
    if (!UnderWine()) return SystemReg().find("Delphi") != std::string::npos;
    return e2e::Run({Tool()[0], "reg", "query", std::string("HKLM\\") + kKey, "/reg:32"}).exit_code == 0;
  }

  // Makes the area the top of the drive that holds the working folder, for a
  // path without a drive. Built here, the area is drive C itself; under Wine
  // a free drive letter is linked to it.
  void MakeAreaTheCurrentDrive() {
    if (!UnderWine()) return;
    for (char letter = 'p'; letter < 'z'; ++letter) {
      const std::string link = prefix_ + "/dosdevices/" + letter + ":";
      if (e2e::Exists(link)) continue;
      std::filesystem::create_directory_symlink(area_host_, link);
      drive_link_ = link;
      return;
    }
    FAIL() << "no free drive letter in " << prefix_;
  }

  e2e::RunResult Run(const std::string& input, e2e::RunOptions options = {},
                     const std::vector<std::string>& args = {}) {
    std::vector<std::string> command = Tool();
    command.insert(command.end(), args.begin(), args.end());
    options.input = input;
    if (options.cwd.empty()) options.cwd = area_host_ + "/work";
    if (!UnderWine()) options.env.emplace_back("WINEPREFIX", prefix_);
    return e2e::Run(command, options);
  }

  // Makes a folder of the area refuse new files to the tool, as a folder
  // that only administrators may write to refuses them to a user: without
  // write permission for an ordinary user, or immutable for root (who
  // ignores permissions). False when the file system cannot do it.
  bool RefuseWrites(const std::string& below) {
    refused_ = Host(below);
    if (::geteuid() != 0) return ::chmod(refused_.c_str(), 0555) == 0;
    return e2e::Run({"chattr", "+i", refused_}).exit_code == 0;
  }
  void AllowWrites() {
    if (::geteuid() != 0) {
      ::chmod(refused_.c_str(), 0755);
    } else {
      e2e::Run({"chattr", "-i", refused_});
    }
    refused_.clear();
  }

  // Names in a folder of the area: a temporary file left behind shows here.
  std::vector<std::string> Files(const std::string& below) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Host(below))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  e2e::TempDir dir_;
  std::string prefix_;
  std::string area_host_, area_win_;
  std::string link_, drive_link_;
  std::string refused_;  // the host folder that RefuseWrites made refuse new files
  std::vector<std::string> views_set_;  // under Wine: the registry views the key was set in
  int lock_ = -1;
};

const std::string kRoot = "Program Files\\Borland\\Delphi 3";
const std::string kSource = kRoot + "\\Source\\Rtl\\Win\\ole2.pas";
const std::string kDest = kRoot + "\\Lib\\Delphi2\\ole2.pas";

TEST(PaviskE2E, PatchesTheUnitAndEndsWithStatusZero) {
  World world;
  const std::string root = world.Install();
  for (int run = 1; run <= 2; ++run) {  // a second run leaves the same file
    const auto r = world.Run("\r\n\r\n\r\n");
    EXPECT_EQ(r.out, NormalRun("Client/Server", root)) << "run " << run;
    EXPECT_EQ(r.exit_code, 0);
    if (!UnderWine()) {  // Wine may write notes of its own there
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(e2e::ReadFile(world.Host(kDest)), std::string("{$WEAKPACKAGEUNIT}") + kUnit);
    EXPECT_EQ(e2e::ReadFile(world.Host(kSource)), kUnit);
    EXPECT_EQ(world.Files(kRoot + "\\Lib\\Delphi2"), std::vector<std::string>{"ole2.pas"});
  }
}

TEST(PaviskE2E, WaitsEndAtALineEndOrTheEndOfInput) {
  // Whatever is typed, a refusal included, is discarded; the patch follows.
  for (const char* input : {"", "\n", "\r\n\r\n", "go on\nno\n", "yes\r\nNO, STOP\r\nbye"}) {
    World world;
    const std::string root = world.Install();
    const auto r = world.Run(input);
    EXPECT_EQ(r.out, NormalRun("Client/Server", root)) << '"' << input << '"';
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(e2e::ReadFile(world.Host(kDest)), std::string("{$WEAKPACKAGEUNIT}") + kUnit);
  }
}

TEST(PaviskE2E, EachPromptIsOutBeforeItsWaitAndOneLineEndEndsOneWait) {
  World world;
  const std::string root = world.Install();
  e2e::RunOptions options;
  options.replies = {{"Press ENTER to continue, Ctrl+C to abort...\r\n", "\r\n"},
                     {"otherwise press ENTER.\r\n", "no\r\n"},
                     {kExitPrompt, "\n"}};
  const auto r = world.Run("", options);
  EXPECT_FALSE(r.ran_ahead);
  EXPECT_EQ(r.replies_sent, 3u);
  EXPECT_EQ(r.out, NormalRun("Client/Server", root));
  EXPECT_EQ(r.exit_code, 0);
}

TEST(PaviskE2E, CommandLineArgumentsChangeNothing) {
  World world;
  const std::string root = world.Install();
  const auto r = world.Run("\n\n\n", {}, {"/?", "--help", "C:\\Other", "\"quoted arg\""});
  EXPECT_EQ(r.out, NormalRun("Client/Server", root));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(e2e::ReadFile(world.Host(kDest)), std::string("{$WEAKPACKAGEUNIT}") + kUnit);
}

TEST(PaviskE2E, TheWholeSourceIsCopiedUnchanged) {
  std::string binary;
  for (int i = 0; i < 256 * 300; ++i) binary += static_cast<char>(i * 7 + i / 256);
  const struct {
    const char* what;
    std::string unit;
  } cases[] = {
      {"empty source", ""},
      {"already weak", "{$WEAKPACKAGEUNIT}unit Ole2;\r\n"},
      {"every byte, more than one block", binary},
      {"lone line ends and Ctrl+Z", "a\rb\nc\r\n\x1a" "d"},
  };
  for (const auto& c : cases) {
    World world;
    const std::string root = world.Install(kRoot, c.unit);
    const auto r = world.Run("\n\n\n");
    EXPECT_EQ(r.out, NormalRun("Client/Server", root)) << c.what;
    EXPECT_EQ(r.exit_code, 0) << c.what;
    EXPECT_EQ(e2e::ReadFile(world.Host(kDest)), "{$WEAKPACKAGEUNIT}" + c.unit) << c.what;
    EXPECT_EQ(e2e::ReadFile(world.Host(kSource)), c.unit) << c.what;
  }
}

TEST(PaviskE2E, ALongerOldDestinationIsReplacedWhole) {
  World world;
  const std::string root = world.Install();
  e2e::WriteFile(world.Host(kDest), std::string(100000, 'x'));
  const auto r = world.Run("\n\n\n");
  EXPECT_EQ(r.out, NormalRun("Client/Server", root));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(e2e::ReadFile(world.Host(kDest)), std::string("{$WEAKPACKAGEUNIT}") + kUnit);
  EXPECT_EQ(world.Files(kRoot + "\\Lib\\Delphi2"), std::vector<std::string>{"ole2.pas"});
}

TEST(PaviskE2E, MissingKeyIsReportedNotCreatedAndEndsWithStatusOne) {
  World world;
  world.Install();
  world.RemoveKey();
  const std::string before = UnderWine() ? "" : world.SystemReg();
  const auto r = world.Run("\n\n");
  EXPECT_EQ(r.out, std::string(kIntroduction) +
                       "Can't open registry:\r\n"
                       "  HKEY_LOCAL_MACHINE\\Software\\Borland\\Delphi\\3.0\r\n" +
                       kExitPrompt);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(world.KeyExists());
  if (!UnderWine()) {
    EXPECT_EQ(world.SystemReg(), before);
  }
  EXPECT_FALSE(e2e::Exists(world.Host(kDest)));
}

// A 32-bit program on 64-bit Windows sees the 32-bit view of the registry
// only: a key that a 64-bit program wrote in its own view is not found, and
// where both views hold the key, the 32-bit view's values are used.
TEST(PaviskE2E, KeyOnlyInTheSixtyFourBitViewCannotOpen) {
  World world;
  if (world.ThirtyTwoBitPrefix()) GTEST_SKIP() << "a 32-bit Wine prefix has one view of the registry only";
  world.Install();
  world.SetKey({{"RootDir", world.Win(kRoot)}, {"Version", "Client/Server"}}, View::SixtyFourBit);
  const auto r = world.Run("\n\n");
  EXPECT_EQ(r.out, std::string(kIntroduction) +
                       "Can't open registry:\r\n"
                       "  HKEY_LOCAL_MACHINE\\Software\\Borland\\Delphi\\3.0\r\n" +
                       kExitPrompt);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(world.Files(kRoot + "\\Lib\\Delphi2"), std::vector<std::string>{});
}

TEST(PaviskE2E, KeyInBothViewsIsReadFromTheThirtyTwoBitView) {
  World world;
  if (world.ThirtyTwoBitPrefix()) GTEST_SKIP() << "a 32-bit Wine prefix has one view of the registry only";
  const std::string other = "Program Files (x64)\\Borland\\Delphi 3";
  const std::string other_root = world.Install(other, "unit Other;\r\n");
  const std::string root = world.Install();
  world.SetKeyInViews({{View::SixtyFourBit, {{"RootDir", other_root}, {"Version", "Professional"}}},
                       {View::ThirtyTwoBit, {{"RootDir", root}, {"Version", "Client/Server"}}}});
  const auto r = world.Run("\n\n\n");
  EXPECT_EQ(r.out, NormalRun("Client/Server", root));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(e2e::ReadFile(world.Host(kDest)), std::string("{$WEAKPACKAGEUNIT}") + kUnit);
  EXPECT_EQ(world.Files(other + "\\Lib\\Delphi2"), std::vector<std::string>{});
}

TEST(PaviskE2E, ThirtyTwoBitPrefixHoldsTheKeyWhereItIsNamed) {
  if (UnderWine()) GTEST_SKIP() << "needs a hand-written system.reg of a 32-bit prefix";
  World world;
  const std::string root = world.Install();
  world.WriteSystemReg("WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n"
                       "[Software\\\\Borland\\\\Delphi\\\\3.0] 1700000000\n"
                       "\"RootDir\"=" + RegQuoted(root) + "\n\"Version\"=\"Standard\"\n");
  const auto r = world.Run("\n\n\n");
  EXPECT_EQ(r.out, NormalRun("Standard", root));
  EXPECT_EQ(r.exit_code, 0);
}

TEST(PaviskE2E, ValuesAreUsedAsRead) {
  // Missing values read as empty texts; nothing is trimmed or tested.
  World world;
  const std::string root = world.Install();
  world.SetKey({{"RootDir", root}, {"Version", ""}});
  auto r = world.Run("\n\n\n");
  EXPECT_EQ(r.out, NormalRun("", root));
  EXPECT_NE(r.out.find("The  version of Delphi 3 was detected.\r\n"), std::string::npos);
  EXPECT_EQ(r.exit_code, 0);

  world.SetKey({{"RootDir", root + "\\"}});  // and no Version at all
  std::filesystem::remove(world.Host(kDest));
  r = world.Run("\n\n\n");
  EXPECT_EQ(r.out, NormalRun("", root + "\\"));
  EXPECT_NE(r.out.find("  Source: \"" + root + "\\\\Source\\Rtl\\Win\"\r\n"), std::string::npos);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(e2e::ReadFile(world.Host(kDest)), std::string("{$WEAKPACKAGEUNIT}") + kUnit);
}

TEST(PaviskE2E, NonAsciiRootIsShownInTheAnsiCodePage) {
  World world;
  const std::string below = "Programme\\Borland\\D\xe9lphi 3";
  const std::string root = world.Install(below);
  e2e::RunOptions options;
  options.env = {{"LC_ALL", "C.UTF-8"}};
  const auto r = world.Run("\n\n\n", options);
  EXPECT_EQ(r.out, NormalRun("Client/Server", root));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(e2e::ReadFile(world.Host(below + "\\Lib\\Delphi2\\ole2.pas")), std::string("{$WEAKPACKAGEUNIT}") + kUnit);
}

TEST(PaviskE2E, EmptyRootDirLeadsFromTheTopOfTheCurrentDrive) {
  World world;
  world.Install("");  // the area's own Source and Lib folders
  world.SetKey({{"RootDir", ""}, {"Version", "Client/Server"}});
  world.MakeAreaTheCurrentDrive();
  const auto r = world.Run("\n\n\n");
  EXPECT_EQ(r.out, NormalRun("Client/Server", ""));
  EXPECT_NE(r.out.find("  Root:   \"\"\r\n"), std::string::npos);
  EXPECT_NE(r.out.find(" Source: \"\\Source\\Rtl\\Win\\ole2.pas\"\r\n"), std::string::npos);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(e2e::ReadFile(world.Host("Lib\\Delphi2\\ole2.pas")), std::string("{$WEAKPACKAGEUNIT}") + kUnit);
}

TEST(PaviskE2E, NonTextRootDirIsReportedAsAFailure) {
  World world;
  world.Install();
  world.SetKey({{"RootDir", "00000001", false}, {"Version", "Client/Server"}});
  const auto r = world.Run("\n\n");
  EXPECT_EQ(r.out, std::string(kIntroduction) + "Exception - Registry value \"RootDir\" does not hold text\r\n" +
                       kExitPrompt);
  EXPECT_EQ(r.exit_code, 1);
}

// A value longer than the first buffer the registry is read into (256
// bytes) is read whole.
TEST(PaviskE2E, ALongRootDirIsReadWhole) {
  World world;
  world.Install();
  const std::string root = "C:\\" + std::string(300, 'r');
  world.SetKey({{"RootDir", root}, {"Version", "Client/Server"}});
  const auto r = world.Run("\n\n\n");
  EXPECT_NE(r.out.find("  Root:   \"" + root + "\"\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.exit_code, 1);  // no installation there
}

// A failed patch: the three patch lines, the failure, the exit prompt, status 1.
std::string FailedRun(const std::string& root, const std::string& failure) {
  return kIntroduction + Report("Client/Server", root) + Patching(root) + "Exception - " + failure + "\r\n" +
         kExitPrompt;
}

TEST(PaviskE2E, MissingSourceLeavesTheOldDestination) {
  World world;
  const std::string root = world.Install();
  std::filesystem::remove(world.Host(kSource));
  e2e::WriteFile(world.Host(kDest), "old destination");
  const auto r = world.Run("\n\n\n");
  const std::string expected =
      FailedRun(root, "Cannot open \"" + root + "\\Source\\Rtl\\Win\\ole2.pas\": No such file or directory");
  if (UnderWine()) {
    EXPECT_EQ(WithoutSystemReason(r.out), WithoutSystemReason(expected));
  } else {
    EXPECT_EQ(r.out, expected);
  }
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(e2e::ReadFile(world.Host(kDest)), "old destination");
  EXPECT_EQ(world.Files(kRoot + "\\Lib\\Delphi2"), std::vector<std::string>{"ole2.pas"});
}

TEST(PaviskE2E, MissingDestinationFolderFailsAtItsCreation) {
  World world;
  const std::string root = world.Install();
  std::filesystem::remove_all(world.Host(kRoot + "\\Lib"));
  const auto r = world.Run("\n\n\n");
  const std::string expected =
      FailedRun(root, "Cannot create \"" + root + "\\Lib\\Delphi2\\ole2.pas\": No such file or directory");
  if (UnderWine()) {
    EXPECT_EQ(WithoutSystemReason(r.out), WithoutSystemReason(expected));
  } else {
    EXPECT_EQ(r.out, expected);
  }
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(e2e::Exists(world.Host(kRoot + "\\Lib")));
}

TEST(PaviskE2E, ReadOnlyDestinationIsKept) {
  World world;
  const std::string root = world.Install();
  e2e::WriteFile(world.Host(kDest), "read-only destination");
  ASSERT_EQ(::chmod(world.Host(kDest).c_str(), 0444), 0);
  const auto r = world.Run("\n\n\n");
  EXPECT_EQ(r.out, FailedRun(root, "Cannot create \"" + root + "\\Lib\\Delphi2\\ole2.pas\": the file is read-only"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(e2e::ReadFile(world.Host(kDest)), "read-only destination");
  EXPECT_EQ(world.Files(kRoot + "\\Lib\\Delphi2"), std::vector<std::string>{"ole2.pas"});
}

// Without elevation, Windows refuses a user new files in a folder under
// Program Files; the tool says what to do instead of failing obscurely, and
// the old destination stays.
TEST(PaviskE2E, DestinationFolderThatRefusesNewFilesAsksForAnAdministrator) {
  World world;
  const std::string root = world.Install();
  e2e::WriteFile(world.Host(kDest), "old destination");
  if (!world.RefuseWrites(kRoot + "\\Lib\\Delphi2")) GTEST_SKIP() << "chattr +i does not work on this file system";
  const auto r = world.Run("\n\n\n");
  const std::string advice = "; run Pavisk as administrator to write to this folder";
  // The system words the refusal itself (Windows: access denied; POSIX:
  // permission denied, or not permitted for an immutable folder).
  const size_t line = r.out.find("Exception - ");
  ASSERT_NE(line, std::string::npos) << r.out;
  const std::string failure = r.out.substr(line, r.out.find("\r\n", line) - line);
  const std::string start = "Exception - Cannot create \"" + root + "\\Lib\\Delphi2\\ole2.pas\": ";
  EXPECT_EQ(failure.substr(0, start.size()), start);
  EXPECT_GT(failure.size(), start.size() + advice.size());
  EXPECT_EQ(failure.substr(failure.size() - advice.size()), advice);
  EXPECT_EQ(failure.find(".;"), std::string::npos) << "the reason's own full stop goes before the advice";
  EXPECT_EQ(r.out, FailedRun(root, failure.substr(std::string("Exception - ").size())));
  EXPECT_EQ(r.exit_code, 1);
  world.AllowWrites();
  EXPECT_EQ(e2e::ReadFile(world.Host(kDest)), "old destination");
  EXPECT_EQ(world.Files(kRoot + "\\Lib\\Delphi2"), std::vector<std::string>{"ole2.pas"});
}

TEST(PaviskE2E, DestinationThatIsTheSourceThroughALinkIsRefused) {
  World world;
  const std::string root = world.Install();
  std::filesystem::remove_all(world.Host(kRoot + "\\Lib\\Delphi2"));
  std::filesystem::create_directory_symlink("../Source/Rtl/Win", world.Host(kRoot + "\\Lib\\Delphi2"));
  const auto r = world.Run("\n\n\n");
  EXPECT_EQ(r.out,
            FailedRun(root, "Cannot create \"" + root + "\\Lib\\Delphi2\\ole2.pas\": it is the source file itself"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(e2e::ReadFile(world.Host(kSource)), kUnit);
  EXPECT_EQ(world.Files(kRoot + "\\Source\\Rtl\\Win"), std::vector<std::string>{"ole2.pas"});
}

TEST(PaviskE2E, DestinationThatIsAFolderIsKeptAndNoTemporaryFileIsLeft) {
  World world;
  const std::string root = world.Install();
  e2e::MakeDirs(world.Host(kDest + "\\inside"));
  const auto r = world.Run("\n\n\n");
  const std::string expected =
      FailedRun(root, "Cannot replace \"" + root + "\\Lib\\Delphi2\\ole2.pas\": Is a directory");
  if (UnderWine()) {
    EXPECT_EQ(WithoutSystemReason(r.out), WithoutSystemReason(expected));
  } else {
    EXPECT_EQ(r.out, expected);
  }
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(world.Files(kRoot + "\\Lib\\Delphi2"), std::vector<std::string>{"ole2.pas"});
  EXPECT_EQ(world.Files(kDest), std::vector<std::string>{"inside"});
  EXPECT_EQ(e2e::ReadFile(world.Host(kSource)), kUnit);
}

TEST(PaviskE2E, FailedCopyKeepsTheOldDestination) {
  if (UnderWine()) GTEST_SKIP() << "the failing read comes from Linux's /proc/self/mem, opened by the tool itself";
  World world;
  const std::string root = world.Install();
  std::filesystem::remove(world.Host(kSource));
  std::filesystem::create_symlink("/proc/self/mem", world.Host(kSource));
  e2e::WriteFile(world.Host(kDest), "old destination");
  const auto r = world.Run("\n\n\n");
  EXPECT_EQ(r.out,
            FailedRun(root, "Cannot read \"" + root + "\\Source\\Rtl\\Win\\ole2.pas\": Input/output error"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(e2e::ReadFile(world.Host(kDest)), "old destination");
  EXPECT_EQ(world.Files(kRoot + "\\Lib\\Delphi2"), std::vector<std::string>{"ole2.pas"});
}

TEST(PaviskE2E, WriteFailingInTheMiddleOfTheCopyKeepsTheOldDestination) {
  if (UnderWine()) GTEST_SKIP() << "the file-size limit would be set on Wine's loader; native behaviour only";
  // A source of 1 MB and a file-size limit of 256 KB: the copy fails with
  // EFBIG after some blocks have been written.
  std::string unit;
  for (int i = 0; i < 1024 * 1024; ++i) unit += static_cast<char>(i * 13 + i / 4096);
  World world;
  const std::string root = world.Install(kRoot, unit);
  e2e::WriteFile(world.Host(kDest), "old destination");
  e2e::RunOptions options;
  options.file_size_limit = 256 * 1024;
  const auto r = world.Run("\n\n\n", options);
  EXPECT_EQ(r.out, FailedRun(root, "Cannot write \"" + root + "\\Lib\\Delphi2\\ole2.pas\": File too large"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.term_signal, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(e2e::ReadFile(world.Host(kDest)), "old destination");
  EXPECT_EQ(e2e::ReadFile(world.Host(kSource)), unit);
  EXPECT_EQ(world.Files(kRoot + "\\Lib\\Delphi2"), std::vector<std::string>{"ole2.pas"});
}

TEST(PaviskE2E, FailedConsoleWriteEndsTheRunWithStatusOne) {
  // A full device, and a pipe whose reader has gone (which must fail the
  // write rather than end the process by signal).
  for (const bool broken_pipe : {false, true}) {
    World world;
    world.Install();
    e2e::RunOptions options;
    options.stdout_full = !broken_pipe;
    options.stdout_broken_pipe = broken_pipe;
    const auto r = world.Run("\n\n\n", options);
    EXPECT_EQ(r.exit_code, 1) << (broken_pipe ? "broken pipe" : "full device");
    if (!UnderWine()) {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_FALSE(e2e::Exists(world.Host(kDest)));
  }
}

}  // namespace

namespace {

TEST(PaviskE2E, ClosedStandardStreamsFailTheRunBeforeAnyFileIsWritten) {
  // Under Wine the streams reach the Windows program through Wine's own
  // mapping, and Wine's helper processes hold the test's pipes open.
  if (UnderWine()) GTEST_SKIP() << "closed standard streams: native behaviour only";
  {
    // No standard input at all: the first wait fails like a failed read.
    World world;
    world.Install();
    e2e::RunOptions options;
    options.close_stdin = true;
    const auto r = world.Run("", options);
    EXPECT_EQ(r.out.rfind(kIntroduction, 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\r\nException - Console input failed: "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - std::string(kExitPrompt).size()), kExitPrompt);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(e2e::Exists(world.Host(kDest)));
  }
  {
    // No standard output: nothing is shown, and no file opened later may
    // take the closed stream's place.
    World world;
    world.Install();
    e2e::RunOptions options;
    options.stdout_closed = true;
    const auto r = world.Run("\n\n\n", options);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(e2e::Exists(world.Host(kDest)));
    EXPECT_EQ(e2e::ReadFile(world.Host(kSource)), kUnit);
  }
}

}  // namespace
