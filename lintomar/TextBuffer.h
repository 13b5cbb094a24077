// The bytes a merge writes for a block of lines, appended piece by piece: an
// identifier, a text, a line end. Most pieces are a few dozen bytes; each is
// copied with a few moves of sixteen, eight or four bytes, where a string's
// append goes through a general copy whose setup costs more than the piece
// (on the 32-bit Windows build most of all).
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

class TTextBuffer {
 public:
  std::string_view View() const { return std::string_view(bytes_.get(), size_); }
  size_t Size() const { return size_; }
  // Empties the buffer; its storage stays for the next block.
  void Clear() { size_ = 0; }

  // Always in line: the merge appends several pieces per line, and a call
  // for each would cost more than most copies.
  [[gnu::always_inline]] void Append(std::string_view text) { Append(text.data(), text.size()); }
  [[gnu::always_inline]] void Append(const char* data, size_t size) {
    if (capacity_ - size_ < size) Grow(size);
    Copy(bytes_.get() + size_, data, size);
    size_ += size;
  }
  [[gnu::always_inline]] void Append(char c) {
    if (capacity_ == size_) Grow(1);
    bytes_[size_++] = c;
  }

  // Copies size bytes: loads and stores of sixteen bytes, the last one
  // overlapping the one before it; shorter runs in two overlapping halves.
  [[gnu::always_inline]] static void Copy(char* to, const char* from, size_t size) {
    if (size >= 16) {
      for (size_t at = 0; at + 16 < size; at += 16) Move<16>(to + at, from + at);
      Move<16>(to + size - 16, from + size - 16);
    } else if (size >= 8) {
      Move<8>(to, from);
      Move<8>(to + size - 8, from + size - 8);
    } else if (size >= 4) {
      Move<4>(to, from);
      Move<4>(to + size - 4, from + size - 4);
    } else if (size > 0) {
      to[0] = from[0];
      to[size / 2] = from[size / 2];
      to[size - 1] = from[size - 1];
    }
  }

 private:
  // A load of n bytes, then their store: the bytes pass through a register.
  template <size_t n>
  static void Move(char* to, const char* from) {
    unsigned char bytes[n];
    std::memcpy(bytes, from, n);
    std::memcpy(to, bytes, n);
  }
  // Makes room for more bytes after the size there are, doubling at least.
  void Grow(size_t more);

  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};
