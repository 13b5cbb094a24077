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

}  // namespace rtl
