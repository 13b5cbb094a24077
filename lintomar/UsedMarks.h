// The used marks of a merge with statistics: the lists of entries that the
// finished blocks' lookups found, marked in the table (MarkUsed) on a thread
// of their own, so that the marking costs the merge's workers nothing and
// only that thread writes the marks; or, without it, as they come.
#pragma once

#include <mutex>
#include <thread>
#include <vector>

#include "lintomar/TranslationTable.h"
#include "platform/threads.h"

class TUsedMarks {
 public:
  using List = std::vector<TTranslationTable::EntryRef>;
  // own_thread: mark on a thread of their own (for a merge with workers).
  TUsedMarks(const TTranslationTable& table, bool own_thread);
  // Finish(), also on the way out of a failure.
  ~TUsedMarks();
  TUsedMarks(const TUsedMarks&) = delete;
  TUsedMarks& operator=(const TUsedMarks&) = delete;

  // A finished block's list; from any thread.
  void Add(const List& list);
  // Returns once every list added is marked; stops the thread.
  void Finish();

 private:
  void Run();

  const TTranslationTable& table_;
  rtl::Mutex mutex_;
  rtl::ConditionVariable ready_;
  std::vector<List> pending_;
  bool waiting_ = false;  // the thread sleeps, waiting for lists
  bool done_ = false;
  std::thread thread_;
};
