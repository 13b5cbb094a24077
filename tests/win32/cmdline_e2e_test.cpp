// Real Windows command lines: the merge tool is started with CreateProcessA
// and an exact command-line text (quoted parameters with blanks, empty quote
// pairs, a trailing lone quote, a backslash before a quote), and what it
// loaded and wrote shows how its tokenizer split the text. The expectations
// follow the tokenizer's rules, which differ from the C runtime's argv rules
// (there a backslash escapes a quote), so a build that split argv instead of
// the raw command line fails here.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Result {
  DWORD exit_code = 0xFFFFFFFF;
  std::string out;
};

// The merge tool to start: LINTOMAR_EXE (a Windows path), else the one this
// build made (a host path, reached through Wine's drive Z:).
std::string LintomarExe() {
  char buffer[MAX_PATH * 4];
  const DWORD n = GetEnvironmentVariableA("LINTOMAR_EXE", buffer, sizeof buffer);
  if (n > 0 && n < sizeof buffer) return std::string(buffer, n);
  std::string path = D3T_LINTOMAR_EXE;
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (auto& c : path)
    if (c == '/') c = '\\';
  return path;
}

// Starts application (or, when it is empty, whatever the command line names)
// with exactly command_line, in cwd, feeding input; collects standard output.
Result Start(const std::string& application, std::string command_line, const std::string& cwd,
             const std::string& input = "") {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in_read, in_write, out_read, out_write;
  if (!CreatePipe(&in_read, &in_write, &inherit, 0) || !CreatePipe(&out_read, &out_write, &inherit, 0)) {
    ADD_FAILURE() << "CreatePipe failed";
    return {};
  }
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  startup.hStdError = out_write;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(application.empty() ? nullptr : application.c_str(), command_line.data(),
                                      nullptr, nullptr, TRUE, 0, nullptr, cwd.c_str(), &startup, &process);
  CloseHandle(in_read);
  CloseHandle(out_write);
  Result result;
  if (!started) {
    ADD_FAILURE() << "CreateProcessA failed (" << GetLastError() << ") for " << command_line;
    CloseHandle(in_write);
    CloseHandle(out_read);
    return result;
  }
  DWORD written = 0;
  if (!input.empty()) WriteFile(in_write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  CloseHandle(in_write);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(out_read, buffer, sizeof buffer, &got, nullptr) && got > 0) result.out.append(buffer, got);
  CloseHandle(out_read);
  WaitForSingleObject(process.hProcess, 120000);
  GetExitCodeProcess(process.hProcess, &result.exit_code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return result;
}

std::string ReadAll(const std::string& path) {
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string content;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
  CloseHandle(h);
  return content;
}

void WriteAll(const std::string& path, const std::string& content) {
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD done = 0;
  WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &done, nullptr);
  CloseHandle(h);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

const char kDrc[] =
    "#define A_One 65535\r\n"
    "#define Form1_Caption 65534\r\n"
    "STRINGTABLE\r\n"
    "BEGIN\r\n"
    "\tA_One,\t\"One\"\r\n"
    "\tForm1_Caption,\t\"Hello\"\r\n"
    "END\r\n";

// The debug listing of a table, then (for a DRC on standard input) the
// merged text, then the debug pause's prompt.
std::string DebugOutput(const std::vector<std::pair<std::string, std::string>>& table, const std::string& merged = "") {
  std::string out = "TRANSLATION LIST\n----------------\r\n";
  for (const auto& [id, text] : table) out += id + ", \"" + text + "\"\r\n";
  return out + merged + "Press ENTER to exit...\r\n";
}

// kDrc merged with a table that holds one identifier of it.
std::string Merged(const std::string& id, const std::string& text) {
  std::string out = kDrc;
  const std::string from = "\t" + id + ",\t\"" + (id == "A_One" ? "One" : "Hello") + "\"";
  out.replace(out.find(from), from.size(), "\t" + id + ",\t\"" + text + "\"");
  return out;
}

class WindowsCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    char base[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, base), 0u);
    static int counter = 0;
    dir_ = std::string(base) + "d3t-cmdline-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++counter);
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
    for (const char* sub : {"sub dir", "tool dir"}) CreateDirectoryA(Path(sub).c_str(), nullptr);
    WriteAll(Path("a.csv"), "A_One,Eins,Un\r\n");
    WriteAll(Path("tr 1.csv"), "Form1_Caption,Hallo\r\n");
    WriteAll(Path("sub dir\\b.csv"), "A_One,Zwei\r\n");
    WriteAll(Path("x.drc"), kDrc);
    WriteAll(Path("in put.drc"), kDrc);
    exe_ = LintomarExe();
    ASSERT_TRUE(Exists(exe_)) << "merge tool not found: " << exe_ << " (set LINTOMAR_EXE)";
  }

  void TearDown() override {
    for (const char* name : {"a.csv", "tr 1.csv", "sub dir\\b.csv", "x.drc", "in put.drc", "x.drc.txt",
                             "in put.drc.txt", "errordrc.txt", "tool dir\\lintomar.exe", ".txt"})
      DeleteFileA(Path(name).c_str());
    for (const char* sub : {"sub dir", "tool dir"}) RemoveDirectoryA(Path(sub).c_str());
    RemoveDirectoryA(dir_.c_str());
  }

  std::string Path(const std::string& name) const { return dir_ + "\\" + name; }

  std::string dir_;
  std::string exe_;
};

