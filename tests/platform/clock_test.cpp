/*
 * Checks the clock functions on the real time source and on the virtual one that a
 * TVirtualClockScope installs until it is destroyed. Under a scope, time stands still until a
 * sleep or Advance moves it, and listeners are then called with the new time. The last tests
 * remove listeners while one is being called, from inside it and from another thread.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/headless/virtual_clock.h"

namespace tessel {
namespace {

TEST(Clock, RealClockIsSteadyAndSleeps) {
  ASSERT_FALSE(ClockIsVirtual());
  const int64_t before = ClockMicros();
  ClockSleepMicros(2000);
  EXPECT_GE(ClockMicros() - before, 2000);
}

TEST(Clock, VirtualClockMovesOnlyWhenWaitedOn) {
  TVirtualClockScope scope(5'000'000);
  EXPECT_TRUE(ClockIsVirtual());
  EXPECT_EQ(ClockMicros(), 5'000'000);
  EXPECT_EQ(ClockMicros(), 5'000'000);
  ClockSleepMicros(1500);
  EXPECT_EQ(ClockMicros(), 5'001'500);
  // Milliseconds are cut, not rounded: 5,001,500 microseconds give 5001.
  EXPECT_EQ(ClockMillis(), 5001);
  ClockSleepMicros(0);
  ClockSleepMicros(-7);
  EXPECT_EQ(ClockMicros(), 5'001'500);
}

TEST(Clock, ScopeRestoresThePreviousSource) {
  {
    TVirtualClockScope outer(100);
    {
      TVirtualClockScope inner(900);
      EXPECT_EQ(ClockMicros(), 900);
    }
    EXPECT_EQ(ClockMicros(), 100);
  }
  EXPECT_FALSE(ClockIsVirtual());
}

TEST(Clock, ListenersHearEveryAdvanceInOrderUntilRemoved) {
  TVirtualClockScope scope;
  std::vector<std::pair<char, int64_t>> heard;
  const int a = AddClockListener([&](int64_t now) { heard.push_back({'a', now}); });
  TClockListenerHandle b([&](int64_t now) { heard.push_back({'b', now}); });
  ClockSleepMicros(10);
  RemoveClockListener(a);
  scope.Clock().Advance(5);
  b.Reset();
  ClockSleepMicros(1);
  // Advance notifies listeners just as a sleep does, so b hears 15. The last move, to 16, comes
  // after both were removed.
  const std::vector<std::pair<char, int64_t>> expected = {{'a', 10}, {'b', 10}, {'b', 15}};
  EXPECT_EQ(heard, expected);
  RemoveClockListener(12345);  // unknown handles are ignored
}

TEST(Clock, ListenerMayRemoveItselfAndOthersWhileCalled) {
  TVirtualClockScope scope;
  int calls_first = 0, calls_second = 0;
  int first = 0, second = 0;
  // The ids are captured by reference because they are assigned only after registration. The
  // second listener is removed before its turn in the same advance, so it must not be called even
  // once.
  first = AddClockListener([&](int64_t) {
    ++calls_first;
    RemoveClockListener(first);
    RemoveClockListener(second);
  });
  second = AddClockListener([&](int64_t) { ++calls_second; });
  ClockSleepMicros(1);
  ClockSleepMicros(1);
  EXPECT_EQ(calls_first, 1);
  EXPECT_EQ(calls_second, 0);
}

TEST(Clock, RemovalFromAnotherThreadWaitsForARunningListener) {
  TVirtualClockScope scope;
  std::atomic<bool> entered{false}, release{false}, finished{false};
  const int id = AddClockListener([&](int64_t) {
    entered = true;
    while (!release) std::this_thread::yield();
    finished = true;
  });
  std::thread advancer([] { ClockSleepMicros(1); });
  while (!entered) std::this_thread::yield();
  // The listener is known to be running by now, so RemoveClockListener has to block until it
  // returns. Otherwise a caller could destroy what the listener captured while it is still in use.
  std::thread remover([&] {
    RemoveClockListener(id);
    EXPECT_TRUE(finished.load());
  });
  // Gives the remover time to reach the call while the listener is still held; a removal that did
  // not wait would then find finished false.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  release = true;
  advancer.join();
  remover.join();
}

}  // namespace
}  // namespace tessel
