// POSIX: the C library's iconv. UTF-8 is decoded into UTF-32 first (an
// invalid sequence fails there), then encoded into the code page by its
// name "CP<number>" (glibc: CP1252, CP932, and CP936, CP949, CP950 as its
// aliases of GBK, UHC and BIG5), and the result decoded back: a character
// whose bytes do not give it back is refused, since some iconv tables map
// characters one way only (CP932 turns U+00A5 into the byte of "\"). No
// //TRANSLIT, no //IGNORE. Each thread keeps its own converters.
#include <iconv.h>

#include <cstdint>
#include <string>

#include "platform/codepage.h"

namespace rtl {

namespace {

const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

// The four converters of one code page, opened on first use in a thread.
class Converters {
 public:
  ~Converters() { CloseAll(); }

  // False when the C library has no converter for code_page.
  bool Open(int code_page) {
    if (code_page == code_page_) return ok_;
    CloseAll();
    code_page_ = code_page;
    const std::string name = "CP" + std::to_string(code_page);
    decode_utf8_ = iconv_open("UTF-32LE", "UTF-8");
    encode_ = iconv_open(name.c_str(), "UTF-32LE");
    decode_ = iconv_open("UTF-32LE", name.c_str());
    to_utf8_ = iconv_open("UTF-8", name.c_str());
    ok_ = decode_utf8_ != kNone && encode_ != kNone && decode_ != kNone && to_utf8_ != kNone;
    return ok_;
  }

  iconv_t decode_utf8_ = kNone;  // UTF-8 to UTF-32LE
  iconv_t encode_ = kNone;       // UTF-32LE to the code page
  iconv_t decode_ = kNone;       // the code page to UTF-32LE
  iconv_t to_utf8_ = kNone;      // the code page to UTF-8

 private:
  void CloseAll() {
    for (iconv_t* cd : {&decode_utf8_, &encode_, &decode_, &to_utf8_}) {
      if (*cd != kNone) iconv_close(*cd);
      *cd = kNone;
    }
    code_page_ = 0;
    ok_ = false;
  }

  int code_page_ = 0;
  bool ok_ = false;
};

// Runs cd over all of in into out (emptied first). False at the first
// input that cannot be converted: an invalid or unconvertible sequence
// (EILSEQ), or one cut off at the end (EINVAL); stop is then its offset.
bool Run(iconv_t cd, std::string_view in, std::string& out, size_t& stop) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // the initial state
  // Room for the longest result of these conversions, so that iconv never
  // runs out of it: four bytes for each byte in (UTF-32 of one-byte
  // characters), and a shift back to the initial state.
  out.resize(in.size() * 4 + 16);
  char* in_ptr = const_cast<char*>(in.data());
  size_t in_left = in.size();
  char* out_ptr = out.data();
  size_t out_left = out.size();
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) {
    stop = in.size() - in_left;
    out.clear();
    return false;
  }
  // The shift back of a converter that keeps a state.
  iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
  out.resize(static_cast<size_t>(out_ptr - out.data()));
  return true;
}

char32_t CharacterAt(std::string_view utf32, size_t offset) {
  const auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(utf32[offset + i])); };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

// Whether the one character at offset of utf32 comes back from its bytes.
bool RoundTrips(Converters& c, std::string_view utf32, size_t offset) {
  thread_local std::string bytes, back;
  size_t stop = 0;
  const std::string_view one = utf32.substr(offset, 4);
  return Run(c.encode_, one, bytes, stop) && Run(c.decode_, bytes, back, stop) && back == one;
}

Converters& ThreadConverters() {
  thread_local Converters converters;
  return converters;
}

}  // namespace

CodePageConversion Utf8ToCodePage(std::string_view utf8, int code_page, std::string& out) {
  Converters& converters = ThreadConverters();
  thread_local std::string utf32, back;
  out.clear();
  if (!converters.Open(code_page)) return {CodePageConversion::kNoConverter, 0};
  size_t stop = 0;
  if (!Run(converters.decode_utf8_, utf8, utf32, stop)) return {CodePageConversion::kInvalidUtf8, 0};
  if (!Run(converters.encode_, utf32, out, stop)) return {CodePageConversion::kNoCharacter, CharacterAt(utf32, stop)};
  if (Run(converters.decode_, out, back, stop) && back == utf32) return {};
  out.clear();
  // Some character was translated: the first whose bytes do not give it back.
  for (size_t offset = 0; offset < utf32.size(); offset += 4) {
    if (!RoundTrips(converters, utf32, offset)) return {CodePageConversion::kNoCharacter, CharacterAt(utf32, offset)};
  }
  // Each character alone comes back, the whole text does not: name the
  // first that comes back as another.
  size_t offset = 0;
  while (offset + 4 <= back.size() && offset + 4 <= utf32.size() && back.compare(offset, 4, utf32, offset, 4) == 0)
    offset += 4;
  return {CodePageConversion::kNoCharacter, CharacterAt(utf32, offset < utf32.size() ? offset : utf32.size() - 4)};
}

CodePageConversion CodePageToUtf8(std::string_view bytes, int code_page, std::string& out) {
  Converters& converters = ThreadConverters();
  out.clear();
  if (!converters.Open(code_page)) return {CodePageConversion::kNoConverter, 0};
  size_t stop = 0;
  thread_local std::string back;
  if (!Run(converters.to_utf8_, bytes, out, stop)) return {CodePageConversion::kNoUnicode, 0};
  if (Utf8ToCodePage(out, code_page, back).status != CodePageConversion::kDone || back != bytes) {
    out.clear();
    return {CodePageConversion::kNoUnicode, 0};
  }
  return {};
}

}  // namespace rtl
