/*
 * Compares complete failure sentences letter for letter, using errors and conversion results built
 * by hand, so none of the named files has to exist. The expected strings are the catalogue's
 * English texts, so a change of wording there must be made here too. One test replaces catalogue
 * texts for a while and has to put them back for the others.
 */
#include "lintomar/Failures.h"

#include <gtest/gtest.h>

#include "lintomar/messages.h"
#include "platform/messages.h"
#include "platform/text_file.h"

namespace {

TEST(FailureTexts, FileErrorsNameTheFileAndTheReason) {
  using rtl::FileOp;
  EXPECT_EQ(FileErrorText(rtl::EFileError(FileOp::Open, "de.csv", "No such file or directory")),
            "Cannot open 'de.csv': No such file or directory");
  EXPECT_EQ(FileErrorText(rtl::EFileError(FileOp::Create, "out.txt", "Permission denied")),
            "Cannot create 'out.txt': Permission denied");
  // The path is the writer's own Name(), which must come out as the tool's words and without
  // quotes.
  EXPECT_EQ(FileErrorText(rtl::EFileError(FileOp::Write, rtl::StdOutWriter().Name(), "No space left on device")),
            "Cannot write standard output: No space left on device");
  EXPECT_EQ(FileErrorText(rtl::EFileError(FileOp::Write, rtl::StdErrWriter().Name(), "No space left on device")),
            "Cannot write standard error: No space left on device");
  EXPECT_EQ(FileErrorText(rtl::EFileError(FileOp::Read, rtl::StdInReader().Name(), "Input/output error")),
            "Cannot read standard input: Input/output error");
}

TEST(FailureTexts, ComeFromTheCatalogue) {
  // Just the opening pieces are replaced; the English endings expected below show that each piece
  // is looked up separately.
  rtl::OverrideMessage(SCannotOpen, "Kann %s nicht oeffnen");
  rtl::OverrideMessage(SDuplicateIdentifier, "Doppelter Bezeichner <%s>");
  EXPECT_EQ(FileErrorText(rtl::EFileError(rtl::FileOp::Open, "de.csv", "x")), "Kann 'de.csv' nicht oeffnen: x");
  EXPECT_EQ(DuplicateIdentifierText("A", "b.csv", 3), "Doppelter Bezeichner <A> in CSV file 'b.csv' at line 3");
  // Reached even after a mismatch, since EXPECT_EQ carries on; an ASSERT_EQ would return early and
  // leave the overrides in place.
  rtl::ClearMessageOverrides();
}

TEST(FailureTexts, ArgumentsAreNotFormatted) {
  // A "%s" inside a name or identifier is shown as it is.
  EXPECT_EQ(DuplicateIdentifierText("a%s", "%s.csv", 1), "Duplicate identifier 'a%s' in CSV file '%s.csv' at line 1");
  EXPECT_EQ(BadColumnText("x%s"), "'x%s' is not a valid translation column number");
}

TEST(FailureTexts, CsvFilesThatCannotBeConvertedNameFileLineAndReason) {
  using C = rtl::CodePageConversion;
  EXPECT_EQ(UnreadableCsvLineText("de.csv", 3, C{C::kNoCharacter, 0x20AC}, 932),
            "Cannot read 'de.csv' at line 3: U+20AC has no character in code page 932");
  // A character beyond U+FFFF is shown with five digits, not cut to four.
  EXPECT_EQ(UnreadableCsvLineText("sub/ja.csv", 12, C{C::kNoCharacter, 0x1F600}, 1252),
            "Cannot read 'sub/ja.csv' at line 12: U+1F600 has no character in code page 1252");
  EXPECT_EQ(UnreadableCsvLineText("de.csv", 1, C{C::kInvalidUtf8, 0}, 1252),
            "Cannot read 'de.csv' at line 1: not valid UTF-8");
  EXPECT_EQ(UnreadableCsvLineText("de.csv", 2, C{C::kNoConverter, 0}, 1250),
            "Cannot read 'de.csv' at line 2: no converter from UTF-8 to code page 1250");
  EXPECT_EQ(Utf16CsvText("de.csv"), "Cannot read 'de.csv': UTF-16 files are not read (save as ANSI or UTF-8)");
  EXPECT_EQ(NoConverterText("de.csv", 1250), "Cannot read 'de.csv': no converter from UTF-8 to code page 1250");
}

TEST(FailureTexts, FailureTextOfAnyFailure) {
  EXPECT_EQ(FailureText(rtl::Exception("No translations")), "No translations");
  // Passed as an rtl::Exception reference, yet worded as a file error.
  EXPECT_EQ(FailureText(rtl::EFileError(rtl::FileOp::Close, "o.txt", "r")), "Cannot close 'o.txt': r");
}

}  // namespace
