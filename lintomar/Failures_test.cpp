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
  EXPECT_EQ(FileErrorText(rtl::EFileError(FileOp::Write, rtl::StdOutWriter().Name(), "No space left on device")),
            "Cannot write standard output: No space left on device");
  EXPECT_EQ(FileErrorText(rtl::EFileError(FileOp::Read, rtl::StdInReader().Name(), "Input/output error")),
            "Cannot read standard input: Input/output error");
}

TEST(FailureTexts, ComeFromTheCatalogue) {
  rtl::OverrideMessage(SCannotOpen, "Kann %s nicht oeffnen");
  rtl::OverrideMessage(SDuplicateIdentifier, "Doppelter Bezeichner <%s>");
  EXPECT_EQ(FileErrorText(rtl::EFileError(rtl::FileOp::Open, "de.csv", "x")), "Kann 'de.csv' nicht oeffnen: x");
  EXPECT_EQ(DuplicateIdentifierText("A", "b.csv", 3), "Doppelter Bezeichner <A> in CSV file 'b.csv' at line 3");
  rtl::ClearMessageOverrides();
}

TEST(FailureTexts, ArgumentsAreNotFormatted) {
  // A "%s" inside a name or identifier is shown as it is.
  EXPECT_EQ(DuplicateIdentifierText("a%s", "%s.csv", 1), "Duplicate identifier 'a%s' in CSV file '%s.csv' at line 1");
  EXPECT_EQ(BadColumnText("x%s"), "'x%s' is not a valid translation column number");
}

TEST(FailureTexts, FailureTextOfAnyFailure) {
  EXPECT_EQ(FailureText(rtl::Exception("No translations")), "No translations");
  EXPECT_EQ(FailureText(rtl::EFileError(rtl::FileOp::Close, "o.txt", "r")), "Cannot close 'o.txt': r");
}

}  // namespace
