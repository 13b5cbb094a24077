#include "platform/text_file.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_search.h"
#include "platform/text_end.h"
#include "platform/terminal.h"

namespace rtl {

namespace {

constexpr size_t kBlockSize = 128 * 1024;
constexpr size_t kReadPast = 4 * 1024;
constexpr size_t kFirstBlockRead = 16 * 1024;

// Bytes that are not cleared when made: memory is touched only where it is
// written, which spares a short text most of its buffers' cost.
class RawBuffer {
 public:
  explicit RawBuffer(size_t size) : bytes_(std::make_unique_for_overwrite<char[]>(size)), size_(size) {}
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  char& operator[](size_t i) { return bytes_[i]; }
  // At least size bytes, the first keep of them kept.
  void Grow(size_t size, size_t keep) {
    if (size <= size_) return;
    auto grown = std::make_unique_for_overwrite<char[]>(size);
    std::memcpy(grown.get(), bytes_.get(), keep);
    bytes_ = std::move(grown);
    size_ = size;
  }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_;
};

// Lines are handed out where they lie in the buffer. A line that runs past
// the end of the buffer is moved to its front before the next block is read
// behind it, and the buffer grows only when one line fills it.
class BufferedLineReader : public LineReader {
 public:
  explicit BufferedLineReader(std::unique_ptr<File> file) : file_(std::move(file)), buffer_(kBlockSize) {}

  bool Eof() override { return pos_ == end_ && !ReadMore(); }

  std::string_view ReadLineView() override {
    size_t scanned = pos_;  // the bytes from pos_ to scanned hold no line feed
    for (;;) {
      const char* nl = FindByte(buffer_.data() + scanned, '\n', end_ - scanned);
      if (nl != nullptr) {
        const size_t length = static_cast<size_t>(nl - buffer_.data()) - pos_;
        std::string_view line(buffer_.data() + pos_, length);
        pos_ += length + 1;
        // "\r\n" ends the line as a whole.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
      }
      const size_t partial = end_ - pos_;
      if (!ReadMore()) {  // the last line has no line end
        std::string_view line(buffer_.data() + pos_, end_ - pos_);
        pos_ = end_;
        return line;
      }
      scanned = pos_ + partial;
    }
  }

  void ReadLine(std::string& line) override { line.assign(ReadLineView()); }

  bool ReadLines(std::string& block, size_t size) override {
    const size_t n = ReadBlock(block, size).size();
    block.resize(n);
    return n != 0;
  }

  // Reads the file straight into storage behind the bytes already buffered,
  // so that a block costs one copy from the system; the bytes read past the
  // block's last line end go back into the buffer.
  std::string_view ReadBlock(std::string& storage, size_t size) override {
    size_t used = end_ - pos_;
    if (storage.size() < used) storage.resize(used);
    std::memcpy(storage.data(), buffer_.data() + pos_, used);
    pos_ = end_ = 0;
    // The block ends at the first line end that brings it to size.
    size_t from = size == 0 ? 0 : size - 1;
    for (;;) {
      if (used > from) {
        const char* nl = FindByte(storage.data() + from, '\n', used - from);
        if (nl != nullptr) {
          const size_t n = static_cast<size_t>(nl - storage.data()) + 1;
          const size_t rest = used - n;
          buffer_.Grow(rest, 0);
          std::memcpy(buffer_.data(), storage.data() + n, rest);
          end_ = rest;
          return std::string_view(storage.data(), n);
        }
        from = used;
      }
      if (at_end_) return std::string_view(storage.data(), used);
      // Up to size, and a little past it for the end of the last line. New
      // storage grows from a small read up, so that a short text costs
      // little to clear.
      const size_t target = std::max(used, size) + kReadPast;
      if (storage.size() < target) {
        storage.resize(std::min(target, std::max({storage.size() * 2, used + kReadPast, kFirstBlockRead})));
      }
      const size_t n = file_->Read(storage.data() + used, std::min(target, storage.size()) - used);
      if (n == 0) at_end_ = true;
      used += n;
    }
  }

  std::string_view PeekLines() override {
    for (;;) {
      size_t last = end_;  // the last line feed in the buffer, from the back
      while (last > pos_ && buffer_[last - 1] != '\n') --last;
      if (last > pos_) return std::string_view(buffer_.data() + pos_, last - pos_);
      if (!ReadMore()) return std::string_view();
    }
  }

