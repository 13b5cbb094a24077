#include "pavisk/Pavisk.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/exceptions.h"
#include "platform/file.h"
#include "tests/support/pavisk_dialogue.h"
#include "tests/support/process.h"

namespace pavisk {
namespace {

using pavisk_dialogue::kIntroduction;

TEST(Introduction, ExplanationIsOneTextWithFiveInnerBreaks) {
  EXPECT_EQ(kExplanation.size(), 398u);
  size_t breaks = 0;
  for (size_t i = 0; i + 1 < kExplanation.size(); ++i) breaks += kExplanation.substr(i, 2) == "\n\r";
  EXPECT_EQ(breaks, 5u);
  EXPECT_EQ(kExplanation.find("\r\n"), std::string_view::npos);
  EXPECT_EQ(kDirective, "{$WEAKPACKAGEUNIT}");
  EXPECT_EQ(kDirective.size(), 18u);
}

TEST(Introduction, WritesItsLinesThenWaitsOnce) {
  rtl::MemoryConsole console;
  ShowIntroduction(console);
  EXPECT_EQ(console.output, kIntroduction);
  EXPECT_EQ(console.reads, 1);
}

// An installation in a temporary folder, reached through the in-memory
// registry; "\" in the paths discovery forms become "/".
class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    e2e::MakeDirs(dir_ / "D3/Source/Rtl/Win");
    e2e::MakeDirs(dir_ / "D3/Lib/Delphi2");
    e2e::WriteFile(source(), "unit Ole2;\r\nend.\r\n");
    auto& key = store_.keys["Software\\Borland\\Delphi\\3.0"];
    key["RootDir"].text = dir_ / "D3";
    key["Version"].text = "Client/Server";
  }
  std::string source() const { return dir_ / "D3/Source/Rtl/Win/ole2.pas"; }
  std::string destination() const { return dir_ / "D3/Lib/Delphi2/ole2.pas"; }
  int Run() { return pavisk::Run(console_, store_.Factory(), rtl::SlashPathMapper()); }
  std::string Tail() const { return console_.output.substr(std::min(console_.output.size(), sizeof kIntroduction - 1)); }
  // Names left in the destination folder (a temporary file would show here).
  std::vector<std::string> LibFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "D3/Lib/Delphi2"))
      names.push_back(entry.path().filename().string());
    return names;
  }

  e2e::TempDir dir_;
  rtl::MemoryRegistryStore store_;
  rtl::MemoryConsole console_;
};

TEST_F(InstallationTest, PatchesAndEndsWithStatusZero) {
  EXPECT_EQ(Run(), 0);
  const std::string root = dir_ / "D3";
  EXPECT_EQ(Tail(), pavisk_dialogue::Report("Client/Server", root) + pavisk_dialogue::Patching(root) +
                        "Patch complete\r\n" + pavisk_dialogue::kExitPrompt);
  EXPECT_EQ(console_.reads, 3);
  EXPECT_EQ(e2e::ReadFile(destination()), "{$WEAKPACKAGEUNIT}unit Ole2;\r\nend.\r\n");
  EXPECT_EQ(LibFiles(), std::vector<std::string>{"ole2.pas"});
  EXPECT_EQ(store_.created, 1);
  EXPECT_EQ(store_.released, 1);
  EXPECT_EQ(store_.open_keys, 0);
}

TEST_F(InstallationTest, MissingKeyEndsWithStatusOneAfterTheExitPrompt) {
  store_.keys.clear();
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Tail(),
            "Can't open registry:\r\n"
            "  HKEY_LOCAL_MACHINE\\Software\\Borland\\Delphi\\3.0\r\n"
            "Press ENTER to exit.\r\n");
  EXPECT_EQ(console_.reads, 2);
  EXPECT_EQ(store_.released, store_.created);
  EXPECT_FALSE(e2e::Exists(destination()));
}

TEST_F(InstallationTest, FailedRegistryReadIsReportedAndTheRegistryReleased) {
  store_.keys["Software\\Borland\\Delphi\\3.0"]["Version"].is_text = false;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Tail(),
            "Exception - Registry value \"Version\" does not hold text\r\n"
            "Press ENTER to exit.\r\n");
  EXPECT_EQ(console_.reads, 2);
  EXPECT_EQ(store_.created, 1);
  EXPECT_EQ(store_.released, 1);
  EXPECT_EQ(store_.open_keys, 0);
}

