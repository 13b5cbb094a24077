#include "platform/text_end.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace rtl {

namespace {

constexpr char kCtrlZ = '\x1A';

// The number of bytes at the end of bytes (0 to 3) that are a Ctrl+Z and
// the line end after it; with more_to_come, also those that may yet turn out
// to be (a Ctrl+Z and "\r", which a "\n" may follow).
size_t EndMarkSize(std::string_view bytes, bool more_to_come) {
  const size_t n = bytes.size();
  for (size_t k = n > 3 ? n - 3 : 0; k < n; ++k) {
    if (bytes[k] != kCtrlZ) continue;
    const std::string_view after = bytes.substr(k + 1);
    if (after.empty() || after == "\n" || after == "\r\n" || (more_to_come && after == "\r")) return n - k;
  }
  return 0;
}

class TextEndFile : public File {
 public:
  explicit TextEndFile(std::unique_ptr<File> file) : file_(std::move(file)) {}

  size_t Read(void* buffer, size_t size) override {
    constexpr size_t kChunk = 64 * 1024;
    if (size == 0) return 0;
    for (;;) {
      const std::string_view ready = std::string_view(bytes_).substr(pos_);
      const size_t text = at_end_ ? ready.size() : ready.size() - EndMarkSize(ready, true);
      if (text > 0) {
        const size_t n = std::min(size, text);
        std::memcpy(buffer, ready.data(), n);
        pos_ += n;
        return n;
      }
      if (at_end_) return 0;
      bytes_.erase(0, pos_);  // at most the bytes of a possible mark are left
      pos_ = 0;
      const size_t held = bytes_.size();
      bytes_.resize(held + kChunk);
      const size_t got = file_->Read(bytes_.data() + held, kChunk);
      bytes_.resize(held + got);
      if (got == 0) {
        at_end_ = true;
        bytes_.resize(TextOfBytes(bytes_).size());
      }
    }
  }
  void Write(const void* data, size_t size) override { file_->Write(data, size); }
  void Close() override { file_->Close(); }
  const std::string& Name() const override { return file_->Name(); }

 private:
  std::unique_ptr<File> file_;
  std::string bytes_;  // read from file_; those from pos_ on are not handed out yet
  size_t pos_ = 0;
  bool at_end_ = false;
};

}  // namespace

std::string_view TextOfBytes(std::string_view bytes) {
  return bytes.substr(0, bytes.size() - EndMarkSize(bytes, false));
}

std::unique_ptr<File> ReadToTextEnd(std::unique_ptr<File> file) {
  return std::make_unique<TextEndFile>(std::move(file));
}

}  // namespace rtl
