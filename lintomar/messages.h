// Identifiers of the merge tool's messages (texts in messages.def).
#pragma once

enum LintomarMessage : int {
#define MESSAGE(id, name, text) name = id,
#include "lintomar/messages.def"
#undef MESSAGE
};
