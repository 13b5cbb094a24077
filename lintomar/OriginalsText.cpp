/*
 * Puts messages together from catalogue formats, often by joining fragments that each take one
 * argument, in a fixed order. The functions return a whole string; TOutdatedLines instead loads
 * and cuts its three formats once and then appends line after line to the caller's string. Its
 * wording must match OutdatedText, which joins the same three formats in the same order.
 */
#include "lintomar/OriginalsText.h"

#include "lintomar/Failures.h"
#include "lintomar/messages.h"
#include "platform/format.h"
#include "platform/messages.h"

namespace {

std::string Text(LintomarMessage id, std::string_view arg) { return rtl::Format(rtl::LoadResString(id), arg); }

}  // namespace

std::string OriginalColumnClashText(long column, bool identifier_column, std::string_view csv_file) {
  return Text(SOriginalsColumn, std::to_string(column)) +
         rtl::LoadResString(identifier_column ? SIsIdentifierColumn : SIsTranslationColumn) +
         Text(SInCsvFile, csv_file);
}

std::string OutdatedText(std::string_view identifier, std::string_view made_for, std::string_view text) {
  return Text(SOutdatedTranslation, identifier) + Text(SMadeFor, made_for) + Text(SOriginalIsNow, text);
}

TOutdatedLines::TOutdatedLines()
    : outdated_(rtl::SplitFormat(rtl::LoadResString(SOutdatedTranslation))),
      made_for_(rtl::SplitFormat(rtl::LoadResString(SMadeFor))),
      is_now_(rtl::SplitFormat(rtl::LoadResString(SOriginalIsNow))) {}

void TOutdatedLines::Append(std::string& out, std::string_view identifier, std::string_view made_for,
                            std::string_view text) const {
  // There is one piece more than there are places for the argument: "a %s b" gives "a " and " b",
  // and arg goes between them. The first piece is read without a test, so each list needs at least
  // one.
  auto append = [&](const std::vector<std::string>& pieces, std::string_view arg) {
    out.append(pieces[0]);
    for (size_t i = 1; i < pieces.size(); ++i) {
      out.append(arg);
      out.append(pieces[i]);
    }
  };
  append(outdated_, identifier);
  append(made_for_, made_for);
  append(is_now_, text);
}

std::string OutdatedCountText(long count) { return Text(SStatOutdated, std::to_string(count)); }

std::string TakenCountText(long count) { return Text(SStatTaken, std::to_string(count)); }

std::string TakenTranslationText(std::string_view identifier, std::string_view from,
                                 const TTranslationOrigins::Origin& origin) {
  // origin.file must not be null: it is read without a test.
  return Text(STakenTranslation, identifier) + Text(STakenFrom, from) + Text(SInCsvFile, *origin.file) +
         Text(SAtLine, std::to_string(origin.line));
}

std::string NoTranslationTakenText(std::string_view identifier, size_t translations) {
  return Text(SNoTranslationTaken, identifier) + Text(SDifferentTranslations, std::to_string(translations));
}

std::string UntranslatedNote() { return rtl::LoadResString(SNoteUntranslated); }

std::string SimilarNote(std::string_view identifier, unsigned percent) {
  return UntranslatedNote() + Text(SNoteSimilar, identifier) + Text(SNotePercent, std::to_string(percent));
}

std::string OutdatedNote(std::string_view text) { return Text(SNoteOutdated, text); }

std::string RefusedNote(std::string_view identifier, const TCheckOutcome& outcome) {
  // The refusal's line without its opening words: " (check): reason".
  const std::string line = RefusalText(identifier, outcome);
  // Only the length of the opening is used, so RefusalText must begin with this very format filled
  // with the same identifier; were the opening longer than the line, substr would throw
  // std::out_of_range.
  const std::string opening = Text(SRefusedTranslation, identifier);
  return rtl::LoadResString(SNoteRefused) + line.substr(opening.size());
}

std::string TakenNote(std::string_view from) { return Text(SNoteTaken, from); }

std::string NotInNote(std::string_view drc_name) { return Text(SNoteNotIn, drc_name); }
