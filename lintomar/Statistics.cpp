/*
 * Turns the counters of a merge or an extraction into console lines, joining formatted message
 * resources into one line where several counts belong together. The callers supply the counts,
 * while the global options CheckMode and OriginalsGiven decide which optional lines appear.
 */
#include "lintomar/Statistics.h"

#include <string>

#include "lintomar/Failures.h"
#include "lintomar/OriginalsText.h"
#include "lintomar/UGlobals.h"
#include "lintomar/messages.h"
#include "platform/format.h"
#include "platform/messages.h"

namespace {

std::string Count(LintomarMessage id, long n) { return rtl::Format(rtl::LoadResString(id), std::to_string(n)); }

}  // namespace

void PrintMergeStatistics(const TMergeCounts& counts, const std::vector<TUnusedTranslation>& unused,
                          rtl::LineWriter& out) {
  // Untranslated is derived, so it takes in refused and outdated entries too: 10 entries with 7
  // translated, 2 of the rest refused, give 3 untranslated.
  out.WriteLine(Count(SStatEntries, counts.entries) + Count(SStatTranslated, counts.translated) +
                Count(SStatUntranslated, counts.entries - counts.translated) +
                Count(SStatUnused, static_cast<long>(unused.size())));
  if (CheckMode) out.WriteLine(Count(SStatRefused, counts.refused));
  if (OriginalsGiven) {
    out.WriteLine(OutdatedCountText(counts.outdated));
    out.WriteLine(TakenCountText(counts.taken));
    for (const std::string& line : counts.taken_lines) out.WriteLine(line);
    for (const std::string& line : counts.disagreeing_lines) out.WriteLine(line);
  }
  // The identifier and file name are views, so the text they point into must outlive this call.
  for (const auto& u : unused)
    out.WriteLine(rtl::Format(rtl::LoadResString(SUnusedTranslation), u.identifier) +
                  rtl::Format(rtl::LoadResString(SInCsvFile), u.csv_file) + Count(SAtLine, u.line));
}

void PrintDictionaryStatistics(const TDictionaryCounts& counts, rtl::LineWriter& out) {
  out.WriteLine(Count(SStatWritten, counts.written) + Count(SStatLeftOut, counts.left_out));
  if (CheckMode) out.WriteLine(Count(SStatRefused, counts.refused));
}

rtl::LineWriter& StatisticsWriter(bool output_on_standard_output) {
  return output_on_standard_output ? rtl::StdErrWriter() : rtl::StdOutWriter();
}
