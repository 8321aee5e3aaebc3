#pragma once

#include <cstdint>
#include <functional>

namespace tessel {

// The main-thread service: work handed to the main thread from anywhere (end-of-stream
// notices, sequencer hand-offs) and periodic timers that run on the main thread (fades).
// Nothing runs by itself: RunMainThreadQueue runs what is due, and the event pump and the
// frame wait call it, so callbacks run only at those points of the game loop.

// Queues `callback` to run once on the main thread, after the callbacks queued before it.
// Callable from any thread.
void PostToMainThread(std::function<void()> callback);

// Starts a periodic timer of `periodMs` milliseconds (values below 1 count as 1) on the
// platform clock; `callback` runs on the main thread each time the timer is due. A timer
// that falls behind runs once and is rescheduled from now, never in a burst. Returns the
// timer id (> 0). Callable from any thread.
int SetMainThreadTimer(int periodMs, std::function<void()> callback);

// Stops a timer; unknown ids (and 0) are ignored. After this returns on the main thread the
// callback does not run again, also when called from inside that callback.
void KillMainThreadTimer(int id);

// Runs, on the calling (main) thread, every callback that was queued before the call and
// then every timer that is due. An exception from a callback propagates; what was not yet
// run stays queued for the next call.
void RunMainThreadQueue();

// True when queued callbacks are waiting.
bool MainThreadQueuePending();

// Platform-clock microseconds at which the next timer is due; INT64_MAX without timers.
int64_t NextMainThreadTimerDue();

// Installs a function called (on the posting thread) after every PostToMainThread, so that a
// backend blocked waiting for events can wake up. nullptr removes it.
void SetMainThreadWakeHook(std::function<void()> wake);

// Drops every queued callback and every timer (a clean start between tests).
void ClearMainThreadService();

}  // namespace tessel
