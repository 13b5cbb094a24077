// POSIX: HKEY_LOCAL_MACHINE of a Wine prefix, read from its system.reg.
//
// The file holds one section per key: a header "[Key\\Path] timestamp"
// (backslashes doubled, as in every quoted text of the file), then one line
// per value: "Name"="text", "Name"=str(2):"text", "Name"=dword:..., "Name"=hex...
// (@ names the default value). Texts escape \\ \" \n \r \t \0 and \xHHHH
// (one UTF-16 unit). A line "#arch=win64" marks a 64-bit prefix, whose 32-bit
// view finds Software\X under Software\Wow6432Node\X.
#include <string>
#include <string_view>
#include <vector>

#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/registry_wine.h"
#include "platform/windows_path.h"

namespace rtl {

namespace {

char32_t FoldAscii(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; }

bool SameIgnoringCase(std::u32string_view a, std::u32string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// The value of a hexadecimal digit, or -1 for any other character, which is what ends a \x escape.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads an escaped text from line at pos up to the unescaped terminator;
// pos ends after the terminator. False when the terminator is missing.
bool ParseEscaped(std::string_view line, size_t& pos, char terminator, std::u32string& text) {
  // Collected as UTF-16 units first, because the two halves of a surrogate pair arrive as two
  // separate \x escapes and can only be joined afterwards.
  std::u16string units;
  while (pos < line.size() && line[pos] != terminator) {
    char c = line[pos++];
    // A backslash that is the last character of the line has nothing to escape and is kept as
    // itself.
    if (c != '\\' || pos == line.size()) {
      units.push_back(static_cast<unsigned char>(c));
      continue;
    }
    c = line[pos++];
    switch (c) {
      case 'a': units.push_back(u'\a'); break;
      case 'b': units.push_back(u'\b'); break;
      case 'e': units.push_back(0x1B); break;
      case 'f': units.push_back(u'\f'); break;
      case 'n': units.push_back(u'\n'); break;
      case 'r': units.push_back(u'\r'); break;
      case 't': units.push_back(u'\t'); break;
      case 'v': units.push_back(u'\v'); break;
      case 'x': {
        unsigned unit = 0;
        int digits = 0;
        // Four digits at most: \x0041BC is the unit 0x0041 followed by the plain letters B and C.
        for (; digits < 4 && pos < line.size() && HexDigit(line[pos]) >= 0; ++digits) {
          unit = unit * 16 + static_cast<unsigned>(HexDigit(line[pos++]));
        }
        // Without a digit the escape stands for the letter x, and the character after it is read
        // normally.
        units.push_back(digits > 0 ? static_cast<char16_t>(unit) : u'x');
        break;
      }
      default:
        if (c >= '0' && c <= '7') {
          unsigned unit = static_cast<unsigned>(c - '0');
          // Up to three octal digits counting the first, so \0 alone is a NUL and \101 is 1*64 +
          // 0*8 + 1 = 65, the letter A.
          for (int digits = 1; digits < 3 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7'; ++digits) {
            unit = unit * 8 + static_cast<unsigned>(line[pos++] - '0');
          }
          units.push_back(static_cast<char16_t>(unit));
        } else {
          // Any other escaped character stands for itself. This covers the backslash, the quote
          // and the closing bracket, which therefore do not end the text.
          units.push_back(static_cast<unsigned char>(c));
        }
    }
  }
  // Returns before text is touched, so the caller's string keeps its old value on failure.
  if (pos == line.size()) return false;
  ++pos;  // the terminator
  text.clear();
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    // Joins a high and a low surrogate: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    // A surrogate without its partner is passed on unchanged.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      text.push_back(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      text.push_back(u);
    }
  }
  return true;
}

// The lines are views into content, which must outlive them. A final newline adds no empty line
// after it.
std::vector<std::string_view> SplitLines(std::string_view content) {
  std::vector<std::string_view> lines;
  std::string_view rest(content);
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return lines;
}

// Turns an open or read failure into false; content may then hold only part of the file.
bool ReadWholeFile(const std::string& path, std::string& content) {
  try {
    auto file = OpenFileRead(path);
    char buffer[65536];
    content.clear();
    while (const size_t n = file->Read(buffer, sizeof buffer)) content.append(buffer, n);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// The key as a 32-bit program sees it: in a 64-bit prefix, Software\X is
// Software\Wow6432Node\X.
std::u32string ThirtyTwoBitView(const std::string& key, bool win64) {
  std::u32string path = AnsiToUnicode(key);
  while (!path.empty() && path.front() == U'\\') path.erase(0, 1);
  const std::u32string software = U"Software";
  // The name must end right after "Software" or go on with a backslash, so SoftwareX\Y is left
  // alone.
  if (win64 && path.size() >= software.size() &&
      SameIgnoringCase(std::u32string_view(path).substr(0, software.size()), software) &&
      (path.size() == software.size() || path[software.size()] == U'\\')) {
    path.insert(software.size(), U"\\Wow6432Node");
  }
  return path;
}

// OpenKey reads the file afresh and keeps copies of the key's value lines; ReadString works on
// those copies, so later changes to the file show only after another OpenKey.
class WineRegistry : public Registry {
 public:
  explicit WineRegistry(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetRootKey(RegistryRoot root) override {
    root_ = root;
    // The values belong to a key under the previous root, so they are dropped with it.
    CloseKey();
  }

  bool OpenKey(const std::string& key) override {
    // Done before any check can fail, so that no values of the previous key remain readable after
    // a failed open.
    CloseKey();
    if (root_ != RegistryRoot::LocalMachine || prefix_.empty()) return false;
    std::string content;
    if (!ReadWholeFile(prefix_ + "/system.reg", content)) return false;
    return wine_registry::FindKey(content, key, values_);
  }

  std::string ReadString(const std::string& name) override {
    return wine_registry::ReadValue(values_, name, prefix_ + "/system.reg");
  }

 private:
  void CloseKey() { values_.clear(); }

  std::string prefix_;
  RegistryRoot root_ = RegistryRoot::LocalMachine;
  std::vector<std::string> values_;  // the value lines of the open key
};

}  // namespace

namespace wine_registry {

// Goes over the lines twice: the architecture must be known before the key can be turned into the
// name to look for. The values are copied out, since content may go away after the call.
bool FindKey(std::string_view content, const std::string& key, std::vector<std::string>& values) {
  values.clear();
  const std::vector<std::string_view> lines = SplitLines(content);

  bool win64 = false;
  for (std::string_view line : lines) {
    if (line == "#arch=win64") win64 = true;
    // The architecture line counts only ahead of the first section.
    if (!line.empty() && line[0] == '[') break;
  }
  const std::u32string target = ThirtyTwoBitView(key, win64);

  // The key exists when a section names it or a key below it.
  bool found = false;
  // True only between the header of the wanted key and the next header. If the same key has a
  // second section, its values are added to those of the first.
  bool in_key = false;
  for (std::string_view line : lines) {
    if (!line.empty() && line[0] == '[') {
      size_t pos = 1;
      std::u32string name;
      in_key = false;
      if (!ParseEscaped(line, pos, ']', name)) continue;
      if (SameIgnoringCase(name, target)) {
        found = in_key = true;
      } else if (name.size() > target.size() && name[target.size()] == U'\\' &&
                 SameIgnoringCase(std::u32string_view(name).substr(0, target.size()), target)) {
        // A key below the wanted one proves that it exists but gives it no values:
        // Software\Borland\Delphi makes Software\Borland openable and empty.
        found = true;
      }
    } else if (in_key && !line.empty() && (line[0] == '"' || line[0] == '@')) {
      // Lines starting otherwise, such as "#time=" or the indented continuation of a hex value,
      // are left out.
      values.emplace_back(line);
    }
  }
  return found;
}

// Parses the stored lines at each call; the first usable entry with the name decides. Relies on
// FindKey storing no empty line, as it looks at line[0] unchecked.
std::string ReadValue(const std::vector<std::string>& values, const std::string& name, const std::string& file_name) {
  const std::u32string wanted = AnsiToUnicode(name);
  for (const std::string& line : values) {
    // Skips the opening quote or the @; for @ this is already the place of the equals sign.
    size_t pos = 1;
    std::u32string value_name;
    if (line[0] == '@') {
      if (!wanted.empty()) continue;
    } else if (!ParseEscaped(line, pos, '"', value_name) || !SameIgnoringCase(value_name, wanted)) {
      continue;
    }
    // An entry without an equals sign is passed over, so its value counts as missing rather than
    // as an error.
    if (pos >= line.size() || line[pos] != '=') continue;
    std::string_view data = std::string_view(line).substr(pos + 1);
    // These two kinds are read like a plain quoted text. Others, such as str(7): or dword:, keep
    // their prefix and fail the quote check below.
    for (std::string_view kind : {"str(1):", "str(2):"}) {
      if (data.substr(0, kind.size()) == kind) data.remove_prefix(kind.size());
    }
    if (data.empty() || data[0] != '"') {
      throw Exception("Registry value \"" + name + "\" does not hold text");
    }
    size_t text_pos = 1;
    std::u32string text;
    if (!ParseEscaped(data, text_pos, '"', text)) {
      throw Exception("Registry value \"" + name + "\" cannot be read: its entry in \"" + file_name +
                      "\" is malformed");
    }
    // Cut at the first NUL before the conversion; without one, npos takes the whole text.
    return UnicodeToAnsi(std::u32string_view(text).substr(0, text.find(U'\0')));
  }
  return std::string();
}

}  // namespace wine_registry

// The prefix is looked up at each call. If it is empty, the registry is still created, but its
// OpenKey gives false.
std::unique_ptr<Registry> CreateRegistry() { return CreateWineRegistry(WinePrefixFolder()); }

std::unique_ptr<Registry> CreateWineRegistry(const std::string& prefix) {
  return std::make_unique<WineRegistry>(prefix);
}

}  // namespace rtl
