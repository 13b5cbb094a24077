// Help on request: "/?", "-?", "/h", "/help", "-help", "--help" (any letter
// case, with or without the switch character) anywhere on the command line
// ask for the usage text before anything else happens.
#pragma once

#include <string>
#include <string_view>

// Whether param, a parameter as the command line holds it (switch character
// included), asks for help.
bool IsHelpRequest(const std::string& param);

// Whether any parameter of cmdline (program name first) asks for help.
bool AsksForHelp(std::string_view cmdline);
