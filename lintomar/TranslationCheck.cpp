#include "lintomar/TranslationCheck.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "lintomar/messages.h"
#include "platform/byte_search.h"
#include "platform/format.h"
#include "platform/messages.h"

namespace {

// The bytes of the character at i: two for a lead byte. A lead byte that is
// the text's last byte so reaches one past its end, where every scan here
// stops and every piece taken is cut.
size_t CharSize(std::string_view text, size_t i, const rtl::LeadByteTable& lead) {
  return lead.lead[static_cast<uint8_t>(text[i])] ? 2 : 1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a byte occurs in text at all. A text without the bytes that a
// check looks at passes it, whatever the code page: most texts are passed so,
// at the speed of a byte search.
bool Holds(std::string_view text, char c) { return rtl::FindByte(text.data(), c, text.size()) != nullptr; }

// ---- The string literal ----------------------------------------------------

// A byte below 0x20 other than the tab: a line break, NUL or Ctrl+Z in an
// entry line breaks the resource script wherever it stands, also as the
// second byte of a double-byte character.
bool IsControlByte(char c) { return static_cast<uint8_t>(c) < 0x20 && c != '\t'; }

bool HoldsControlByte(std::string_view text) {
  // A machine word at a time: (w - 0x20 in each byte) & ~w sets a byte's
  // high bit when any byte is below 0x20; only then are the bytes looked at
  // one by one (a tab is no control byte here).
  using Word = size_t;
  constexpr Word kOnes = ~Word{0} / 0xFF, kHigh = kOnes * 0x80;
  const size_t n = text.size();
  size_t i = 0;
  for (; i + sizeof(Word) <= n; i += sizeof(Word)) {
    Word w;
    std::memcpy(&w, text.data() + i, sizeof(Word));
    if (((w - kOnes * 0x20) & ~w & kHigh) != 0) break;
  }
  for (; i < n; ++i)
    if (IsControlByte(text[i])) return true;
  return false;
}

// Whether the last byte may be a lead byte without a second one: only a
// text whose last byte has a lead byte's value needs the scan to tell.
bool MayEndInLeadByte(std::string_view text, const rtl::LeadByteTable& lead) {
  return lead.any && !text.empty() && lead.lead[static_cast<uint8_t>(text.back())];
}

TCheckOutcome CheckLiteral(std::string_view text, const rtl::LeadByteTable& lead) {
  TCheckOutcome outcome;
  auto slip = [&](TLiteralSlip kind, long character, char byte = 0) {
    outcome.failure = cfLiteral;
    outcome.slip = kind;
    outcome.character = character;
    outcome.byte = static_cast<uint8_t>(byte);
    return outcome;
  };
  // Whether the character of size bytes at i, counted as character, holds a
  // control byte or is a lead byte cut off by the end of the text.
  auto character_slips = [&](size_t i, size_t size, long character) {
    for (size_t k = i; k < i + size && k < text.size(); ++k) {
      if (IsControlByte(text[k])) {
        slip(lsControlByte, character, text[k]);
        return true;
      }
    }
    if (i + size <= text.size()) return false;
    slip(lsLeadByteAtEnd, 0);
    return true;
  };
  long character = 0;
  for (size_t i = 0; i < text.size();) {
    ++character;
    const char c = text[i];
    if (c == '\\') {
      if (i + 1 == text.size()) return slip(lsBackslashAtEnd, 0);
      // The escape and the character after it.
      const size_t size = CharSize(text, i + 1, lead);
      ++character;
      if (character_slips(i + 1, size, character)) return outcome;
      i += 1 + size;
      continue;
    }
    if (c == '"') {
      if (i + 1 < text.size() && text[i + 1] == '"') {
        i += 2;
        ++character;
        continue;
      }
      return slip(lsLoneQuote, character);
    }
    const size_t size = CharSize(text, i, lead);
    if (character_slips(i, size, character)) return outcome;
    i += size;
  }
  return outcome;
}

// ---- Format directives -----------------------------------------------------

// The argument classes of directives.
enum TArgClass : uint8_t { acInteger, acFloating, acString, acPointer };

bool TypeClass(char c, TArgClass& cls) {
  switch (c | 0x20) {  // either letter case
    case 'd':
    case 'u':
    case 'x': cls = acInteger; return true;
    case 'e':
    case 'f':
    case 'g':
    case 'n':
    case 'm': cls = acFloating; return true;
    case 's': cls = acString; return true;
    case 'p': cls = acPointer; return true;
    default: return false;
  }
}

// The arguments that directives take, with their classes: a few in place,
// more in a vector, so that the usual text costs no allocation.
class TArgMap {
 public:
  using Arg = std::pair<uint64_t, TArgClass>;
  void Add(uint64_t arg, TArgClass cls) {
    if (size_ == kInPlace) more_.assign(in_place_, in_place_ + kInPlace);
    if (size_ < kInPlace) {
      in_place_[size_] = {arg, cls};
    } else {
      more_.emplace_back(arg, cls);
    }
    ++size_;
  }
  Arg* begin() { return size_ > kInPlace ? more_.data() : in_place_; }
  Arg* end() { return begin() + size_; }
  const Arg* begin() const { return size_ > kInPlace ? more_.data() : in_place_; }
  const Arg* end() const { return begin() + size_; }
  // Sorted, each once; true when an argument has two classes.
  bool Settle() {
    std::sort(begin(), end());
    size_ = static_cast<size_t>(std::unique(begin(), end()) - begin());
    if (size_ <= kInPlace && !more_.empty()) std::copy(more_.begin(), more_.begin() + size_, in_place_);
    bool conflict = false;
    for (const Arg* a = begin() + 1; a < end(); ++a)
      if (a->first == (a - 1)->first) conflict = true;
    return conflict;
  }
  bool operator==(const TArgMap& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

 private:
  static constexpr size_t kInPlace = 8;
  Arg in_place_[kInPlace] = {};
  size_t size_ = 0;
  std::vector<Arg> more_;
};

// What a text holds of directives: the arguments they take and, when asked
// for (for the report), the pieces as written.
struct TDirectives {
  bool directive = false;  // at least one valid directive
  bool percent = false;    // at least one "%%"
  bool inconsistent = false;
  bool has_stray = false;  // a piece that begins with "%" and is none
  std::string stray;       // described: the first such piece
  std::string pieces;      // described: the directives and "%%" as written, blank-separated
  TArgMap args;

  bool IsFormat() const { return directive || percent; }
};

// Indexes beyond this take one argument number: no text has that many.
constexpr uint64_t kIndexLimit = uint64_t{1} << 40;

void AddPiece(TDirectives& d, std::string_view piece, bool describe) {
  if (!describe) return;
  if (!d.pieces.empty()) d.pieces.push_back(' ');
  d.pieces.append(piece);
}

// With describe, the pieces and the stray are kept as written.
TDirectives ScanDirectives(std::string_view text, const rtl::LeadByteTable& lead, bool describe) {
  TDirectives d;
  const size_t n = text.size();
  uint64_t next = 0;  // the argument that a directive without an index takes
  for (size_t i = 0; i < n;) {
    if (text[i] != '%') {
      if (!lead.any) {  // straight to the next percent sign
        const char* at = rtl::FindByte(text.data() + i, '%', n - i);
        if (at == nullptr) break;
        i = static_cast<size_t>(at - text.data());
        continue;
      }
      i += CharSize(text, i, lead);
      continue;
    }
    size_t j = i + 1;
    if (j < n && text[j] == '%') {
      d.percent = true;
      AddPiece(d, "%%", describe);
      i = j + 1;
      continue;
    }
    // % [index :] [-] [width] [. precision] type
    TArgClass taken[3];  // the stars' and then the directive's own
    size_t taking = 0;
    size_t k = j;
    uint64_t index = 0;
    while (k < n && IsDigit(text[k])) {
      index = std::min(index * 10 + static_cast<uint64_t>(text[k] - '0'), kIndexLimit);
      ++k;
    }
    const bool has_index = k > j && k < n && text[k] == ':';
    if (has_index) j = k + 1;
    if (j < n && text[j] == '-') ++j;
    if (j < n && text[j] == '*') {
      taken[taking++] = acInteger;
      ++j;
    } else {
      while (j < n && IsDigit(text[j])) ++j;
    }
    bool valid = true;
    if (j < n && text[j] == '.') {
      ++j;
      if (j < n && text[j] == '*') {
        taken[taking++] = acInteger;
        ++j;
      } else if (j < n && IsDigit(text[j])) {
        while (j < n && IsDigit(text[j])) ++j;
      } else {
        valid = false;
      }
    }
    TArgClass own;
    if (valid && j < n && TypeClass(text[j], own)) {
      taken[taking++] = own;
      ++j;
      d.directive = true;
      AddPiece(d, text.substr(i, j - i), describe);
      if (has_index) next = index;
      for (size_t t = 0; t < taking; ++t) {
        d.args.Add(next, taken[t]);
        next = std::min(next + 1, kIndexLimit);
      }
      i = j;
      continue;
    }
    // No directive: the piece runs to the character where it failed, that
    // one included unless it begins the next piece.
    const size_t end = j < n && text[j] != '%' ? j + CharSize(text, j, lead) : j;
    if (describe && !d.has_stray) d.stray = std::string(text.substr(i, end - i));
    d.has_stray = true;
    i = j;
  }
  d.inconsistent = d.args.Settle();
  return d;
}

bool DirectivesFail(std::string_view original, std::string_view translation, const rtl::LeadByteTable& lead,
                    TCheckOutcome& outcome) {
  const TDirectives o = ScanDirectives(original, lead, false);
  // An original that Format itself rejects (an argument of two classes, or
  // a "%" that begins no directive in a format string) is no measure.
  if (o.inconsistent || (o.IsFormat() && o.has_stray)) return false;
  const TDirectives t = ScanDirectives(translation, lead, false);
  bool fails;
  if (o.IsFormat()) {
    fails = t.has_stray || t.inconsistent || !(t.args == o.args);
  } else {
    fails = t.directive;
  }
  if (!fails) return false;
  // The report's descriptions: the two texts scanned once more.
  outcome.failure = cfDirectives;
  outcome.original = ScanDirectives(original, lead, true).pieces;
  TDirectives described = ScanDirectives(translation, lead, true);
  outcome.translation = std::move(described.pieces);
  if (o.IsFormat()) outcome.stray = std::move(described.stray);
  return true;
}

// ---- Accelerators ----------------------------------------------------------

// The accelerator marks of a text: an "&" and the character after it,
// unless that is another "&" (then the two are one literal ampersand). With
// pieces, the marks as written are added to it, blank-separated.
size_t AcceleratorMarks(std::string_view text, const rtl::LeadByteTable& lead, std::string* pieces) {
  size_t marks = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '&' && !lead.any) {  // straight to the next ampersand
      const char* at = rtl::FindByte(text.data() + i, '&', text.size() - i);
      if (at == nullptr) break;
      i = static_cast<size_t>(at - text.data());
    }
    if (text[i] != '&' || i + 1 == text.size()) {
      i += CharSize(text, i, lead);
      continue;
    }
    if (text[i + 1] == '&') {
      i += 2;
      continue;
    }
    const size_t size = 1 + CharSize(text, i + 1, lead);
    if (pieces != nullptr) {
      if (!pieces->empty()) pieces->push_back(' ');
      pieces->append(text.substr(i, size));
    }
    ++marks;
    i += size;
  }
  return marks;
}

}  // namespace

