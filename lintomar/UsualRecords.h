// The records that the CSV loader takes without the general field splitter
// (SplitCsvLine): most lines of most files, as spreadsheets and the
// dictionary write them, split with a few byte searches. Every line it
// takes gives the fields that SplitCsvLine would give; any other line is
// left to SplitCsvLine.
#pragma once

#include <string_view>

// The fields of a usual record: an identifier up to the first separator and
// a translation after it, quoted without doubled quotes or unquoted, both
// within the field limit (1023 bytes) and without NUL bytes, and, when
// original is given, the field after them, quoted or not (empty when the
// line ends or the field is empty); the fields after those closed on the
// line. For a code page without double-byte characters only. False for any
// other line, which then goes to SplitCsvLine: also one whose later field
// may be a quoted field left open at the end of the line.
bool SplitUsualRecord(std::string_view line, char separator, std::string_view& identifier,
                      std::string_view& translation, std::string_view* original = nullptr);
