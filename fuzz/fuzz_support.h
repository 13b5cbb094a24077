// Helpers shared by the fuzz targets: a property check that stops the run as
// a finding, the code page taken from the input, and the line splitting of
// the text-file service stated independently of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbcs.h"

namespace fuzz {

// A violated property: say which, then abort so that libFuzzer records the
// input as a crash.
[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "PROPERTY VIOLATED at %s:%d: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

#define FUZZ_CHECK(cond) ((cond) ? (void)0 : ::fuzz::Fail(__FILE__, __LINE__, #cond))

// The code page of one run: a single-byte page or 932, chosen by the low bit
// of the selector byte. Every run sets it, so runs do not depend on order.
inline void SelectCodePage(uint8_t selector) { rtl::SetAnsiCodePageOverride((selector & 1) ? 932 : 1252); }

// One fixed collation for every run, whatever the caller's environment, so
// that a finding reproduces by hand. Called before anything reads the locale.
inline void FixLocale() { setenv("LC_ALL", "ja_JP.UTF-8", 1); }

// The lines a LineReader gives for content: "\n" or "\r\n" ends a line, a
// last line without an end counts when it is not empty; a Ctrl+Z that is the
// last byte, or that only "\n" or "\r\n" follows, ends the text.
inline std::vector<std::string> SplitTextLines(std::string_view content) {
  for (const std::string_view end : {"\x1A", "\x1A\n", "\x1A\r\n"}) {
    if (content.size() >= end.size() && content.substr(content.size() - end.size()) == end) {
      content.remove_suffix(end.size());
      break;
    }
  }
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    const size_t nl = content.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.emplace_back(content.substr(start));
      break;
    }
    std::string_view line = content.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = nl + 1;
  }
  return lines;
}

// The lines a LineWriter wrote: each ends with "\r\n" (a line never holds a
// "\n" of its own).
inline std::vector<std::string> SplitWrittenLines(std::string_view content) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    const size_t nl = content.find('\n', start);
    FUZZ_CHECK(nl != std::string_view::npos && nl > start && content[nl - 1] == '\r');
    lines.emplace_back(content.substr(start, nl - 1 - start));
    start = nl + 1;
  }
  return lines;
}

}  // namespace fuzz
