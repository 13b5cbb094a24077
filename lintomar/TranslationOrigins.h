// Where each translation of the table came from: its CSV file and line. The
// table holds its entries in the order of their addition; this keeps, for
// that order, the files and only the places where the line numbers jump
// (comments, empty lines, records left out), so that it costs next to
// nothing for a CSV file of one record per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lintomar/TranslationTable.h"

class TTranslationOrigins {
 public:
  struct Origin {
    const std::string* file;
    long line;
  };

  // The records added from now on come from file, until the next call.
  void BeginFile(const std::string& file);
  // The next record added to the table, from the given line of the current
  // file.
  void Add(long line);
  // The origin of the entry added as number ordinal (from 0); ordinal must
  // be below Count().
  Origin Of(size_t ordinal) const;
  size_t Count() const { return count_; }

 private:
  struct File {
    std::string name;
    size_t first;  // ordinal of its first record
  };
  // From ordinal on, records follow each other one line apart, from line.
  struct Anchor {
    size_t ordinal;
    long line;
  };
  std::vector<File> files_;
  std::vector<Anchor> anchors_;
  size_t count_ = 0;
  long next_line_ = 0;  // the line that the next record would have without a jump
};

// The origin of an entry named by the reference that a lookup gives: for the
// few entries that a report names, so the index from references to the
// order of addition is made at the first call only. Not for several threads.
class TEntryOrigins {
 public:
  // origins may be null: then no origin is known.
  TEntryOrigins(const TTranslationTable& table, const TTranslationOrigins* origins)
      : table_(table), origins_(origins) {}
  std::optional<TTranslationOrigins::Origin> Of(TTranslationTable::EntryRef entry);

 private:
  const TTranslationTable& table_;
  const TTranslationOrigins* origins_;
  // (reference, order of addition), sorted: 8 bytes an entry, made only
  // when a report first needs it.
  std::vector<std::pair<TTranslationTable::EntryRef, uint32_t>> index_;
};
