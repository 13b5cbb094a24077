// POSIX: Windows paths looked up in a Wine prefix, and the code-page
// conversions Wine makes between ANSI texts and the host's names.
#include <dirent.h>
#include <iconv.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/cp1252.h"
#include "platform/dbcs.h"
#include "platform/exceptions.h"
#include "platform/windows_path.h"

namespace rtl {

namespace {

// A null result means no double-byte page is in force; both converters below then fall back to the
// Windows-1252 table, whatever the page number is.
const char* IconvName(int code_page) {
  switch (code_page) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    default: return nullptr;
  }
}

// One iconv conversion of a whole buffer; returns false when a unit cannot
// be converted or the converter is unavailable.
bool Iconv(const char* to, const char* from, const std::string& in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Four output bytes for each input byte cover the widest growth used here, one ANSI byte
  // becoming one UTF-32 unit. If the room ran out, iconv would report an error and the result
  // would be false.
  out.assign(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  const size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  // Input that is invalid or ends inside a character fails here. out then still has its padded
  // size, so callers must use it only after true.
  if (rc == static_cast<size_t>(-1) || src_left != 0) return false;
  out.resize(out.size() - dst_left);
  return true;
}

// The bytes go lowest first whatever the host's byte order, to match the "UTF-32LE" given to
// iconv: U+3042 becomes 42 30 00 00.
std::string Utf32Le(char32_t c) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((c >> (8 * i)) & 0xFF);
  return s;
}

// Letter case folded the way a case-insensitive name comparison needs it:
// ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic.
char32_t FoldCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  // 0xD7 is the multiplication sign; adding 0x20 would make it equal to the division sign, 0xF7.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  // In these ranges capitals are even and their small letters follow them, so setting the low bit
  // folds both to the small one: 0x100 and 0x101 give 0x101.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
  // Here the parity is reversed: capitals are odd, so 0x139 becomes 0x13A and an even value stays.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

// UTF-8 decoded leniently: a byte that starts no valid sequence stands for itself.
std::u32string DecodeUtf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length; 0 marks a byte that cannot start a sequence,
    // such as a lone continuation byte.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      ok = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    if (!ok) {
      // Only one byte is consumed, so decoding resumes at the very next one. A lone E9 at the end
      // of a name becomes U+00E9 and so matches a properly encoded "é".
      out.push_back(b);
      ++i;
      continue;
    }
    out.push_back(c);
    i += len;
  }
  return out;
}

// Characters are compared one to one, so an accented letter stored as a single character does not
// match the same letter stored as a base plus a combining accent.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  const std::u32string ua = DecodeUtf8(a), ub = DecodeUtf8(b);
  if (ua.size() != ub.size()) return false;
  for (size_t i = 0; i < ua.size(); ++i) {
    if (FoldCase(ua[i]) != FoldCase(ub[i])) return false;
  }
  return true;
}

// lstat does not follow links, so a link whose target is missing still counts as existing.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Resolves every link, which lets DriveOfCwd compare folders as plain text. The result is empty
// when the path cannot be resolved.
std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return std::string();
  return buffer;
}

// The name in folder that equals name: the exact one, else the first (in
// byte order) that differs only in letter case; empty when none does.
std::string FindName(const std::string& folder, const std::string& name) {
  if (Exists(folder + "/" + name)) return name;
  DIR* dir = ::opendir(folder.c_str());
  // A missing or unreadable folder gives the same empty result as a folder without a match, and
  // ToFilePath then keeps the name as spelled.
  if (dir == nullptr) return std::string();
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string candidate = entry->d_name;
    if (SameNameIgnoringCase(candidate, name)) matches.push_back(candidate);
  }
  ::closedir(dir);
  if (matches.empty()) return std::string();
  // readdir promises no order, so taking the smallest name makes the choice repeatable: "BORLAND"
  // comes before "Borland".
  return *std::min_element(matches.begin(), matches.end());
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct CwdDrive {
  char letter = 0;        // 0: the current directory lies on no drive
  std::string below;      // the current directory below the drive's top, "/" between names
};

