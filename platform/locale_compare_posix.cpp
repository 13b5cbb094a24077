// POSIX: locale-aware comparison of ANSI code-page texts. A text is decoded
// from the ANSI code page into wide characters and collated with the C
// library's collation of the user's locale. Where the collation sees no
// difference between texts that differ, their bytes decide, so the order is
// total: equal means "same bytes" for AnsiCompareStr and "same bytes up to
// letter case" for AnsiCompareText.
#include <iconv.h>
#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp1252.h"
#include "platform/dbcs.h"
#include "platform/locale_compare.h"

namespace rtl {

namespace {

// Characters the ANSI code page cannot name (an invalid double-byte
// sequence, a lead byte without its second byte, a page without a decoder)
// are placed in a private-use plane in the order of their byte values.
constexpr wchar_t kUndecodable = 0xF0000;

// The decoding and case-folding tables of one code page, built once.
struct CodePageTables {
  bool dbcs = false;
  std::array<bool, 256> lead{};
  // Letter case folded to lower case; applied to bytes outside pairs only.
  std::array<uint8_t, 256> fold{};
  // The character of each byte that is not a lead byte.
  std::array<wchar_t, 256> single{};
  // Double-byte pages: the character of lead byte L and second byte T at
  // (L - 0x80) * 256 + T.
  std::vector<wchar_t> pairs;
  AnsiFoldBytes fold_bytes{};

  wchar_t Pair(uint8_t lead_byte, uint8_t trail) const { return pairs[(lead_byte - 0x80u) * 256u + trail]; }
};

const char* const* DecoderNames(int code_page) {
  static const char* const k932[] = {"CP932", "WINDOWS-31J", "SJIS", nullptr};
  static const char* const k936[] = {"CP936", "GBK", nullptr};
  static const char* const k949[] = {"CP949", "UHC", nullptr};
  static const char* const k950[] = {"CP950", "BIG5", nullptr};
  switch (code_page) {
    case 932: return k932;
    case 936: return k936;
    case 949: return k949;
    default: return k950;
  }
}

// One character from n bytes, or false when iconv does not take them as
// exactly one character.
bool DecodeOne(iconv_t cd, const uint8_t* bytes, size_t n, wchar_t& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[2];
  std::memcpy(in, bytes, n);
  char* in_pos = in;
  size_t in_left = n;
  wchar_t decoded[2];
  char* out_pos = reinterpret_cast<char*>(decoded);
  size_t out_left = sizeof decoded;
  if (iconv(cd, &in_pos, &in_left, &out_pos, &out_left) == static_cast<size_t>(-1)) return false;
  if (in_left != 0 || out_left != sizeof decoded - sizeof(wchar_t)) return false;
  out = decoded[0];
  return true;
}

// The byte-wise fold table of t (AnsiFoldTable).
void SetFoldBytes(CodePageTables& t) {
  for (int b = 0; b < 256; ++b) t.fold_bytes.fold[b] = t.lead[b] ? AnsiFoldBytes::kFoldLead : t.fold[b];
  t.fold_bytes.SetAscii();
}

CodePageTables BuildSingleByte() {
  CodePageTables t;
  for (int b = 0; b < 256; ++b) {
    t.single[b] = static_cast<wchar_t>(Cp1252ToUnicode(static_cast<uint8_t>(b)));
    t.fold[b] = static_cast<uint8_t>(b);
  }
  for (int b = 'A'; b <= 'Z'; ++b) t.fold[b] = static_cast<uint8_t>(b + 0x20);
  for (int b = 0xC0; b <= 0xDE; ++b) {
    if (b != 0xD7) t.fold[b] = static_cast<uint8_t>(b + 0x20);
  }
  t.fold[0x8A] = 0x9A;
  t.fold[0x8C] = 0x9C;
  t.fold[0x8E] = 0x9E;
  t.fold[0x9F] = 0xFF;
  SetFoldBytes(t);
  return t;
}

CodePageTables BuildDoubleByte(int code_page) {
  CodePageTables t;
  t.dbcs = true;
  for (int b = 0; b < 256; ++b) {
    t.lead[b] = IsLeadByteOf(code_page, static_cast<uint8_t>(b));
    t.fold[b] = static_cast<uint8_t>(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
    t.single[b] = b < 0x80 ? static_cast<wchar_t>(b) : kUndecodable + b;
  }
  t.pairs.resize(128 * 256);
  for (int lead = 0x80; lead < 0x100; ++lead) {
    for (int trail = 0; trail < 256; ++trail) t.pairs[(lead - 0x80) * 256 + trail] = kUndecodable + (lead << 8 | trail);
  }

  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  for (const char* const* name = DecoderNames(code_page); *name != nullptr && cd == reinterpret_cast<iconv_t>(-1); ++name) {
    cd = iconv_open("WCHAR_T", *name);
  }
  SetFoldBytes(t);
  if (cd == reinterpret_cast<iconv_t>(-1)) return t;
  for (int b = 0x80; b < 256; ++b) {
    if (t.lead[b]) {
      for (int trail = 1; trail < 256; ++trail) {
        const uint8_t pair[2] = {static_cast<uint8_t>(b), static_cast<uint8_t>(trail)};
        DecodeOne(cd, pair, 2, t.pairs[(b - 0x80) * 256 + trail]);
      }
    } else {
      const uint8_t byte = static_cast<uint8_t>(b);
      DecodeOne(cd, &byte, 1, t.single[b]);
    }
  }
  iconv_close(cd);
  return t;
}

const CodePageTables& TablesOfAnsiCodePage() {
  switch (AnsiCodePage()) {
    case 932: {
      static const CodePageTables t = BuildDoubleByte(932);
      return t;
    }
    case 936: {
      static const CodePageTables t = BuildDoubleByte(936);
      return t;
    }
    case 949: {
      static const CodePageTables t = BuildDoubleByte(949);
      return t;
    }
    case 950: {
      static const CodePageTables t = BuildDoubleByte(950);
      return t;
    }
    default: {  // every single-byte page is read as 1252
      static const CodePageTables t = BuildSingleByte();
      return t;
    }
  }
}

// The collation of the user's locale, taken once. A locale object of its own
// leaves the process's global locale alone.
locale_t CollationLocale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_COLLATE_MASK, "", static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr)) l = newlocale(LC_COLLATE_MASK, "C", static_cast<locale_t>(nullptr));
    return l;
  }();
  return loc;
}

