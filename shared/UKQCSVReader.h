// CSV reading: cutting one line of delimited values into its fields.
#pragma once

#include <bitset>
#include <string_view>

// Receives one field's text (valid for the duration of the call) and the
// caller's context value.
using TCsvFieldProc = void (*)(std::string_view field, void* data);

// One member for each of the 256 byte values.
using TCsvDelimiters = std::bitset<256>;

// Splits line into fields at the bytes of delimiters, with double-quoted
// fields, doubled quotes and DBCS pairs; calls on_field once per field, left
// to right, with data. A field keeps at most 1023 bytes. A failure raised by
// on_field ends the split and reaches the caller.
void SplitCsvLine(std::string_view line, TCsvDelimiters delimiters, TCsvFieldProc on_field, void* data);
