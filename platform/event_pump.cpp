/*
 * Drives the main thread: each turn of Run dispatches events, runs the main-thread queue, then
 * calls the idle hook and sleeps if that reports done. Exceptions from these steps end the turn
 * and go to HandleException; the loop then goes on unless something has called Terminate.
 */
#include "platform/event_pump.h"

#include <algorithm>
#include <new>

#include "platform/clock.h"
#include "platform/main_thread.h"
#include "platform/message_box.h"

namespace tessel {
namespace {

// How long an idle loop sleeps at most before it looks again.
constexpr int64_t kIdleWaitMicros = 100'000;

}  // namespace

const char* const SInsufficientMemory = "Insufficient memory.";

void TEventPump::ProcessMessages() {
  TPlatformEvent event;
  while (Backend().PollEvent(event)) {
    if (OnEvent) {
      OnEvent(event);
    } else if (event.Kind == TEventKind::Quit) {
      Terminate();
    }
  }
  RunMainThreadQueue();
}

void TEventPump::WaitMessage(int64_t timeoutMicros) {
  if (MainThreadQueuePending()) return;
  const int64_t now = ClockMicros();
  const int64_t due = NextMainThreadTimerDue();
  if (due <= now) return;
  // With 100,000 microseconds allowed and a timer due in 30,000, the wait is 30,000, so the timer
  // is not held up by an idle loop.
  const int64_t wait = std::min(timeoutMicros, due - now);
  if (wait > 0) Backend().WaitEvent(wait);
}

void TEventPump::Run() {
  while (!terminated_) {
    try {
      ProcessMessages();
      // A handler or queued callback may have called Terminate, and the idle hook must not run
      // after that.
      if (terminated_) break;
      const bool done = OnIdle ? OnIdle() : true;
      if (done && !terminated_) WaitMessage(kIdleWaitMicros);
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
}

void TEventPump::HandleException(std::exception_ptr error) {
  try {
    if (OnException) {
      OnException(error);
      return;
    }
    const std::string message = ExceptionMessage(error);
    if (!message.empty()) ShowMessageBox(Title, message, true);
  } catch (...) {
    // The handler itself failed: nothing sensible is left to show.
  }
  Terminate();
}

void TEventPump::Reset() {
  terminated_ = false;
  OnEvent = nullptr;
  OnIdle = nullptr;
  OnException = nullptr;
  Title.clear();
}

TEventPump& Application() {
  static TEventPump pump;
  return pump;
}

std::string ExceptionMessage(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return SInsufficientMemory;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "";
  }
}

}  // namespace tessel
