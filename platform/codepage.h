// Conversion of UTF-8 text into the bytes of a code page and back, with the
// platform's own converters. It refuses rather than substitutes: a text
// with a character that the code page has no bytes for, or that another
// character's bytes would stand for, is not converted. Safe to call from
// several threads at once.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

// How a conversion ended.
struct CodePageConversion {
  enum Status {
    kDone,
    kInvalidUtf8,  // the text is not valid UTF-8 (also a sequence cut off at its end)
    kNoCharacter,  // character is the first one the code page cannot represent
    kNoConverter,  // the platform has no converter for the code page
    kNoUnicode,    // bytes of the code page that stand for no character, or do not come back as they are
  };
  Status status = kDone;
  char32_t character = 0;
};

// Converts utf8 into bytes of code_page (a Windows code page number, such
// as 1252 or 932) in out, which is emptied first. out holds the converted
// text only when the result is kDone. The whole text is checked as UTF-8
// before any character is converted, so an invalid byte anywhere comes
// before an unrepresentable character.
CodePageConversion Utf8ToCodePage(std::string_view utf8, int code_page, std::string& out);

// Converts bytes of code_page into UTF-8 in out, which is emptied first and
// holds the text only when the result is kDone: every byte stands for a
// character, and Utf8ToCodePage of out gives bytes back byte for byte
// (kNoUnicode otherwise, e.g. for a byte the code page leaves undefined, or
// one of two byte sequences of one character).
CodePageConversion CodePageToUtf8(std::string_view bytes, int code_page, std::string& out);

// The usual name of a character: "U+" and at least four upper-case hex
// digits ("U+20AC", "U+1F600").
std::string UnicodeName(char32_t character);

}  // namespace rtl
