// The Win32 console against the real system calls: a console handle is told
// from a pipe and a file by GetConsoleMode, text for a console goes through
// WriteConsoleW in its characters, and a pipe gets the bytes as they are.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/dbcs.h"
#include "platform/terminal.h"

namespace {

using namespace std::string_literals;

// Puts handle in place of a standard handle while it lives.
class StdHandleAs {
 public:
  StdHandleAs(DWORD which, HANDLE handle) : which_(which), saved_(GetStdHandle(which)) { SetStdHandle(which, handle); }
  ~StdHandleAs() { SetStdHandle(which_, saved_); }
  StdHandleAs(const StdHandleAs&) = delete;
  StdHandleAs& operator=(const StdHandleAs&) = delete;

 private:
  DWORD which_;
  HANDLE saved_;
};

const DWORD kWhich[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
const rtl::StdStream kStreams[] = {rtl::StdStream::kInput, rtl::StdStream::kOutput, rtl::StdStream::kError};

// The console screen buffer of this process, made when there is none; an
// invalid handle when the system gives none.
HANDLE ConsoleOutput() {
  HANDLE h = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE && AllocConsole()) {
    h = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
  }
  return h;
}

TEST(Win32Console, PipesAndFilesAreNoConsole) {
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  char path[MAX_PATH], folder[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  ASSERT_NE(GetTempFileNameA(folder, "con", 0, path), 0u);
  const HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  for (int i = 0; i < 3; ++i) {
    {
      StdHandleAs as(kWhich[i], i == 0 ? read_end : write_end);
      EXPECT_FALSE(rtl::StdConsoleDevice(kStreams[i])->IsConsole()) << "a pipe as standard handle " << i;
    }
    {
      StdHandleAs as(kWhich[i], file);
      EXPECT_FALSE(rtl::StdConsoleDevice(kStreams[i])->IsConsole()) << "a file as standard handle " << i;
    }
    {
      StdHandleAs as(kWhich[i], nullptr);
      EXPECT_FALSE(rtl::StdConsoleDevice(kStreams[i])->IsConsole()) << "no standard handle " << i;
    }
  }
  CloseHandle(file);
  CloseHandle(read_end);
  CloseHandle(write_end);
}

TEST(Win32Console, RedirectedOutputGetsTheBytesAsTheyAre) {
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  const std::string text = "ERROR: Cannot open 'd\xE4.csv' \x80\x81\x83\r\n";
  {
    StdHandleAs as(STD_OUTPUT_HANDLE, write_end);
    rtl::StdDisplayFile(rtl::StdStream::kOutput)->Write(text.data(), text.size());
  }
  CloseHandle(write_end);
  std::string got(256, '\0');
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(read_end, got.data(), static_cast<DWORD>(got.size()), &n, nullptr));
  got.resize(n);
  CloseHandle(read_end);
  EXPECT_EQ(got, text);
}

TEST(Win32Console, TheConsoleTakesUtf16FromTheAnsiCodePage) {
  EXPECT_EQ(rtl::StdConsoleDevice(rtl::StdStream::kOutput)->Charset(), "UTF-16LE");
  EXPECT_TRUE(rtl::ConsoleNeedsConversion("UTF-16LE", rtl::AnsiCodePage()));
  const struct {
    int code_page;
    std::string text;
    std::string units;  // UTF-16LE
  } cases[] = {
      {1252, "", ""},
      {1252, "d\xE4\r\n", "d\0\xE4\0\r\0\n\0"s},
      {1252, "\x80\x96", "\xAC\x20\x13\x20"s},                // euro sign, en dash
      {932, "\x83\x65\xB1", "\xC6\x30\x71\xFF"s},             // katakana te, half-width a
  };
  for (const auto& c : cases) EXPECT_EQ(rtl::ConsoleText(c.text, c.code_page, "UTF-16LE"), c.units) << c.text;
}

TEST(Win32Console, AConsoleHandleShowsTheCharactersOfTheCodePage) {
  const HANDLE console = ConsoleOutput();
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode))
    GTEST_SKIP() << "the system gives this process no console screen buffer";
  StdHandleAs as(STD_OUTPUT_HANDLE, console);
  EXPECT_TRUE(rtl::StdConsoleDevice(rtl::StdStream::kOutput)->IsConsole());
  CONSOLE_SCREEN_BUFFER_INFO before;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console, &before));
  // An umlaut and the euro sign in code page 1252 (the code page of the run
  // in the Western locales): on the console they are ä and €, not the OEM
  // code page's characters of those bytes.
  rtl::SetAnsiCodePageOverride(1252);
  const std::string text = "d\xE4 \x80";
  rtl::StdDisplayFile(rtl::StdStream::kOutput)->Write(text.data(), text.size());
  rtl::SetAnsiCodePageOverride(0);
  wchar_t shown[4] = {};
  DWORD n = 0;
  ASSERT_TRUE(ReadConsoleOutputCharacterW(console, shown, 4, before.dwCursorPosition, &n));
  EXPECT_EQ(std::wstring(shown, n), L"d\u00E4 \u20AC");
  CloseHandle(console);
}

TEST(Win32Console, TypedInputIsAConsoleInputHandleEndedByCtrlZAndEnter) {
  EXPECT_EQ(rtl::ConsoleEndOfInputKeys(), rtl::EndOfInputKeys::kCtrlZEnter);
  const HANDLE console = ConsoleOutput();  // makes the console when there is none
  const HANDLE input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) {
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    GTEST_SKIP() << "the system gives this process no console input";
  }
  {
    StdHandleAs as(STD_INPUT_HANDLE, input);
    EXPECT_TRUE(rtl::StdConsoleDevice(rtl::StdStream::kInput)->IsConsole());
  }
  CloseHandle(input);
  if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
}

}  // namespace
