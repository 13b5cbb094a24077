// Windows: a console is a handle that GetConsoleMode takes; files, pipes and
// the NUL device are not. Text for it is converted with MultiByteToWideChar
// and written with WriteConsoleW, so that it shows whatever the console's
// own code page is. The converted text travels as the bytes of its UTF-16
// units, in the machine's order (little-endian).
#include <windows.h>

#include <climits>
#include <cstring>
#include <new>

#include "platform/terminal.h"

namespace rtl {

namespace {

std::string Reason(DWORD err) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, err, 0,
      reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason;
  if (n != 0 && text != nullptr) reason.assign(text, n);
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) reason.pop_back();
  if (reason.empty()) reason = "system error " + std::to_string(err);
  return reason;
}

class Win32ConsoleDevice : public ConsoleDevice {
 public:
  Win32ConsoleDevice(DWORD which, std::string name) : handle_(GetStdHandle(which)), name_(std::move(name)) {}

  bool IsConsole() override {
    DWORD mode = 0;
    return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr && GetConsoleMode(handle_, &mode) != 0;
  }

  std::string Charset() override { return "UTF-16LE"; }

  void WriteConverted(std::string_view converted) override {
    // Older consoles refuse a single write of much more than 64 KB.
    constexpr size_t kChunk = 8192;
    std::wstring wide(converted.size() / 2, L'\0');
    std::memcpy(wide.data(), converted.data(), wide.size() * sizeof(wchar_t));
    size_t pos = 0;
    while (pos < wide.size()) {
      size_t n = wide.size() - pos < kChunk ? wide.size() - pos : kChunk;
      // A surrogate pair stays in one write.
      if (n == kChunk && wide[pos + n - 1] >= 0xD800 && wide[pos + n - 1] <= 0xDBFF) --n;
      DWORD done = 0;
      if (!WriteConsoleW(handle_, wide.data() + pos, static_cast<DWORD>(n), &done, nullptr))
        throw EFileError(FileOp::Write, name_, Reason(GetLastError()));
      if (done == 0) throw EFileError(FileOp::Write, name_, Reason(ERROR_WRITE_FAULT));
      pos += done;
    }
  }

 private:
  HANDLE handle_;
  std::string name_;
};

}  // namespace

std::unique_ptr<ConsoleDevice> StdConsoleDevice(StdStream stream) {
  switch (stream) {
    case StdStream::kInput: return std::make_unique<Win32ConsoleDevice>(STD_INPUT_HANDLE, "standard input");
    case StdStream::kOutput: return std::make_unique<Win32ConsoleDevice>(STD_OUTPUT_HANDLE, "standard output");
    case StdStream::kError: break;
  }
  return std::make_unique<Win32ConsoleDevice>(STD_ERROR_HANDLE, "standard error");
}

std::string ConsoleText(std::string_view text, int code_page, const std::string&) {
  if (text.empty()) return std::string();
  if (text.size() > static_cast<size_t>(INT_MAX / 2)) throw std::bad_alloc();
  const UINT page = static_cast<UINT>(code_page);
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(page, 0, text.data(), length, nullptr, 0);
  // No converter for the code page: the bytes as they are would show as
  // UTF-16 garbage, so each byte stands for the character of its value.
  if (units <= 0) {
    std::string out;
    for (const char c : text) {
      out += c;
      out += '\0';
    }
    return out;
  }
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(page, 0, text.data(), length, wide.data(), units);
  std::string out(wide.size() * sizeof(wchar_t), '\0');
  std::memcpy(out.data(), wide.data(), out.size());
  return out;
}

EndOfInputKeys ConsoleEndOfInputKeys() { return EndOfInputKeys::kCtrlZEnter; }

}  // namespace rtl
