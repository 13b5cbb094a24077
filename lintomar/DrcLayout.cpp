#include "lintomar/DrcLayout.h"

#include "lintomar/ULintomar.h"

bool IsDefineLine(std::string_view line) { return line.substr(0, 7) == "#define"; }

bool IsBlankLine(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

bool IsEndLine(std::string_view line) {
  if (line.size() < 3) return false;
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  return upper(line[0]) == 'E' && upper(line[1]) == 'N' && upper(line[2]) == 'D';
}

// No trail byte of the double-byte code pages is below 0x40, so "*/" never
// stands inside a double-byte character and a byte search is enough.
bool HoldsCommentEnd(std::string_view line) { return line.find("*/") != std::string_view::npos; }

bool IsStringTableLine(std::string_view line) {
  constexpr std::string_view kWord = "STRINGTABLE";
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos || line.size() - start < kWord.size()) return false;
  for (size_t i = 0; i < kWord.size(); ++i) {
    const char c = line[start + i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != kWord[i]) return false;
  }
  return true;
}

namespace {

// The comment a line opens whose first byte after tabs and spaces is at
// start.
TCommentStart CommentAt(std::string_view line, size_t start) {
  if (line.size() < start + 2 || line[start] != '/') return csNone;
  if (line[start + 1] == '/') return csClosed;
  if (line[start + 1] != '*') return csNone;
  return HoldsCommentEnd(line.substr(start + 2)) ? csClosed : csOpen;
}

}  // namespace

TCommentStart CommentStart(std::string_view line) {
  const size_t start = line.find_first_not_of(" \t");
  return start == std::string_view::npos ? csNone : CommentAt(line, start);
}

TBodyKind TDrcBody::Classify(std::string_view line, std::string_view& identifier) {
  if (in_comment_) {
    if (HoldsCommentEnd(line)) in_comment_ = false;
    return bkComment;
  }
  if (IsEndLine(line)) return bkEnd;
  identifier = FindIdentifier(line, *leads_);
  if (identifier.empty()) return bkBlank;
  // The identifier starts at the first byte after tabs and spaces, and
  // neither "/" nor "*" ends it or leads a double-byte character.
  if (identifier[0] == '/') {
    switch (CommentAt(line, static_cast<size_t>(identifier.data() - line.data()))) {
      case csOpen:
        in_comment_ = true;
        return bkComment;
      case csClosed:
        return bkComment;
      case csNone:
        break;
    }
  }
  return bkEntry;
}
