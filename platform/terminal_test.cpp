// The console's choices: which writes are converted, and into what. The
// choice is tested through a scripted device; the device of the real
// standard streams is tested on a pseudo-terminal and on a pipe.
#include "platform/terminal.h"

#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_file.h"

namespace rtl {
namespace {

using namespace std::string_literals;

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : bytes) {
    if (!hex.empty()) hex += ' ';
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

// ---- When a console's text is converted --------------------------------------

TEST(ConsoleNeedsConversion, OnlyWhereTheConsoleShowsOtherCharactersThanTheCodePage) {
  const struct {
    const char* charset;
    int code_page;
    bool convert;
  } cases[] = {
      {"UTF-8", 1252, true},
      {"utf8", 1252, true},
      {"UTF-8", 932, true},
      {"ISO-8859-1", 1252, true},  // no euro sign, no curly quotes
      {"ISO-8859-15", 1252, true},
      {"EUC-JP", 932, true},
      {"CP1252", 932, true},       // another code page's charset
      {"UTF-16LE", 1252, true},    // the Windows console's
      // the code page's own charset, under the names the C library uses
      {"CP1252", 1252, false},
      {"WINDOWS-1252", 1252, false},
      {"windows_1252", 1252, false},
      {"MS-ANSI", 1252, false},
      {"CP932", 932, false},
      {"WINDOWS-31J", 932, false},
      {"GBK", 936, false},
      {"UHC", 949, false},
      {"BIG5", 950, false},
      {"CP1250", 1250, false},
      // the C locale's ASCII, and no charset at all: bytes as they are
      {"ANSI_X3.4-1968", 1252, false},
      {"ASCII", 932, false},
      {"US-ASCII", 1252, false},
      {"", 1252, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConsoleNeedsConversion(c.charset, c.code_page), c.convert) << c.charset << " for code page " << c.code_page;
}

// ---- The converted text ------------------------------------------------------

TEST(ConsoleText, ShowsTheCodePagesCharactersInTheTerminalsCharset) {
  const struct {
    const char* name;
    int code_page;
    const char* charset;
    std::string text;
    std::string shown;
  } cases[] = {
      {"empty", 1252, "UTF-8", "", ""},
      {"ASCII and line ends", 1252, "UTF-8", "ERROR: x\r\n\tb\0c"s, "ERROR: x\r\n\tb\0c"s},
      {"umlauts, euro sign, en dash", 1252, "UTF-8", "d\xE4.csv \x80 \x96", "d\xC3\xA4.csv \xE2\x82\xAC \xE2\x80\x93"},
      {"into Latin-1", 1252, "ISO-8859-1", "\xC4rger \xFC", "\xC4rger \xFC"},
      {"katakana te su to", 932, "UTF-8", "\x83\x65\x83\x58\x83\x67", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"},
      {"half-width katakana", 932, "UTF-8", "\xB1", "\xEF\xBD\xB1"},
      {"into EUC-JP", 932, "EUC-JP", "\x8A\xBF\x8E\x9A", "\xB4\xC1\xBB\xFA"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Hex(ConsoleText(c.text, c.code_page, c.charset)), Hex(c.shown)) << c.name;
}

TEST(ConsoleText, AByteThatDoesNotConvertShowsAsTheReplacementAndTheRestGoesOn) {
  const struct {
    const char* name;
    int code_page;
    const char* charset;
    std::string text;
    std::string shown;
  } cases[] = {
      // bytes that the C library's CP1252 leaves without a character
      {"undefined byte", 1252, "UTF-8", "a\x81" "b\x9D", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"only undefined bytes", 1252, "UTF-8", "\x8D\x8F\x90", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      // a character the terminal's charset lacks, where U+FFFD is none either
      {"euro sign on Latin-1", 1252, "ISO-8859-1", "5 \x80, \xE4", "5 ?, \xE4"},
      // a double-byte character cut off at the end, and a lead byte before
      // a byte that cannot follow it
      {"lead byte at the end", 932, "UTF-8", "a\x83", "a\xEF\xBF\xBD"},
      {"lead byte before a line end", 932, "UTF-8", "\x83\r\nb", "\xEF\xBF\xBD\r\nb"},
      // a charset with shift states: the replacement stands in the initial one
      {"shifted charset", 932, "ISO-2022-JP", "\x83\x65\x83\r\n", "\x1B$B%F\x1B(B?\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Hex(ConsoleText(c.text, c.code_page, c.charset)), Hex(c.shown)) << c.name;
}

TEST(ConsoleText, WithoutAConverterTheBytesStayAsTheyAre) {
  EXPECT_EQ(ConsoleText("d\xE4", 1252, "NO-SUCH-CHARSET"), "d\xE4");
  EXPECT_EQ(ConsoleText("d\xE4", 99999, "UTF-8"), "d\xE4");
}

// ---- Which writes go through the console -------------------------------------

// A File that keeps what is written to it.
class RecordingFile : public File {
 public:
  explicit RecordingFile(std::string* written) : written_(written) {}
  size_t Read(void*, size_t) override { return 0; }
  void Write(const void* data, size_t size) override { written_->append(static_cast<const char*>(data), size); }
  void Close() override {}
  const std::string& Name() const override { return name_; }

 private:
  std::string* written_;
  std::string name_ = "standard output";
};

// A console as a test scripts it: whether it is one, its charset, and what
// reached it.
struct ScriptedConsole {
  bool is_console = false;
  std::string charset;
  std::string converted;
  int asked = 0;
  bool fail = false;
};

class ScriptedDevice : public ConsoleDevice {
 public:
  explicit ScriptedDevice(ScriptedConsole* console) : console_(console) {}
  bool IsConsole() override {
    ++console_->asked;
    return console_->is_console;
  }
  std::string Charset() override { return console_->charset; }
  void WriteConverted(std::string_view converted) override {
    if (console_->fail) throw EFileError(FileOp::Write, "standard output", "the console is gone");
    console_->converted.append(converted);
  }

 private:
  ScriptedConsole* console_;
};

TEST(ConsoleFile, ConvertsOnlyForAConsoleOfAnotherCharset) {
  const struct {
    const char* name;
    bool is_console;
    const char* charset;
    int code_page;
    std::string raw;        // what the file or pipe gets
    std::string converted;  // what the console gets
  } cases[] = {
      {"a file or pipe", false, "UTF-8", 1252, "d\xE4.csv\r\n", ""},
      {"a UTF-8 terminal", true, "UTF-8", 1252, "", "d\xC3\xA4.csv\r\n"},
      {"a terminal of the code page", true, "CP1252", 1252, "d\xE4.csv\r\n", ""},
      {"a terminal of the C locale", true, "ANSI_X3.4-1968", 1252, "d\xE4.csv\r\n", ""},
      {"a UTF-8 terminal, code page 932", true, "UTF-8", 932, "", "\xE3\x83\x86.csv\r\n"},
  };
  for (const auto& c : cases) {
    ScriptedConsole console;
    console.is_console = c.is_console;
    console.charset = c.charset;
    std::string raw;
    const std::string text = c.code_page == 932 ? "\x83\x65.csv" : "d\xE4.csv";
    auto file = MakeConsoleFile(std::make_unique<RecordingFile>(&raw), std::make_unique<ScriptedDevice>(&console),
                                c.code_page);
    auto writer = MakeLineWriter(std::move(file));
    writer->WriteLine(text);
    writer->Flush();
    EXPECT_EQ(Hex(raw), Hex(c.raw)) << c.name;
    EXPECT_EQ(Hex(console.converted), Hex(c.converted)) << c.name;
    EXPECT_EQ(writer->Name(), "standard output") << c.name;
  }
}

TEST(ConsoleFile, AsksTheConsoleOnceAndKeepsItsChoice) {
  ScriptedConsole console;
  console.is_console = true;
  console.charset = "UTF-8";
  std::string raw;
  auto file = MakeConsoleFile(std::make_unique<RecordingFile>(&raw), std::make_unique<ScriptedDevice>(&console), 1252);
  file->Write("\xE4", 1);
  console.is_console = false;  // no longer asked
  file->Write("\xF6", 1);
  EXPECT_EQ(console.asked, 1);
  EXPECT_EQ(Hex(console.converted), "C3 A4 C3 B6");
  EXPECT_EQ(raw, "");
}

TEST(ConsoleFile, AFailedConsoleWriteFailsLikeAFailedFileWrite) {
  ScriptedConsole console;
  console.is_console = true;
  console.charset = "UTF-8";
  console.fail = true;
  std::string raw;
  auto writer = MakeLineWriter(
      MakeConsoleFile(std::make_unique<RecordingFile>(&raw), std::make_unique<ScriptedDevice>(&console), 1252));
  writer->WriteLine("x");
  try {
    writer->Flush();
    ADD_FAILURE() << "the failed write was not reported";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.Op(), FileOp::Write);
    EXPECT_EQ(e.Path(), "standard output");
  }
  EXPECT_EQ(raw, "");
}

// ---- The device of the real standard streams ---------------------------------

// Puts fd in place of a standard descriptor while it lives.
class Redirected {
 public:
  Redirected(int standard, int fd) : standard_(standard), saved_(dup(standard)) { dup2(fd, standard); }
  ~Redirected() {
    dup2(saved_, standard_);
    close(saved_);
  }
  Redirected(const Redirected&) = delete;
  Redirected& operator=(const Redirected&) = delete;

 private:
  int standard_;
  int saved_;
};

// The terminal end of a new pseudo-terminal, or -1 (master in master).
int OpenTerminal(int& master) {
  master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  const char* name = ptsname(master);
  return name == nullptr ? -1 : open(name, O_RDWR | O_NOCTTY);
}

TEST(StdConsoleDevice, IsAConsoleOnATerminalOnly) {
  int master = -1;
  const int terminal = OpenTerminal(master);
  ASSERT_GE(terminal, 0) << "no pseudo-terminal";
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const int file = open("/dev/null", O_WRONLY);
  ASSERT_GE(file, 0);
  for (const StdStream stream : {StdStream::kInput, StdStream::kOutput, StdStream::kError}) {
    const int standard = stream == StdStream::kInput ? 0 : stream == StdStream::kOutput ? 1 : 2;
    std::optional<bool> on_terminal, on_pipe, on_file;
    {
      Redirected r(standard, terminal);
      on_terminal = StdConsoleDevice(stream)->IsConsole();
    }
    {
      Redirected r(standard, stream == StdStream::kInput ? pipe_fds[0] : pipe_fds[1]);
      on_pipe = StdConsoleDevice(stream)->IsConsole();
    }
    {
      Redirected r(standard, file);
      on_file = StdConsoleDevice(stream)->IsConsole();
    }
    EXPECT_TRUE(*on_terminal) << "descriptor " << standard;
    EXPECT_FALSE(*on_pipe) << "descriptor " << standard;
    EXPECT_FALSE(*on_file) << "descriptor " << standard;
  }
  close(file);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  close(terminal);
  close(master);
}

// Sets an environment variable while it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(StdConsoleDevice, TheCharsetIsTheEnvironmentsLocalesAndTheProcessLocaleStaysC) {
  const struct {
    const char* lc_all;
    const char* lang;
    const char* charset;
  } cases[] = {
      {"C.UTF-8", nullptr, "UTF-8"},
      {nullptr, "C.UTF-8", "UTF-8"},
      {"C", "C.UTF-8", "ANSI_X3.4-1968"},
      {"POSIX", nullptr, "ANSI_X3.4-1968"},
      // a locale that is not installed: no charset, and the bytes stay
      {"xx_NO.SUCH-9", nullptr, ""},
  };
  for (const auto& c : cases) {
    ScopedEnv all("LC_ALL", c.lc_all), ctype("LC_CTYPE", nullptr), lang("LANG", c.lang);
    EXPECT_EQ(StdConsoleDevice(StdStream::kOutput)->Charset(), c.charset)
        << "LC_ALL=" << (c.lc_all ? c.lc_all : "") << " LANG=" << (c.lang ? c.lang : "");
  }
  EXPECT_STREQ(setlocale(LC_CTYPE, nullptr), "C");
}

TEST(StdConsoleDevice, WritesTheConvertedTextToItsDescriptor) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  {
    Redirected r(2, pipe_fds[1]);
    StdConsoleDevice(StdStream::kError)->WriteConverted("d\xC3\xA4\r\n");
  }
  close(pipe_fds[1]);
  char buffer[16];
  const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
  close(pipe_fds[0]);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "d\xC3\xA4\r\n");
}

TEST(ConsoleEndOfInputKeys, CtrlDOnPosix) { EXPECT_EQ(ConsoleEndOfInputKeys(), EndOfInputKeys::kCtrlD); }

}  // namespace
}  // namespace rtl
