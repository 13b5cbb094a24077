// The line ends of CSV files. A spreadsheet that saves "CSV (Macintosh)"
// ends each line in a lone carriage return; such a file holds no line feed
// at all. Its carriage returns are taken as line ends. In any file with a
// line feed, a carriage return stays what the line reader makes of it (a
// byte of its line unless a line feed follows).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"

// Whether bytes, the whole content of a file, end their lines in lone
// carriage returns: no line feed, and at least one carriage return.
bool EndsLinesInCarriageReturns(std::string_view bytes);

// bytes with each carriage return made a line feed.
std::string WithLineFeeds(std::string_view bytes);

// A mapping of WithLineFeeds(bytes), for a mapped file's reader.
std::shared_ptr<rtl::MappedFile> LineFeedMapping(std::string_view bytes);
