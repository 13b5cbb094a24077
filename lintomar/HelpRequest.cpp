/*
 * Looks through a command line for a request for help, stopping at the first parameter that is
 * one.
 */
#include "lintomar/HelpRequest.h"

#include "platform/locale_compare.h"
#include "shared/UKQCommandLineParser.h"

bool IsHelpRequest(const std::string& param) {
  std::string_view word = param;
  // Settled here for two dashes: "--h" and "--?" do not count, only the whole word does.
  if (word.substr(0, 2) == "--") return rtl::AnsiCompareText(word.substr(2), "help") == 0;
  if (!word.empty() && (word[0] == '/' || word[0] == '-')) word.remove_prefix(1);
  return word == "?" || rtl::AnsiCompareText(word, "h") == 0 || rtl::AnsiCompareText(word, "help") == 0;
}

bool AsksForHelp(std::string_view cmdline) {
  const int count = ParamCountOf(cmdline);
  for (int i = 1; i <= count; ++i)
    if (IsHelpRequest(ParamStrOf(cmdline, i))) return true;
  return false;
}
