// The checks of /c: whether a translation, written into the entry line in
// place of the original text, would break the resource script or the
// program built from it. Pure functions of the two texts and the lead-byte
// table, so that the merge's workers call them freely.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lintomar/TranslationOrigins.h"
#include "platform/dbcs.h"

// The check that a translation fails, in the order they are made.
enum TCheckFailure : uint8_t {
  cfNone,
  cfLiteral,       // it would end or swallow the quoted text of the entry line
  cfDirectives,    // its format directives do not take the original's arguments
  cfAccelerators,  // it has another number of accelerator marks
};

// How a translation breaks the quoted text (cfLiteral).
enum TLiteralSlip : uint8_t {
  lsNone,
  lsBackslashAtEnd,  // a last backslash escapes the closing quote
  lsLoneQuote,       // a double quote neither doubled nor escaped ends the text
  lsControlByte,     // a byte below 0x20 other than the tab breaks the line
  lsLeadByteAtEnd,   // a last lead byte takes the closing quote as its second byte
  lsTooLong,         // the CSV field limit cut the translation (see CutTranslations.h)
};

struct TCheckOutcome {
  TCheckFailure failure = cfNone;
  // cfLiteral: the slip, and for a lone quote or a control byte its
  // character number (from 1); for a control byte the byte too.
  TLiteralSlip slip = lsNone;
  long character = 0;
  uint8_t byte = 0;
  // cfDirectives and cfAccelerators: what the original and the translation
  // hold, as written in them, separated by blanks (empty: nothing).
  std::string original, translation;
  // cfDirectives: the first piece of the translation that begins with a
  // percent sign and is no directive, when it has one.
  std::string stray;
};

// Checks translation against original, the text of the entry line (absent
// when the line has none: then only the string literal is checked). Bytes
// are characters of the code page whose lead bytes lead gives. The
// directives are not checked against an original that Format would reject
// itself: one argument of two classes, or a format string with a "%" that
// begins no directive.
TCheckOutcome CheckTranslation(std::optional<std::string_view> original, std::string_view translation,
                               const rtl::LeadByteTable& lead);

// The text of an entry line: the bytes between the first double quote after
// the comma that follows the identifier (a view into line) and the line's
// last double quote; absent without a comma there or two double quotes.
std::optional<std::string_view> EntryText(std::string_view line, std::string_view identifier,
                                          const rtl::LeadByteTable& lead);

// The report line of a refused translation, up to where its CSV file and line
// follow: "Refused translation of X (format directives): the original holds
// %s %d, the translation %d %s".
std::string RefusalText(std::string_view identifier, const TCheckOutcome& outcome);
// What follows it: "; in CSV file 'de.csv' at line 4"; nothing when the
// origin is not known.
std::string RefusalOriginText(const std::optional<TTranslationOrigins::Origin>& origin);