  void Skip(size_t n) override { pos_ += n; }

  const std::string& Name() const override { return file_->Name(); }
  void Close() override { file_->Close(); }

 private:
  // Reads more bytes behind those not yet handed out; false at the end.
  bool ReadMore() {
    if (at_end_) return false;
    if (pos_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    if (end_ == buffer_.size()) buffer_.Grow(buffer_.size() * 2, end_);
    const size_t n = file_->Read(buffer_.data() + end_, buffer_.size() - end_);
    if (n == 0) {
      at_end_ = true;
      return false;
    }
    end_ += n;
    return true;
  }

  std::unique_ptr<File> file_;
  RawBuffer buffer_;
  size_t pos_ = 0;  // the next byte to hand out
  size_t end_ = 0;  // the end of the bytes read
  bool at_end_ = false;
};

// Lines handed out where they lie in a mapped file, up to the end of its text
// (see text_end.h): nothing is copied, and
// every view stays valid while the reader lives. The bytes the caller is done
// with are released to the system in steps, so that a large file does not
// stay in memory as a whole.
class MappedLineReader : public LineReader {
 public:
  MappedLineReader(std::unique_ptr<File> file, std::shared_ptr<MappedFile> mapping, size_t offset)
      : file_(std::move(file)), mapping_(std::move(mapping)), bytes_(TextOfBytes(mapping_->Bytes())), pos_(std::min(offset, bytes_.size())) {}

  bool Eof() override { return pos_ == bytes_.size(); }

  std::string_view ReadLineView() override {
    const size_t n = bytes_.size() - pos_;
    const char* nl = FindByte(bytes_.data() + pos_, '\n', n);
    if (nl == nullptr) {  // the last line has no line end
      const std::string_view line = bytes_.substr(pos_);
      pos_ = bytes_.size();
      return line;
    }
    const size_t length = static_cast<size_t>(nl - bytes_.data()) - pos_;
    std::string_view line = bytes_.substr(pos_, length);
    pos_ += length + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

  void ReadLine(std::string& line) override { line.assign(ReadLineView()); }

  bool ReadLines(std::string& block, size_t size) override {
    block.assign(ReadBlock(block, size));
    return !block.empty();
  }

  // The block ends at the first line end that brings it to size.
  std::string_view ReadBlock(std::string&, size_t size) override {
    const size_t n = bytes_.size() - pos_;
    const size_t from = size == 0 ? 0 : size - 1;
    size_t length = n;
    if (from < n) {
      const char* nl = FindByte(bytes_.data() + pos_ + from, '\n', n - from);
      if (nl != nullptr) length = static_cast<size_t>(nl - bytes_.data()) - pos_ + 1;
    }
    const std::string_view block = bytes_.substr(pos_, length);
    pos_ += length;
    return block;
  }

  // The whole lines of about the next kPeek bytes (at least one).
  std::string_view PeekLines() override {
    constexpr size_t kPeek = 1 << 20;
    const std::string_view rest = bytes_.substr(pos_);
    size_t end = rest.substr(0, kPeek).rfind('\n');
    if (end == std::string_view::npos) end = rest.find('\n', kPeek);
    if (end == std::string_view::npos) return std::string_view();
    return rest.substr(0, end + 1);
  }

  void Skip(size_t n) override { pos_ += std::min(n, bytes_.size() - pos_); }

  void Release(std::string_view done) override {
    // In steps of half a megabyte: each release is a call to the system.
    constexpr size_t kStep = 512 << 10;
    if (kept_ || done.data() < bytes_.data() || done.data() > bytes_.data() + bytes_.size()) return;
    const size_t end = static_cast<size_t>(done.data() - bytes_.data()) + done.size();
    if (end < released_ + kStep) return;
    mapping_->Release(end);
    released_ = end;
  }

  std::shared_ptr<MappedFile> Keep() override {
    kept_ = true;
    return mapping_;
  }

  const std::string& Name() const override { return file_->Name(); }
  void Close() override { file_->Close(); }

 private:
  std::unique_ptr<File> file_;
  std::shared_ptr<MappedFile> mapping_;
  std::string_view bytes_;
  size_t pos_;
  size_t released_ = 0;
  bool kept_ = false;
};

class BufferedLineWriter : public LineWriter {
 public:
  explicit BufferedLineWriter(std::unique_ptr<File> file)
      : file_(std::move(file)), buffer_(std::make_unique_for_overwrite<char[]>(kBlockSize)) {}
  ~BufferedLineWriter() override {
    try {
      Flush();
    } catch (...) {
      // Destruction after a failure: the failure was or will be reported by Close().
    }
  }