// Goes through all the drive links and keeps the one with the longest target that holds the
// current directory. With c: on drive_c and d: on drive_c/proj, a directory in proj belongs to d:.
CwdDrive DriveOfCwd(const std::string& prefix, const std::string& cwd) {
  CwdDrive best;
  size_t best_len = 0;
  const std::string dosdevices = prefix + "/dosdevices";
  const std::string real_cwd = RealPath(cwd);
  DIR* dir = prefix.empty() || real_cwd.empty() ? nullptr : ::opendir(dosdevices.c_str());
  if (dir != nullptr) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      // Only a letter and a colon name a drive; other entries, such as "com1", are skipped.
      if (name.size() != 2 || name[1] != ':' || !IsLetter(name[0])) continue;
      const std::string target = RealPath(dosdevices + "/" + name);
      if (target.empty()) continue;
      // The character after the shared beginning must be a slash, otherwise a drive on /x/proj
      // would seem to hold /x/projects. The root is tested apart because its target already ends
      // in that slash.
      const bool holds = target == "/" || real_cwd == target ||
                         (real_cwd.size() > target.size() && real_cwd.compare(0, target.size(), target) == 0 &&
                          real_cwd[target.size()] == '/');
      if (!holds || (best.letter != 0 && target.size() <= best_len)) continue;
      best.letter = LowerLetter(name[0]);
      best_len = target.size();
      // Skips the target and the slash after it. When the directory is the drive's top itself
      // there is no such slash, and min keeps substr from throwing and yields an empty string.
      best.below = target == "/" ? real_cwd.substr(1) : real_cwd.substr(std::min(real_cwd.size(), target.size() + 1));
    }
    ::closedir(dir);
  }
  return best;
}

}  // namespace

std::string UnicodeToAnsi(std::u32string_view text) {
  const int code_page = AnsiCodePage();
  const char* dbcs = IconvName(code_page);
  std::string out;
  for (const char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (dbcs != nullptr) {
      std::string bytes;
      // Each character is converted on its own, so one without a mapping costs a single "?" and
      // its neighbours survive.
      out += Iconv(dbcs, "UTF-32LE", Utf32Le(c), bytes) && !bytes.empty() ? bytes : std::string("?");
      continue;
    }
    // From 0xA0 to 0xFF, Windows-1252 bytes equal the Unicode values.
    if (c >= 0xA0 && c <= 0xFF) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    const char16_t* hit = std::find(std::begin(kCp1252High), std::end(kCp1252High), c);
    // The position in the table gives the byte: the euro sign is at index 0 and becomes 0x80.
    out.push_back(hit != std::end(kCp1252High) ? static_cast<char>(0x80 + (hit - kCp1252High)) : '?');
  }
  return out;
}

std::u32string AnsiToUnicode(std::string_view ansi) {
  const char* dbcs = IconvName(AnsiCodePage());
  std::u32string out;
  for (size_t i = 0; i < ansi.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(ansi[i]);
    if (b < 0x80) {
      out.push_back(b);
    } else if (dbcs != nullptr) {
      // A lead byte takes the next byte with it. At the end of the text it stands alone, fails to
      // convert and becomes "?".
      const size_t len = IsDBCSLeadByte(b) && i + 1 < ansi.size() ? 2 : 1;
      std::string units;
      // Four bytes are exactly one character; any other amount is treated as unmapped.
      if (Iconv("UTF-32LE", dbcs, std::string(ansi.substr(i, len)), units) && units.size() == 4) {
        char32_t c = 0;
        for (int k = 3; k >= 0; --k) c = (c << 8) | static_cast<unsigned char>(units[k]);
        out.push_back(c);
      } else {
        out.push_back(U'?');
      }
      // The loop's own ++i steps over the first byte, so only a trail byte is added here.
      i += len - 1;
    } else {
      out.push_back(Cp1252ToUnicode(b));
    }
  }
  return out;
}

std::string Utf8FromUnicode(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    // These values have no valid UTF-8 form, so they are replaced before the length is chosen.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // The leading byte holds the top four bits and the next two hold six each: U+3042 becomes E3
      // 81 82.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string WinePrefixFolder() {
  const char* prefix = std::getenv("WINEPREFIX");
  // A variable that is set but empty counts as unset.
  if (prefix != nullptr && *prefix != '\0') return prefix;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/.wine";
  return std::string();
}