TEST_F(InstallationTest, ConsoleFailureEndsTheWorkWithStatusOne) {
  // Writes fail from number fail_after + 1 on, so the report fails as well.
  const struct {
    int fail_after;
    int reads;
    bool patched;
  } cases[] = {{0, 0, false}, {13, 0, false}, {14, 1, false}, {21, 1, false}, {22, 2, false}, {25, 2, true}};
  for (const auto& c : cases) {
    std::filesystem::remove(destination());
    rtl::MemoryConsole console;
    console.fail_after = c.fail_after;
    EXPECT_EQ(pavisk::Run(console, store_.Factory(), rtl::SlashPathMapper()), 1) << c.fail_after;
    EXPECT_EQ(console.reads, c.reads) << c.fail_after;
    EXPECT_EQ(e2e::Exists(destination()), c.patched) << c.fail_after;
    EXPECT_EQ(store_.released, store_.created);
  }
}

TEST_F(InstallationTest, ReadOnlyDestinationFailsAtCreationEvenForRoot) {
  e2e::WriteFile(destination(), "old");
  ASSERT_EQ(chmod(destination().c_str(), 0444), 0);
  EXPECT_EQ(Run(), 1);
  const std::string root = dir_ / "D3";
  EXPECT_NE(Tail().find("   Dest: \"" + root + "\\Lib\\Delphi2\\ole2.pas\"\r\n"
                        "Exception - Cannot create \"" + root + "\\Lib\\Delphi2\\ole2.pas\": the file is read-only\r\n"
                        "Press ENTER to exit.\r\n"),
            std::string::npos)
      << Tail();
  EXPECT_EQ(e2e::ReadFile(destination()), "old");
  EXPECT_EQ(LibFiles(), std::vector<std::string>{"ole2.pas"});
}

// The copy fills its first page with the directive and the source's start,
// then goes on in large blocks: sizes around those edges come out whole.
TEST(PatchUnitFile, DestinationIsTheDirectiveThenTheWholeSourceAtAnySize) {
  e2e::TempDir dir;
  for (const size_t size : {size_t{0}, size_t{1}, size_t{4077}, size_t{4078}, size_t{4079}, size_t{4096},
                            size_t{1024 * 1024 + 4078}, size_t{3 * 1024 * 1024 + 5}}) {
    std::string unit(size, '\0');
    for (size_t i = 0; i < size; ++i) unit[i] = static_cast<char>("unit Ole2;\r\n"[i % 12] + i / 4096 % 7);
    e2e::WriteFile(dir / "source.pas", unit);
    rtl::MemoryConsole console;
    PatchUnitFile(dir / "source.pas", dir / "ole2.pas", console, rtl::SlashPathMapper());
    EXPECT_EQ(e2e::ReadFile(dir / "ole2.pas"), "{$WEAKPACKAGEUNIT}" + unit) << "source of " << size << " bytes";
  }
}

// A destination that is a folder fails at the replace, after the new
// content was written beside it: the folder stays, and so does nothing else.
TEST_F(InstallationTest, DestinationThatIsAFolderFailsAndLeavesNoTemporaryFile) {
  e2e::MakeDirs(destination() + "/inside");
  EXPECT_EQ(Run(), 1);
  const std::string root = dir_ / "D3";
  EXPECT_NE(Tail().find("Exception - Cannot replace \"" + root + "\\Lib\\Delphi2\\ole2.pas\": "), std::string::npos)
      << Tail();
  EXPECT_EQ(Tail().find("Patch complete"), std::string::npos);
  EXPECT_EQ(LibFiles(), std::vector<std::string>{"ole2.pas"});
  EXPECT_TRUE(std::filesystem::is_directory(destination() + "/inside"));
}

