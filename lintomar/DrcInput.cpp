#include "lintomar/DrcInput.h"

#include <string>

#include "lintomar/messages.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/messages.h"

void RefuseMarkedDrcText(rtl::LineReader& input, std::string_view drc_name) {
  std::string_view ahead;
  try {
    ahead = input.PeekLines();
  } catch (const rtl::EFileError&) {
    // A text that cannot be read fails where the run reads it, as ever.
    return;
  }
  if (ahead.substr(0, 3) != "\xEF\xBB\xBF") return;
  throw rtl::Exception(rtl::Format(rtl::LoadResString(SCannotRead), drc_name) + rtl::LoadResString(SDrcUtf8Mark));
}

void WarnAboutDrcText(bool string_table, std::string_view drc_name, rtl::LineWriter& out) {
  if (string_table) return;
  const std::string text = rtl::Format(rtl::LoadResString(SDrcTextOf), drc_name) + rtl::LoadResString(SNoStringTable);
  try {
    out.WriteLine(rtl::Format(rtl::LoadResString(SWarningFmt), text));
    out.Flush();
  } catch (const rtl::Exception&) {
    // Nowhere to warn: the run goes on as without the warning.
  }
}