TCheckOutcome CheckTranslation(std::optional<std::string_view> original, std::string_view translation,
                               const rtl::LeadByteTable& lead) {
  TCheckOutcome outcome;
  if (Holds(translation, '\\') || Holds(translation, '"') || HoldsControlByte(translation) ||
      MayEndInLeadByte(translation, lead)) {
    outcome = CheckLiteral(translation, lead);
    if (outcome.failure != cfNone) return outcome;
  }
  if (!original) return outcome;
  if ((Holds(*original, '%') || Holds(translation, '%')) && DirectivesFail(*original, translation, lead, outcome))
    return outcome;
  if (!Holds(*original, '&') && !Holds(translation, '&')) return outcome;
  if (AcceleratorMarks(*original, lead, nullptr) != AcceleratorMarks(translation, lead, nullptr)) {
    outcome.failure = cfAccelerators;
    AcceleratorMarks(*original, lead, &outcome.original);
    AcceleratorMarks(translation, lead, &outcome.translation);
  }
  return outcome;
}

std::optional<std::string_view> EntryText(std::string_view line, std::string_view identifier,
                                          const rtl::LeadByteTable& lead) {
  size_t i = static_cast<size_t>(identifier.data() - line.data()) + identifier.size();
  if (!lead.any) {
    // Every byte a character: the comma, then the first and the last quote.
    const size_t comma = line.find(',', i);
    const size_t open = comma == std::string_view::npos ? comma : line.find('"', comma + 1);
    const size_t close = open == std::string_view::npos ? open : line.rfind('"');
    if (close == std::string_view::npos || close == open) return std::nullopt;
    return line.substr(open + 1, close - open - 1);
  }
  while (i < line.size() && line[i] != ',') i += CharSize(line, i, lead);
  size_t open = std::string_view::npos, close = std::string_view::npos;
  for (++i; i < line.size(); i += CharSize(line, i, lead)) {
    if (line[i] != '"') continue;
    if (open == std::string_view::npos) {
      open = i;
    } else {
      close = i;
    }
  }
  if (close == std::string_view::npos) return std::nullopt;
  return line.substr(open + 1, close - open - 1);
}

