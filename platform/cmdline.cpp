/*
 * Builds the command line in one pass, filtering and quoting each argument as it is appended.
 */
#include "platform/cmdline.h"

namespace rtl {

std::string JoinCommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg;
    bool blank = false;
    for (const char c : args[i]) {
      if (c == '"') continue;
      const auto u = static_cast<unsigned char>(c);
      if (u >= 1 && u <= 32) blank = true;
      arg.push_back(c);
    }
    // Tested after the double quotes are dropped, so an argument made only of them adds no
    // separator either.
    if (arg.empty()) continue;
    if (!line.empty()) line.push_back(' ');
    if (blank) {
      line.push_back('"');
      line.append(arg);
      line.push_back('"');
    } else {
      line.append(arg);
    }
  }
  return line;
}

}  // namespace rtl
