/*
 * Moves the clock forward atomically, then tells listeners the time it reached.
 */
#include "platform/headless/virtual_clock.h"

namespace tessel {

void TVirtualClock::Advance(int64_t micros) {
  if (micros <= 0) return;
  const int64_t now = now_.fetch_add(micros, std::memory_order_acq_rel) + micros;
  NotifyClockListeners(now);
}

}  // namespace tessel
