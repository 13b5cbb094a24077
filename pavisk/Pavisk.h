// Pavisk: writes a copy of a Delphi 3 installation's OLE2 unit with the
// {$WEAKPACKAGEUNIT} directive in front, into the installation's Lib\Delphi2
// folder, after explaining itself and waiting twice for ENTER.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/registry.h"
#include "platform/windows_path.h"

namespace pavisk {

// The explanation shown in the introduction: one text whose inner breaks are
// "\n\r".
extern const std::string_view kExplanation;
// The directive written in front of the unit: 18 bytes, no line end.
extern const std::string_view kDirective;

// Writes the introduction and waits for one line of input.
void ShowIntroduction(rtl::Console& console);

enum class Discovery { Patched, KeyMissing };

// Finds the installation through the registry, reports its paths, waits for
// consent and patches. The registry object is created by new_registry and
// released on every path.
Discovery DiscoverInstallation(rtl::Console& console, const rtl::RegistryFactory& new_registry,
                               const rtl::PathMapper& paths);

// Writes destination as the directive followed by every byte of source. Both
// are shown as given; paths maps them to the files opened. The destination is
// written to a temporary file beside it and put in place only when complete.
void PatchUnitFile(const std::string& source, const std::string& destination, rtl::Console& console,
                   const rtl::PathMapper& paths);

// The whole run; returns the exit status: 0 after a patch, 1 when the key
// could not be opened or a failure was reported.
int Run(rtl::Console& console, const rtl::RegistryFactory& new_registry, const rtl::PathMapper& paths);

}  // namespace pavisk
