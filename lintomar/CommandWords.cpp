/*
 * Maps option words to TCommandWord values and reduces a whole command line to four flags.
 * CommandShapeOf runs the inherited Parse on a fresh local scanner, whose HandleParam classifies
 * parameters through CommandWordOf and records the result in shape. Parameter order matters,
 * because an option that takes a value changes how the next parameter is read.
 */
#include "lintomar/CommandWords.h"

#include "platform/locale_compare.h"
#include "shared/UKQCommandLineParser.h"

namespace {

bool IsWord(const std::string& text, const char* word) { return rtl::AnsiCompareText(text, word) == 0; }

// Walks the parameters as the merge tool's parser does, noting only their
// kinds. The base class's own switches are not handled: they change nothing
// here, and the scan must leave no state behind.
class TDrcNameScan : public TCommandLineParser {
 public:
  void HandleParam(const std::string& param, bool, bool is_last) override {
    // Consumed before the word lookup, so in "/t r" the r is a value and does not set replace.
    if (value_follows_) {
      value_follows_ = false;
      return;
    }
    switch (CommandWordOf(param)) {
      // Falls through because /o takes a value too, just like /t and /sep.
      case TCommandWord::kOrig: shape.originals = true; [[fallthrough]];
      case TCommandWord::kTrans:
      case TCommandWord::kSep: value_follows_ = true; break;
      case TCommandWord::kReplace: shape.replace = true; break;
      case TCommandWord::kExtract: extract_ = true; break;
      case TCommandWord::kNone:
        // Must run before names_file is set below; otherwise a lone "de.csv" would count as its
        // own predecessor and pass for the DRC file.
        if (is_last && (shape.names_file || extract_)) shape.names_drc_file = true;
        shape.names_file = true;
        break;
      default: break;
    }
  }

  TCommandShape shape;

 private:
  // Still set at the end when /t, /o or /sep comes last; that has no effect.
  bool value_follows_ = false;
  bool extract_ = false;
};

}  // namespace

TCommandWord CommandWordOf(const std::string& param) {
  if (IsWord(param, "t") || IsWord(param, "trans")) return TCommandWord::kTrans;
  if (IsWord(param, "o") || IsWord(param, "orig")) return TCommandWord::kOrig;
  if (IsWord(param, "r") || IsWord(param, "replace")) return TCommandWord::kReplace;
  if (IsWord(param, "f") || IsWord(param, "full")) return TCommandWord::kFull;
  if (IsWord(param, "d") || IsWord(param, "debug")) return TCommandWord::kDebug;
  if (IsWord(param, "q") || IsWord(param, "quiet")) return TCommandWord::kQuiet;
  if (IsWord(param, "x") || IsWord(param, "extract")) return TCommandWord::kExtract;
  if (IsWord(param, "s") || IsWord(param, "stats")) return TCommandWord::kStats;
  if (IsWord(param, "sep")) return TCommandWord::kSep;
  if (IsWord(param, "u") || IsWord(param, "utf8")) return TCommandWord::kUtf8;
  if (IsWord(param, "c") || IsWord(param, "check")) return TCommandWord::kCheck;
  return TCommandWord::kNone;
}

TCommandShape CommandShapeOf(std::string_view cmdline) {
  TDrcNameScan scan;
  scan.Parse(cmdline);
  return scan.shape;
}
