// The lines of a CSV file that cannot be loaded: a UTF-8 line that does not
// convert into the code page of the run, and a line that ends inside a
// quoted field (a spreadsheet cell with a line break). A load gathers all
// of them before it fails, so that one run names every line to mend: the
// first kNamed lines with their reasons, and how many more there are.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/exceptions.h"

struct TUnreadableCsvLine {
  long line = 0;  // from 1
  bool open_quote = false;  // true: a quoted field not closed on the line; else why
  rtl::CodePageConversion why;
};

class TUnreadableCsvLines {
 public:
  static constexpr size_t kNamed = 20;

  // Adds a line; lines come in their order.
  void Add(const TUnreadableCsvLine& line);
  // Adds the lines of more, a later stretch of the file whose line 1 is
  // line lines_before + 1 here.
  void Append(const TUnreadableCsvLines& more, long lines_before);
  bool Any() const { return total_ != 0; }
  // The first lines, at most kNamed of them, and the number of all.
  const std::vector<TUnreadableCsvLine>& Named() const { return named_; }
  size_t Total() const { return total_; }
  void Clear() {
    named_.clear();
    total_ = 0;
  }

 private:
  std::vector<TUnreadableCsvLine> named_;
  size_t total_ = 0;
};

// The failure of a load with unreadable lines: one text for each line named,
// and a last one with the count of the others when there are more.
class ECsvLinesUnreadable : public rtl::Exception {
 public:
  explicit ECsvLinesUnreadable(std::vector<std::string> texts);
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
};

// The failure for the unreadable lines of csv_file (lines.Any()), whose
// UTF-8 lines were converted into code_page:
// "Cannot read 'de.csv' at line 3: U+20AC has no character in code page 932",
// "Cannot read 'de.csv' at line 5: a quoted field is not closed on its line ...",
// and after kNamed of them "Cannot read 'de.csv': 4 more lines cannot be read".
ECsvLinesUnreadable UnreadableCsvLinesFailure(const std::string& csv_file, const TUnreadableCsvLines& lines,
                                              int code_page);
