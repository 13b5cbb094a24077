// The wording of what the originals of translations (/o) bring to a run:
// failures, error log lines, statistics lines and dictionary notes. Every
// text comes from the message catalogue.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lintomar/TranslationCheck.h"
#include "lintomar/TranslationOrigins.h"

// "The column of originals (/o 1) is the column of translations in CSV file
// 'de.csv'" (or "... is the column of identifiers ...").
std::string OriginalColumnClashText(long column, bool identifier_column, std::string_view csv_file);

// The error log's line of an outdated translation, up to where its CSV file
// and line follow (RefusalOriginText): "Outdated translation of X: made for
// "old", the original is now "new"".
std::string OutdatedText(std::string_view identifier, std::string_view made_for, std::string_view text);
// The same line appended to out, its texts fetched once: for a merge that
// may report many.
class TOutdatedLines {
 public:
  TOutdatedLines();
  void Append(std::string& out, std::string_view identifier, std::string_view made_for, std::string_view text) const;

 private:
  std::vector<std::string> outdated_, made_for_, is_now_;  // each format cut at its "%s"
};

// The statistics' lines: "N translations outdated", "N translations taken
// from the same original", "Translation of X taken from Y in CSV file 'f' at
// line n", "No translation taken for X: CSV files hold N different
// translations of its original".
std::string OutdatedCountText(long count);
std::string TakenCountText(long count);
std::string TakenTranslationText(std::string_view identifier, std::string_view from,
                                 const TTranslationOrigins::Origin& origin);
std::string NoTranslationTakenText(std::string_view identifier, size_t translations);

// The dictionary's notes.
std::string UntranslatedNote();
std::string SimilarNote(std::string_view identifier, unsigned percent);  // "untranslated; similar to X (NN%)"
std::string OutdatedNote(std::string_view text);                        // "outdated: the original is now "t""
std::string RefusedNote(std::string_view identifier, const TCheckOutcome& outcome);  // "refused (check): reason"
std::string TakenNote(std::string_view from);                           // "taken from X"
std::string NotInNote(std::string_view drc_name);                       // "not in 'app.drc'"
