// POSIX: the texts are compiled into the program as a table.
#include "platform/messages.h"

namespace rtl {

bool FetchMessage(int id, std::string& text) {
  for (size_t i = 0; i < kMessageTableSize; ++i) {
    if (kMessageTable[i].id == id) {
      text = kMessageTable[i].text;
      return true;
    }
  }
  return false;
}

}  // namespace rtl
