// The reader of a Wine prefix's system.reg over any bytes. Input: one
// selector byte (bit 0: code page 932, bit 1: control characters written as
// octal escapes instead of \x), a value text up to the first "\n", then the
// rest of the file.
//
// Properties: reading never fails other than with rtl::Exception; a missing
// key has no values; every value line starts with '"' or '@'; key and value
// names ignore ASCII letter case; a text read holds no NUL. On the
// single-byte page the value text (up to a NUL), escaped as Wine writes it
// in the first section of a file, reads back unchanged whatever follows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/dbcs.h"
#include "platform/exceptions.h"
#include "platform/registry_wine.h"
#include "platform/windows_path.h"

namespace {

using rtl::wine_registry::FindKey;
using rtl::wine_registry::ReadValue;

const char kFile[] = "system.reg";

// ReadValue, with the failure as a result: whether it threw.
bool TryRead(const std::vector<std::string>& values, const std::string& name, std::string& text) {
  try {
    text = ReadValue(values, name, kFile);
    FUZZ_CHECK(text.find('\0') == std::string::npos);
    return true;
  } catch (const rtl::Exception&) {
    return false;
  }
}

std::string SwapAsciiCase(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return s;
}

// Wine's quoting of a text in system.reg.
std::string Escape(std::u32string_view text, bool octal) {
  std::string out;
  char buffer[16];
  for (const char32_t c : text) {
    if (c == U'\\' || c == U'"') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else if (octal && c < 0x80) {
      std::snprintf(buffer, sizeof buffer, "\\%03o", static_cast<unsigned>(c));
      out += buffer;
    } else {
      std::snprintf(buffer, sizeof buffer, "\\x%04x", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

void CheckKeys(std::string_view content) {
  static const char* const kKeys[] = {"Software\\Borland\\Delphi\\3.0", "Software", "\\Software\\Borland", ""};
  static const char* const kNames[] = {"RootDir", "Version", ""};
  for (const char* key : kKeys) {
    std::vector<std::string> values;
    const bool found = FindKey(content, key, values);
    if (!found) FUZZ_CHECK(values.empty());
    for (const auto& line : values) FUZZ_CHECK(!line.empty() && (line[0] == '"' || line[0] == '@'));
    std::vector<std::string> values_other_case;
    FUZZ_CHECK(FindKey(content, SwapAsciiCase(key), values_other_case) == found);
    FUZZ_CHECK(values_other_case == values);
    for (const char* name : kNames) {
      std::string text, text_other_case;
      const bool read = TryRead(values, name, text);
      FUZZ_CHECK(TryRead(values, SwapAsciiCase(name), text_other_case) == read);
      FUZZ_CHECK(text_other_case == text);
      if (!found) FUZZ_CHECK(read && text.empty());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::SelectCodePage(data[0]);
  const bool octal = (data[0] & 2) != 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  CheckKeys(input);

  const size_t nl = input.find('\n');
  const std::string_view value = input.substr(0, nl);
  const std::string_view rest = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
  const std::string file = "WINE REGISTRY Version 2\n\n[Software\\\\Borland\\\\Delphi\\\\3.0] 1700000000\n\"RootDir\"=\"" +
                           Escape(rtl::AnsiToUnicode(value), octal) + "\"\n" + std::string(rest);
  CheckKeys(file);
  if (rtl::AnsiCodePage() == 932) return 0;
  std::vector<std::string> values;
  FUZZ_CHECK(FindKey(file, "Software\\Borland\\Delphi\\3.0", values));
  std::string text;
  FUZZ_CHECK(TryRead(values, "RootDir", text));
  FUZZ_CHECK(text == value.substr(0, value.find('\0')));
  return 0;
}
