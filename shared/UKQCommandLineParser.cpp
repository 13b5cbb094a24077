#include "shared/UKQCommandLineParser.h"

#include <initializer_list>
#include <string>

#include "platform/locale_compare.h"
#include "platform/messages.h"

namespace {

// The unit's translatable text, the switch word "nosplash", fetched from the
// program's string table.
enum UKQCommandLineParserMessage : int {
#define MESSAGE(id, name, text) name = id,
#include "shared/UKQCommandLineParser_messages.def"
#undef MESSAGE
};

// Every byte from 1 to 32 separates parameters outside quotes.
bool IsBlank(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 1 && b <= 32;
}

bool IsParamChar(char c) { return static_cast<unsigned char>(c) > 32; }

// The text up to its first NUL byte, NUL-ended for NextParam.
std::string NulEnded(std::string_view cmdline) { return std::string(cmdline.substr(0, cmdline.find('\0'))); }

int CountParams(const char* text) {
  std::string param;
  const char* pos = NextParam(text, param);  // the program name
  int count = 0;
  for (;;) {
    pos = NextParam(pos, param);
    if (param.empty()) return count;
    ++count;
  }
}

}  // namespace

bool InteractiveLaunch = true;

// ---- Tokenizer ----------------------------------------------------------

const char* NextParam(const char* pos, std::string& param) {
  param.clear();
  for (;;) {
    while (IsBlank(*pos)) ++pos;
    if (pos[0] == '"' && pos[1] == '"') {
      pos += 2;  // an empty pair between parameters makes no parameter
      continue;
    }
    break;
  }
  while (IsParamChar(*pos)) {
    if (*pos == '"') {
      const char* start = ++pos;
      while (*pos != '\0' && *pos != '"') ++pos;
      param.append(start, pos);
      if (*pos == '"') ++pos;
    } else {
      const char* start = pos;
      while (IsParamChar(*pos) && *pos != '"') ++pos;
      param.append(start, pos);
    }
  }
  return pos;
}

std::string ParamStrOf(std::string_view cmdline, int index) {
  const std::string text = NulEnded(cmdline);
  std::string param;
  const char* pos = text.c_str();
  for (;;) {
    pos = NextParam(pos, param);
    if (index == 0 || param.empty()) return param;
    --index;
  }
}

int ParamCountOf(std::string_view cmdline) { return CountParams(NulEnded(cmdline).c_str()); }

// ---- Parser -------------------------------------------------------------

void TCommandLineParser::Parse(std::string_view cmdline) {
  const std::string text = NulEnded(cmdline);
  const int count = CountParams(text.c_str());
  // Walking the text once hands out the same parameters as ParamStrOf(i) for
  // i = 1..count, without rescanning from the start for each.
  std::string param;
  const char* pos = NextParam(text.c_str(), param);
  for (int i = 1; i <= count; ++i) {
    pos = NextParam(pos, param);
    // No code page has "-" or "/" as a lead byte, so a first byte that is
    // one of them is never the start of a double-byte character.
    const bool is_switch = !param.empty() && (param[0] == '-' || param[0] == '/');
    if (is_switch) param.erase(0, 1);
    HandleParam(param, is_switch, i == count);
  }
}

void TCommandLineParser::HandleParam(const std::string& param, bool is_switch, bool is_last) {
  if (is_switch) {
    HandleSwitch(param);
  } else {
    HandleName(param);
  }
  AfterParam(is_last);
}

void TCommandLineParser::HandleSwitch(const std::string& text) {
  auto is = [&](std::string_view word) { return rtl::AnsiCompareStr(text, word) == 0; };
  auto is_any_case = [&](std::string_view word) { return rtl::AnsiCompareText(text, word) == 0; };
  if (is("pt")) {
    LaunchMode = lmPrintTo;
  } else if (is("p")) {
    LaunchMode = lmPrint;
  } else if (is_any_case("unregister") || is_any_case("unregserver")) {
    LaunchMode = lmUnregister;
  } else if (is("dde")) {
    InteractiveLaunch = false;
    LaunchMode = lmDde;
  } else if (is_any_case("embedding")) {
    InteractiveLaunch = false;
    Embedding = true;
    ShowSplash = false;
  } else if (is_any_case("automation")) {
    InteractiveLaunch = false;
    Automation = true;
    ShowSplash = false;
  } else if (is_any_case(rtl::LoadResString(SNoSplash))) {
    ShowSplash = false;
  }
}

void TCommandLineParser::HandleName(const std::string& text) {
  if (DocumentName.empty()) {
    DocumentName = text;
  } else if (LaunchMode == lmPrintTo) {
    for (std::string* name : {&PrinterName, &DriverName, &PortName}) {
      if (name->empty()) {
        *name = text;
        return;
      }
    }
  }
}

void TCommandLineParser::AfterParam(bool is_last) {
  if (!is_last) return;
  if (LaunchMode == lmNoDocument && !DocumentName.empty()) LaunchMode = lmDefault;
  ShowSplash = ShowSplash && !Embedding && !Automation;
}
