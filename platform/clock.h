#pragma once

#include <cstdint>
#include <functional>

namespace tessel {

// The engine's one clock. Everything that measures or waits for time (the frame clock,
// the main-thread timers, the sequencer, fades, movies) asks it, so that the headless
// backend can replace real time with a virtual clock that jumps ahead when waited on.

// Steady microseconds since an arbitrary origin; never goes backwards.
int64_t ClockMicros();
// ClockMicros() in whole milliseconds (truncated).
inline int64_t ClockMillis() {
  return ClockMicros() / 1000;
}
// Waits `micros` microseconds (nothing when <= 0). On the real clock this sleeps; on a
// virtual clock it advances virtual time at once and returns.
void ClockSleepMicros(int64_t micros);
// True while a virtual clock is installed (time moves only when someone waits).
bool ClockIsVirtual();

// A source of time. The real steady clock is the default; the headless backend installs a
// virtual one.
class TClockSource {
 public:
  virtual ~TClockSource() = default;
  // Current time in microseconds; monotonic.
  virtual int64_t Now() = 0;
  // Waits `micros` (> 0) microseconds.
  virtual void Sleep(int64_t micros) = 0;
  // True when time advances only through Sleep (and the source's own controls).
  virtual bool IsVirtual() const = 0;
};

// Installs `source` (not owned; nullptr restores the real clock) and returns the source that
// was installed before (nullptr for the real clock). Install before any thread reads time.
TClockSource* SetClockSource(TClockSource* source);

// Called with the new time whenever a virtual clock advances; the real clock never calls
// listeners (code that runs on a thread against real time does not need them).
using TClockListener = std::function<void(int64_t now)>;

// Registers `listener`; returns a handle (> 0) for RemoveClockListener. Listeners run on the
// thread that advances the virtual clock, in the order they were added.
int AddClockListener(TClockListener listener);
// Unregisters a listener; unknown handles are ignored. When this returns, the listener is
// not running on another thread and will not be called again (it may be called from
// inside its own call).
void RemoveClockListener(int handle);
// Calls every listener with `now`. Used by virtual clock sources after each advance.
void NotifyClockListeners(int64_t now);

// RAII registration of a clock listener.
class TClockListenerHandle {
 public:
  TClockListenerHandle() = default;
  explicit TClockListenerHandle(TClockListener listener)
      : id_(AddClockListener(std::move(listener))) {}
  ~TClockListenerHandle() { Reset(); }
  TClockListenerHandle(TClockListenerHandle&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  TClockListenerHandle& operator=(TClockListenerHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      id_ = other.id_;
      other.id_ = 0;
    }
    return *this;
  }
  TClockListenerHandle(const TClockListenerHandle&) = delete;
  TClockListenerHandle& operator=(const TClockListenerHandle&) = delete;
  void Reset() {
    if (id_ != 0) RemoveClockListener(id_);
    id_ = 0;
  }

 private:
  int id_ = 0;
};

}  // namespace tessel
