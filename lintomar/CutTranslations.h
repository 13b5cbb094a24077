// Translations that the CSV field limit (1023 bytes) cut: the loader notes
// their entries and lines, the merge tool warns about each line, and the
// checks of /c refuse such a translation, as the entry would get only the
// first part of the text.
#pragma once

#include <string>
#include <vector>

#include "lintomar/TranslationCheck.h"
#include "lintomar/TranslationTable.h"
#include "platform/text_file.h"

// The entries of cut translations, sorted: a small set, looked up only by
// the checks.
class TCutTranslations {
 public:
  void Add(TTranslationTable::EntryRef entry);
  // Safe on several threads once the adding is done.
  bool Contains(TTranslationTable::EntryRef entry) const;
  bool Empty() const { return entries_.empty(); }

 private:
  std::vector<TTranslationTable::EntryRef> entries_;
};

// The outcome of the checks for a cut translation: refused as a string
// literal that is longer than 1023 bytes.
TCheckOutcome CutTranslationOutcome();

// One warning on out for each line of csv_file whose translation was cut:
// "WARNING: CSV file 'de.csv' at line 4: the translation is longer than
// 1023 bytes and is cut there". A warning that cannot be written is dropped.
void WarnAboutCutTranslations(const std::string& csv_file, const std::vector<long>& lines, rtl::LineWriter& out);
// The same for the lines whose original (/o) the limit would cut, which is
// therefore not recorded: "WARNING: CSV file 'de.csv' at line 4: the
// original is longer than 1023 bytes and is not recorded".
void WarnAboutCutOriginals(const std::string& csv_file, const std::vector<long>& lines, rtl::LineWriter& out);