TEST_F(WindowsCommandLine, QuotesBlanksAndEmptyPairsSplitByTheTokenizersRules) {
  const struct {
    const char* what;
    std::string params;  // the command line after the program name
    std::vector<std::pair<std::string, std::string>> table;
    std::string drc_output;  // the file that receives the merged text
  } cases[] = {
      {"quoted names with blanks", "/d \"tr 1.csv\" \"in put.drc\"", {{"Form1_Caption", "Hallo"}}, "in put.drc.txt"},
      {"empty quote pairs vanish", "\"\" /d \"\" a.csv \"\"  x.drc", {{"A_One", "Eins"}}, "x.drc.txt"},
      {"a trailing lone quote ends the list", "/d a.csv x.drc \"", {{"A_One", "Eins"}}, "x.drc.txt"},
      {"an open quote runs to the end", "/d a.csv \"x.drc", {{"A_One", "Eins"}}, "x.drc.txt"},
      {"quoted and plain stretches join", "/d a\".\"csv x\"\".drc", {{"A_One", "Eins"}}, "x.drc.txt"},
      {"a backslash does not escape a quote", "/d \"sub dir\\\"b.csv x.drc", {{"A_One", "Zwei"}}, "x.drc.txt"},
      {"a quoted column number", "/d /t \"2\" a.csv x.drc", {{"A_One", "Un"}}, "x.drc.txt"},
      {"tabs separate like blanks", "/d\ta.csv\tx.drc", {{"A_One", "Eins"}}, "x.drc.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileA(Path(c.drc_output).c_str());
    const Result r = Start(exe_, "lintomar.exe " + c.params, dir_);
    EXPECT_EQ(r.exit_code, 0u);
    EXPECT_EQ(r.out, DebugOutput(c.table));
    EXPECT_EQ(ReadAll(Path(c.drc_output)), Merged(c.table[0].first, c.table[0].second));
  }
}

TEST_F(WindowsCommandLine, AQuotedSwitchStaysASwitchAndTheDrcComesFromStandardInput) {
  const Result r = Start(exe_, "lintomar.exe \"/d\" \"/t\" 2 a.csv", dir_, kDrc);
  EXPECT_EQ(r.exit_code, 0u);
  EXPECT_EQ(r.out, DebugOutput({{"A_One", "Un"}}, Merged("A_One", "Un")));
  EXPECT_FALSE(Exists(Path("x.drc.txt")));
  EXPECT_EQ(ReadAll(Path("errordrc.txt")), "No translation for Form1_Caption,\t\"Hello\"\r\n");
}

TEST_F(WindowsCommandLine, AProgramPathWithBlanksIsParameterZero) {
  // Found by the system from the quoted first word of the command line, as a
  // user's shell starts it.
  ASSERT_TRUE(CopyFileA(exe_.c_str(), Path("tool dir\\lintomar.exe").c_str(), FALSE));
  std::string command_line = "\"";
  command_line += Path("tool dir\\lintomar.exe");
  command_line += "\" /d a.csv x.drc";
  const Result r = Start("", command_line, dir_);
  EXPECT_EQ(r.exit_code, 0u);
  EXPECT_EQ(r.out, DebugOutput({{"A_One", "Eins"}}));
  EXPECT_EQ(ReadAll(Path("x.drc.txt")), Merged("A_One", "Eins"));
}

TEST_F(WindowsCommandLine, ALoneDashNamesTheDrcWithAnEmptyName) {
  // 'a.csv -': the DRC text comes from standard input, the output goes to ".txt".
  const Result r = Start(exe_, "lintomar.exe a.csv -", dir_, kDrc);
  EXPECT_EQ(r.exit_code, 0u);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadAll(Path(".txt")), Merged("A_One", "Eins"));
}

}  // namespace
