#include "shared/UKQCSVReader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/dbcs.h"

namespace {

enum class TCsvState { FieldStart, Unquoted, Quoted, QuoteSeen };

constexpr char kQuote = '"';

// The current field: at most 1023 bytes, always followed by a NUL. Bytes
// beyond the limit are dropped without report.
class TFieldBuffer {
 public:
  TFieldBuffer() { bytes_[0] = '\0'; }
  void Append(char byte) {
    if (count_ < kCapacity - 1) {
      bytes_[count_++] = byte;
      bytes_[count_] = '\0';
    }
  }
  bool Empty() const { return count_ == 0; }
  // The field's text: the bytes up to the first NUL.
  std::string_view Text() const { return std::string_view(bytes_, std::strlen(bytes_)); }
  void Clear() {
    count_ = 0;
    bytes_[0] = '\0';
  }

 private:
  static constexpr size_t kCapacity = 1024;
  char bytes_[kCapacity];
  size_t count_ = 0;
};

}  // namespace

void SplitCsvLine(std::string_view line, TCsvDelimiters delimiters, TCsvFieldProc on_field, void* data) {
  TFieldBuffer field;
  TCsvState state = TCsvState::FieldStart;
  const size_t size = line.size();
  size_t pos = 0;

  // Both bytes of a double-byte character; the second is never examined.
  auto append_pair = [&] {
    field.Append(line[pos++]);
    if (pos < size) field.Append(line[pos++]);
  };
  auto end_field = [&] {
    on_field(field.Text(), data);
    field.Clear();
    state = TCsvState::FieldStart;
  };

  while (pos < size) {
    const char c = line[pos];
    const auto byte = static_cast<uint8_t>(c);
    switch (state) {
      case TCsvState::FieldStart:
        if (rtl::IsDBCSLeadByte(byte)) {
          append_pair();
          state = TCsvState::Unquoted;
        } else if (c == kQuote) {
          ++pos;
          state = TCsvState::Quoted;
        } else if (delimiters[byte]) {
          ++pos;
          end_field();
        } else {
          field.Append(c);
          ++pos;
          state = TCsvState::Unquoted;
        }
        break;
      case TCsvState::Unquoted:
        if (rtl::IsDBCSLeadByte(byte)) {
          append_pair();
        } else if (delimiters[byte]) {
          ++pos;
          end_field();
        } else {
          field.Append(c);
          ++pos;
        }
        break;
      case TCsvState::Quoted:
        if (rtl::IsDBCSLeadByte(byte)) {
          append_pair();
        } else if (c == kQuote) {
          ++pos;
          state = TCsvState::QuoteSeen;
        } else {
          field.Append(c);
          ++pos;
        }
        break;
      case TCsvState::QuoteSeen:
        if (c == kQuote) {
          field.Append(c);
          ++pos;
          state = TCsvState::Quoted;
        } else if (delimiters[byte]) {
          ++pos;
          end_field();
        } else {
          // Right after a closing quote even a lead byte is taken alone.
          field.Append(c);
          ++pos;
          state = TCsvState::Unquoted;
        }
        break;
    }
  }
  if (!field.Empty()) end_field();
}
