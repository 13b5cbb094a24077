/*
 * Puts together the messages for failed file operations, CSV lines that cannot be loaded and
 * refused arguments or outputs. The builders load catalogue texts, fill in one argument each and
 * join the pieces in a fixed order: first what failed, then where or why. FailureText and
 * FailureTexts start from a caught exception instead and pick the wording by its dynamic type.
 */
#include "lintomar/Failures.h"

#include "lintomar/UnreadableCsvLines.h"
#include "lintomar/messages.h"
#include "platform/format.h"
#include "platform/messages.h"
#include "platform/text_file.h"

namespace {

// The pieces are joined with nothing between them, so blanks, colons and other punctuation have to
// be part of the catalogue texts themselves.
std::string Text(LintomarMessage id, std::string_view arg) { return rtl::Format(rtl::LoadResString(id), arg); }

LintomarMessage OpMessage(rtl::FileOp op) {
  switch (op) {
    case rtl::FileOp::Open: return SCannotOpen;
    case rtl::FileOp::Create: return SCannotCreate;
    case rtl::FileOp::Read: return SCannotRead;
    case rtl::FileOp::Write: return SCannotWrite;
    case rtl::FileOp::Close: return SCannotClose;
    // An operation without a wording of its own still gives a usable message.
    default: return SCannotAccess;
  }
}

// The platform names the standard streams by fixed English names; the tool
// shows its own words for them instead. (A file really called like one of
// them is then shown by those words too, unquoted.)
std::string FailureSubject(const std::string& path) {
  // The comparison is with the name the stream object itself reports, so it keeps working if the
  // platform's fixed names change.
  if (path == rtl::StdInReader().Name()) return rtl::LoadResString(SStandardInput);
  if (path == rtl::StdOutWriter().Name()) return rtl::LoadResString(SStandardOutput);
  if (path == rtl::StdErrWriter().Name()) return rtl::LoadResString(SStandardError);
  return QuotedFileName(path);
}

}  // namespace

std::string QuotedFileName(std::string_view name) { return Text(SFileName, name); }

std::string FileErrorText(const rtl::EFileError& error) {
  return Text(OpMessage(error.Op()), FailureSubject(error.Path())) + Text(SReason, error.Reason());
}

// Unlike in the other builders, csv_file does not go through QuotedFileName here; quotes around it
// can only come from the SInCsvFile text.
std::string DuplicateIdentifierText(std::string_view identifier, std::string_view csv_file, long line) {
  return Text(SDuplicateIdentifier, identifier) + Text(SInCsvFile, csv_file) + Text(SAtLine, std::to_string(line));
}

std::string UnreadableCsvLineText(std::string_view csv_file, long line, const rtl::CodePageConversion& why,
                                  int code_page) {
  const std::string where = Text(SCannotRead, QuotedFileName(csv_file)) + Text(SAtLine, std::to_string(line));
  // Only kNoCharacter makes use of why.character. Both it and kNoConverter name the code page,
  // while the default names neither.
  switch (why.status) {
    case rtl::CodePageConversion::kNoCharacter:
      return where + Text(SNoCharacter, rtl::UnicodeName(why.character)) + Text(SInCodePage, std::to_string(code_page));
    case rtl::CodePageConversion::kNoConverter: return where + Text(SNoConverter, std::to_string(code_page));
    // Any other status ends here, kDone included, so call this only for a conversion that failed.
    default: return where + rtl::LoadResString(SNotUtf8);
  }
}

std::string QuoteNotClosedText(std::string_view csv_file, long line) {
  return Text(SCannotRead, QuotedFileName(csv_file)) + Text(SAtLine, std::to_string(line)) +
         rtl::LoadResString(SQuoteNotClosed);
}

std::string MoreUnreadableLinesText(std::string_view csv_file, long lines) {
  return Text(SCannotRead, QuotedFileName(csv_file)) + Text(SMoreUnreadableLines, std::to_string(lines));
}

std::string Utf16CsvText(std::string_view csv_file) {
  return Text(SCannotRead, QuotedFileName(csv_file)) + rtl::LoadResString(SUtf16NotRead);
}

std::string NoConverterText(std::string_view csv_file, int code_page) {
  return Text(SCannotRead, QuotedFileName(csv_file)) + Text(SNoConverter, std::to_string(code_page));
}

std::string BadColumnText(std::string_view text) { return Text(SBadColumn, text); }

std::string BadSeparatorText(std::string_view text) { return Text(SBadSeparator, text); }

std::string OutputClashText(std::string_view output, std::string_view other) {
  return Text(SRefuseOverwrite, QuotedFileName(output)) + Text(SSameFileAs, QuotedFileName(other));
}

std::string OutputIsErrorLogText(std::string_view output) {
  return Text(SRefuseOverwrite, QuotedFileName(output)) + rtl::LoadResString(SOutputIsErrorLog);
}

std::string FailureText(const rtl::Exception& failure) {
  // The cast is to a pointer, so another kind of exception gives null and falls through to its own
  // message instead of throwing.
  if (const auto* file_error = dynamic_cast<const rtl::EFileError*>(&failure)) return FileErrorText(*file_error);
  return failure.Message();
}

std::vector<std::string> FailureTexts(const rtl::Exception& failure) {
  // This type is tested first because it holds several texts; FailureText would reduce it to its
  // single message. Any other failure gives a list of exactly one text.
  if (const auto* lines = dynamic_cast<const ECsvLinesUnreadable*>(&failure)) return lines->Texts();
  return {FailureText(failure)};
}
