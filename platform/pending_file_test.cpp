/*
 * Drives CreateFileReplacing against real folders on disk, on POSIX only: under _WIN32 the test
 * bodies are left out. Each test makes its own temporary folder, opens a replacing file there with
 * the shared tag and then closes it, drops it unclosed or provokes a failure. The outcome is
 * judged by what the folder holds afterwards, so a leftover temporary file counts as much as wrong
 * content.
 */
#include "platform/pending_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#endif

#include "tests/support/process.h"

namespace rtl {
namespace {

#ifndef _WIN32

namespace fs = std::filesystem;

// Stands between the target's name and the counter, giving out.txt.test-0.tmp for out.txt. The
// tests spell such names out, so they must change together with it.
const char kTag[] = ".test-";

void WriteAll(File& file, const std::string& text) { file.Write(text.data(), text.size()); }

TEST(PendingFile, CloseReplacesAndLeavesNothingBeside) {
  e2e::TempDir dir;
  const std::string path = dir / "out.txt";
  e2e::WriteFile(path, "old content");
  auto file = CreateFileReplacing(path, kTag);
  EXPECT_EQ(file->Name(), path);
  WriteAll(*file, "new ");
  EXPECT_EQ(e2e::ReadFile(path), "old content");  // nothing shows before Close
  EXPECT_TRUE(e2e::Exists(dir / "out.txt.test-0.tmp"));
  WriteAll(*file, "content");
  file->Close();
  EXPECT_EQ(e2e::ReadFile(path), "new content");
  EXPECT_EQ(e2e::Snapshot(dir.path()).size(), 1u);
  file->Close();  // a second Close does nothing
  // Close has cleared the temporary name, so the destructor finds nothing to remove and the new
  // content stays.
  file.reset();
  EXPECT_EQ(e2e::ReadFile(path), "new content");
}

TEST(PendingFile, NewFileAppearsOnlyOnClose) {
  e2e::TempDir dir;
  const std::string path = dir / "new.txt";
  auto file = CreateFileReplacing(path, kTag);
  WriteAll(*file, "text");
  EXPECT_FALSE(e2e::Exists(path));
  file->Close();
  EXPECT_EQ(e2e::ReadFile(path), "text");
  EXPECT_EQ(e2e::Snapshot(dir.path()).size(), 1u);
}

TEST(PendingFile, DestroyedWithoutCloseKeepsTheEarlierFile) {
  e2e::TempDir dir;
  const std::string path = dir / "out.txt";
  e2e::WriteFile(path, "good");
  {
    // The inner scope matters: leaving it runs the destructor, which removes the temporary file
    // before the folder is looked at.
    auto file = CreateFileReplacing(path, kTag);
    WriteAll(*file, "half of it");
  }
  EXPECT_EQ(e2e::Snapshot(dir.path()), (e2e::FileMap{{"out.txt", "good"}}));
  {
    auto file = CreateFileReplacing(dir / "missing.txt", kTag);
    WriteAll(*file, "half of it");
  }
  EXPECT_EQ(e2e::Snapshot(dir.path()), (e2e::FileMap{{"out.txt", "good"}}));
}

TEST(PendingFile, TakenNamesAreSkippedAndKept) {
  e2e::TempDir dir;
  const std::string path = dir / "out.txt";
  e2e::WriteFile(dir / "out.txt.test-0.tmp", "a user's file");
  e2e::WriteFile(dir / "out.txt.test-1.tmp", "another");
  auto file = CreateFileReplacing(path, kTag);
  // Numbers 0 and 1 exist, so the search settles on 2.
  EXPECT_TRUE(e2e::Exists(dir / "out.txt.test-2.tmp"));
  WriteAll(*file, "merged");
  file->Close();
  EXPECT_EQ(e2e::Snapshot(dir.path()), (e2e::FileMap{{"out.txt", "merged"},
                                                     {"out.txt.test-0.tmp", "a user's file"},
                                                     {"out.txt.test-1.tmp", "another"}}));
}

TEST(PendingFile, TakenNamesAreSkippedUpToABound) {
  e2e::TempDir dir;
  const std::string path = dir / "out.txt";
  // 1001 files, numbered 0 to 1000, are needed. Numbers 0 to 999 are skipped because they exist;
  // at 1000 the existence check no longer applies, the exclusive creation fails and the error is
  // thrown instead of trying 1001. With one file fewer, number 1000 would be created.
  for (int n = 0; n <= 1000; ++n) e2e::WriteFile(dir / ("out.txt.test-" + std::to_string(n) + ".tmp"), "");
  try {
    CreateFileReplacing(path, kTag);
    ADD_FAILURE() << "created";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.Path(), path);
    EXPECT_EQ(e.Op(), FileOp::Create);
  }
  EXPECT_EQ(e2e::Snapshot(dir.path()).size(), 1001u);
}

TEST(PendingFile, FailedCloseRemovesTheTemporaryFileAndNamesThePath) {
  e2e::TempDir dir;
  const std::string path = dir / "out.txt";
  e2e::WriteFile(path, "good");
  auto file = CreateFileReplacing(path, kTag);
  WriteAll(*file, "text");
  // Another program takes the temporary file away: the rename fails.
  fs::rename(dir / "out.txt.test-0.tmp", dir / "elsewhere");
  try {
    file->Close();
    ADD_FAILURE() << "Close succeeded";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.Path(), path);
    // The error still carries the operation of the failed rename, since only its path is
    // rewritten. Whatever the clean-up meets when the temporary file is already gone is swallowed
    // and cannot mask it.
    EXPECT_EQ(e.Op(), FileOp::Replace);
  }
  EXPECT_EQ(e2e::Snapshot(dir.path()), (e2e::FileMap{{"elsewhere", "text"}, {"out.txt", "good"}}));
}

