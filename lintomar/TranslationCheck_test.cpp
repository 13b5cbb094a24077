/*
 * Feeds pairs of original and translated text through CheckTranslation and compares the outcome
 * with what the resource script and Format would accept. Rows of CheckCase go through RunChecks,
 * which looks at the kind of failure alone; a separate test reads the other fields of
 * TCheckOutcome, such as slip, character and stray. Two lead-byte tables, one of a single-byte
 * code page and one of a double-byte one, show that the same bytes can pass under one and fail
 * under the other. The last tests cover the two ends of the path: cutting the original out of its
 * entry line, and turning an outcome into the sentence of the report.
 */
#include "lintomar/TranslationCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lintomar/DrcLayout.h"
#include "lintomar/ULintomar.h"

namespace {

// The lead bytes of a code page, as the run's table would give them.
rtl::LeadByteTable LeadOf(int code_page) {
  // The braces clear the table, which matters for any: the loop reads it before it first writes
  // it.
  rtl::LeadByteTable table{};
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    table.lead[b] = rtl::IsLeadByteOf(code_page, static_cast<uint8_t>(b));
    // any is the OR of all 256 flags, so it stays false for a code page without lead bytes.
    table.any = table.any || table.lead[b];
  }
  return table;
}

// Both tables live as long as the program, since the rows of the tests keep pointers to them.
const rtl::LeadByteTable kSingleByte = LeadOf(1252);
const rtl::LeadByteTable kJapanese = LeadOf(932);

// An aggregate, so that a row is written as a plain list in the order of the fields. A new field
// without a default has to go before lead, or the rows that leave lead out would no longer fit.
struct CheckCase {
  const char* what;
  // std::nullopt is an entry line without a text, which differs from an empty text: with an empty
  // one the directives and accelerators are compared too.
  std::optional<std::string> original;
  // Built from a literal, the string ends at the first NUL; a row that needs a NUL inside has to
  // give the length, as std::string("a\0b", 3) does.
  std::string translation;
  TCheckFailure failure;
  const rtl::LeadByteTable* lead = &kSingleByte;
};

// Runs every row even after one has failed, as EXPECT_EQ does not leave the function, and
// SCOPED_TRACE puts the name of the row into the message.
void RunChecks(const std::vector<CheckCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Stays absent when the row has no original. Passing an empty view instead would break the row
    // that expects "%d &a &b" to pass without a text to compare.
    std::optional<std::string_view> original;
    if (c.original) original = *c.original;
    EXPECT_EQ(CheckTranslation(original, c.translation, *c.lead).failure, c.failure)
        << "original '" << c.original.value_or("(none)") << "', translation '" << c.translation << "'";
  }
}

