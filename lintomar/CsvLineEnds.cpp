/*
 * Recognises content whose only line ends are lone carriage returns, and serves a converted copy
 * of it through the mapped-file interface.
 */
#include "lintomar/CsvLineEnds.h"

#include <algorithm>

#include "platform/byte_search.h"

bool EndsLinesInCarriageReturns(std::string_view bytes) {
  return rtl::FindByte(bytes.data(), '\n', bytes.size()) == nullptr &&
         rtl::FindByte(bytes.data(), '\r', bytes.size()) != nullptr;
}

std::string WithLineFeeds(std::string_view bytes) {
  std::string lines(bytes);
  std::replace(lines.begin(), lines.end(), '\r', '\n');
  return lines;
}

namespace {

class TLineFeedMapping : public rtl::MappedFile {
 public:
  explicit TLineFeedMapping(std::string bytes) : bytes_(std::move(bytes)) {}
  std::string_view Bytes() const override { return bytes_; }
  // Nothing is given back early: views from Bytes() point into bytes_, which stays whole as long
  // as the mapping lives.
  void Release(size_t) override {}

 private:
  std::string bytes_;
};

}  // namespace

std::shared_ptr<rtl::MappedFile> LineFeedMapping(std::string_view bytes) {
  return std::make_shared<TLineFeedMapping>(WithLineFeeds(bytes));
}
