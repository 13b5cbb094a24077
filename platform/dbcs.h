// The lead-byte test of the ANSI code page: whether a byte begins a two-byte
// character. For a single-byte code page it is false for every byte.
#pragma once

#include <cstdint>

namespace rtl {

bool IsDBCSLeadByte(uint8_t byte);

// The lead-byte test of every byte value at once, for loops that look at
// each byte of a text: lead[b] is IsDBCSLeadByte(b), and any tells whether
// the code page has lead bytes at all. It follows the code page override.
struct LeadByteTable {
  bool lead[256];
  bool any;
};
const LeadByteTable& LeadBytes();

// The ANSI code page in force (932, 936, 949, 950, or a single-byte page).
int AnsiCodePage();

// For unit tests: use the lead bytes of code_page instead of the system's;
// 0 returns to the system's.
void SetAnsiCodePageOverride(int code_page);

// The lead-byte ranges of the double-byte code pages this layer knows.
bool IsLeadByteOf(int code_page, uint8_t byte);

}  // namespace rtl
