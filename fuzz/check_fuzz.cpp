// The checks of /c on any pair of texts, and the entry text of any line.
// Input: one selector byte (bit 0: code page 932; bit 1: the original is
// absent), then the original, a NUL, and the translation; without a NUL the
// translation is the original itself.
//
// Properties: no crash and no read past either text (each lies in a buffer of
// exactly its size); the same outcome twice; what the outcome holds is made
// of the texts' own pieces (no more than twice their bytes), a control byte
// named is one of the translation's; without an
// original only the string literal fails; a translation equal to its
// original never fails the directives or the accelerators; a refusal has
// its report line. The entry text of the whole input read as a line lies
// between two double quotes of it, after the identifier.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "lintomar/TranslationCheck.h"
#include "lintomar/ULintomar.h"
#include "platform/dbcs.h"

namespace {

// A copy in a buffer of exactly its size, so that a read past it is caught.
struct Exact {
  explicit Exact(std::string_view text) : bytes(new char[text.size() == 0 ? 1 : text.size()]), size(text.size()) {
    if (size != 0) std::memcpy(bytes.get(), text.data(), size);
  }
  std::string_view View() const { return std::string_view(bytes.get(), size); }
  std::unique_ptr<char[]> bytes;
  size_t size;
};

bool SameOutcome(const TCheckOutcome& a, const TCheckOutcome& b) {
  return a.failure == b.failure && a.slip == b.slip && a.character == b.character && a.byte == b.byte &&
         a.original == b.original && a.translation == b.translation && a.stray == b.stray;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::SelectCodePage(data[0]);
  const rtl::LeadByteTable& lead = rtl::LeadBytes();
  const bool absent = (data[0] & 2) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t nul = rest.find('\0');
  const Exact original(rest.substr(0, nul));
  const Exact translation(nul == std::string_view::npos ? rest : rest.substr(nul + 1));
  std::optional<std::string_view> from;
  if (!absent) from = original.View();

  const TCheckOutcome outcome = CheckTranslation(from, translation.View(), lead);
  FUZZ_CHECK(SameOutcome(outcome, CheckTranslation(from, translation.View(), lead)));
  FUZZ_CHECK(outcome.original.size() <= 2 * original.size);
  FUZZ_CHECK(outcome.translation.size() <= 2 * translation.size);
  FUZZ_CHECK(outcome.stray.size() <= translation.size);
  FUZZ_CHECK((outcome.failure == cfLiteral) == (outcome.slip != lsNone));
  FUZZ_CHECK(outcome.character >= 0 && static_cast<size_t>(outcome.character) <= translation.size);
  if (absent) FUZZ_CHECK(outcome.failure == cfNone || outcome.failure == cfLiteral);
  // A control byte named is one of the translation's; a cut-off lead byte is
  // its last byte.
  if (outcome.slip == lsControlByte)
    FUZZ_CHECK(outcome.byte < 0x20 && outcome.byte != '\t' &&
               translation.View().find(static_cast<char>(outcome.byte)) != std::string_view::npos);
  if (outcome.slip == lsLeadByteAtEnd)
    FUZZ_CHECK(translation.size != 0 && lead.lead[static_cast<uint8_t>(translation.View().back())]);
  if (outcome.failure != cfNone) FUZZ_CHECK(!RefusalText("X", outcome).empty());

  const TCheckOutcome same = CheckTranslation(original.View(), original.View(), lead);
  FUZZ_CHECK(same.failure == cfNone || same.failure == cfLiteral);

  // The whole input after the selector as an entry line.
  const Exact line(rest);
  const std::string_view identifier = FindIdentifier(line.View());
  if (identifier.empty()) return 0;  // no entry line
  const std::optional<std::string_view> text = EntryText(line.View(), identifier, lead);
  if (text) {
    const size_t start = static_cast<size_t>(text->data() - line.bytes.get());
    FUZZ_CHECK(start >= 1 && start + text->size() < line.size);
    FUZZ_CHECK(line.bytes[start - 1] == '"' && line.bytes[start + text->size()] == '"');
    FUZZ_CHECK(start > static_cast<size_t>(identifier.data() - line.bytes.get()) + identifier.size());
  }
  return 0;
}
