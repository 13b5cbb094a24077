// What the merge tool makes sure of about the DRC text it reads. A text that
// an editor saved again as UTF-8 with the mark would be misread from its
// first line on (the mark keeps a comment or define from being seen): it is
// refused before any output is made. A text whose head opens no string
// table is merged as ever, with a warning that names it.
#pragma once

#include <string_view>

#include "platform/text_file.h"

// Fails (rtl::Exception: "Cannot read 'app.drc': ...") when the text that
// input gives begins with the UTF-8 mark EF BB BF. Takes no line: looks at
// what input has read ahead, so that a text with no line end at all is
// passed, and a failing read is left to the run's own reading of the text.
// drc_name: 'app.drc' or the words for standard input, as shown.
void RefuseMarkedDrcText(rtl::LineReader& input, std::string_view drc_name);

// Writes to out the warning that the DRC text drc_name opens no string
// table, unless string_table (ReadDrcHead's answer). A warning that cannot
// be written is dropped: the run goes on as without it.
void WarnAboutDrcText(bool string_table, std::string_view drc_name, rtl::LineWriter& out);
