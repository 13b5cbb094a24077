// The note for a DRC text that is typed: with the DRC file left out of the
// command line (or a switch named last), the text is read from standard
// input, and at a terminal the run would wait without a word.
#pragma once

#include "platform/terminal.h"
#include "platform/text_file.h"

// One "WARNING: ..." line on err, flushed, when input_is_terminal: the DRC
// text is read from standard input and keys end it. Nothing otherwise. A
// failure to write it is dropped: the note never changes the run.
void HintDrcFromTerminal(bool input_is_terminal, rtl::EndOfInputKeys keys, rtl::LineWriter& err);

// The same for this process: its standard input and standard error.
void HintDrcFromStandardInput();
