// Work on a text in blocks of whole lines, spread over threads, with the
// results taken in the order of the blocks: the merge tool's way of using
// more than one processor without changing what it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/byte_search.h"
#include "platform/text_file.h"
#include "platform/threads.h"

// How a text is cut and worked on.
struct TBlockSettings {
  size_t block_size;  // bytes of whole lines per block, about
  unsigned workers;   // threads that work on blocks; below 2, none
  // Blocks worked on the calling thread before any worker starts, so that a
  // small text costs no thread start.
  unsigned alone = 0;
  // Results finished on the calling thread, which then reads the blocks,
  // rather than by the worker that made them: when the calling thread has a
  // processor of its own (more than two workers), and for a finish that
  // costs more than the work and keeps memory of its own (a table it grows),
  // which would else pass from processor to processor.
  bool finish_on_caller = false;
};

// A worker for each processor the process may use, at most 4 (the merge is
// bound by memory: more workers add memory and processor time, not speed),
// none on one processor; the first blocks of a text alone. Two workers
// finish their own blocks of about 192 KiB; with more, the calling thread
// finishes every block, of about 128 KiB.
TBlockSettings DefaultBlockSettings();
// For work that costs far more per line than reading the line (the
// dictionary's suggestions, each a search over every recorded original): a
// worker for each processor the process may use, from the first block on,
// and small blocks, so that lines that need much work spread over all of
// them; the calling thread finishes every block.
TBlockSettings HeavyLineBlockSettings();

// Calls on_line for each line of a block of whole lines (a block that
// rtl::LineReader::ReadLines gives), as a LineReader reads them.
template <class OnLine>
void ForEachLine(std::string_view block, OnLine on_line) {
  size_t pos = 0;
  while (pos < block.size()) {
    const char* nl = rtl::FindByte(block.data() + pos, '\n', block.size() - pos);
    if (nl == nullptr) {
      on_line(block.substr(pos));
      return;
    }
    const size_t end = static_cast<size_t>(nl - block.data());
    std::string_view line = block.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    on_line(line);
    pos = end + 1;
  }
}