// Temporary files that earlier runs left beside the destination are passed
// over, however many there are, and kept: the new content goes to the
// first free name and ends up in the destination.
TEST_F(InstallationTest, LeftoverTemporaryFilesArePassedOverAndKept) {
  std::vector<std::string> expected{"ole2.pas"};
  for (int n = 0; n <= 150; ++n) {
    const std::string name = "ole2.pas.pavisk-" + std::to_string(n) + ".tmp";
    e2e::WriteFile(dir_ / ("D3/Lib/Delphi2/" + name), "left over");
    expected.push_back(name);
  }
  EXPECT_EQ(Run(), 0) << Tail();
  EXPECT_EQ(e2e::ReadFile(destination()), "{$WEAKPACKAGEUNIT}unit Ole2;\r\nend.\r\n");
  std::vector<std::string> names = LibFiles();
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

#ifndef _WIN32
// A source that arrives in pieces, as from a pipe: single bytes, then more
// than a page, then single bytes again. A read that returns less than was
// asked for is not the end of the source.
TEST(PatchUnitFile, SourceReadInShortPiecesIsCopiedWhole) {
  e2e::TempDir dir;
  const std::string fifo = dir / "source.pas";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string unit;
  for (size_t i = 0; i < 9000; ++i) unit.push_back(static_cast<char>("unit Ole2;\r\n"[i % 12]));
  // A copy that stops early must fail the check below, not end the test
  // program as the feeder writes on.
  struct sigaction ignore_pipe {}, saved_pipe {};
  ignore_pipe.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore_pipe, &saved_pipe), 0);
  std::thread feeder([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    const size_t pieces[] = {1, 1, 1, 5000, 1, 1, 100};
    size_t at = 0;
    for (const size_t piece : pieces) {
      if (::write(fd, unit.data() + at, piece) != static_cast<ssize_t>(piece)) break;
      at += piece;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (::write(fd, unit.data() + at, unit.size() - at) < 0) {
      // The check of the destination shows what went missing.
    }
    ::close(fd);
  });
  rtl::MemoryConsole console;
  PatchUnitFile(fifo, dir / "ole2.pas", console, rtl::SlashPathMapper());
  feeder.join();
  ::sigaction(SIGPIPE, &saved_pipe, nullptr);
  const std::string copy = e2e::ReadFile(dir / "ole2.pas");
  EXPECT_EQ(copy.size(), 18 + unit.size());
  EXPECT_TRUE(copy == "{$WEAKPACKAGEUNIT}" + unit);
}
#endif

#ifdef __linux__
// Reading /proc/self/mem from its start fails (nothing is mapped at address
// 0): a copy that breaks off after the destination was begun.
TEST(PatchUnitFile, FailedCopyKeepsTheOldDestination) {
  e2e::TempDir dir;
  e2e::WriteFile(dir / "ole2.pas", "old content");
  rtl::MemoryConsole console;
  try {
    PatchUnitFile("/proc/self/mem", dir / "ole2.pas", console, rtl::SlashPathMapper());
    FAIL() << "the copy should fail";
  } catch (const rtl::EFileError& e) {
    EXPECT_EQ(e.Op(), rtl::FileOp::Read);
    EXPECT_EQ(e.Path(), "/proc/self/mem");
  }
  EXPECT_EQ(e2e::ReadFile(dir / "ole2.pas"), "old content");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.exists();
  EXPECT_EQ(files, 1u);
  EXPECT_EQ(console.output.find("Patch complete"), std::string::npos);
}
#endif

#ifndef _WIN32
// Windows paths that differ in case or separators but name the source.
TEST(PatchUnitFile, DestinationThatIsTheSourceFailsBeforeAnythingIsWritten) {
  e2e::TempDir prefix;
  e2e::MakeDirs(prefix / "dosdevices");
  e2e::MakeDirs(prefix / "drive_c/D3/Source");
  ASSERT_EQ(symlink("../drive_c", (prefix / "dosdevices/c:").c_str()), 0);
  e2e::WriteFile(prefix / "drive_c/D3/Source/ole2.pas", "unit Ole2;");
  ASSERT_EQ(symlink("Source", (prefix / "drive_c/D3/Lib").c_str()), 0);
  const rtl::WinePathMapper paths(prefix.path(), prefix.path());
  for (const char* destination : {"C:\\D3\\Source\\ole2.pas", "c:\\d3\\SOURCE\\OLE2.PAS", "C:\\D3\\\\Source\\\\ole2.pas",
                                  "C:\\D3\\Lib\\ole2.pas"}) {
    rtl::MemoryConsole console;
    try {
      PatchUnitFile("C:\\D3\\Source\\ole2.pas", destination, console, paths);
      ADD_FAILURE() << destination;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), std::string("Cannot create \"") + destination + "\": it is the source file itself");
    }
    EXPECT_EQ(e2e::ReadFile(prefix / "drive_c/D3/Source/ole2.pas"), "unit Ole2;");
  }
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(prefix / "drive_c/D3/Source")) files += entry.exists();
  EXPECT_EQ(files, 1u);
}
#endif

}  // namespace
}  // namespace pavisk
