// The message catalogue: a program's user-visible texts, fetched by their
// identifier at the moment they are used. The Windows build keeps them in the
// executable's string table; the POSIX build compiles the same texts, from
// the same definition file, into a table.
#pragma once

#include <cstddef>
#include <string>

namespace rtl {

// The text of message id; an unknown identifier gives the empty text.
std::string LoadResString(int id);

// For unit tests: replaces the text of message id (as a translated string
// table would) until ClearMessageOverrides().
void OverrideMessage(int id, std::string text);
void ClearMessageOverrides();

// The POSIX build's table, defined by the program from its definition file.
struct MessageEntry {
  int id;
  const char* text;
};
extern const MessageEntry kMessageTable[];
extern const size_t kMessageTableSize;

// The platform's fetch from the program's string table; false when absent.
bool FetchMessage(int id, std::string& text);

}  // namespace rtl