namespace line_blocks_detail {

// The first block, read into from or where the reader keeps it, as it is
// once from's storage is moved into to.
inline std::string_view MoveBlock(std::string& from, std::string_view block, std::string& to) {
  const bool in_storage = block.data() == from.data();
  to.swap(from);
  return in_storage ? std::string_view(to.data(), block.size()) : block;
}

// Stops and joins workers on every way out: stop_run() under lock, then join.
template <class StopRun>
struct Joiner {
  std::vector<std::thread>& threads;
  rtl::Mutex& mutex;
  StopRun& stop_run;
  ~Joiner() {
    {
      std::lock_guard<rtl::Mutex> lock(mutex);
      stop_run();
    }
    for (auto& t : threads) t.join();
  }
};

// The workers of ForEachLineBlock, each finishing its own blocks; the first
// block, read, is in first_storage or where the reader keeps it.
template <class Result, class Work, class Finish>
void WorkersFinishing(rtl::LineReader& input, const TBlockSettings& settings, Work& work, Finish& finish,
                      std::string& first_storage, std::string_view first_block) {
  const unsigned workers = settings.workers;
  // The reader, the counts and the failures are shared under mutex.
  rtl::Mutex mutex;
  rtl::ConditionVariable all_done;  // every block read is finished, or the run stopped
  // turns[i]: worker i may finish the block it waits with, or the run stopped.
  std::unique_ptr<rtl::ConditionVariable[]> turns(new rtl::ConditionVariable[workers]);
  constexpr size_t kNone = SIZE_MAX;
  std::vector<size_t> waiting(workers, kNone);  // the block worker i waits to finish
  size_t read = 1;      // blocks read so far, the first one included
  size_t finished = 0;  // blocks finished
  bool first_taken = false;
  bool input_done = false;
  bool stop = false;
  std::exception_ptr failure;       // of work or finish, in block order
  std::exception_ptr read_failure;  // after the blocks read before it

  auto stop_all = [&] {  // under lock
    stop = true;
    all_done.notify_all();
    for (unsigned i = 0; i < workers; ++i) turns[i].notify_all();
  };

  auto worker = [&](unsigned self) {
    Result result;
    std::string storage;  // kept at its size from block to block
    std::unique_lock<rtl::Mutex> lock(mutex);
    for (;;) {
      if (stop) return;
      size_t k;
      std::string_view block;
      if (!first_taken) {
        first_taken = true;
        block = MoveBlock(first_storage, first_block, storage);
        k = 0;
      } else {
        if (input_done) return;
        try {
          block = input.ReadBlock(storage, settings.block_size);
        } catch (...) {
          read_failure = std::current_exception();
          block = std::string_view();
        }
        if (block.empty()) {
          input_done = true;
          if (finished == read) all_done.notify_all();
          return;
        }
        k = read++;
      }
      lock.unlock();
      std::exception_ptr failed;
      try {
        result.Clear();
        work(block, result);
      } catch (...) {
        failed = std::current_exception();
      }
      lock.lock();
      if (finished != k && !stop) {
        waiting[self] = k;
        turns[self].wait(lock, [&] { return stop || finished == k; });
        waiting[self] = kNone;
      }
      if (stop) return;
      if (!failed) {
        lock.unlock();
        try {
          finish(result);
        } catch (...) {
          failed = std::current_exception();
        }
        lock.lock();
      }
      if (failed) {
        failure = failed;
        stop_all();
        return;
      }
      input.Release(block);
      ++finished;
      for (unsigned i = 0; i < workers; ++i)
        if (waiting[i] == finished) turns[i].notify_one();
      if (input_done && finished == read) all_done.notify_all();
    }
  };

  std::vector<std::thread> threads;
  Joiner<decltype(stop_all)> joiner{threads, mutex, stop_all};
  for (unsigned i = 0; i < workers; ++i) threads.emplace_back(worker, i);

  std::exception_ptr run_failure, run_read_failure;
  {
    std::unique_lock<rtl::Mutex> lock(mutex);
    all_done.wait(lock, [&] { return stop || (input_done && finished == read); });
    run_failure = failure;
    run_read_failure = read_failure;
  }
  if (run_failure) std::rethrow_exception(run_failure);
  if (run_read_failure) std::rethrow_exception(run_read_failure);
}

// The workers of ForEachLineBlock with every result finished here, on the
// calling thread, in a ring of jobs.
template <class Result, class Work, class Finish>
void CallerFinishing(rtl::LineReader& input, const TBlockSettings& settings, Work& work, Finish& finish,
                     std::string& first_storage, std::string_view first_block) {
  struct Job {
    std::string storage;     // kept at its size from block to block
    std::string_view block;  // the lines, in storage or where the reader keeps them
    Result result;
    std::exception_ptr failure;
    bool done = false;
  };
  const size_t ring = 2 * static_cast<size_t>(settings.workers);
  std::vector<Job> jobs(ring);
  jobs[0].block = MoveBlock(first_storage, first_block, jobs[0].storage);
  rtl::Mutex mutex;
  rtl::ConditionVariable work_ready, work_done;
  size_t read = 1;      // blocks read so far; block k is in jobs[k % ring]
  size_t taken = 0;     // blocks taken by workers
  size_t finished = 0;  // blocks finished
  bool stop = false;
  auto stop_all = [&] {  // under lock
    stop = true;
    work_ready.notify_all();
  };

  auto worker = [&] {
    for (;;) {
      size_t k;
      {
        std::unique_lock<rtl::Mutex> lock(mutex);
        work_ready.wait(lock, [&] { return stop || taken < read; });
        if (stop) return;
        k = taken++;
      }
      Job& job = jobs[k % ring];
      try {
        job.result.Clear();
        work(job.block, job.result);
      } catch (...) {
        job.failure = std::current_exception();
      }
      {
        std::lock_guard<rtl::Mutex> lock(mutex);
        job.done = true;
      }
      work_done.notify_all();
    }
  };

  std::vector<std::thread> threads;
  Joiner<decltype(stop_all)> joiner{threads, mutex, stop_all};
  for (unsigned i = 0; i < settings.workers; ++i) threads.emplace_back(worker);

  bool input_done = false;
  std::exception_ptr read_failure;
  for (;;) {
    // Keep every job busy: read while a job is free.
    while (!input_done && read - finished < ring) {
      Job& job = jobs[read % ring];  // finished, so no worker holds it
      try {
        job.block = input.ReadBlock(job.storage, settings.block_size);
        if (job.block.empty()) {
          input_done = true;
          break;
        }
      } catch (...) {
        read_failure = std::current_exception();  // reported after the blocks before it
        input_done = true;
        break;
      }
      job.done = false;
      job.failure = nullptr;
      {
        std::lock_guard<rtl::Mutex> lock(mutex);
        ++read;
      }
      work_ready.notify_one();
    }
    if (finished == read) break;
    Job& job = jobs[finished % ring];
    {
      std::unique_lock<rtl::Mutex> lock(mutex);
      work_done.wait(lock, [&] { return job.done; });
    }
    if (job.failure) std::rethrow_exception(job.failure);
    finish(job.result);
    input.Release(job.block);
    ++finished;
  }
  if (read_failure) std::rethrow_exception(read_failure);
}

}  // namespace line_blocks_detail

// Reads input in blocks of whole lines (rtl::LineReader::ReadBlock). work
// (block, result) turns each block into its Result (result.Clear() first)
// on a worker thread; finish(result) takes the results one at a time, in the
// order of the blocks, each finish done before the next starts. With
// workers, each worker reads a block, works on it, waits until the block
// before it is finished and then finishes its own: a block and its result
// are read, written and taken on one processor, in its cache, and no
// result's memory passes from one processor to another (on some machines
// that costs more than the work). With settings.finish_on_caller, the
// calling thread reads the blocks and finishes every result instead. A text
// of a single block, its first settings.alone blocks, and all blocks under
// settings without workers are worked on and finished on the calling thread
// alone. A block stays as read until its finish has run; then it is
// released (LineReader::Release). A failure of work, finish or a read ends
// the run where the same work done one block after another would have
// failed; blocks after it are dropped, and the failure travels on once the
// workers have stopped.
template <class Result, class Work, class Finish>
void ForEachLineBlock(rtl::LineReader& input, const TBlockSettings& settings, Work work, Finish finish) {
  // The first block the workers get, read here.
  std::string first_storage;
  std::string_view first_block;
  {
    Result result;
    for (unsigned alone = 0;; ++alone) {
      first_block = input.ReadBlock(first_storage, settings.block_size);
      if (first_block.empty()) return;
      if (settings.workers >= 2 && alone >= settings.alone && !input.Eof()) break;
      result.Clear();
      work(first_block, result);
      finish(result);
      input.Release(first_block);
    }
  }

  if (settings.finish_on_caller)
    line_blocks_detail::CallerFinishing<Result>(input, settings, work, finish, first_storage, first_block);
  else
    line_blocks_detail::WorkersFinishing<Result>(input, settings, work, finish, first_storage, first_block);
}
