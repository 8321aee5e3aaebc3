/*
 * Keeps a queue of callbacks and a set of periodic timers behind one mutex, filled from other
 * threads and drained by RunMainThreadQueue. The drain first runs the posted callbacks, then the
 * timers that have come due. Callbacks and the wake hook are moved or copied out and called with
 * the mutex released, since it is not recursive and they may post, start or kill timers
 * themselves.
 */
#include "platform/main_thread.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace tessel {
namespace {

constexpr int64_t kMicrosPerMs = 1000;

struct TTimer {
  int64_t PeriodMicros;
  int64_t Due;
  std::function<void()> Callback;
};

std::mutex service_mutex;
std::deque<std::function<void()>> queue;
std::map<int, TTimer> timers;
int next_timer_id = 1;
std::function<void()> wake_hook;

}  // namespace

void PostToMainThread(std::function<void()> callback) {
  std::function<void()> wake;
  {
    std::lock_guard lock(service_mutex);
    queue.push_back(std::move(callback));
    wake = wake_hook;
  }
  if (wake) wake();
}

int SetMainThreadTimer(int periodMs, std::function<void()> callback) {
  const int64_t period = static_cast<int64_t>(std::max(periodMs, 1)) * kMicrosPerMs;
  const int64_t due = ClockMicros() + period;
  std::function<void()> wake;
  int id;
  {
    std::lock_guard lock(service_mutex);
    id = next_timer_id++;
    if (next_timer_id == INT_MAX) next_timer_id = 1;
    timers[id] = TTimer{period, due, std::move(callback)};
    wake = wake_hook;
  }
  if (wake) wake();
  return id;
}

void KillMainThreadTimer(int id) {
  std::lock_guard lock(service_mutex);
  timers.erase(id);
}

void RunMainThreadQueue() {
  // Only what was queued before this call runs, so a callback that posts again cannot
  // keep the main thread here forever.
  size_t count;
  {
    std::lock_guard lock(service_mutex);
    count = queue.size();
  }
  for (; count > 0; --count) {
    std::function<void()> callback;
    {
      std::lock_guard lock(service_mutex);
      // A callback may have called ClearMainThreadService, leaving fewer entries than were
      // counted.
      if (queue.empty()) break;
      callback = std::move(queue.front());
      queue.pop_front();
    }
    if (callback) callback();
  }

  const int64_t now = ClockMicros();
  std::vector<int> due_ids;
  {
    std::lock_guard lock(service_mutex);
    // Ids are collected first because a callback may add or erase timers, which would upset a
    // running walk over the map.
    for (const auto& [id, timer] : timers)
      if (timer.Due <= now) due_ids.push_back(id);
  }
  for (int id : due_ids) {
    std::function<void()> callback;
    {
      std::lock_guard lock(service_mutex);
      auto it = timers.find(id);
      if (it == timers.end()) continue;  // killed by an earlier callback
      TTimer& timer = it->second;
      // Steps from the old due time to keep the rhythm, unless that is already past: with a 10 ms
      // period, due at 100 ms and now 135 ms, 110 has gone by, so the next run is at 145.
      timer.Due += timer.PeriodMicros;
      if (timer.Due <= now) timer.Due = now + timer.PeriodMicros;
      // A copy, so that killing the timer from inside its own callback does not destroy the
      // function being run.
      callback = timer.Callback;
    }
    if (callback) callback();
  }
}

bool MainThreadQueuePending() {
  std::lock_guard lock(service_mutex);
  return !queue.empty();
}

int64_t NextMainThreadTimerDue() {
  std::lock_guard lock(service_mutex);
  int64_t next = INT64_MAX;
  for (const auto& entry : timers) next = std::min(next, entry.second.Due);
  return next;
}

void SetMainThreadWakeHook(std::function<void()> wake) {
  std::lock_guard lock(service_mutex);
  wake_hook = std::move(wake);
}

void ClearMainThreadService() {
  std::deque<std::function<void()>> dropped_queue;
  std::map<int, TTimer> dropped_timers;
  {
    std::lock_guard lock(service_mutex);
    dropped_queue.swap(queue);
    dropped_timers.swap(timers);
  }
  // Destroyed outside the lock: a captured object's destructor may post or kill a timer.
}

}  // namespace tessel
