#include "lintomar/CsvEncoding.h"

#include <algorithm>
#include <cstring>

#include "lintomar/Failures.h"
#include "platform/exceptions.h"

namespace {

// A file whose first bytes were read ahead: they are read again, then the
// rest of the file.
class TReadAheadFile : public rtl::File {
 public:
  TReadAheadFile(std::unique_ptr<rtl::File> file, std::string ahead) : file_(std::move(file)), ahead_(std::move(ahead)) {}
  size_t Read(void* buffer, size_t size) override {
    if (pos_ == ahead_.size()) return file_->Read(buffer, size);
    const size_t n = std::min(size, ahead_.size() - pos_);
    std::memcpy(buffer, ahead_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  void Write(const void* data, size_t size) override { file_->Write(data, size); }
  void Close() override { file_->Close(); }
  const std::string& Name() const override { return file_->Name(); }

 private:
  std::unique_ptr<rtl::File> file_;
  std::string ahead_;
  size_t pos_ = 0;
};

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

}  // namespace

bool TCsvDecoder::Decode(std::string_view& line, long line_number, std::string& storage,
                         TUnreadableCsvLine& unreadable) const {
  if (unreadable) return false;
  const rtl::CodePageConversion result = rtl::Utf8ToCodePage(line, code_page, storage);
  if (result.status != rtl::CodePageConversion::kDone) {
    unreadable.line = line_number;
    unreadable.why = result;
    return false;
  }
  line = storage;
  return true;
}

TCsvFile OpenCsvFile(const std::string& FileName, int code_page, bool utf8_without_mark) {
  std::unique_ptr<rtl::File> file = rtl::OpenFileRead(FileName);
  // The mark is looked at where the file lies mapped, or read.
  const std::shared_ptr<rtl::MappedFile> mapping = file->Map(rtl::MapUse::kKept);
  char mark[3];
  size_t got = 0;
  if (mapping != nullptr) {
    got = std::min(sizeof mark, mapping->Bytes().size());
    std::memcpy(mark, mapping->Bytes().data(), got);
  } else {
    while (got < sizeof mark) {
      const size_t n = file->Read(mark + got, sizeof mark - got);
      if (n == 0) break;
      got += n;
    }
  }
  const std::string_view start(mark, got);
  TCsvFile csv;
  csv.decoder.code_page = code_page;
  const bool marked = start == kUtf8Mark;
  if (start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF") throw rtl::Exception(Utf16CsvText(FileName));
  if (marked || utf8_without_mark) {
    csv.decoder.utf8 = true;
    std::string probe;
    if (rtl::Utf8ToCodePage("", code_page, probe).status == rtl::CodePageConversion::kNoConverter)
      throw rtl::Exception(NoConverterText(FileName, code_page));
  }
  // The lines start after the UTF-8 mark; otherwise the first bytes belong
  // to the first line, and a file that was read gets them back.
  if (mapping != nullptr) {
    csv.reader = rtl::MakeMappedLineReader(std::move(file), mapping, marked ? got : 0);
  } else if (marked) {
    csv.reader = rtl::MakeLineReader(std::move(file));
  } else {
    csv.reader = rtl::MakeLineReader(std::make_unique<TReadAheadFile>(std::move(file), std::string(start)));
  }
  return csv;
}
