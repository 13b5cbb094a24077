// CSV reading: cutting one line of delimited values into its fields.
#pragma once

#include <bitset>
#include <string_view>

// Receives one field's text (valid for the duration of the call) and the
// caller's context value.
using TCsvFieldProc = void (*)(std::string_view field, void* data);

// One member for each of the 256 byte values.
using TCsvDelimiters = std::bitset<256>;

// What a split noticed about a line (see SplitCsvLine).
struct TCsvSplitNotes {
  bool field_cut = false;   // the field being handed to on_field lost bytes at the limit
  bool open_quote = false;  // the line ended inside a quoted field
};

// Splits line into fields at the bytes of delimiters, with double-quoted
// fields, doubled quotes and DBCS pairs; calls on_field once per field, left
// to right, with data. A field keeps at most 1023 bytes, and never the first
// byte of a double-byte character without its second: the bytes past the
// limit are dropped. With notes, notes->field_cut says during each call of
// on_field whether that field was cut so, and notes->open_quote says after
// the split whether the line ended inside a quoted field (its closing quote
// missing, or taken as the second byte of a double-byte character). A
// failure raised by on_field ends the split and reaches the caller.
void SplitCsvLine(std::string_view line, TCsvDelimiters delimiters, TCsvFieldProc on_field, void* data,
                  TCsvSplitNotes* notes = nullptr);