// Working buffers reused from call to call, so that a comparison does not
// allocate once they have grown to the texts' size.
struct Scratch {
  std::string folded_a, folded_b;
  std::wstring wide_a, wide_b;
  std::vector<wchar_t> transformed;
};

Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

void FoldCase(const CodePageTables& t, std::string_view text, std::string& out) {
  out.assign(text);
  for (size_t i = 0; i < out.size();) {
    const uint8_t b = static_cast<uint8_t>(out[i]);
    if (t.lead[b]) {
      i += 2;  // the second byte of a pair is never a letter of its own
    } else {
      out[i] = static_cast<char>(t.fold[b]);
      ++i;
    }
  }
}

// The characters of text up to its first NUL byte.
void Decode(const CodePageTables& t, std::string_view text, std::wstring& out) {
  const size_t end = std::min(text.find('\0'), text.size());
  out.resize(end);
  size_t n = 0;
  for (size_t i = 0; i < end;) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (t.lead[b]) {
      out[n++] = i + 1 < end ? t.Pair(b, static_cast<uint8_t>(text[i + 1])) : kUndecodable + b;
      i += 2;
    } else {
      out[n++] = t.single[b];
      ++i;
    }
  }
  out.resize(n);
}

int Sign(int r) { return (r > 0) - (r < 0); }

int Collate(const std::wstring& a, const std::wstring& b) {
  const locale_t loc = CollationLocale();
  return Sign(loc != static_cast<locale_t>(nullptr) ? wcscoll_l(a.c_str(), b.c_str(), loc) : wcscmp(a.c_str(), b.c_str()));
}