TEST(PendingFile, NoRegularFileIsWrittenInPlace) {
  e2e::TempDir dir;
  // A folder (also through a link): opened in place, which fails as
  // creating the file fails; nothing is put beside it.
  fs::create_directory(dir / "place");
  // The check for special files uses stat, which follows links, so the link counts as a folder
  // too.
  fs::create_directory_symlink(dir / "place", dir / "link");
  for (const char* name : {"place", "link"}) {
    SCOPED_TRACE(name);
    try {
      CreateFileReplacing(dir / name, kTag);
      ADD_FAILURE() << "created";
    } catch (const EFileError& e) {
      EXPECT_EQ(e.Path(), dir / name);
      EXPECT_EQ(e.Op(), FileOp::Create);
    }
  }
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_TRUE(fs::is_empty(dir / "place"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// The exclusive creation fails although no file has the candidate's name, so no further number is
// tried. The error names the requested path, not the temporary one.
TEST(PendingFile, FailedCreateNamesThePath) {
  e2e::TempDir dir;
  const std::string path = dir / "no-such-folder/out.txt";
  try {
    CreateFileReplacing(path, kTag);
    ADD_FAILURE() << "created";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.Path(), path);
    EXPECT_EQ(e.Op(), FileOp::Create);
  }
}

TEST(PendingFile, PermissionBitsOfTheReplacedFileAreKept) {
  e2e::TempDir dir;
  const std::string path = dir / "out.txt";
  e2e::WriteFile(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  auto file = CreateFileReplacing(path, kTag);
  WriteAll(*file, "new");
  file->Close();
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // st_mode also holds the file type, which the mask strips before the comparison.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(e2e::ReadFile(path), "new");
}

TEST(PendingFile, SymbolicLinkIsFollowedAndKept) {
  e2e::TempDir dir;
  fs::create_directory(dir / "real");
  e2e::WriteFile(dir / "real/target.txt", "old");
  const std::string link = dir / "link.txt";
  fs::create_symlink(dir / "real/target.txt", link);
  auto file = CreateFileReplacing(link, kTag);
  WriteAll(*file, "new");
  file->Close();
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(e2e::ReadFile(dir / "real/target.txt"), "new");
  // The temporary file is made beside the link's target, not beside the link, so that is where a
  // leftover would be.
  EXPECT_EQ(e2e::Snapshot(dir.path()).count("real/target.txt.test-0.tmp"), 0u);
}

// Links read one by one, each relative target from its own link's folder,
// whether the last file exists or not (then it is made); a loop of links
// fails as opening it would, and leaves the links as they were.
TEST(PendingFile, LinksAreReadFromTheirOwnFolders) {
  e2e::TempDir dir;
  fs::create_directories(dir / "sub/real");
  fs::create_symlink("hop.txt", dir / "sub/out.txt");    // relative to sub/
  fs::create_symlink("real/new.txt", dir / "sub/hop.txt");  // dangling, relative to sub/
  // The path resolves from sub/out.txt to sub/hop.txt to sub/real/new.txt, where lstat finds
  // nothing and the walk ends. Resolving from the top folder instead would look for hop.txt
  // outside sub.
  auto file = CreateFileReplacing(dir / "sub/out.txt", kTag);
  WriteAll(*file, "new");
  file->Close();
  EXPECT_TRUE(fs::is_symlink(dir / "sub/out.txt"));
  EXPECT_TRUE(fs::is_symlink(dir / "sub/hop.txt"));
  EXPECT_EQ(e2e::ReadFile(dir / "sub/real/new.txt"), "new");

  fs::create_symlink("b.txt", dir / "sub/a.txt");
  fs::create_symlink("a.txt", dir / "sub/b.txt");
  // The two links name each other, so the walk gives up after 40 hops and throws before any
  // temporary file is created.
  EXPECT_THROW(CreateFileReplacing(dir / "sub/a.txt", kTag), EFileError);
  EXPECT_TRUE(fs::is_symlink(dir / "sub/a.txt"));
  EXPECT_TRUE(fs::is_symlink(dir / "sub/b.txt"));
}

#endif

}  // namespace
}  // namespace rtl