// The rows are escaped twice, once for C++ and once for the resource script, so count the bytes
// after the first. "\\\\\\" is three backslashes: the first escapes the second, and the third is
// left to escape the closing quote, hence cfLiteral. In "a\"\"\"b" the first two quotes pair up
// and the third is lone.
TEST(TranslationCheckTest, StringLiteral) {
  // Most originals here are a bare "x", without directives or marks. A row expecting cfNone must
  // therefore keep its translation free of both, or a later check would refuse it.
  RunChecks({
      {"plain text", "Hello", "Hallo", cfNone},
      {"empty translation", "Hello", "", cfNone},
      {"escaped quote", "Say \\\"hi\\\"", "Sag \\\"hallo\\\"", cfNone},
      {"doubled quote", "Say \"\"hi\"\"", "Sag \"\"hallo\"\"", cfNone},
      {"escaped backslash at the end", "C:\\\\", "C:\\\\", cfNone},
      {"escaped line feed", "a\\nb", "x\\ny", cfNone},
      {"a lone quote ends the text", "File %s not found", "Datei \"%s\" nicht gefunden", cfLiteral},
      {"a quote at the start", "x", "\"x", cfLiteral},
      {"a quote at the end", "x", "x\"", cfLiteral},
      {"three quotes: one is lone", "x", "a\"\"\"b", cfLiteral},
      {"a backslash at the end", "C:\\\\", "C:\\", cfLiteral},
      {"a lone backslash", "x", "\\", cfLiteral},
      {"an escaped backslash then a lone one", "x", "\\\\\\", cfLiteral},
      {"the escape takes the quote after it", "x", "a\\\"", cfNone},
      {"without a text to compare: still checked", std::nullopt, "a\"b", cfLiteral},
      {"without a text to compare: nothing else is", std::nullopt, "%d &a &b", cfNone},
      // 0x95 0x5C is one character of code page 932 whose second byte is a
      // backslash: it does not escape the closing quote.
      {"cp932: second byte 0x5C before the closing quote", "x", "\x95\x5C", cfNone, &kJapanese},
      {"cp1252: the same bytes end in a backslash", "x", "\x95\x5C", cfLiteral},
      {"cp932: second byte 0x5C, then a lone backslash", "x", "\x95\x5C\\", cfLiteral, &kJapanese},
      {"cp932: a lead byte after a backslash is escaped whole", "x", "\\\x95\x5C", cfNone, &kJapanese},
      // A last lead byte takes the closing quote as its second byte.
      {"cp932: a lead byte alone at the end", "x", "a\x95", cfLiteral, &kJapanese},
      {"cp932: the same after a double-byte character", "x", "&Datei %s\x95", cfLiteral, &kJapanese},
      {"cp932: a lead byte alone after a backslash", "x", "a\\\x95", cfLiteral, &kJapanese},
      {"cp932: a lead byte value as a second byte at the end", "x", "\x95\x95", cfNone, &kJapanese},
      {"cp1252: the same byte is a character", "x", "a\x95", cfNone},
      {"cp932: second byte 0x22 is no quote", "x", "\x81\x22", cfNone, &kJapanese},
      // Bytes below 0x20 break the line of the resource script; the tab does not.
      {"a tab", "a\tb", "x\ty", cfNone},
      {"a carriage return", "x", "a\rb", cfLiteral},
      {"a line feed", "x", "a\nb", cfLiteral},
      {"a NUL byte", "x", std::string("a\0b", 3), cfLiteral},
      {"Ctrl+Z at the end", "x", "ab\x1A", cfLiteral},
      {"0x1F", "x", "\x1F", cfLiteral},
      {"0x20 is a blank", "x", " ", cfNone},
      {"after a backslash", "x", "a\\\n", cfLiteral},
      {"without a text to compare", std::nullopt, "a\rb", cfLiteral},
      {"cp932: as a second byte", "x", "\x95\r", cfLiteral, &kJapanese},
  });
}