int Compare(std::string_view a, std::string_view b, bool ignore_case) {
  const CodePageTables& t = TablesOfAnsiCodePage();
  Scratch& s = ThreadScratch();
  if (ignore_case) {
    FoldCase(t, a, s.folded_a);
    FoldCase(t, b, s.folded_b);
    a = s.folded_a;
    b = s.folded_b;
  }
  if (a == b) return 0;
  Decode(t, a, s.wide_a);
  Decode(t, b, s.wide_b);
  const int collated = Collate(s.wide_a, s.wide_b);
  return collated != 0 ? collated : Sign(a.compare(b));
}

// Collation weights in a byte form whose memcmp order is their numeric
// order: prefix-free, longer forms for larger values, never a zero byte
// first. The ranges suit glibc's weights: small ones for the secondary and
// tertiary levels, up to a few ten thousands for the others. The weights
// from wcsxfrm are positive.
void AppendWeight(std::string& key, uint32_t w) {
  constexpr uint32_t kTwo = 0x60, kThree = kTwo + 0x8000, kFive = kThree + 0x100000;
  if (w < kTwo) {
    key.push_back(static_cast<char>(w));
  } else if (w < kThree) {
    const uint32_t u = w - kTwo;
    key.push_back(static_cast<char>(0x60 + (u >> 8)));
    key.push_back(static_cast<char>(u & 0xFF));
  } else if (w < kFive) {
    const uint32_t u = w - kThree;
    key.push_back(static_cast<char>(0xE0 + (u >> 16)));
    key.push_back(static_cast<char>((u >> 8) & 0xFF));
    key.push_back(static_cast<char>(u & 0xFF));
  } else {
    key.push_back(static_cast<char>(0xF0));
    for (int shift = 24; shift >= 0; shift -= 8) key.push_back(static_cast<char>((w >> shift) & 0xFF));
  }
}

}  // namespace

int AnsiCompareText(std::string_view a, std::string_view b) { return Compare(a, b, true); }

void AnsiFoldCase(std::string_view text, std::string& out) { FoldCase(TablesOfAnsiCodePage(), text, out); }

const AnsiFoldBytes& AnsiFoldTable() { return TablesOfAnsiCodePage().fold_bytes; }

int AnsiCompareStr(std::string_view a, std::string_view b) { return Compare(a, b, false); }

// The collation's transform of the folded text, then a zero byte, then the
// folded bytes themselves: the transform orders as the collation does, and
// the bytes break its ties exactly as AnsiCompareText does.
std::string AnsiTextSortKey(std::string_view text) {
  const CodePageTables& t = TablesOfAnsiCodePage();
  Scratch& s = ThreadScratch();
  FoldCase(t, text, s.folded_a);
  Decode(t, s.folded_a, s.wide_a);

  size_t length = 0;
  const locale_t loc = CollationLocale();
  if (loc != static_cast<locale_t>(nullptr)) {
    if (s.transformed.size() < s.wide_a.size() * 4 + 8) s.transformed.resize(s.wide_a.size() * 4 + 8);
    length = wcsxfrm_l(s.transformed.data(), s.wide_a.c_str(), s.transformed.size(), loc);
    if (length >= s.transformed.size()) {
      s.transformed.resize(length + 1);
      length = wcsxfrm_l(s.transformed.data(), s.wide_a.c_str(), s.transformed.size(), loc);
    }
  } else {
    s.transformed.assign(s.wide_a.begin(), s.wide_a.end());
    length = s.wide_a.size();
  }

  std::string key;
  key.reserve(length * 2 + 1 + s.folded_a.size());
  for (size_t i = 0; i < length; ++i) AppendWeight(key, static_cast<uint32_t>(s.transformed[i]));
  key.push_back('\0');
  key.append(s.folded_a);
  return key;
}

}  // namespace rtl
