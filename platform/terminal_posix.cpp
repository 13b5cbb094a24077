// POSIX: a terminal is what isatty says; its charset is the codeset of the
// locale the environment names (LC_ALL, LC_CTYPE, LANG), asked of a locale
// object of its own, so that the process's locale (and with it every
// character class test) stays "C". The text is converted with iconv.
#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include "platform/terminal.h"

namespace rtl {

namespace {

const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

class PosixConsoleDevice : public ConsoleDevice {
 public:
  PosixConsoleDevice(int fd, std::unique_ptr<File> file) : fd_(fd), file_(std::move(file)) {}

  bool IsConsole() override { return isatty(fd_) == 1; }

  std::string Charset() override {
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    // A locale that is not installed: the C library would fall back to "C".
    if (locale == static_cast<locale_t>(0)) return std::string();
    const char* codeset = nl_langinfo_l(CODESET, locale);
    std::string charset = codeset != nullptr ? codeset : "";
    freelocale(locale);
    return charset;
  }

  void WriteConverted(std::string_view converted) override { file_->Write(converted.data(), converted.size()); }

 private:
  int fd_;
  std::unique_ptr<File> file_;  // the same descriptor, for its writes and their failures
};

// Runs cd over in, appending to out; false at the first byte that does not
// convert (in then points at it). Ends in the initial shift state.
bool Convert(iconv_t cd, char*& in, size_t& left, std::string& out) {
  char buffer[4096];
  for (;;) {
    char* o = buffer;
    size_t room = sizeof buffer;
    const size_t r = left == 0 ? iconv(cd, nullptr, nullptr, &o, &room) : iconv(cd, &in, &left, &o, &room);
    const int err = errno;
    out.append(buffer, static_cast<size_t>(o - buffer));
    if (r != static_cast<size_t>(-1)) {
      if (left == 0 && o == buffer) return true;
      continue;
    }
    if (err == E2BIG) continue;
    // The shift back, so that the replacement stands in the initial state.
    o = buffer;
    room = sizeof buffer;
    iconv(cd, nullptr, nullptr, &o, &room);
    out.append(buffer, static_cast<size_t>(o - buffer));
    return false;
  }
}

// U+FFFD in charset, or "?" where it has none.
std::string Replacement(const std::string& charset) {
  const iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
  if (cd == kNone) return "?";
  std::string out;
  char mark[] = "\xEF\xBF\xBD";
  char* in = mark;
  size_t left = 3;
  const bool ok = Convert(cd, in, left, out);
  iconv_close(cd);
  return ok && !out.empty() ? out : "?";
}

}  // namespace

std::unique_ptr<ConsoleDevice> StdConsoleDevice(StdStream stream) {
  switch (stream) {
    case StdStream::kInput: return std::make_unique<PosixConsoleDevice>(0, StdInFile());
    case StdStream::kOutput: return std::make_unique<PosixConsoleDevice>(1, StdOutFile());
    case StdStream::kError: break;
  }
  return std::make_unique<PosixConsoleDevice>(2, StdErrFile());
}

std::string ConsoleText(std::string_view text, int code_page, const std::string& charset) {
  const std::string from = "CP" + std::to_string(code_page);
  const iconv_t cd = iconv_open(charset.c_str(), from.c_str());
  // No converter between the two: the bytes as they are, as before.
  if (cd == kNone) return std::string(text);
  std::string out, replacement;
  out.reserve(text.size() + text.size() / 2);
  char* in = const_cast<char*>(text.data());
  size_t left = text.size();
  while (!Convert(cd, in, left, out)) {
    if (replacement.empty()) replacement = Replacement(charset);
    out += replacement;
    ++in;
    --left;
  }
  iconv_close(cd);
  return out;
}

EndOfInputKeys ConsoleEndOfInputKeys() { return EndOfInputKeys::kCtrlD; }

}  // namespace rtl
