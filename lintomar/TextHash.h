// The 64-bit hash of texts that the tables of the merge tool share: of an
// identifier with its letter case folded, and of a text byte for byte.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/locale_compare.h"

// The hash of identifier with every byte folded as table folds it
// (rtl::AnsiFoldTable()), so that identifiers equal under
// rtl::AnsiCompareText hash alike.
uint64_t HashFolded(std::string_view identifier, const rtl::AnsiFoldBytes& table);

// The hash of text's bytes as they are (letter case kept).
uint64_t HashBytes(std::string_view text);
