/*
 * Marks table entries as used, on a thread of its own or, without one, directly in Add. Add queues
 * lists, Run takes them in batches, and Finish, which the destructor also calls, returns once the
 * queue is drained.
 */
#include "lintomar/UsedMarks.h"

TUsedMarks::TUsedMarks(const TTranslationTable& table, bool own_thread) : table_(table) {
  if (own_thread) thread_ = std::thread([this] { Run(); });
}

TUsedMarks::~TUsedMarks() { Finish(); }

void TUsedMarks::Add(const List& list) {
  if (list.empty()) return;
  if (!thread_.joinable()) {
    table_.MarkUsed(list.data(), list.size());
    return;
  }
  bool wake;
  {
    std::lock_guard<rtl::Mutex> lock(mutex_);
    pending_.push_back(list);
    // When false, Run is busy and checks pending_ again before it sleeps, so no wake-up is lost.
    wake = waiting_;
  }
  if (wake) ready_.notify_one();
}

void TUsedMarks::Finish() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<rtl::Mutex> lock(mutex_);
    done_ = true;
  }
  ready_.notify_one();
  thread_.join();
}

void TUsedMarks::Run() {
  std::vector<List> lists;
  std::unique_lock<rtl::Mutex> lock(mutex_);
  for (;;) {
    waiting_ = true;
    ready_.wait(lock, [&] { return done_ || !pending_.empty(); });
    waiting_ = false;
    if (pending_.empty()) return;  // done, and nothing left
    lists.swap(pending_);
    // Marking runs unlocked, so Add can queue more lists meanwhile.
    lock.unlock();
    for (const List& list : lists) table_.MarkUsed(list.data(), list.size());
    lists.clear();
    lock.lock();
  }
}
