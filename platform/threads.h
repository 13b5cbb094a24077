// Locks and condition variables for the merge tool's threads, usable with
// std::lock_guard and std::unique_lock. On Windows they are the system's own
// slim locks and condition variables, which go to the kernel only to sleep;
// the C++ library's, built on the toolchain's thread library, signal through
// events and semaphores, which cost a system call (under Wine, a round trip
// to its server) for every hand-over between threads.
#pragma once

#include <memory>
#include <mutex>

namespace rtl {

class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock();
  void unlock();

 private:
  friend class ConditionVariable;
  struct State;
  std::unique_ptr<State> state_;
};

class ConditionVariable {
 public:
  ConditionVariable();
  ~ConditionVariable();
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;

  // Unlocks lock's mutex, sleeps until notified (or, rarely, without cause)
  // and locks it again.
  void wait(std::unique_lock<Mutex>& lock);
  // Waits until ready() holds, which is tested under the lock.
  template <class Ready>
  void wait(std::unique_lock<Mutex>& lock, Ready ready) {
    while (!ready()) wait(lock);
  }
  void notify_one();
  void notify_all();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rtl
