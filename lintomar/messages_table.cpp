// POSIX: the catalogue compiled into a table.
#include <iterator>

#include "platform/messages.h"

namespace rtl {

const MessageEntry kMessageTable[] = {
#define MESSAGE(id, name, text) {id, text},
#include "shared/UKQCommandLineParser_messages.def"
#include "lintomar/messages.def"
#undef MESSAGE
};
const size_t kMessageTableSize = std::size(kMessageTable);

}  // namespace rtl