namespace {

std::string Text(LintomarMessage id, std::string_view arg) { return rtl::Format(rtl::LoadResString(id), arg); }

// "0x0D".
std::string HexByte(uint8_t byte) {
  const char* const digits = "0123456789ABCDEF";
  return std::string{'0', 'x', digits[byte >> 4], digits[byte & 0xF]};
}

LintomarMessage CheckName(TCheckFailure failure) {
  switch (failure) {
    case cfLiteral: return SCheckLiteral;
    case cfDirectives: return SCheckDirectives;
    default: return SCheckAccelerators;
  }
}

}  // namespace

std::string RefusalText(std::string_view identifier, const TCheckOutcome& outcome) {
  std::string text = Text(SRefusedTranslation, identifier) + rtl::LoadResString(CheckName(outcome.failure));
  if (outcome.failure == cfLiteral) {
    if (outcome.slip == lsBackslashAtEnd) return text + rtl::LoadResString(SBackslashAtEnd);
    if (outcome.slip == lsControlByte)
      return text + Text(SControlByte, HexByte(outcome.byte)) + Text(SAtCharacter, std::to_string(outcome.character));
    if (outcome.slip == lsLeadByteAtEnd) return text + rtl::LoadResString(SLeadByteAtEnd);
    if (outcome.slip == lsTooLong) return text + rtl::LoadResString(STooLongForField);
    return text + Text(SLoneQuote, std::to_string(outcome.character));
  }
  const LintomarMessage none = outcome.failure == cfDirectives ? SNoDirective : SNoAccelerator;
  auto held = [&](const std::string& pieces) { return pieces.empty() ? rtl::LoadResString(none) : pieces; };
  text += Text(SOriginalHolds, held(outcome.original)) + Text(STranslationHolds, held(outcome.translation));
  if (!outcome.stray.empty()) text += Text(SBeginsNoDirective, outcome.stray);
  return text;
}

std::string RefusalOriginText(const std::optional<TTranslationOrigins::Origin>& origin) {
  if (!origin) return std::string();
  return Text(SRefusedFrom, *origin->file) + Text(SAtLine, std::to_string(origin->line));
}
