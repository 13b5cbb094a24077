// Windows paths (as a tool forms them from what the registry holds) turned
// into the paths the file layer opens. On Windows a path is used as it is; on
// POSIX it is looked up in a Wine prefix the way Wine looks it up.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

class PathMapper {
 public:
  virtual ~PathMapper() = default;
  // The file-layer path for windows_path; throws Exception when the path
  // leads nowhere (no such drive).
  virtual std::string ToFilePath(const std::string& windows_path) const = 0;
};

// The system's mapping: Windows keeps the path; POSIX maps it into the Wine
// prefix of the environment ($WINEPREFIX, else $HOME/.wine) from the current
// directory, both taken at each call.
const PathMapper& SystemPathMapper();

// Double for unit tests on real folders: every "\" becomes "/", nothing else
// changes.
class SlashPathMapper : public PathMapper {
 public:
  std::string ToFilePath(const std::string& windows_path) const override;
};

#ifndef _WIN32

// The Wine prefix folder of the environment: $WINEPREFIX, else $HOME/.wine;
// empty when neither is set.
std::string WinePrefixFolder();

// Maps as Wine does, in prefix (a host folder holding dosdevices/) with cwd
// as the current directory:
// - "X:\a\b" starts at <prefix>/dosdevices/x: ("X:a" at cwd when cwd lies on
//   that drive, else at the drive's top);
// - "\a\b" starts at the top of the drive whose dosdevices target holds cwd,
//   else of z:;
// - any other path starts at cwd.
// Each name is found ignoring letter case (an exact match first); a name that
// does not exist keeps its spelling, as do the names after it. Empty names
// and "." are skipped, ".." goes up (never above a drive's top). Names are
// turned from the ANSI code page into the host's UTF-8 on the way.
class WinePathMapper : public PathMapper {
 public:
  WinePathMapper(std::string prefix, std::string cwd) : prefix_(std::move(prefix)), cwd_(std::move(cwd)) {}
  std::string ToFilePath(const std::string& windows_path) const override;

 private:
  std::string prefix_;
  std::string cwd_;
};

// The code-page conversions Wine makes between a tool's ANSI texts and
// Unicode: the ANSI code page in force (see dbcs.h). Characters without a
// mapping become "?".
std::string UnicodeToAnsi(std::u32string_view text);
std::u32string AnsiToUnicode(std::string_view ansi);
std::string Utf8FromUnicode(std::u32string_view text);

#endif

}  // namespace rtl
