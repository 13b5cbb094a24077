/*
 * Tells lead bytes from fixed ranges per code page, and keeps a table of them per thread for the
 * code page in force.
 */
#include "platform/dbcs.h"

namespace rtl {

bool IsLeadByteOf(int code_page, uint8_t b) {
  switch (code_page) {
    case 932:  // Japanese
      return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:  // Simplified Chinese
    case 949:  // Korean
    case 950:  // Traditional Chinese
      return b >= 0x81 && b <= 0xFE;
    default:
      return false;
  }
}

const LeadByteTable& LeadBytes() {
  thread_local LeadByteTable table{};
  thread_local int table_code_page = 0;
  const int code_page = AnsiCodePage();
  // A change of code page refills the same table, so a reference returned earlier on this thread
  // shows the new contents.
  if (code_page != table_code_page) {
    table.any = false;
    for (int b = 0; b < 256; ++b) {
      table.lead[b] = IsDBCSLeadByte(static_cast<uint8_t>(b));
      table.any = table.any || table.lead[b];
    }
    table_code_page = code_page;
  }
  return table;
}

}  // namespace rtl
