// What the user sees of the standard streams when they are a console
// (Windows) or a terminal (POSIX). The tools write bytes of the ANSI code
// page; a console that shows other characters (Windows: its OEM code page;
// POSIX: a UTF-8 terminal) would show an "ä" as another letter. So text
// written to such a console is converted into its characters, while a stream
// that is a file or a pipe gets the bytes as they are.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace rtl {

enum class StdStream { kInput, kOutput, kError };

// The console behind one standard stream, as the platform sees it; an
// interface, so that the choices below are tested without a console.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // Whether the stream is a console (Windows: a handle GetConsoleMode takes)
  // or a terminal (POSIX: isatty). Files and pipes are not.
  virtual bool IsConsole() = 0;
  // The charset the console shows: on POSIX the locale's (the codeset of
  // LC_CTYPE as the environment sets it), on Windows "UTF-16LE", the
  // characters of WriteConsoleW.
  virtual std::string Charset() = 0;
  // Writes text that ConsoleText converted for the console; throws
  // EFileError as a failed write does.
  virtual void WriteConverted(std::string_view converted) = 0;
};

// The device of a standard stream.
std::unique_ptr<ConsoleDevice> StdConsoleDevice(StdStream stream);

// Whether text of code_page must be converted to show on a console of
// charset. Not when the charset is the code page's own (CP1252,
// WINDOWS-1252, ...), nor when it is ASCII: the C locale's charset says
// nothing of the terminal, and its bytes are shown as they are.
bool ConsoleNeedsConversion(std::string_view charset, int code_page);

// The bytes that show text (bytes of code_page) on a console of charset. On
// POSIX, iconv from "CP<code_page>" into charset; a byte that does not
// convert (one the code page leaves undefined, a double-byte character cut
// off, a character the charset lacks) shows as the charset's replacement
// character (U+FFFD, or "?" where the charset has none), and the rest goes
// on. On Windows, charset is "UTF-16LE": MultiByteToWideChar, whose default
// character stands for a byte without one.
std::string ConsoleText(std::string_view text, int code_page, const std::string& charset);

// A File that writes to raw, or through device when that is a console whose
// charset needs conversion (asked once, here). Reads go to raw.
std::unique_ptr<File> MakeConsoleFile(std::unique_ptr<File> raw, std::unique_ptr<ConsoleDevice> device, int code_page);

// Standard output or standard error as its writer writes to it: StdOutFile()
// or StdErrFile() behind MakeConsoleFile, for the ANSI code page in force.
std::unique_ptr<File> StdDisplayFile(StdStream stream);

// How the user ends typed input on this platform's console.
enum class EndOfInputKeys { kCtrlD, kCtrlZEnter };
EndOfInputKeys ConsoleEndOfInputKeys();

}  // namespace rtl
