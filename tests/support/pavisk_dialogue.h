// The unit patcher's console dialogue as a user sees it, byte for byte:
// the expected texts of its unit and end-to-end tests.
#pragma once

#include <string>

namespace pavisk_dialogue {

// The paragraph on packages ends its lines in \n\r, except for its last line, while the other
// lines of the text end in \r\n. Since the text is expected byte for byte, evening out the line
// ends would change what the tests demand.
inline const char kIntroduction[] =
    "Pavisk v1.02 - Make Delphi 3 OLE2.dcu weakly packaged.  21/Jan/98\r\n"
    "Writes a patched copy of the OLE2 unit; your original is never changed.\r\n"
    "Free software; use it at your own risk.\r\n"
    "\r\n"
    "For all packages installed in the Delphi 3 IDE, only one instance of\n\r"
    "each DCU file is allowed. If there are two packages both requiring a\n\r"
    "single DCU then one package cannot be installed. To get around this\n\r"
    "problem, Borland introduced the {$WEAKPACKAGEUNIT} directive. Units\n\r"
    "declared this way (such as Windows.pas) can be included in multiple\n\r"
    "packages, each package having its own private copy.\r\n"
    "\r\n"
    "This program takes the OLE2.PAS file from your Delphi 3 installation,\r\n"
    "adds the {$WEAKPACKAGEUNIT} directive and puts the resulting OLE2.PAS\r\n"
    "file in your \"Delphi 3\\Lib\\Delphi2\" directory.\r\n"
    "\r\n"
    "\r\n"
    "Usage: Pavisk\r\n"
    "\r\n"
    "Press ENTER to continue, Ctrl+C to abort...\r\n";

inline const char kExitPrompt[] = "Press ENTER to exit.\r\n";

// Both arguments go in as given. A backslash is put straight after root, so root must come without
// one at its end: C:\D3 gives C:\D3\Source\Rtl\Win.
inline std::string Report(const std::string& version, const std::string& root) {
  return "The " + version + " version of Delphi 3 was detected.\r\n"
         "Be aware that you need the VCL source code for this patch to work.\r\n"
         "The following paths were detected:\r\n"
         "  Root:   \"" + root + "\"\r\n"
         "  Source: \"" + root + "\\Source\\Rtl\\Win\"\r\n"
         "  D2Lib:  \"" + root + "\\Lib\\Delphi2\"\r\n"
         "\r\n"
         "If you do not wish to proceed press Ctrl+C now, otherwise press ENTER.\r\n";
}

inline std::string Patching(const std::string& root) {
  return "Patching...\r\n"
         " Source: \"" + root + "\\Source\\Rtl\\Win\\ole2.pas\"\r\n"
         "   Dest: \"" + root + "\\Lib\\Delphi2\\ole2.pas\"\r\n";
}

// ENTER is asked for three times, at the ends of kIntroduction, Report and kExitPrompt. The pieces
// are joined without separators because each one ends its own last line.
inline std::string NormalRun(const std::string& version, const std::string& root) {
  return kIntroduction + Report(version, root) + Patching(root) + "Patch complete\r\n" + kExitPrompt;
}

}  // namespace pavisk_dialogue
