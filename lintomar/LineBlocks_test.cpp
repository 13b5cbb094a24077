#include "lintomar/LineBlocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/exceptions.h"
#include "platform/text_file.h"

namespace {

// The result of a block: the bytes work saw. work appends to it, so a result
// reused without Clear() shows the bytes of an earlier block too.
struct SeenBlock {
  std::string bytes;
  std::thread::id worked_on;
  void Clear() { bytes.clear(); }
};

// A reader of a fixed text whose n-th ReadLines (from 1) throws; 0: none does.
class FailingReader : public rtl::LineReader {
 public:
  FailingReader(std::string content, int failing_read) : inner_(std::move(content)), failing_read_(failing_read) {}
  bool Eof() override { return inner_.Eof(); }
  void ReadLine(std::string& line) override { inner_.ReadLine(line); }
  std::string_view ReadLineView() override { return inner_.ReadLineView(); }
  bool ReadLines(std::string& block, size_t size) override {
    if (++reads_ == failing_read_) throw rtl::Exception("read " + std::to_string(reads_) + " failed");
    return inner_.ReadLines(block, size);
  }
  const std::string& Name() const override { return inner_.Name(); }
  void Close() override {}

 private:
  rtl::StringLineReader inner_;
  int failing_read_;
  int reads_ = 0;
};

// Short distinct lines with both line ends, empty lines, and a last line
// without a line end: with blocks of a few bytes, a block is a line or two.
std::string ManyLines() {
  std::string text;
  for (int i = 0; i < 240; ++i) {
    text += 'L';
    text += std::to_string(i);
    text += i % 3 == 0 ? "\r\n" : "\n";
    if (i % 17 == 0) text += "\r\n";
  }
  return text + "last";
}

// The blocks one reader gives, one after another: what the run must finish,
// in this order.
std::vector<std::string> BlocksOf(const std::string& text, size_t size) {
  rtl::StringLineReader reader(text);
  std::vector<std::string> blocks;
  std::string block;
  while (reader.ReadLines(block, size)) blocks.push_back(block);
  return blocks;
}

// Some blocks take longer, so that with several workers later blocks are
// often done before earlier ones.
void Delay(std::string_view block, int micros) {
  if (std::hash<std::string_view>{}(block) % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

struct RunOutcome {
  std::vector<std::string> finished;
  std::vector<std::thread::id> worked_on;
  std::string failure;  // empty: none
  size_t finished_at_failure = 0;
  int work_calls = 0;
};

RunOutcome RunBlocks(rtl::LineReader& input, const TBlockSettings& settings,
               const std::function<void(std::string_view)>& before_work = nullptr) {
  RunOutcome outcome;
  std::atomic<int> work_calls{0};
  std::atomic<int> finishing{0};
  const std::thread::id caller = std::this_thread::get_id();
  try {
    ForEachLineBlock<SeenBlock>(
        input, settings,
        [&](std::string_view block, SeenBlock& result) {
          ++work_calls;
          if (before_work) before_work(block);
          result.bytes.append(block);
          result.worked_on = std::this_thread::get_id();
        },
        [&](const SeenBlock& result) {
          // One finish at a time, whichever thread runs it; a short pause
          // gives an overlapping one the time to show.
          EXPECT_EQ(finishing.fetch_add(1), 0) << "two finishes at once";
          if (settings.finish_on_caller)
            EXPECT_EQ(std::this_thread::get_id(), caller) << "finished on another thread";
          else
            EXPECT_EQ(std::this_thread::get_id(), result.worked_on) << "finished away from where it was made";
          outcome.finished.push_back(result.bytes);
          outcome.worked_on.push_back(result.worked_on);
          std::this_thread::sleep_for(std::chrono::microseconds(20));
          finishing.fetch_sub(1);
        });
  } catch (const std::exception& e) {
    outcome.failure = e.what();
    outcome.finished_at_failure = outcome.finished.size();
  }
  outcome.work_calls = work_calls;
  return outcome;
}

struct SettingsCase {
  const char* name;
  TBlockSettings settings;
};

const std::vector<SettingsCase> kSettings = {
    {"1 byte, 4 workers", {1, 4}},     {"5 bytes, 4 workers", {5, 4}},  {"16 bytes, 4 workers", {16, 4}},
    {"3 bytes, 2 workers", {3, 2}},    {"7 bytes, 8 workers", {7, 8}},  {"5 bytes, no workers", {5, 0}},
    {"5 bytes, 1 worker", {5, 1}},     {"1 byte, no workers", {1, 0}},  {"one block, 4 workers", {1 << 20, 4}},
    {"1 byte, 4 workers, finished here", {1, 4, 0, true}}, {"7 bytes, 2 workers, finished here", {7, 2, 0, true}},
};

std::vector<std::string> Prefix(const std::vector<std::string>& blocks, size_t n) {
  return std::vector<std::string>(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(n));
}

// Over a reader that reads into the blocks' storage, and over one that gives
// them where they lie in a mapped file.
TEST(ForEachLineBlock, FinishesEveryBlockInOrder) {
  const std::string text = ManyLines();
  std::vector<SettingsCase> settings = kSettings;
  settings.push_back({"5 bytes, 4 workers, 3 blocks alone", {5, 4, 3}});
  for (const auto& c : settings) {
    for (const bool mapped : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (mapped ? ", mapped" : ""));
      const std::vector<std::string> expected = BlocksOf(text, c.settings.block_size);
      std::unique_ptr<rtl::LineReader> input =
          mapped ? rtl::MakeLineReader(rtl::MakeMemoryFile(text, "memory", true))
                 : std::make_unique<rtl::StringLineReader>(text);
      const RunOutcome outcome = RunBlocks(*input, c.settings, [](std::string_view block) { Delay(block, 50); });
      EXPECT_EQ(outcome.failure, "");
      EXPECT_EQ(outcome.finished, expected);
      std::string joined;
      for (const auto& block : outcome.finished) joined += block;
      EXPECT_EQ(joined, text);
      // Without workers, or with one block, nothing runs on another thread.
      if (c.settings.workers < 2 || expected.size() == 1) {
        for (const auto& id : outcome.worked_on) EXPECT_EQ(id, std::this_thread::get_id());
      }
    }
  }
}

TEST(ForEachLineBlock, EmptyInputCallsNothing) {
  for (const auto& c : kSettings) {
    SCOPED_TRACE(c.name);
    rtl::StringLineReader input("");
    const RunOutcome outcome = RunBlocks(input, c.settings);
    EXPECT_EQ(outcome.work_calls, 0);
    EXPECT_TRUE(outcome.finished.empty());
    EXPECT_EQ(outcome.failure, "");
  }
}

// Block k fails late, after a later block has failed too: the run reports
// k's failure, with every block before k finished and none after it.
TEST(ForEachLineBlock, WorkFailureEndsTheRunAtItsBlock) {
  const std::string text = ManyLines();
  for (const auto& c : kSettings) {
    const std::vector<std::string> blocks = BlocksOf(text, c.settings.block_size);
    for (const size_t k : {size_t{0}, size_t{1}, size_t{6}, blocks.size() / 2, blocks.size() - 1}) {
      if (k >= blocks.size()) continue;
      SCOPED_TRACE(std::string(c.name) + ", failing block " + std::to_string(k));
      rtl::StringLineReader input(text);
      const RunOutcome outcome = RunBlocks(input, c.settings, [&](std::string_view block) {
        if (block == blocks[k]) {
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          throw std::runtime_error("block " + std::to_string(k));
        }
        if (k + 2 < blocks.size() && block == blocks[k + 2]) throw std::runtime_error("later block");
      });
      EXPECT_EQ(outcome.failure, "block " + std::to_string(k));
      EXPECT_EQ(outcome.finished, Prefix(blocks, k));
    }
  }
}

TEST(ForEachLineBlock, ReadFailureComesAfterTheBlocksBeforeIt) {
  const std::string text = ManyLines();
  for (const auto& c : kSettings) {
    const std::vector<std::string> blocks = BlocksOf(text, c.settings.block_size);
    // The n-th read gives block n - 1; the read after the last block finds the end.
    for (const size_t n : {size_t{1}, size_t{2}, size_t{9}, blocks.size(), blocks.size() + 1}) {
      if (n > blocks.size() + 1) continue;
      SCOPED_TRACE(std::string(c.name) + ", failing read " + std::to_string(n));
      FailingReader input(text, static_cast<int>(n));
      // Early blocks are slow, so that the failure is there before they are done.
      const RunOutcome outcome = RunBlocks(input, c.settings, [&](std::string_view block) {
        if (block == blocks[0] || (blocks.size() > 1 && block == blocks[1]))
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
      });
      EXPECT_EQ(outcome.failure, "read " + std::to_string(n) + " failed");
      EXPECT_EQ(outcome.finished_at_failure, n - 1);
      EXPECT_EQ(outcome.finished, Prefix(blocks, n - 1));
    }
  }
}

// A failure of finish ends the run there too, with the workers stopped.
TEST(ForEachLineBlock, FinishFailureEndsTheRun) {
  const std::string text = ManyLines();
  for (const auto& c : kSettings) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> blocks = BlocksOf(text, c.settings.block_size);
    const size_t k = blocks.size() / 2;
    rtl::StringLineReader input(text);
    size_t finished = 0;
    try {
      ForEachLineBlock<SeenBlock>(
          input, c.settings, [](std::string_view block, SeenBlock& result) { result.bytes.append(block); },
          [&](const SeenBlock& result) {
            if (finished == k) throw rtl::Exception("finish failed");
            EXPECT_EQ(result.bytes, blocks[finished]);
            ++finished;
          });
      ADD_FAILURE() << "no failure";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), "finish failed");
    }
    EXPECT_EQ(finished, k);
  }
}

}  // namespace
