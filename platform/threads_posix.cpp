// POSIX: the C++ library's mutex and condition variable.
#include <condition_variable>

#include "platform/threads.h"

namespace rtl {

struct Mutex::State {
  std::mutex mutex;
};

Mutex::Mutex() : state_(std::make_unique<State>()) {}
Mutex::~Mutex() = default;
void Mutex::lock() { state_->mutex.lock(); }
void Mutex::unlock() { state_->mutex.unlock(); }

struct ConditionVariable::State {
  std::condition_variable condition;
};

ConditionVariable::ConditionVariable() : state_(std::make_unique<State>()) {}
ConditionVariable::~ConditionVariable() = default;

void ConditionVariable::wait(std::unique_lock<Mutex>& lock) {
  // The library's wait on the same mutex, which stays locked by lock.
  std::unique_lock<std::mutex> inner(lock.mutex()->state_->mutex, std::adopt_lock);
  state_->condition.wait(inner);
  inner.release();
}

void ConditionVariable::notify_one() { state_->condition.notify_one(); }
void ConditionVariable::notify_all() { state_->condition.notify_all(); }

}  // namespace rtl
