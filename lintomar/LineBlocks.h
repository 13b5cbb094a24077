// Work on a text in blocks of whole lines, spread over threads, with the
// results taken in the order of the blocks: the merge tool's way of using
// more than one processor without changing what it writes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/text_file.h"

// How a text is cut and worked on.
struct TBlockSettings {
  size_t block_size;  // bytes of whole lines per block, about
  unsigned workers;   // threads that work on blocks; below 2, none
  // Blocks worked on the calling thread before any worker starts, so that a
  // small text costs no thread start.
  unsigned alone = 0;
};

// About 128 KiB blocks; a worker for each processor the process may use, at
// most 4 (the merge is bound by memory: more workers add memory and
// processor time, not speed), none on one processor; the first blocks of a
// text alone.
TBlockSettings DefaultBlockSettings();

// Calls on_line for each line of a block of whole lines (a block that
// rtl::LineReader::ReadLines gives), as a LineReader reads them.
template <class OnLine>
void ForEachLine(std::string_view block, OnLine on_line) {
  size_t pos = 0;
  while (pos < block.size()) {
    const void* nl = std::memchr(block.data() + pos, '\n', block.size() - pos);
    if (nl == nullptr) {
      on_line(block.substr(pos));
      return;
    }
    const size_t end = static_cast<size_t>(static_cast<const char*>(nl) - block.data());
    std::string_view line = block.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    on_line(line);
    pos = end + 1;
  }
}

// Reads input in blocks of whole lines (rtl::LineReader::ReadBlock). work
// (block, result) turns each block into its Result (result.Clear() first)
// on a worker thread; finish(result) takes the results on the calling
// thread, in the order of the blocks. A text of a single block, its first
// settings.alone blocks, and all blocks under settings without workers are
// worked on the calling thread alone. A block stays as read until its
// finish has run; then it is released (LineReader::Release). A failure of
// work, finish or a read ends the run where the same work done one block after
// another would have failed; blocks after it are dropped, and the failure
// travels on once the workers have stopped.
template <class Result, class Work, class Finish>
void ForEachLineBlock(rtl::LineReader& input, const TBlockSettings& settings, Work work, Finish finish) {
  struct Job {
    std::string storage;     // kept at its size from block to block
    std::string_view block;  // the lines, in storage
    Result result;
    std::exception_ptr failure;
    bool done = false;
  };

  Job first;
  for (unsigned alone = 0;; ++alone) {
    first.block = input.ReadBlock(first.storage, settings.block_size);
    if (first.block.empty()) return;
    if (settings.workers >= 2 && alone >= settings.alone && !input.Eof()) break;
    first.result.Clear();
    work(first.block, first.result);
    finish(first.result);
    input.Release(first.block);
  }

  const size_t ring = 2 * static_cast<size_t>(settings.workers);
  std::vector<Job> jobs(ring);
  // The block lies in its storage, or where the reader keeps it (a mapping).
  const bool in_storage = first.block.data() == first.storage.data();
  jobs[0].storage.swap(first.storage);
  jobs[0].block = in_storage ? std::string_view(jobs[0].storage.data(), first.block.size()) : first.block;
  std::mutex mutex;
  std::condition_variable work_ready, work_done;
  size_t read = 1;      // blocks read so far; block k is in jobs[k % ring]
  size_t taken = 0;     // blocks taken by workers
  size_t finished = 0;  // blocks finished
  bool stop = false;

  auto worker = [&] {
    for (;;) {
      size_t k;
      {
        std::unique_lock<std::mutex> lock(mutex);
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
        std::lock_guard<std::mutex> lock(mutex);
        job.done = true;
      }
      work_done.notify_all();
    }
  };

  std::vector<std::thread> threads;
  // Stops and joins the workers on every way out.
  struct Joiner {
    std::vector<std::thread>& threads;
    std::mutex& mutex;
    bool& stop;
    std::condition_variable& work_ready;
    ~Joiner() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
      }
      work_ready.notify_all();
      for (auto& t : threads) t.join();
    }
  } joiner{threads, mutex, stop, work_ready};
  for (unsigned i = 0; i < settings.workers; ++i) threads.emplace_back(worker);
  work_ready.notify_all();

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
        std::lock_guard<std::mutex> lock(mutex);
        ++read;
      }
      work_ready.notify_one();
    }
    if (finished == read) break;
    Job& job = jobs[finished % ring];
    {
      std::unique_lock<std::mutex> lock(mutex);
      work_done.wait(lock, [&] { return job.done; });
    }
    if (job.failure) std::rethrow_exception(job.failure);
    finish(job.result);
    input.Release(job.block);
    ++finished;
  }
  if (read_failure) std::rethrow_exception(read_failure);
}