// What has to agree is the class that each argument number is used with, not the spelling or the
// order. A directive without an index takes the number after the last one used: "%1:s %s %0:s"
// uses 1, 2 and 0, all strings, as "%s %s %s" does. A star takes a number of its own, as an
// integer: in "%s %1:*d" it takes 1 and the value 2. In "%9:d %8:s %s..." the first plain %s takes
// 9 again, now as a string, and so clashes with %9:d.
TEST(TranslationCheckTest, FormatDirectives) {
  // Whether a lone "%" is refused depends on the original. Once that holds a directive, and "%%"
  // counts as one, the text goes through Format: "100%%" refuses "100 %", while "100 % done"
  // accepts "100 % fertig". The literals "\x81\x25" "d" are split because a hex escape takes every
  // hex digit that follows, and the d would become part of the number.
  RunChecks({
      {"the same directives", "Cannot open file \\\"%s\\\". %s", "Datei \\\"%s\\\" nicht offen. %s", cfNone},
      {"a dropped %s", "Cannot open %s: %s", "Nicht offen: %s", cfDirectives},
      {"an added %s", "Cannot open %s", "%s nicht offen: %s", cfDirectives},
      {"%d turned into %s", "%d entries", "%s Eintraege", cfDirectives},
      {"swapped without indexes", "%s has %d", "%d hat %s", cfDirectives},
      {"valid reordering with indexes", "%0:s has %1:d", "%1:d hat %0:s", cfNone},
      {"reordering with the wrong classes", "%0:s has %1:d", "%1:s hat %0:d", cfDirectives},
      {"index 1 then %s takes 2", "%s %s %s", "%1:s %s %0:s", cfNone},
      {"%5:d then %s: arguments 5 and 6", "%5:d %6:s", "%5:d %s", cfNone},
      {"%5:d then %s is not 0 and 1", "%d %s", "%5:d %s", cfDirectives},
      {"repetition: the same argument twice", "%0:s", "%0:s (%0:s)", cfNone},
      {"width, precision and - may differ", "%f", "%-10.2f", cfNone},
      {"%-10.2f against %f", "%-10.2f", "%f", cfNone},
      {"%*.*f: two integers before the floating one", "%*.*f", "%d %d %f", cfNone},
      {"%*.*f against %f", "%*.*f", "%f", cfDirectives},
      {"%*d: an integer then an integer", "%*d", "%d%d", cfNone},
      {"%1:*d: the star takes 1, the value 2", "%s %1:*d", "%s %d %d", cfNone},
      {"letter case of the type", "%S %D", "%s %d", cfNone},
      {"u and x are integers like d", "%u %x", "%d %d", cfNone},
      {"e f g n m are floating", "%e %g %n %m", "%f %f %f %f", cfNone},
      {"floating against integer", "%f", "%d", cfDirectives},
      {"p is a pointer", "%p", "%p", cfNone},
      {"pointer against integer", "%p", "%x", cfDirectives},
      {"%8.8x as in the variant message", "Invalid variant operation (%s%.8x)\\n%s", "Ungueltig (%s%.8x)\\n%s",
       cfNone},
      {"%% in both", "100%% of %d", "%d zu 100%%", cfNone},
      {"%% alone makes a format string", "100%%", "100%%", cfNone},
      {"%% in the original, a lone % in the translation", "100%%", "100 %", cfDirectives},
      {"a lone % at the end of a format string", "%d entries", "%d Eintraege %", cfDirectives},
      {"a % before a blank in a format string", "%d entries", "%d % Eintraege", cfDirectives},
      {"a % without a type", "%d", "%d %5", cfDirectives},
      {"a % with an unknown type", "%d", "%d %z", cfDirectives},
      {"%. without a precision is no directive", "%d", "%d %.d", cfDirectives},
      {"%.d in place of %d", "%d", "%.d", cfDirectives},
      {"%.2d in place of %d", "%d", "%.2d", cfNone},
      {"an index without a type", "%s", "%s %1:", cfDirectives},
      {"a colon without an index is no directive", "%s", "%:s", cfDirectives},
      {"- after the width is no directive", "%s", "%s %5-d", cfDirectives},
      {"no directive in the original: a lone % is fine", "100 % done", "100 % fertig", cfNone},
      {"no directive in the original: a lone % at the end", "All", "Alle %", cfNone},
      {"no directive in the original: %% is fine", "All", "Alle 100%%", cfNone},
      {"no directive in the original: a directive is not", "100 % done", "%d % fertig", cfDirectives},
      {"no directive in the original: %s added", "Done", "%s fertig", cfDirectives},
      {"an inconsistent original is not checked", "%0:s %0:d", "%f", cfNone},
      {"nor one with a lone % in a format string", "%d%", "%s", cfNone},
      {"nor one with a % of no type in a format string", "%d %z", "%d %z", cfNone},
      {"a translation used with two classes", "%0:s", "%0:s %0:d", cfDirectives},
      {"a huge index", "%99999999999999999999:s", "%99999999999999999999:s", cfNone},
      {"ten arguments", "%s%s%s%s%s%s%s%s%s%d", "%9:d %8:s %s%s%s%s%s%s%s%s", cfDirectives},
      {"ten arguments reordered", "%s%s%s%s%s%s%s%s%s%d", "%9:d %0:s%s%s%s%s%s%s%s%s", cfNone},
      {"ten arguments, the last of another class", "%s%s%s%s%s%s%s%s%s%d", "%s%s%s%s%s%s%s%s%s%s", cfDirectives},
      {"many uses of two arguments", "%0:s %1:d", "%0:s%0:s%0:s%0:s%0:s%0:s%0:s%0:s%0:s%0:s %1:d %1:d", cfNone},
      {"many uses, one of another class", "%0:s %1:d",
       "%0:s%0:s%0:s%0:s%0:s%0:s%0:s%0:s%0:s%0:s %1:d %1:s", cfDirectives},
      {"cp932: a second byte 0x25 is no percent sign", "Done", "\x81\x25" "d", cfNone, &kJapanese},
      {"cp1252: the same bytes are a directive", "Done", "\x81\x25" "d", cfDirectives},
  });
}

