// The merge tool's option words, and what the shape of a command line says
// before anything it names is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class TCommandWord : uint8_t {
  kNone,
  kTrans,
  kOrig,
  kReplace,
  kFull,
  kDebug,
  kQuiet,
  kExtract,
  kStats,
  kSep,
  kUtf8,
  kCheck,
};

// The option word param is (t/trans, o/orig, r/replace, f/full, d/debug,
// q/quiet, x/extract, s/stats, sep, u/utf8, c/check, in any letter case; "/" or "-" already taken off),
// or kNone for a name.
TCommandWord CommandWordOf(const std::string& param);

// What the parameters of cmdline (program name first) name, by the rules
// the merge tool's parser follows: names_file, any name that is not the
// value of /t, /o or /sep; names_drc_file, the last parameter is such a name
// and comes after another one or with /x; replace, /r stands anywhere (it
// holds for the whole run, also for the CSV files named before it);
// originals, /o stands anywhere (some file may record originals). Nothing
// is loaded and nothing fails, so the answer is known also when the parse
// itself fails.
struct TCommandShape {
  bool names_file = false;
  bool names_drc_file = false;
  bool replace = false;
  bool originals = false;
};
TCommandShape CommandShapeOf(std::string_view cmdline);
