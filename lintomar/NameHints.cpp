/*
 * Compares the end of a file name with an extension and, on a match, writes one warning line to
 * the caller's writer; callers get no result back.
 */
#include "lintomar/NameHints.h"

#include <string_view>

#include "lintomar/Failures.h"
#include "lintomar/messages.h"
#include "platform/format.h"
#include "platform/messages.h"

namespace {

// The ending must be given in lower case, because only the name's letters are folded: "DE.CSV"
// matches ".csv", but an ending ".CSV" would match nothing.
bool EndsInIgnoringAsciiCase(const std::string& name, std::string_view ending) {
  // Without this, the unsigned subtraction below would wrap around for a name shorter than the
  // ending.
  if (name.size() < ending.size()) return false;
  const std::string_view tail = std::string_view(name).substr(name.size() - ending.size());
  for (size_t i = 0; i < ending.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[i]) return false;
  }
  return true;
}

void Warn(const std::string& file_name, LintomarMessage id, rtl::LineWriter& out) {
  try {
    out.WriteLine(rtl::Format(rtl::LoadResString(SWarningFmt), QuotedFileName(file_name) + rtl::LoadResString(id)));
    out.Flush();
  } catch (const rtl::Exception&) {
    // Nowhere to warn: the run goes on as without the warning.
  }
}

}  // namespace

void WarnAboutDrcFileName(const std::string& drc_file, rtl::LineWriter& out) {
  if (EndsInIgnoringAsciiCase(drc_file, ".csv")) Warn(drc_file, SDrcNameEndsInCsv, out);
}

void WarnAboutCsvFileName(const std::string& csv_file, rtl::LineWriter& out) {
  if (EndsInIgnoringAsciiCase(csv_file, ".drc")) Warn(csv_file, SCsvNameEndsInDrc, out);
}
