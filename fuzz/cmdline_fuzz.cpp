// The command-line tokenizer and TCommandLineParser over any command-line
// bytes. Input: one selector byte (bit 0: code page 932, bits 1-4: the
// parameter at which a derived handler throws, 0 for none, bit 5: the rest
// is split arguments), then the command line, or the arguments with a NUL
// after each.
//
// Properties: the walk with NextParam ends, moving forward, inside the text;
// no parameter holds a double quote and none after the program name is
// empty; ParamCountOf/ParamStrOf agree with the walk; the parser hands out
// exactly those parameters, a leading "-" or "/" (not a lead byte) taken off
// as the switch mark, is_last on the last one only; a handler that throws
// stops the parse there, the parser is released and the failure arrives.
// Split arguments joined by rtl::JoinCommandLine come back from the
// tokenizer as they were, without their double quotes and without the
// arguments left empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/cmdline.h"
#include "platform/dbcs.h"
#include "platform/exceptions.h"
#include "shared/UKQCommandLineParser.h"

namespace {

struct Call {
  std::string param;
  bool is_switch;
  bool is_last;
};

class TProbeParser : public TCommandLineParser {
 public:
  TProbeParser(std::vector<Call>& calls, int fail_at, int& released)
      : calls_(calls), fail_at_(fail_at), released_(released) {}
  ~TProbeParser() override { ++released_; }
  void HandleParam(const std::string& param, bool is_switch, bool is_last) override {
    TCommandLineParser::HandleParam(param, is_switch, is_last);
    calls_.push_back({param, is_switch, is_last});
    if (static_cast<int>(calls_.size()) == fail_at_) throw rtl::Exception("stop at " + param);
  }

 private:
  std::vector<Call>& calls_;
  int fail_at_;
  int& released_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::FixLocale();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::SelectCodePage(data[0]);
  const int fail_at = (data[0] >> 1) & 0x0F;
  std::string_view cmdline(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::string joined;
  if (data[0] & 0x20) {
    std::vector<std::string> args, expected;
    for (size_t start = 0; start < cmdline.size();) {
      size_t end = cmdline.find('\0', start);
      if (end == std::string_view::npos) end = cmdline.size();
      args.emplace_back(cmdline.substr(start, end - start));
      std::string kept;
      for (const char c : args.back())
        if (c != '"') kept.push_back(c);
      if (!kept.empty()) expected.push_back(kept);
      start = end + 1;
    }
    joined = rtl::JoinCommandLine(args);
    const int count = static_cast<int>(expected.size()) - 1;
    FUZZ_CHECK(ParamCountOf(joined) == (count < 0 ? 0 : count));
    for (int i = 0; i <= count; ++i) FUZZ_CHECK(ParamStrOf(joined, i) == expected[static_cast<size_t>(i)]);
    cmdline = joined;  // and the properties of any command line below
  }
  const std::string text(cmdline.substr(0, cmdline.find('\0')));

  // The raw walk: every step moves forward until the empty parameter that
  // marks the end, and stays inside the text.
  std::vector<std::string> walked;  // the program name, then the parameters
  {
    const char* pos = text.c_str();
    const char* const end = text.c_str() + text.size();
    std::string param;
    for (size_t steps = 0;; ++steps) {
      FUZZ_CHECK(steps <= text.size() + 1);
      const char* next = NextParam(pos, param);
      FUZZ_CHECK(next >= pos && next <= end);
      FUZZ_CHECK(param.find('"') == std::string::npos);
      // An empty parameter only at the end of the text; the program name is
      // kept even when empty.
      if (param.empty()) FUZZ_CHECK(*next == '\0');
      if (steps == 0) walked.push_back(param);
      if (param.empty()) break;
      if (steps > 0) walked.push_back(param);
      FUZZ_CHECK(next > pos);
      pos = next;
    }
  }
  const int count = static_cast<int>(walked.size()) - 1;

  FUZZ_CHECK(ParamCountOf(cmdline) == count);
  for (int i = 0; i <= count; ++i) FUZZ_CHECK(ParamStrOf(cmdline, i) == walked[static_cast<size_t>(i)]);
  FUZZ_CHECK(ParamStrOf(cmdline, count + 1).empty());
  FUZZ_CHECK(ParamStrOf(cmdline, -1).empty());

  // The parser over the same text, its handler throwing at parameter
  // fail_at when there is one.
  InteractiveLaunch = true;
  std::vector<Call> calls;
  int released = 0;
  bool failed = false;
  try {
    const auto parser = CreateCommandLineParser<TProbeParser>(cmdline, calls, fail_at, released);
    FUZZ_CHECK(released == 0);
  } catch (const rtl::Exception& e) {
    failed = true;
    FUZZ_CHECK(!calls.empty() && e.Message() == "stop at " + calls.back().param);
  }
  FUZZ_CHECK(released == 1);
  const bool should_fail = fail_at > 0 && fail_at <= count;
  FUZZ_CHECK(failed == should_fail);
  FUZZ_CHECK(static_cast<int>(calls.size()) == (should_fail ? fail_at : count));
  for (size_t i = 0; i < calls.size(); ++i) {
    const Call& call = calls[i];
    const std::string& param = walked[i + 1];
    const auto first = static_cast<uint8_t>(param[0]);
    const bool is_switch = (first == '-' || first == '/') && !rtl::IsDBCSLeadByte(first);
    FUZZ_CHECK(call.is_switch == is_switch);
    FUZZ_CHECK(call.param == (is_switch ? param.substr(1) : param));
    FUZZ_CHECK(call.param.find('"') == std::string::npos);
    FUZZ_CHECK(call.is_last == (static_cast<int>(i) + 1 == count));
  }
  InteractiveLaunch = true;
  return 0;
}
