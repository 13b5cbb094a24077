// The end of a text file's text. Older editors end a file with Ctrl+Z
// (0x1A): a Ctrl+Z that is the file's last byte, or that only a line end
// ("\n" or "\r\n") follows, ends the text, and it and that line end are not
// read. A Ctrl+Z anywhere else is an ordinary byte.
#pragma once

#include <memory>
#include <string_view>

#include "platform/file.h"

namespace rtl {

// bytes, the whole content of a file, without a final Ctrl+Z and its line end.
std::string_view TextOfBytes(std::string_view bytes);

// A File that reads file's bytes up to the end of its text: a final Ctrl+Z
// is held back until the bytes after it show it is the last, then dropped.
std::unique_ptr<File> ReadToTextEnd(std::unique_ptr<File> file);

}  // namespace rtl
