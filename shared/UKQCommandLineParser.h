// Command-line parsing: a tokenizer for Windows command-line texts and a
// reusable parser class that tells switches from names and hands every
// parameter to one overridable handler.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// ---- Tokenizer ----------------------------------------------------------

// Takes the next parameter from pos, a position in a NUL-ended text. Returns
// the position just behind it (on the blank or NUL that ended it); param
// receives the parameter, empty only at the end of the text. Parameters of
// any length are kept whole.
const char* NextParam(const char* pos, std::string& param);

// Parameter number index of cmdline (0 is the program name); the empty
// string when there is no such parameter. The text ends at its first NUL.
std::string ParamStrOf(std::string_view cmdline, int index);

// The number of parameters after the program name.
int ParamCountOf(std::string_view cmdline);

// ---- Parser -------------------------------------------------------------

// How a document application is asked to start. 0 and 1 are not assigned.
enum TLaunchMode : int32_t {
  lmNoDocument = 2,
  lmDefault = 3,
  lmPrint = 4,
  lmPrintTo = 5,
  lmDde = 6,
  lmUnregister = 7,
};

// True until a parser meets "dde", "embedding" or "automation"; never set back.
extern bool InteractiveLaunch;

class TCommandLineParser {
 public:
  TCommandLineParser() = default;
  virtual ~TCommandLineParser() = default;
  TCommandLineParser(const TCommandLineParser&) = delete;
  TCommandLineParser& operator=(const TCommandLineParser&) = delete;

  // Walks parameters 1 to N of cmdline and calls HandleParam for each. A
  // switch (first byte "-" or "/", not a DBCS lead byte) arrives without that
  // byte and with is_switch true.
  void Parse(std::string_view cmdline);

  // Per-parameter handler. Derived classes run this base version first.
  virtual void HandleParam(const std::string& param, bool is_switch, bool is_last);

  TLaunchMode LaunchMode = lmDefault;
  bool ShowSplash = true;
  bool Embedding = false;
  bool Automation = false;
  std::string PrinterName;
  std::string DriverName;
  std::string PortName;
  std::string DocumentName;

 protected:
  void HandleSwitch(const std::string& text);
  void HandleName(const std::string& text);
  void AfterParam(bool is_last);
};

// Creation over a command line: builds a T (TCommandLineParser or a class
// derived from it) completely, so that its own fields hold their initial
// values, then parses cmdline with T's handler. A failure raised by a
// handler releases the object and travels on to the caller.
template <class T = TCommandLineParser, class... Args>
std::unique_ptr<T> CreateCommandLineParser(std::string_view cmdline, Args&&... args) {
  static_assert(std::is_base_of_v<TCommandLineParser, T>, "T must derive from TCommandLineParser");
  auto parser = std::make_unique<T>(std::forward<Args>(args)...);
  parser->Parse(cmdline);
  return parser;
}
