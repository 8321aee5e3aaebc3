/*
 * Checks the queue that carries callbacks to the main thread and the timers that run with it.
 * PostToMainThread may be called from any thread and triggers the wake hook, but callbacks and due
 * timers run only inside RunMainThreadQueue. Timers follow the platform clock, which is virtual
 * here, so tests move time forward by sleeping on it. Queue, timers and hook are shared by the
 * process, so the fixture resets them.
 */
#include "platform/main_thread.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/virtual_clock.h"

namespace tessel {
namespace {

class MainThread : public ::testing::Test {
 protected:
  void SetUp() override { ClearMainThreadService(); }
  void TearDown() override {
    ClearMainThreadService();
    // A hook set by a test can refer to that test's local variables, so it must not outlive the
    // test.
    SetMainThreadWakeHook(nullptr);
  }
  // Runs the queue after each millisecond of virtual time, as the frame wait does.
  void RunFor(int ms) {
    for (int i = 0; i < ms; ++i) {
      ClockSleepMicros(1000);
      RunMainThreadQueue();
    }
  }
  TVirtualClockScope clock_;
};

TEST_F(MainThread, PostedCallbacksRunInOrderOnlyWhenTheQueueRuns) {
  std::string log;
  PostToMainThread([&] { log += 'a'; });
  PostToMainThread([&] { log += 'b'; });
  EXPECT_TRUE(MainThreadQueuePending());
  EXPECT_EQ(log, "");
  RunMainThreadQueue();
  EXPECT_EQ(log, "ab");
  EXPECT_FALSE(MainThreadQueuePending());
}

TEST_F(MainThread, ACallbackPostedFromACallbackWaitsForTheNextRun) {
  int runs = 0;
  // A run takes only the callbacks queued when it starts; otherwise this one would keep it going
  // forever. The copy left after the second run is dropped by TearDown without being called.
  std::function<void()> again = [&] {
    ++runs;
    PostToMainThread(again);
  };
  PostToMainThread(again);
  RunMainThreadQueue();
  EXPECT_EQ(runs, 1);
  RunMainThreadQueue();
  EXPECT_EQ(runs, 2);
}

TEST_F(MainThread, PostsFromOtherThreadsAllArriveAndWakeTheWaiter) {
  // The hook may run on the posting threads, so its counter is atomic. A plain int is enough for
  // sum, which changes only while this thread runs the queue.
  std::atomic<int> wakes{0};
  SetMainThreadWakeHook([&] { ++wakes; });
  int sum = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) PostToMainThread([&] { ++sum; });
    });
  for (auto& thread : threads) thread.join();
  RunMainThreadQueue();
  EXPECT_EQ(sum, 400);
  EXPECT_EQ(wakes.load(), 400);
}

TEST_F(MainThread, AnExceptionLeavesTheRestQueued) {
  std::string log;
  PostToMainThread([&] { log += 'a'; });
  PostToMainThread([] { throw std::runtime_error("x"); });
  PostToMainThread([&] { log += 'c'; });
  EXPECT_THROW(RunMainThreadQueue(), std::runtime_error);
  EXPECT_EQ(log, "a");
  RunMainThreadQueue();
  EXPECT_EQ(log, "ac");
}

TEST_F(MainThread, TimerRunsEveryPeriodOnThePlatformClock) {
  std::vector<int64_t> at;
  const int id = SetMainThreadTimer(50, [&] { at.push_back(ClockMillis()); });
  EXPECT_GT(id, 0);
  EXPECT_EQ(NextMainThreadTimerDue(), 50'000);
  RunFor(160);
  EXPECT_EQ(at, (std::vector<int64_t>{50, 100, 150}));
  KillMainThreadTimer(id);
  RunFor(100);
  EXPECT_EQ(at.size(), 3u);
  EXPECT_EQ(NextMainThreadTimerDue(), INT64_MAX);
}

TEST_F(MainThread, ALateTimerRunsOnceAndIsRescheduledFromNow) {
  int runs = 0;
  SetMainThreadTimer(10, [&] { ++runs; });
  // Nine periods pass unserved, yet the timer runs once, and the next is due at 95 + 10 = 105 ms.
  ClockSleepMicros(95'000);
  RunMainThreadQueue();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(NextMainThreadTimerDue(), 105'000);
}

TEST_F(MainThread, ATimerKilledInsideItsOwnOrAnotherCallbackStops) {
  int runs_a = 0, runs_b = 0;
  int a = 0, b = 0;
  // The callback captures a and b by reference because both ids are assigned after it is created.
  // Both timers are due at 10 ms, so b must be stopped within the same pass.
  a = SetMainThreadTimer(10, [&] {
    ++runs_a;
    KillMainThreadTimer(a);
    KillMainThreadTimer(b);
  });
  b = SetMainThreadTimer(10, [&] { ++runs_b; });
  RunFor(50);
  EXPECT_EQ(runs_a, 1);
  EXPECT_EQ(runs_b, 0);
  KillMainThreadTimer(0);
  KillMainThreadTimer(999);
}

TEST_F(MainThread, PeriodBelowOneMillisecondCountsAsOne) {
  int runs = 0;
  SetMainThreadTimer(0, [&] { ++runs; });
  RunFor(5);
  EXPECT_EQ(runs, 5);
}

}  // namespace
}  // namespace tessel
