#include "lintomar/UsualRecords.h"

#include <cstddef>

#include "platform/byte_search.h"

namespace {

constexpr size_t kFieldLimit = 1023;

// The usual field that follows the translation, whose field ended at end
// (at its closing quote when quoted): empty when the line ends or the field
// is empty. rest is set to where the field ends (a separator or the end of
// the line). False when it is not usual: quoted with doubled quotes or bytes
// after the closing one, unquoted with a double quote in it, or over the
// field limit. (The caller looks for NUL bytes.)
bool SplitUsualNextField(std::string_view line, char separator, size_t end, bool quoted, std::string_view& field,
                         size_t& rest) {
  const char* p = line.data();
  const size_t n = line.size();
  const size_t at = quoted ? end + 1 : end;
  field = std::string_view();
  rest = at;
  if (at == n) return true;
  size_t begin = at + 1, stop;
  if (begin == n || p[begin] == separator) {
    rest = begin;
    return true;
  }
  if (p[begin] == '"') {
    ++begin;
    const char* quote = rtl::FindByte(p + begin, '"', n - begin);
    if (quote == nullptr) return false;
    stop = static_cast<size_t>(quote - p);
    if (stop + 1 != n && p[stop + 1] != separator) return false;
    rest = stop + 1;
  } else {
    const char* next = rtl::FindByte(p + begin, separator, n - begin);
    stop = rest = next != nullptr ? static_cast<size_t>(next - p) : n;
    if (rtl::FindByte(p + begin, '"', stop - begin) != nullptr) return false;
  }
  if (stop - begin > kFieldLimit) return false;
  field = line.substr(begin, stop - begin);
  return true;
}

// Whether the fields of line from at on (at a separator, or the end of the
// line) that the record does not take are closed on the line: each quoted
// one has its closing quote (doubled quotes inside), followed by a separator
// or the end; an unquoted one holds no double quote. False sends the line to
// SplitCsvLine, which tells a field left open from one that is not.
bool RestClosesOnLine(const char* p, size_t at, size_t n, char separator) {
  while (at != n) {
    const size_t begin = at + 1;
    if (begin < n && p[begin] == '"') {
      size_t from = begin + 1;
      for (;;) {
        const char* quote = from < n ? rtl::FindByte(p + from, '"', n - from) : nullptr;
        if (quote == nullptr) return false;
        const size_t k = static_cast<size_t>(quote - p);
        if (k + 1 < n && p[k + 1] == '"') {
          from = k + 2;
          continue;
        }
        if (k + 1 != n && p[k + 1] != separator) return false;
        at = k + 1;
        break;
      }
    } else {
      const char* next = begin < n ? rtl::FindByte(p + begin, separator, n - begin) : nullptr;
      const size_t stop = next != nullptr ? static_cast<size_t>(next - p) : n;
      if (begin < stop && rtl::FindByte(p + begin, '"', stop - begin) != nullptr) return false;
      at = stop;
    }
  }
  return true;
}

}  // namespace

bool SplitUsualRecord(std::string_view line, char separator, std::string_view& identifier,
                      std::string_view& translation, std::string_view* original) {
  const char* p = line.data();
  const size_t n = line.size();
  if (p[0] == '"' || p[0] == separator) return false;
  const char* comma = rtl::FindByte(p, separator, n);
  if (comma == nullptr) return false;
  const size_t id_end = static_cast<size_t>(comma - p);
  size_t begin = id_end + 1, end, after;
  if (begin == n || p[begin] == separator) return false;  // no translation
  const bool quoted = p[begin] == '"';
  if (quoted) {
    ++begin;
    const char* quote = rtl::FindByte(p + begin, '"', n - begin);
    if (quote == nullptr) return false;
    end = static_cast<size_t>(quote - p);
    if (end + 1 != n && p[end + 1] != separator) return false;  // a doubled quote, or bytes after the closing one
    after = end + 1;
  } else {
    const char* next = rtl::FindByte(p + begin, separator, n - begin);
    end = after = next != nullptr ? static_cast<size_t>(next - p) : n;
  }
  if (end == begin || id_end > kFieldLimit || end - begin > kFieldLimit) return false;
  // One look for a NUL byte over all the fields taken.
  size_t checked_end = end;
  if (original != nullptr) {
    if (!SplitUsualNextField(line, separator, end, quoted, *original, after)) return false;
    if (!original->empty()) checked_end = static_cast<size_t>(original->data() + original->size() - p);
  }
  // A later field that is quoted may be one not closed on the line.
  if (after != n && !RestClosesOnLine(p, after, n, separator)) return false;
  if (rtl::FindByte(p, '\0', checked_end) != nullptr) return false;
  identifier = line.substr(0, id_end);
  translation = line.substr(begin, end - begin);
  return true;
}
