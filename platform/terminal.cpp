/*
 * Wraps a standard stream's file so that text written to it either passes through unchanged or is
 * converted for the console behind it. StdDisplayFile pairs the stream's file with its device, and
 * MakeConsoleFile joins the two. The choice is made once, at construction, by
 * ConsoleNeedsConversion, which compares charset names in folded form; each write then follows it.
 */
#include "platform/terminal.h"

#include <cctype>

#include "platform/dbcs.h"

namespace rtl {

namespace {

// A charset's name in upper case without "-", "_" and blanks, so that
// "windows-1252", "WINDOWS-1252" and "Windows_1252" compare equal.
std::string Folded(std::string_view charset) {
  std::string folded;
  for (const char c : charset) {
    if (c == '-' || c == '_' || c == ' ') continue;
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return folded;
}

// The other names the C library gives a code page's own charset.
bool IsAliasOf(const std::string& folded, int code_page) {
  switch (code_page) {
    case 1252: return folded == "MSANSI";
    case 932: return folded == "WINDOWS31J" || folded == "MSKANJI";
    case 936: return folded == "GBK";
    case 949: return folded == "UHC";
    case 950: return folded == "BIG5";
    default: return false;
  }
}

// Writes to raw, or through a console that shows other characters than the
// code page's, converted for it.
class ConsoleFile : public File {
 public:
  ConsoleFile(std::unique_ptr<File> raw, std::unique_ptr<ConsoleDevice> device, int code_page)
      : raw_(std::move(raw)), device_(std::move(device)), code_page_(code_page) {
    // For a file or pipe the charset is never asked, and convert_ stays false.
    if (device_->IsConsole()) {
      charset_ = device_->Charset();
      convert_ = ConsoleNeedsConversion(charset_, code_page_);
    }
  }

  size_t Read(void* buffer, size_t size) override { return raw_->Read(buffer, size); }

  void Write(const void* data, size_t size) override {
    if (!convert_) {
      raw_->Write(data, size);
      return;
    }
    // Each call is converted on its own, so a double-byte character must not be split between two
    // writes.
    device_->WriteConverted(ConsoleText(std::string_view(static_cast<const char*>(data), size), code_page_, charset_));
  }

  void Close() override { raw_->Close(); }
  const std::string& Name() const override { return raw_->Name(); }
  std::shared_ptr<MappedFile> Map(MapUse use) override { return raw_->Map(use); }

 private:
  std::unique_ptr<File> raw_;
  std::unique_ptr<ConsoleDevice> device_;
  int code_page_;
  std::string charset_;
  bool convert_ = false;
};

}  // namespace

bool ConsoleNeedsConversion(std::string_view charset, int code_page) {
  const std::string folded = Folded(charset);
  // Folding keeps dots, so "ANSI_X3.4-1968" arrives as "ANSIX3.41968".
  if (folded.empty() || folded == "ASCII" || folded == "USASCII" || folded == "ANSIX3.41968") return false;
  const std::string number = std::to_string(code_page);
  // For 1252, "windows-1252" folds to "WINDOWS1252" and matches; for 932, "CP1252" matches nothing
  // here or in IsAliasOf, so the text is converted.
  if (folded == "CP" + number || folded == "WINDOWS" + number || folded == "MS" + number) return false;
  return !IsAliasOf(folded, code_page);
}

std::unique_ptr<File> MakeConsoleFile(std::unique_ptr<File> raw, std::unique_ptr<ConsoleDevice> device, int code_page) {
  return std::make_unique<ConsoleFile>(std::move(raw), std::move(device), code_page);
}

std::unique_ptr<File> StdDisplayFile(StdStream stream) {
  // Expects kOutput or kError, as every stream but kError gets StdOutFile.
  return MakeConsoleFile(stream == StdStream::kError ? StdErrFile() : StdOutFile(), StdConsoleDevice(stream),
                         AnsiCodePage());
}

}  // namespace rtl
