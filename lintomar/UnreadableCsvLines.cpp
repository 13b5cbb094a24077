/*
 * Collects the unreadable lines of a load, stretch by stretch, and turns them into one exception.
 * The named lines stop at kNamed while the total runs on, and the difference becomes the last
 * text.
 */
#include "lintomar/UnreadableCsvLines.h"

#include "lintomar/Failures.h"
#include "lintomar/messages.h"
#include "platform/format.h"
#include "platform/messages.h"

void TUnreadableCsvLines::Add(const TUnreadableCsvLine& line) {
  if (named_.size() < kNamed) named_.push_back(line);
  ++total_;
}

void TUnreadableCsvLines::Append(const TUnreadableCsvLines& more, long lines_before) {
  for (TUnreadableCsvLine line : more.named_) {
    // Stopping here loses no count: the total below takes all of more, named or not.
    if (named_.size() == kNamed) break;
    line.line += lines_before;
    named_.push_back(line);
  }
  total_ += more.total_;
}

// The base is built before texts_, so front() is copied before the move empties texts.
ECsvLinesUnreadable::ECsvLinesUnreadable(std::vector<std::string> texts)
    : rtl::Exception(texts.empty() ? std::string() : texts.front()), texts_(std::move(texts)) {}

ECsvLinesUnreadable UnreadableCsvLinesFailure(const std::string& csv_file, const TUnreadableCsvLines& lines,
                                              int code_page) {
  std::vector<std::string> texts;
  for (const TUnreadableCsvLine& line : lines.Named()) {
    if (line.open_quote) {
      texts.push_back(QuoteNotClosedText(csv_file, line.line));
    } else {
      texts.push_back(UnreadableCsvLineText(csv_file, line.line, line.why, code_page));
    }
  }
  if (lines.Total() > lines.Named().size())
    texts.push_back(MoreUnreadableLinesText(csv_file, static_cast<long>(lines.Total() - lines.Named().size())));
  return ECsvLinesUnreadable(std::move(texts));
}
