// The process's command line as one text, program name first, in the form
// that the command-line tokenizer splits.
#pragma once

#include <string>
#include <vector>

namespace rtl {

// Called once from main with its arguments (used where the system hands
// them over split; ignored where it hands over the text itself).
void SetProgramArguments(int argc, char** argv);

std::string CmdLine();

// Joins split arguments into one text that the tokenizer splits back into
// the same arguments: an argument that holds a blank (any byte from 1 to 32)
// is put between double quotes. A double quote cannot be carried by such a
// text at all (it has no escape), so any double quote inside an argument is
// left out, as it would be on a Windows command line; an empty argument
// vanishes for the same reason.
std::string JoinCommandLine(const std::vector<std::string>& args);

}  // namespace rtl
