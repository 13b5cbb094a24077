// Statistics of a run (/s): what a merge translated and which translations
// no entry used, or what an extraction wrote, as lines on the console.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lintomar/Dictionary.h"
#include "platform/text_file.h"

// The counts of a merge: entry lines, how many of them were translated, and
// how many translations the checks refused (those entries are untranslated).
struct TMergeCounts {
  long entries = 0;
  long translated = 0;
  long refused = 0;
  // With originals (/o): translations outdated (untranslated too), taken
  // from the same original (translated too), and the lines that name each
  // taken one and each entry whose records disagree, in DRC order.
  long outdated = 0;
  long taken = 0;
  std::vector<std::string> taken_lines, disagreeing_lines;
};

// A translation of the table that no entry line used, and where it came
// from.
struct TUnusedTranslation {
  std::string_view identifier;
  std::string_view csv_file;
  long line;
};

// One line with the counts (entry lines, translated, untranslated, unused
// translations, in this order); with the checks on (CheckMode), one line with
// the number of refused translations; with originals (OriginalsGiven), the
// lines of outdated and taken translations and of disagreeing records; then
// one line per unused translation
// naming its identifier, CSV file and line.
void PrintMergeStatistics(const TMergeCounts& counts, const std::vector<TUnusedTranslation>& unused,
                          rtl::LineWriter& out);

// One line: the dictionary entries written and the entries left out; with
// the checks on, one more with the entries whose translation was refused.
void PrintDictionaryStatistics(const TDictionaryCounts& counts, rtl::LineWriter& out);

// Where the statistics go: standard output, or standard error when the run's
// output (the merged text) goes to standard output, so that nothing mixes
// into it.
rtl::LineWriter& StatisticsWriter(bool output_on_standard_output);