// Only the number of marks is compared, not their letter or place. Ampersands pair up from the
// left: in "&&&Yes" the first two are a literal one and the third marks the Y, which makes one
// mark, as in "&Ja". An ampersand at the very end marks nothing, so "Save &" has none.
TEST(TranslationCheckTest, Accelerators) {
  // These texts hold no directives and no slips of the literal, so that each row gets as far as
  // the last check.
  RunChecks({
      {"one mark each", "&Yes", "&Ja", cfNone},
      {"the mark elsewhere", "&Open", "Oe&ffnen", cfNone},
      {"the mark lost", "&Yes", "Ja", cfAccelerators},
      {"two marks", "&Yes", "&J&a", cfAccelerators},
      {"a mark added", "Yes", "&Ja", cfAccelerators},
      {"&& is a literal ampersand", "Save && close", "Speichern && schliessen", cfNone},
      {"&& against &", "&&", "&x", cfAccelerators},
      {"& against &&", "&Yes", "&&Ja", cfAccelerators},
      {"&&& is a literal and a mark", "&&&Yes", "&Ja", cfNone},
      {"a last & is no mark", "Save &", "Speichern", cfNone},
      {"two marks each", "&File &Edit", "&Datei &Bearbeiten", cfNone},
      {"the mark before a blank counts", "a & b", "a &b", cfNone},
      {"cp932: a mark before a double-byte character", "&Yes", "&\x82\xA0", cfNone, &kJapanese},
      {"cp932: a second byte 0x26 is no ampersand", "Yes", "\x81\x26x", cfNone, &kJapanese},
      {"cp1252: the same bytes hold a mark", "Yes", "\x81\x26x", cfAccelerators},
  });
}

