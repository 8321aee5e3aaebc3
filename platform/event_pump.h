#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "platform/backend.h"

namespace tessel {

// The application loop of the main thread: takes the backend's events, runs the main-thread
// queue, calls the idle hook while the program has nothing else to do, and hands every
// exception that leaves a hook or handler to the exception hook. Events are dispatched only
// inside ProcessMessages, so whatever a handler raises (a reset, an abort) travels out of
// that call into the game loop, never out of a system callback.
class TEventPump {
 public:
  // Receives every event. Without a handler a Quit event terminates the loop.
  std::function<void(const TPlatformEvent&)> OnEvent;
  // Called again and again while no event waits; returns true when it is done (the loop
  // then sleeps until an event arrives or a main-thread timer is due).
  std::function<bool()> OnIdle;
  // Receives an exception that left ProcessMessages or the idle hook inside Run. Without a
  // hook the message is shown and the loop terminates.
  std::function<void(std::exception_ptr)> OnException;
  // The application title: the caption of message boxes.
  std::string Title;

  // Dispatches every pending event to OnEvent, then runs the main-thread queue (posted
  // callbacks and due timers). Exceptions from handlers and callbacks propagate.
  void ProcessMessages();
  // Blocks until an event is pending or a main-thread callback or timer is due, for at most
  // `timeoutMicros`.
  void WaitMessage(int64_t timeoutMicros);
  // The loop: until Terminate, ProcessMessages and the idle hook, waiting when idle work is
  // done; exceptions go to HandleException.
  void Run();
  // Passes `error` to OnException (or the default handling). An exception from the hook
  // itself ends the loop instead of escaping.
  void HandleException(std::exception_ptr error);

  // Asks the loop to end; Run returns after the current step.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Clears the terminated state and the hooks (a fresh application, between tests).
  void Reset();
  // True while the application has the input focus.
  bool Active() { return Backend().Active(); }

 private:
  bool terminated_ = false;
};

// The one application loop.
TEventPump& Application();

// The message of an exception as the user sees it: the engine's message, "Insufficient
// memory." when memory ran out, the text of any other standard exception; "" for the
// rest.
std::string ExceptionMessage(std::exception_ptr error);

extern const char* const SInsufficientMemory;  // "Insufficient memory."

}  // namespace tessel
