#pragma once

#include <atomic>
#include <cstdint>

#include "platform/clock.h"

namespace tessel {

// A clock that stands still until someone waits: Sleep (and Advance) move time forward at
// once and tell the clock listeners, so runs with music and fades are repeatable and fast.
// Starts at `start` microseconds.
class TVirtualClock : public TClockSource {
 public:
  explicit TVirtualClock(int64_t start = 0) : now_(start) {}

  int64_t Now() override { return now_.load(std::memory_order_acquire); }
  // Advances by `micros` and notifies the listeners.
  void Sleep(int64_t micros) override { Advance(micros); }
  bool IsVirtual() const override { return true; }

  // Moves time forward by `micros` (nothing when <= 0), then calls the clock listeners.
  void Advance(int64_t micros);

 private:
  std::atomic<int64_t> now_;
};

// Installs a virtual clock for the lifetime of the object and restores the previous source
// afterwards.
class TVirtualClockScope {
 public:
  explicit TVirtualClockScope(int64_t start = 0)
      : clock_(start), previous_(SetClockSource(&clock_)) {}
  ~TVirtualClockScope() { SetClockSource(previous_); }
  TVirtualClockScope(const TVirtualClockScope&) = delete;
  TVirtualClockScope& operator=(const TVirtualClockScope&) = delete;

  TVirtualClock& Clock() { return clock_; }

 private:
  TVirtualClock clock_;
  TClockSource* previous_;
};

}  // namespace tessel
