// Locks and condition variables, the same on both platforms.
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Each of the four threads adds 100000 under the lock; without it, ++count would be a data race
// and the total could fall short of 400000. The main thread reads count without the lock, which is
// sound only after the joins.
TEST(Mutex, KeepsIncrementsOfFourThreadsApart) {
  rtl::Mutex mutex;
  long count = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 100000; ++i) {
        std::lock_guard<rtl::Mutex> lock(mutex);
        ++count;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(count, 400000);
}

// Two threads take turns, each waiting for its own condition: no turn is
// lost or taken twice.
TEST(ConditionVariable, TwoThreadsTakeTurns) {
  rtl::Mutex mutex;
  rtl::ConditionVariable turn[2];
  int next = 0;
  std::vector<int> order;
  auto player = [&](int self) {
    for (int i = 0; i < 2000; ++i) {
      std::unique_lock<rtl::Mutex> lock(mutex);
      turn[self].wait(lock, [&] { return next == self; });
      order.push_back(self);
      // Changed while the lock is still held, so the other player cannot test next between the
      // change and the notify and then sleep through it.
      next = 1 - self;
      turn[next].notify_one();
    }
  };
  std::thread a(player, 0), b(player, 1);
  a.join();
  b.join();
  ASSERT_EQ(order.size(), 4000u);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], static_cast<int>(i % 2)) << i;
}

TEST(ConditionVariable, NotifyAllWakesEveryWaiter) {
  rtl::Mutex mutex;
  rtl::ConditionVariable go, arrived;
  bool open = false;
  int waiting = 0, through = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&] {
      std::unique_lock<rtl::Mutex> lock(mutex);
      ++waiting;
      arrived.notify_one();
      go.wait(lock, [&] { return open; });
      ++through;
    });
  {
    std::unique_lock<rtl::Mutex> lock(mutex);
    // A thread raises waiting and enters go.wait under one hold of the lock. Seeing 3 here
    // therefore means all three have released it inside that wait, and notify_all reaches them
    // all.
    arrived.wait(lock, [&] { return waiting == 3; });
    open = true;
    go.notify_all();
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(through, 3);
}

}  // namespace