// Covers the fields beside failure, and which finding wins when a translation has several.
TEST(TranslationCheckTest, ChecksInOrderAndWhatTheyHold) {
  // The string literal first, then the directives, then the accelerators.
  const TCheckOutcome literal = CheckTranslation(std::string_view("&Open %s"), "\"Oeffnen", kSingleByte);
  // This translation has also lost the %s and the mark, so it would fail all three checks; the
  // first one decides.
  EXPECT_EQ(literal.failure, cfLiteral);
  EXPECT_EQ(literal.slip, lsLoneQuote);
  EXPECT_EQ(literal.character, 1);
  const TCheckOutcome directives = CheckTranslation(std::string_view("&Open %s %d"), "Oeffnen %d %s", kSingleByte);
  // The mark is missing here too, but the directives come before the accelerators.
  EXPECT_EQ(directives.failure, cfDirectives);
  EXPECT_EQ(directives.original, "%s %d");
  EXPECT_EQ(directives.translation, "%d %s");
  EXPECT_EQ(directives.stray, "");
  const TCheckOutcome stray = CheckTranslation(std::string_view("%d%%"), "%d %z %", kSingleByte);
  // The directives are listed with a blank between them even where the text has none: "%d%%"
  // becomes "%d %%".
  EXPECT_EQ(stray.original, "%d %%");
  // Pieces that are no directives stay out of this list and go to stray.
  EXPECT_EQ(stray.translation, "%d");
  // Of the two strays, "%z" and the last "%", the first is kept.
  EXPECT_EQ(stray.stray, "%z");
  const TCheckOutcome added = CheckTranslation(std::string_view("100 % done"), "100 %d", kSingleByte);
  EXPECT_EQ(added.original, "");
  EXPECT_EQ(added.stray, "") << "a lone % is fine where the original holds no directive";
  const TCheckOutcome marks = CheckTranslation(std::string_view("&Yes && no"), "&J&a", kSingleByte);
  EXPECT_EQ(marks.failure, cfAccelerators);
  // A mark is shown with the character it stands before; the "&&" leaves no trace, as it is no
  // mark.
  EXPECT_EQ(marks.original, "&Y");
  EXPECT_EQ(marks.translation, "&J &a");
  // Characters are counted, not bytes: a double-byte character is one, an
  // escape or a doubled quote two.
  EXPECT_EQ(CheckTranslation(std::string_view("x"), "\x82\xA0\x82\xA0\"", kJapanese).character, 3);
  // The backslash is character 1, the double-byte character it escapes is 2 and the quote 3.
  EXPECT_EQ(CheckTranslation(std::string_view("x"), "\\\x82\xA0\"", kJapanese).character, 3);
  // Backslash and escaped quote are 1 and 2, the doubled quote 3 and 4, the a is 5, and the lone
  // quote 6.
  EXPECT_EQ(CheckTranslation(std::string_view("x"), "\\\"\"\"a\"", kSingleByte).character, 6);
  const TCheckOutcome end = CheckTranslation(std::string_view("x"), "ab\\", kSingleByte);
  EXPECT_EQ(end.slip, lsBackslashAtEnd);
  // A control byte: the byte and the character it stands in, also as the
  // second byte of a double-byte character or after an escape.
  const TCheckOutcome control = CheckTranslation(std::string_view("x"), "\"\"\x82\xA0" "a\rb\n", kJapanese);
  // The two quotes count 1 and 2, the double-byte character 3, the a 4 and the carriage return 5.
  // The line feed further on is not reported.
  EXPECT_EQ(control.slip, lsControlByte);
  EXPECT_EQ(control.byte, 0x0D);
  EXPECT_EQ(control.character, 5);
  const TCheckOutcome second = CheckTranslation(std::string_view("x"), "ab\x82\x1A", kJapanese);
  // byte is the control byte itself, not the lead byte before it, though both make up character 3.
  EXPECT_EQ(second.byte, 0x1A);
  EXPECT_EQ(second.character, 3);
  // The length is given because a view made from the bare literal would stop at the NUL and leave
  // a backslash at the end, which is another slip.
  const TCheckOutcome escaped = CheckTranslation(std::string_view("x"), std::string_view("\\\0", 2), kSingleByte);
  EXPECT_EQ(escaped.slip, lsControlByte);
  EXPECT_EQ(escaped.byte, 0x00);
  EXPECT_EQ(escaped.character, 2);
  // The first slip in the text is the one reported.
  EXPECT_EQ(CheckTranslation(std::string_view("x"), "a\"b\r", kSingleByte).slip, lsLoneQuote);
  // The same two slips as above in the other order: the position in the text decides, not the
  // kind.
  EXPECT_EQ(CheckTranslation(std::string_view("x"), "a\rb\"", kSingleByte).slip, lsControlByte);
  // Slips at the end of the text come last as well, so the carriage return goes before the closing
  // backslash here, and before the lead byte two lines on.
  EXPECT_EQ(CheckTranslation(std::string_view("x"), "a\r\\", kSingleByte).slip, lsControlByte);
  EXPECT_EQ(CheckTranslation(std::string_view("x"), "\x82\xA0\x95", kJapanese).slip, lsLeadByteAtEnd);
  EXPECT_EQ(CheckTranslation(std::string_view("x"), "\r\x95", kJapanese).slip, lsControlByte);
  // A control byte fails the literal before the directives are looked at.
  EXPECT_EQ(CheckTranslation(std::string_view("%s"), "%d\n", kSingleByte).failure, cfLiteral);
  // A stray piece ends before a percent sign that begins the next one.
  EXPECT_EQ(CheckTranslation(std::string_view("%d"), "%-%d", kSingleByte).stray, "%-");
  // With nothing after it, the stray piece is the percent sign alone.
  EXPECT_EQ(CheckTranslation(std::string_view("%d"), "%d %", kSingleByte).stray, "%");
  // The character that spoils the directive belongs to the stray piece, and is taken whole when it
  // has two bytes, so that the report does not show half of it.
  EXPECT_EQ(CheckTranslation(std::string_view("%d"), "%d %\x82\xA0", kJapanese).stray, "%\x82\xA0");
}

