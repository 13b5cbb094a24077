#include "lintomar/CsvEncoding.h"

#include <algorithm>
#include <cstring>

#include "lintomar/CsvLineEnds.h"
#include "lintomar/Failures.h"
#include "platform/byte_search.h"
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

bool TCsvDecoder::Decode(std::string_view& line, std::string& storage, rtl::CodePageConversion& why) const {
  const rtl::CodePageConversion result = rtl::Utf8ToCodePage(line, code_page, storage);
  if (result.status != rtl::CodePageConversion::kDone) {
    why = result;
    return false;
  }
  line = storage;
  return true;
}

TCsvFile OpenCsvFile(const std::string& FileName, int code_page, bool utf8_without_mark) {
  std::unique_ptr<rtl::File> file = rtl::OpenFileRead(FileName);
  // The mark is looked at where the file lies mapped; a file that cannot be
  // mapped is read up to its first line feed (or its end, which tells a
  // file whose lines end in carriage returns).
  std::shared_ptr<rtl::MappedFile> mapping = file->Map(rtl::MapUse::kKept);
  std::string ahead;
  if (mapping == nullptr) {
    bool at_end = false, line_feed = false;
    while (!at_end && !line_feed) {
      const size_t held = ahead.size(), step = std::max(held, size_t{4096});
      ahead.resize(held + step);
      const size_t n = file->Read(ahead.data() + held, step);
      ahead.resize(held + n);
      at_end = n == 0;
      line_feed = rtl::FindByte(ahead.data() + held, '\n', n) != nullptr;
    }
    if (at_end && EndsLinesInCarriageReturns(ahead)) ahead = WithLineFeeds(ahead);
  } else if (EndsLinesInCarriageReturns(mapping->Bytes())) {
    mapping = LineFeedMapping(mapping->Bytes());
  }
  const std::string_view start = (mapping != nullptr ? mapping->Bytes() : std::string_view(ahead)).substr(0, 3);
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
  // The lines start after the UTF-8 mark; a file that was read gets the
  // bytes read ahead back.
  const size_t skip = marked ? kUtf8Mark.size() : 0;
  if (mapping != nullptr) {
    csv.reader = rtl::MakeMappedLineReader(std::move(file), mapping, skip);
  } else {
    csv.reader = rtl::MakeLineReader(std::make_unique<TReadAheadFile>(std::move(file), ahead.substr(skip)));
  }
  return csv;
}
