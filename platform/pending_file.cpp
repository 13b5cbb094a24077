#include "platform/pending_file.h"

#include <utility>

namespace rtl {

namespace {

// The same failure, naming the file the caller asked for.
EFileError Named(const EFileError& e, const std::string& path) {
  return EFileError(e.Op(), path, e.Reason(), e.AccessDenied());
}

class ReplacingFile : public File {
 public:
  ReplacingFile(std::string path, std::string replaced, std::string temporary, std::unique_ptr<File> file)
      : path_(std::move(path)), replaced_(std::move(replaced)), temporary_(std::move(temporary)),
        file_(std::move(file)) {}
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile() override { Discard(); }

  size_t Read(void*, size_t) override { throw EFileError(FileOp::Read, path_, "not open for reading"); }

  void Write(const void* data, size_t size) override {
    if (!file_) throw EFileError(FileOp::Write, path_, "already closed");
    try {
      file_->Write(data, size);
    } catch (const EFileError& e) {
      throw Named(e, path_);
    }
  }

  void Close() override {
    if (!file_) return;
    try {
      file_->Close();
      file_.reset();
      pending_file::PutInPlace(temporary_, replaced_);
    } catch (const EFileError& e) {
      Discard();
      throw Named(e, path_);
    }
    temporary_.clear();
  }

  const std::string& Name() const override { return path_; }

 private:
  // Closes and removes the temporary file; the replaced file is not touched.
  void Discard() noexcept {
    file_.reset();
    if (temporary_.empty()) return;
    try {
      RemoveFile(temporary_);
    } catch (const Exception&) {
      // The failure that brought us here is the one to report.
    }
    temporary_.clear();
  }

  std::string path_;
  std::string replaced_;
  std::string temporary_;
  std::unique_ptr<File> file_;
};

}  // namespace

std::unique_ptr<File> CreateFileReplacing(const std::string& path, std::string_view tag) {
  if (pending_file::IsSpecialFile(path)) return CreateFileWrite(path);
  const std::string replaced = pending_file::ReplacedFile(path);
  // Taken names are skipped up to a bound, so that a name the system always
  // finds (a device name with an extension, on Windows) cannot hold the run.
  constexpr int kAttempts = 1000;
  for (int n = 0;; ++n) {
    const std::string candidate = replaced + std::string(tag) + std::to_string(n) + ".tmp";
    if (n < kAttempts && FileExists(candidate)) continue;
    std::unique_ptr<File> file;
    try {
      file = CreateFileExclusive(candidate);
    } catch (const EFileError& e) {
      // Another program took the name meanwhile: the next one.
      if (n < kAttempts && FileExists(candidate)) continue;
      throw Named(e, path);
    }
    auto replacing = std::make_unique<ReplacingFile>(path, replaced, candidate, std::move(file));
    try {
      pending_file::CarryOver(replaced, candidate);
    } catch (const EFileError& e) {
      throw Named(e, path);  // the temporary file goes with replacing
    }
    return replacing;
  }
}

}  // namespace rtl
