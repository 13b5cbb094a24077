/*
 * Looks up a message text by identifier, first among the overrides shared by the whole process,
 * then through the platform's FetchMessage, whose false result leaves the returned text empty.
 */
#include "platform/messages.h"

#include <map>

namespace rtl {

namespace {
std::map<int, std::string>& Overrides() {
  static std::map<int, std::string> overrides;
  return overrides;
}
}  // namespace

std::string LoadResString(int id) {
  auto& overrides = Overrides();
  if (!overrides.empty()) {
    auto it = overrides.find(id);
    if (it != overrides.end()) return it->second;
  }
  std::string text;
  FetchMessage(id, text);
  return text;
}

void OverrideMessage(int id, std::string text) { Overrides()[id] = std::move(text); }
void ClearMessageOverrides() { Overrides().clear(); }

}  // namespace rtl
