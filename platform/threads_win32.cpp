// Windows (Vista and later): slim reader/writer locks, taken exclusively,
// and the condition variables that sleep on them.
#include <windows.h>

#include "platform/threads.h"

namespace rtl {

struct Mutex::State {
  SRWLOCK lock = SRWLOCK_INIT;
};

Mutex::Mutex() : state_(std::make_unique<State>()) {}
Mutex::~Mutex() = default;
void Mutex::lock() { AcquireSRWLockExclusive(&state_->lock); }
void Mutex::unlock() { ReleaseSRWLockExclusive(&state_->lock); }

struct ConditionVariable::State {
  CONDITION_VARIABLE condition = CONDITION_VARIABLE_INIT;
};

ConditionVariable::ConditionVariable() : state_(std::make_unique<State>()) {}
ConditionVariable::~ConditionVariable() = default;

void ConditionVariable::wait(std::unique_lock<Mutex>& lock) {
  // Without a time limit it returns only once woken, with the lock held.
  SleepConditionVariableSRW(&state_->condition, &lock.mutex()->state_->lock, INFINITE, 0);
}

void ConditionVariable::notify_one() { WakeConditionVariable(&state_->condition); }
void ConditionVariable::notify_all() { WakeAllConditionVariable(&state_->condition); }

}  // namespace rtl
