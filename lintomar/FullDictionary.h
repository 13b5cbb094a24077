// The dictionary with originals (/x /o) and of every entry (/x /f): the
// state of a translation as a CSV file that the loader reads back with the
// same options. Each row holds an identifier, a text (the translation) and,
// with originals, the original that the text was made for, a suggestion and
// a note that says what is left to do.
#pragma once

#include <string_view>

#include "lintomar/Dictionary.h"
#include "lintomar/LineBlocks.h"
#include "lintomar/OriginalsIndex.h"
#include "lintomar/TranslationOrigins.h"
#include "lintomar/TranslationTable.h"
#include "platform/text_file.h"

// Where the fields of a row go: the identifier in column 0, the text in
// text_column; with originals (original_column at least 0) the original
// there, the suggestion and the note in the two columns after the last of
// them. full: every entry, not only the work left, and the records that
// are no entry of the DRC text after them.
struct TDictionaryLayout {
  int text_column = 1;
  int original_column = -1;
  bool full = false;
};

struct TFullDictionaryCounts {
  TDictionaryCounts counts;
  long outdated = 0;  // entries whose translation is outdated (reported in error_log)
};

// Writes the dictionary of input (drc_name: the DRC text as the heading
// shows it, quoted; drc_file: as the notes name it) in layout and format; an entry that cannot come back is left out
// and named in error_log (may be null), as ExtractDictionary does. With
// originals, each untranslated entry gets as suggestion the translation of
// the record whose original is most similar to its text (at least 0.6), an
// outdated translation is reported in error_log as the merge reports it,
// and an entry without a translation of its own takes one from the records
// of its text as original (index: table's records by their originals). With check, translations are checked as the
// merge checks them.
TFullDictionaryCounts ExtractFullDictionary(rtl::LineReader& input, rtl::LineWriter& dictionary,
                                            rtl::LineWriter* error_log, std::string_view drc_name,
                                            std::string_view drc_file, const TTranslationTable& table,
                                            const TOriginalsIndex* index, const TBlockSettings& settings,
                                            const TDictionaryFormat& format, const TDictionaryLayout& layout,
                                            bool check, const TTranslationOrigins* origins);
