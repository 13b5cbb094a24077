#include "platform/text_file.h"

#include <cstring>

namespace rtl {

namespace {

constexpr size_t kBlockSize = 64 * 1024;

class BufferedLineReader : public LineReader {
 public:
  explicit BufferedLineReader(std::unique_ptr<File> file) : file_(std::move(file)), buffer_(kBlockSize) {}

  bool Eof() override { return !Fill(); }

  void ReadLine(std::string& line) override {
    line.clear();
    while (Fill()) {
      const char* start = buffer_.data() + pos_;
      const size_t avail = end_ - pos_;
      const void* nl = std::memchr(start, '\n', avail);
      if (nl == nullptr) {
        line.append(start, avail);
        pos_ = end_;
        continue;
      }
      const size_t len = static_cast<const char*>(nl) - start;
      line.append(start, len);
      pos_ += len + 1;
      // "\r\n" ends the line as a whole; the "\r" may have come in the block before.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return;
    }
  }

  const std::string& Name() const override { return file_->Name(); }
  void Close() override { file_->Close(); }

 private:
  // True when at least one byte is buffered, reading a new block if needed.
  bool Fill() {
    if (pos_ < end_) return true;
    if (at_end_) return false;
    pos_ = 0;
    end_ = file_->Read(buffer_.data(), buffer_.size());
    if (end_ == 0) at_end_ = true;
    return end_ > 0;
  }

  std::unique_ptr<File> file_;
  std::vector<char> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
};

class BufferedLineWriter : public LineWriter {
 public:
  explicit BufferedLineWriter(std::unique_ptr<File> file) : file_(std::move(file)) { buffer_.reserve(kBlockSize); }
  ~BufferedLineWriter() override {
    try {
      Flush();
    } catch (...) {
      // Destruction after a failure: the failure was or will be reported by Close().
    }
  }

  void WriteLine(std::string_view text) override {
    Write(text);
    Write("\r\n");
  }

  void Write(std::string_view text) override {
    if (buffer_.size() + text.size() > kBlockSize) {
      Flush();
      if (text.size() >= kBlockSize) {
        file_->Write(text.data(), text.size());
        return;
      }
    }
    buffer_.append(text);
  }

  void Flush() override {
    if (buffer_.empty()) return;
    std::string pending;
    pending.swap(buffer_);
    buffer_.reserve(kBlockSize);
    file_->Write(pending.data(), pending.size());
  }

  void Close() override {
    Flush();
    file_->Close();
  }

  const std::string& Name() const override { return file_->Name(); }

 private:
  std::unique_ptr<File> file_;
  std::string buffer_;
};

class MemoryFile : public File {
 public:
  MemoryFile(std::string content, std::string name) : content_(std::move(content)), name_(std::move(name)) {}
  size_t Read(void* buffer, size_t size) override {
    const size_t n = std::min(size, content_.size() - pos_);
    std::memcpy(buffer, content_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  void Write(const void* data, size_t size) override { content_.append(static_cast<const char*>(data), size); }
  void Close() override {}
  const std::string& Name() const override { return name_; }

 private:
  std::string content_;
  size_t pos_ = 0;
  std::string name_;
};

}  // namespace

std::unique_ptr<LineReader> MakeLineReader(std::unique_ptr<File> file) {
  return std::make_unique<BufferedLineReader>(std::move(file));
}

std::unique_ptr<LineWriter> MakeLineWriter(std::unique_ptr<File> file) {
  return std::make_unique<BufferedLineWriter>(std::move(file));
}

std::unique_ptr<LineReader> OpenTextRead(const std::string& path) { return MakeLineReader(OpenFileRead(path)); }

std::unique_ptr<LineWriter> CreateTextWrite(const std::string& path) { return MakeLineWriter(CreateFileWrite(path)); }

LineReader& StdInReader() {
  static const std::unique_ptr<LineReader> reader = MakeLineReader(StdInFile());
  return *reader;
}

LineWriter& StdOutWriter() {
  static const std::unique_ptr<LineWriter> writer = MakeLineWriter(StdOutFile());
  return *writer;
}

std::unique_ptr<File> MakeMemoryFile(std::string content, std::string name) {
  return std::make_unique<MemoryFile>(std::move(content), std::move(name));
}

StringLineReader::StringLineReader(std::string content, std::string name)
    : inner_(MakeLineReader(MakeMemoryFile(std::move(content), name))), name_(std::move(name)) {}

bool StringLineReader::Eof() { return inner_->Eof(); }
void StringLineReader::ReadLine(std::string& line) { inner_->ReadLine(line); }

void StringLineWriter::WriteLine(std::string_view text) {
  content_.append(text);
  content_.append("\r\n");
}

}  // namespace rtl