// The text reaches to the last double quote of the line, so a comment with quotes behind the entry
// is taken in: "a" // note "x" gives a" // note "x. Under code page 932 the 0x81 before the
// closing quote takes it as its second byte; one quote is left, and the text is absent.
TEST(TranslationCheckTest, EntryText) {
  const struct {
    std::string line;
    std::optional<std::string> text;
    // As in CheckCase, the last field, so that single-byte rows can leave it out.
    const rtl::LeadByteTable* lead = &kSingleByte;
  } cases[] = {
      {"\tA,\t\"Hello\"", "Hello"},
      {"\tA,\t\"\"", ""},
      {"\tA,\t\"Say \"\"hi\"\"\"", "Say \"\"hi\"\""},
      {"\tA,\t\"a\" // note \"x\"", "a\" // note \"x"},
      {"\tA ,\t\"x\"", "x"},
      {"\tA\t,\"x\"", "x"},
      {"\tA,\t\"only one", std::nullopt},
      {"\tA,\tno quotes", std::nullopt},
      {"\tA \"x\" \"y\"", std::nullopt},  // no comma after the identifier
      {"\tA", std::nullopt},
      // The second byte of 0x95 0x5C is no backslash, that of 0x81 0x22 no
      // double quote.
      {"\tA,\t\"\x95\x5C\"", "\x95\x5C", &kJapanese},
      {"\tA,\t\"x\x81\"", std::nullopt, &kJapanese},
      {"\tA,\t\"x\x81\"", "x\x81"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The identifier has to be a view into this very line, since EntryText looks for the comma
    // behind it.
    const std::string_view identifier = FindIdentifier(c.line);
    const std::optional<std::string_view> text = EntryText(c.line, identifier, *c.lead);
    // An ASSERT, as going on after a mismatch could read *c.text where there is none. It ends the
    // whole test, so the rows after a failing one are not run.
    ASSERT_EQ(text.has_value(), c.text.has_value());
    if (text) {
      EXPECT_EQ(*text, *c.text);
    }
  }
}

// The outcomes come from CheckTranslation instead of being filled in by hand, so the sentences
// also depend on the fields that it really sets for each failure.
TEST(TranslationCheckTest, RefusalTexts) {
  // Bound to the single-byte table; a case with double-byte characters has to call RefusalText
  // itself.
  auto refusal = [](const char* original, const char* translation) {
    return RefusalText("U_S", CheckTranslation(std::string_view(original), translation, kSingleByte));
  };
  EXPECT_EQ(refusal("%s %d", "%d %s"),
            "Refused translation of U_S (format directives): the original holds %s %d, the translation %d %s");
  // An empty list is put into words, "no directive", instead of leaving a gap in the sentence.
  EXPECT_EQ(refusal("x", "%d"), "Refused translation of U_S (format directives): the original holds no directive, "
                                "the translation %d");
  // The lone "%" is refused because the original holds %d; as it is no directive, the list is
  // empty and the stray piece gets a clause of its own.
  EXPECT_EQ(refusal("%d", "x %"), "Refused translation of U_S (format directives): the original holds %d, "
                                  "the translation no directive, and '%' begins no directive");
  EXPECT_EQ(refusal("&Yes", "Ja"),
            "Refused translation of U_S (accelerators): the original holds &Y, the translation no accelerator");
  EXPECT_EQ(refusal("x", "C:\\"), "Refused translation of U_S (string literal): the translation ends in a "
                                  "backslash, which would escape the closing quote");
  EXPECT_EQ(refusal("x", "ab\"c"), "Refused translation of U_S (string literal): the double quote at character 3 "
                                   "of the translation ends the text early: write it as \"\" or \\\"");
  // "Zeile" takes characters 1 to 5, so the carriage return is number 6. The byte is written with
  // two hex digits, here 0x0D.
  EXPECT_EQ(refusal("x", "Zeile\r\nzwei"), "Refused translation of U_S (string literal): the translation holds the "
                                           "control byte 0x0D at character 6");
  EXPECT_EQ(refusal("x", "\x1A"), "Refused translation of U_S (string literal): the translation holds the "
                                 "control byte 0x1A at character 1");
  // With the single-byte table 0x95 would be an ordinary character, and the added %s would be
  // refused instead.
  EXPECT_EQ(RefusalText("U_S", CheckTranslation(std::string_view("x"), "&Datei %s\x95", kJapanese)),
            "Refused translation of U_S (string literal): the translation ends in the first byte of a double-byte "
            "character, which would take the closing quote as its second");
  // A named string, because Origin holds only a pointer to the file name.
  const std::string file = "de.csv";
  EXPECT_EQ(RefusalOriginText(TTranslationOrigins::Origin{&file, 4}), "; in CSV file 'de.csv' at line 4");
  // An unknown origin adds nothing, so the refusal reads as a whole sentence without it.
  EXPECT_EQ(RefusalOriginText(std::nullopt), "");
}

}  // namespace