std::string WinePathMapper::ToFilePath(const std::string& windows_path) const {
  // It always throws, so the code after a call to it needs no return or fallback value.
  auto fail = [&](const std::string& why) -> std::string {
    throw Exception("Cannot find \"" + windows_path + "\": " + why);
  };
  // letter must be lower case, since the drive link is looked up by its exact name; the message
  // turns it back into a capital.
  auto drive_top = [&](char letter) {
    const std::string top = prefix_ + "/dosdevices/" + letter + ":";
    if (prefix_.empty()) fail("there is no Wine prefix");
    if (!Exists(top)) {
      fail(std::string("drive ") + static_cast<char>(letter - 'a' + 'A') + ": is not defined in the Wine prefix \"" +
           prefix_ + "\"");
    }
    return top;
  };

  std::string base;          // host folder the names below start from
  bool at_drive_top = false; // ".." at base stays at base
  size_t rest = 0;           // where the names of windows_path begin
  if (windows_path.size() >= 2 && IsLetter(windows_path[0]) && windows_path[1] == ':') {
    const char letter = LowerLetter(windows_path[0]);
    base = drive_top(letter);
    at_drive_top = true;
    rest = 2;
    if (rest == windows_path.size() || !IsSeparator(windows_path[rest])) {
      // "X:name": from the current directory when it lies on drive X.
      const CwdDrive cwd = DriveOfCwd(prefix_, cwd_);
      // With the current directory in "Program Files" on c:, "C:borland" starts at
      // dosdevices/c:/Program Files. An empty below means the directory is the top itself, where
      // base already stands.
      if (cwd.letter == letter && !cwd.below.empty()) {
        base += "/" + cwd.below;
        at_drive_top = false;
      }
    }
  } else if (!windows_path.empty() && IsSeparator(windows_path[0])) {
    const CwdDrive cwd = DriveOfCwd(prefix_, cwd_);
    if (cwd.letter != 0) {
      base = drive_top(cwd.letter);
    } else if (!prefix_.empty() && Exists(prefix_ + "/dosdevices/z:")) {
      base = prefix_ + "/dosdevices/z:";
    } else {
      fail("the current directory lies on no drive of the Wine prefix \"" + prefix_ + "\"");
    }
    at_drive_top = true;
  } else {
    base = cwd_;
  }

  // The names, with "." and empty ones dropped and ".." taken back.
  std::vector<std::string> names;
  for (size_t i = rest; i <= windows_path.size();) {
    size_t end = i;
    while (end < windows_path.size() && !IsSeparator(windows_path[end])) ++end;
    const std::string name = windows_path.substr(i, end - i);
    if (name == "..") {
      // A ".." kept earlier stands for a folder above base and cannot be cancelled, so "..\..\Sub"
      // keeps both. At a drive's top a ".." with no name before it is dropped.
      if (!names.empty() && names.back() != "..") {
        names.pop_back();
      } else if (!at_drive_top) {
        names.push_back(name);
      }
    } else if (!name.empty() && name != ".") {
      names.push_back(Utf8FromUnicode(AnsiToUnicode(name)));
    }
    i = end + 1;
  }

  // Below a name that is not found nothing is found either: it keeps its
  // spelling, and so do the names after it.
  std::string path = base;
  for (const std::string& name : names) {
    // The lookup uses the path built so far, already in the host's spelling, so each level is
    // searched in the folder really found. A ".." is left for the host to resolve.
    std::string found = name != ".." ? FindName(path, name) : name;
    if (found.empty()) found = name;
    path += "/" + found;
  }
  return path;
}

const PathMapper& SystemPathMapper() {
  class EnvironmentPathMapper : public PathMapper {
   public:
    std::string ToFilePath(const std::string& windows_path) const override {
      char buffer[PATH_MAX];
      const std::string cwd = ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : ".";
      return WinePathMapper(WinePrefixFolder(), cwd).ToFilePath(windows_path);
    }
  };
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid; it holds no state of its own.
  static const EnvironmentPathMapper mapper;
  return mapper;
}

}  // namespace rtl
