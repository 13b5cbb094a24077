/*
 * Keeps the entries of cut translations in a sorted vector, supplies the fixed refusal for them,
 * and writes one warning for each affected line. The two public warning functions share one helper
 * and differ only in the message they pass to it.
 */
#include "lintomar/CutTranslations.h"

#include <algorithm>

#include "lintomar/Failures.h"
#include "lintomar/messages.h"
#include "platform/format.h"
#include "platform/messages.h"

void TCutTranslations::Add(TTranslationTable::EntryRef entry) {
  // Entries come mostly in ascending order: the place is found near the end.
  entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), entry), entry);
}

bool TCutTranslations::Contains(TTranslationTable::EntryRef entry) const {
  return !entries_.empty() && std::binary_search(entries_.begin(), entries_.end(), entry);
}

TCheckOutcome CutTranslationOutcome() {
  TCheckOutcome outcome;
  outcome.failure = cfLiteral;
  outcome.slip = lsTooLong;
  return outcome;
}

namespace {

void WarnAboutCutLines(const std::string& csv_file, const std::vector<long>& lines, LintomarMessage what,
                       rtl::LineWriter& out) {
  if (lines.empty()) return;
  const std::string file = rtl::Format(rtl::LoadResString(SCsvFileNamed), QuotedFileName(csv_file));
  try {
    // The first write that throws ends the loop, so the remaining lines get no warning either.
    for (const long line : lines) {
      out.WriteLine(rtl::Format(rtl::LoadResString(SWarningFmt),
                                file + rtl::Format(rtl::LoadResString(SAtLine), std::to_string(line)) +
                                    rtl::LoadResString(what)));
    }
    out.Flush();
  } catch (const rtl::Exception&) {
    // Nowhere to warn: the run goes on as without the warnings.
  }
}

}  // namespace

void WarnAboutCutTranslations(const std::string& csv_file, const std::vector<long>& lines, rtl::LineWriter& out) {
  WarnAboutCutLines(csv_file, lines, STranslationCut, out);
}

void WarnAboutCutOriginals(const std::string& csv_file, const std::vector<long>& lines, rtl::LineWriter& out) {
  WarnAboutCutLines(csv_file, lines, SOriginalNotRecorded, out);
}
