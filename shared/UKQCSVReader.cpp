#include "shared/UKQCSVReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/byte_search.h"
#include "platform/dbcs.h"

namespace {

enum class TCsvState { FieldStart, Unquoted, Quoted, QuoteSeen };

constexpr char kQuote = '"';

// The current field: at most 1023 bytes. Once a byte did not fit, every
// later byte of the field is dropped too, so that the field is cut at one
// place. Its text ends at its first NUL byte.
class TFieldBuffer {
 public:
  void Append(char byte) {
    if (count_ < kCapacity - 1 && !cut_) {
      bytes_[count_++] = byte;
    } else {
      cut_ = true;
    }
  }
  void Append(const char* bytes, size_t n) {
    if (cut_) return;
    if (n > kCapacity - 1 - count_) {
      n = kCapacity - 1 - count_;
      cut_ = true;
    }
    std::memcpy(bytes_ + count_, bytes, n);
    count_ += n;
  }
  // Both bytes of a double-byte character, or neither.
  void AppendPair(char lead, char trail) {
    if (count_ + 2 <= kCapacity - 1 && !cut_) {
      bytes_[count_++] = lead;
      bytes_[count_++] = trail;
    } else {
      cut_ = true;
    }
  }
  bool Empty() const { return count_ == 0; }
  bool Cut() const { return cut_; }
  std::string_view Text() const {
    const char* nul = rtl::FindByte(bytes_, '\0', count_);
    return std::string_view(bytes_, nul != nullptr ? static_cast<size_t>(nul - bytes_) : count_);
  }
  void Clear() {
    count_ = 0;
    cut_ = false;
  }

 private:
  static constexpr size_t kCapacity = 1024;
  char bytes_[kCapacity];
  size_t count_ = 0;
  bool cut_ = false;
};

// What each byte value is to the splitter, for one delimiter set under the
// code page in force. Kept from call to call: the lines of a file all use
// the same set.
enum : uint8_t { kLeadByte = 1, kDelimiter = 2, kQuoteByte = 4 };

struct TByteClasses {
  int code_page = 0;
  TCsvDelimiters delimiters;
  uint8_t of[256] = {};
  // The one byte that ends a run of plain bytes outside and inside quotes,
  // or -1 when several can (a run is then scanned byte by byte).
  int unquoted_stop = -1;
  int quoted_stop = -1;
};

const TByteClasses& ClassesFor(const TCsvDelimiters& delimiters) {
  thread_local TByteClasses classes;
  const int code_page = rtl::AnsiCodePage();
  if (classes.code_page == code_page && classes.delimiters == delimiters) return classes;
  const rtl::LeadByteTable& leads = rtl::LeadBytes();
  classes.code_page = code_page;
  classes.delimiters = delimiters;
  for (int b = 0; b < 256; ++b) {
    classes.of[b] = static_cast<uint8_t>((leads.lead[b] ? kLeadByte : 0) | (delimiters[b] ? kDelimiter : 0) |
                                         (b == static_cast<uint8_t>(kQuote) ? kQuoteByte : 0));
  }
  classes.unquoted_stop = -1;
  if (!leads.any && delimiters.count() == 1) {
    for (int b = 0; b < 256; ++b) {
      if (delimiters[b]) classes.unquoted_stop = b;
    }
  }
  classes.quoted_stop = leads.any ? -1 : static_cast<uint8_t>(kQuote);
  return classes;
}

// The end of the run of bytes from pos on that are none of the classes in
// stop (the run may be empty).
size_t RunEnd(std::string_view line, size_t pos, const TByteClasses& classes, uint8_t stop, int stop_byte) {
  if (stop_byte >= 0) {
    const char* found = rtl::FindByte(line.data() + pos, static_cast<char>(stop_byte), line.size() - pos);
    return found != nullptr ? static_cast<size_t>(found - line.data()) : line.size();
  }
  while (pos < line.size() && (classes.of[static_cast<uint8_t>(line[pos])] & stop) == 0) ++pos;
  return pos;
}

}  // namespace

void SplitCsvLine(std::string_view line, TCsvDelimiters delimiters, TCsvFieldProc on_field, void* data,
                  TCsvSplitNotes* notes) {
  // A copy: the handler may split another line with other delimiters.
  const TByteClasses classes = ClassesFor(delimiters);
  TFieldBuffer field;
  TCsvState state = TCsvState::FieldStart;
  const size_t size = line.size();
  size_t pos = 0;

  // Both bytes of a double-byte character; the second is never examined.
  auto append_pair = [&] {
    if (pos + 1 < size) {
      field.AppendPair(line[pos], line[pos + 1]);
      pos += 2;
    } else {
      field.Append(line[pos++]);  // a lead byte that ends the line is taken alone
    }
  };
  auto end_field = [&] {
    if (notes != nullptr) notes->field_cut = field.Cut();
    on_field(field.Text(), data);
    field.Clear();
    state = TCsvState::FieldStart;
  };
  // Takes the run of ordinary bytes and what ends it: a double-byte pair is
  // taken into the field (false), any other stop byte is passed (true).
  auto take_run = [&](uint8_t stop, int stop_byte) {
    const size_t end = RunEnd(line, pos, classes, kLeadByte | stop, stop_byte);
    field.Append(line.data() + pos, end - pos);
    pos = end;
    if (pos == size) return false;
    if ((classes.of[static_cast<uint8_t>(line[pos])] & kLeadByte) != 0) {
      append_pair();
      return false;
    }
    ++pos;
    return true;
  };

  while (pos < size) {
    const char c = line[pos];
    const uint8_t cls = classes.of[static_cast<uint8_t>(c)];
    switch (state) {
      case TCsvState::FieldStart:
        if ((cls & kLeadByte) != 0) {
          append_pair();
          state = TCsvState::Unquoted;
        } else if (c == kQuote) {
          ++pos;
          state = TCsvState::Quoted;
        } else if ((cls & kDelimiter) != 0) {
          ++pos;
          end_field();
        } else {
          state = TCsvState::Unquoted;  // the byte starts the run below
        }
        break;
      case TCsvState::Unquoted:
        if (take_run(kDelimiter, classes.unquoted_stop)) end_field();
        break;
      case TCsvState::Quoted:
        if (take_run(kQuoteByte, classes.quoted_stop)) state = TCsvState::QuoteSeen;
        break;
      case TCsvState::QuoteSeen:
        if (c == kQuote) {
          field.Append(c);
          ++pos;
          state = TCsvState::Quoted;
        } else if ((cls & kDelimiter) != 0) {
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
  const bool open_quote = state == TCsvState::Quoted;
  if (!field.Empty()) end_field();
  if (notes != nullptr) {
    notes->field_cut = false;
    notes->open_quote = open_quote;
  }
}
