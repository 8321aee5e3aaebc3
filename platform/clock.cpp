#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tessel {
namespace {

class TSteadyClock : public TClockSource {
 public:
  int64_t Now() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void Sleep(int64_t micros) override {
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
  }
  bool IsVirtual() const override { return false; }
};

TSteadyClock steady_clock;
std::atomic<TClockSource*> installed{nullptr};

TClockSource& Source() {
  TClockSource* source = installed.load(std::memory_order_acquire);
  return source ? *source : steady_clock;
}

// Held while listeners run, so that a removal from another thread waits for a running call;
// recursive so that a listener may remove itself or others.
std::recursive_mutex listener_mutex;
std::map<int, TClockListener> listeners;
int next_listener_id = 1;

}  // namespace

int64_t ClockMicros() {
  return Source().Now();
}

void ClockSleepMicros(int64_t micros) {
  if (micros > 0) Source().Sleep(micros);
}

bool ClockIsVirtual() {
  return Source().IsVirtual();
}

TClockSource* SetClockSource(TClockSource* source) {
  return installed.exchange(source, std::memory_order_acq_rel);
}

int AddClockListener(TClockListener listener) {
  std::lock_guard lock(listener_mutex);
  const int id = next_listener_id++;
  listeners.emplace(id, std::move(listener));
  return id;
}

void RemoveClockListener(int handle) {
  std::lock_guard lock(listener_mutex);
  listeners.erase(handle);
}

void NotifyClockListeners(int64_t now) {
  std::lock_guard lock(listener_mutex);
  std::vector<int> ids;
  ids.reserve(listeners.size());
  for (const auto& entry : listeners) ids.push_back(entry.first);
  for (int id : ids) {
    auto it = listeners.find(id);
    if (it == listeners.end()) continue;  // removed by an earlier listener
    TClockListener call = it->second;     // a copy: the listener may remove itself
    call(now);
  }
}

}  // namespace tessel
