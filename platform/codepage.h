// Conversion of UTF-8 text into the bytes of a code page, with the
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

// The usual name of a character: "U+" and at least four upper-case hex
// digits ("U+20AC", "U+1F600").
std::string UnicodeName(char32_t character);

}  // namespace rtl