  void WriteLine(std::string_view text) override {
    if (used_ + text.size() + 2 <= kBlockSize) {
      std::memcpy(buffer_.get() + used_, text.data(), text.size());
      used_ += text.size();
      buffer_[used_++] = '\r';
      buffer_[used_++] = '\n';
      return;
    }
    Write(text);
    Write("\r\n");
  }

  void Write(std::string_view text) override {
    // A large text goes to the file as it is, after what is buffered: a
    // copy into the buffer would cost more than the extra write.
    if (used_ + text.size() > kBlockSize || text.size() >= kBlockSize / 2) {
      Flush();
      if (text.size() >= kBlockSize / 2) {
        file_->Write(text.data(), text.size());
        return;
      }
    }
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }

  void Flush() override {
    if (used_ == 0) return;
    const size_t n = used_;
    used_ = 0;  // a failed write is reported once, not tried again
    file_->Write(buffer_.get(), n);
  }

  void Close() override {
    Flush();
    file_->Close();
  }

  const std::string& Name() const override { return file_->Name(); }

 private:
  std::unique_ptr<File> file_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};

// The mapping of a memory file: its text, shared.
class MemoryMapping : public MappedFile {
 public:
  explicit MemoryMapping(std::string content) : content_(std::move(content)) {}
  std::string_view Bytes() const override { return content_; }
  void Release(size_t) override {}

 private:
  std::string content_;
};

class MemoryFile : public File {
 public:
  MemoryFile(std::string content, std::string name, bool mappable)
      : content_(std::move(content)), name_(std::move(name)), mappable_(mappable) {}
  std::shared_ptr<MappedFile> Map(MapUse) override {
    if (!mappable_ || content_.empty()) return nullptr;
    return std::make_shared<MemoryMapping>(content_);
  }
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
  bool mappable_;
};

}  // namespace

std::unique_ptr<LineReader> MakeLineReader(std::unique_ptr<File> file) {
  if (std::shared_ptr<MappedFile> mapping = file->Map(MapUse::kReadOnce)) return MakeMappedLineReader(std::move(file), std::move(mapping), 0);
  return std::make_unique<BufferedLineReader>(ReadToTextEnd(std::move(file)));
}

std::unique_ptr<LineReader> MakeMappedLineReader(std::unique_ptr<File> file, std::shared_ptr<MappedFile> mapping,
                                                 size_t offset) {
  return std::make_unique<MappedLineReader>(std::move(file), std::move(mapping), offset);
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
  static const std::unique_ptr<LineWriter> writer = MakeLineWriter(StdDisplayFile(StdStream::kOutput));
  return *writer;
}

LineWriter& StdErrWriter() {
  static const std::unique_ptr<LineWriter> writer = MakeLineWriter(StdDisplayFile(StdStream::kError));
  return *writer;
}

std::unique_ptr<File> MakeMemoryFile(std::string content, std::string name, bool mappable) {
  return std::make_unique<MemoryFile>(std::move(content), std::move(name), mappable);
}

StringLineReader::StringLineReader(std::string content, std::string name)
    : inner_(MakeLineReader(MakeMemoryFile(std::move(content), name))), name_(std::move(name)) {}

bool StringLineReader::Eof() { return inner_->Eof(); }
void StringLineReader::ReadLine(std::string& line) { inner_->ReadLine(line); }
std::string_view StringLineReader::ReadLineView() { return inner_->ReadLineView(); }
bool StringLineReader::ReadLines(std::string& block, size_t size) { return inner_->ReadLines(block, size); }

std::string_view StringLineReader::ReadBlock(std::string& storage, size_t size) {
  return inner_->ReadBlock(storage, size);
}

std::string_view StringLineReader::PeekLines() { return inner_->PeekLines(); }

void StringLineReader::Skip(size_t n) { inner_->Skip(n); }

void StringLineWriter::WriteLine(std::string_view text) {
  content_.append(text);
  content_.append("\r\n");
}

}  // namespace rtl
