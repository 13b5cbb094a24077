// SplitCsvLine with any delimiter set and code page. Input: one selector
// byte (bit 0: code page 932, bits 1-3: the field at which the handler
// throws, 0 for none, bits 4-5: a list separator, see below), 32 bytes of
// delimiter set (bit b of byte b/8), then the line.
//
// The list separators of the loader (comma, semicolon, tab) follow the same
// rules: the line split at the semicolon or the tab (bits 4-5: 1 or 2)
// gives the fields of the line with that byte and the comma swapped, split
// at the comma, with the two swapped back.
//
// Properties, for every line: no field is longer than 1023 bytes or holds a
// NUL; the fields together hold no more bytes than the line; a handler that
// throws ends the split at once and its failure arrives. For a line with no
// double quote, no lead byte and no NUL: the fields are the stretches
// between delimiter bytes, cut to 1023 bytes, except that the empty stretch
// after a last delimiter (or of an empty line) is no field; so with a single
// delimiter byte, joining the fields with it gives the line back (plus the
// delimiter when the line ends with one).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/dbcs.h"
#include "shared/UKQCSVReader.h"

namespace {

constexpr size_t kMaxField = 1023;
constexpr size_t kSetBytes = 32;

using Fields = std::vector<std::string>;

void Collect(std::string_view field, void* data) { static_cast<Fields*>(data)->emplace_back(field); }

struct Stopper {
  size_t calls = 0;
  size_t stop_at = 0;
};

void CountAndStop(std::string_view, void* data) {
  auto* s = static_cast<Stopper*>(data);
  if (++s->calls == s->stop_at) throw std::runtime_error("stop");
}

Fields Split(std::string_view line, const TCsvDelimiters& delimiters) {
  Fields fields;
  SplitCsvLine(line, delimiters, Collect, &fields);
  return fields;
}

// The fields of a line without quotes, lead bytes and NULs.
Fields PlainFields(std::string_view line, const TCsvDelimiters& delimiters) {
  Fields fields;
  std::string current;
  for (const char c : line) {
    if (delimiters[static_cast<uint8_t>(c)]) {
      fields.push_back(current.substr(0, kMaxField));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) fields.push_back(current.substr(0, kMaxField));
  return fields;
}

bool IsPlain(std::string_view line) {
  for (const char c : line) {
    const auto b = static_cast<uint8_t>(c);
    if (c == '"' || c == '\0' || rtl::IsDBCSLeadByte(b)) return false;
  }
  return true;
}

void CheckFields(std::string_view line, const Fields& fields) {
  size_t total = 0;
  for (const auto& f : fields) {
    FUZZ_CHECK(f.size() <= kMaxField);
    FUZZ_CHECK(f.find('\0') == std::string::npos);
    total += f.size();
  }
  FUZZ_CHECK(total <= line.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 + kSetBytes) return 0;
  fuzz::SelectCodePage(data[0]);
  const size_t stop_at = (data[0] >> 1) & 0x07;
  TCsvDelimiters delimiters;
  for (size_t b = 0; b < 256; ++b) delimiters[b] = (data[1 + b / 8] >> (b % 8)) & 1;
  const std::string_view line(reinterpret_cast<const char*>(data) + 1 + kSetBytes, size - 1 - kSetBytes);

  const Fields fields = Split(line, delimiters);
  CheckFields(line, fields);

  const int list_separator = (data[0] >> 4) & 3;
  if (list_separator == 1 || list_separator == 2) {
    const char separator = list_separator == 1 ? ';' : '\t';
    auto swap = [&](std::string text) {
      for (char& c : text) {
        if (c == separator) c = ',';
        else if (c == ',') c = separator;
      }
      return text;
    };
    TCsvDelimiters at_separator, at_comma;
    at_separator.set(static_cast<uint8_t>(separator));
    at_comma.set(',');
    Fields swapped = Split(swap(std::string(line)), at_comma);
    for (auto& f : swapped) f = swap(f);
    FUZZ_CHECK(Split(line, at_separator) == swapped);
  }

  Stopper stopper;
  stopper.stop_at = stop_at;
  bool stopped = false;
  try {
    SplitCsvLine(line, delimiters, CountAndStop, &stopper);
  } catch (const std::runtime_error&) {
    stopped = true;
  }
  const bool should_stop = stop_at > 0 && stop_at <= fields.size();
  FUZZ_CHECK(stopped == should_stop);
  FUZZ_CHECK(stopper.calls == (should_stop ? stop_at : fields.size()));

  if (!IsPlain(line)) return 0;
  FUZZ_CHECK(fields == PlainFields(line, delimiters));

  // One delimiter byte, the lowest of the set (a comma for an empty set):
  // the fields joined with it give the line back.
  char single = ',';
  for (size_t b = 0; b < 256; ++b) {
    if (delimiters[b]) {
      single = static_cast<char>(b);
      break;
    }
  }
  TCsvDelimiters one;
  one.set(static_cast<uint8_t>(single));
  const Fields parts = Split(line, one);
  CheckFields(line, parts);
  bool long_part = false;
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined.push_back(single);
    joined += parts[i];
    long_part = long_part || parts[i].size() == kMaxField;
  }
  if (!line.empty() && line.back() == single) joined.push_back(single);
  if (!long_part) FUZZ_CHECK(joined == line);
  return 0;
}
