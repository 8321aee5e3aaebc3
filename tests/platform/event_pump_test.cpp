/*
 * Checks the application's message loop against a headless backend, which supplies scripted key
 * presses, quit requests and a virtual clock. Events travel from the backend to OnEvent, posted
 * callbacks run after them, and Run keeps calling OnIdle until the loop is terminated. An
 * exception thrown inside Run goes to OnException, or ends the loop with a message box when it
 * carries a text. The last tests cover message text conversion and backend installation:
 * constructing a THeadlessBackend installs it, and destroying it brings the previous backend back.
 */
#include "platform/event_pump.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/exception.h"
#include "platform/headless/headless_backend.h"
#include "platform/main_thread.h"
#include "platform/message_box.h"

namespace tessel {
namespace {

// Members are initialised in declaration order, so backend_ must stay first: the headless backend
// is then already installed when Application() is called for app_.
class EventPump : public ::testing::Test {
 protected:
  THeadlessBackend backend_;
  TEventPump& app_ = Application();
};

TEST_F(EventPump, DispatchesEventsInOrderThenRunsTheMainThreadQueue) {
  std::string log;
  app_.OnEvent = [&](const TPlatformEvent& event) {
    log += event.Kind == TEventKind::KeyDown ? "k" : "q";
  };
  PostToMainThread([&] { log += "p"; });
  backend_.PressKey(TKey::Space);
  backend_.RequestQuit();
  app_.ProcessMessages();
  EXPECT_EQ(log, "kqp");
  EXPECT_FALSE(app_.Terminated());  // the handler decides what a quit means
}

TEST_F(EventPump, WithoutAHandlerQuitTerminates) {
  backend_.RequestQuit();
  app_.ProcessMessages();
  EXPECT_TRUE(app_.Terminated());
}

TEST_F(EventPump, AnExceptionFromAHandlerLeavesLaterEventsQueued) {
  int seen = 0;
  app_.OnEvent = [&](const TPlatformEvent&) {
    if (++seen == 1) throw Exception("first");
  };
  backend_.PressKey(TKey::A);
  backend_.PressKey(TKey::Z);
  EXPECT_THROW(app_.ProcessMessages(), Exception);
  EXPECT_EQ(seen, 1);
  // The event whose handler threw has been consumed. This pass delivers only the Z press, taking
  // seen from 1 to 2; a redelivered A would make it 3.
  app_.ProcessMessages();
  EXPECT_EQ(seen, 2);
}

TEST_F(EventPump, WaitMessageSleepsUntilTheNextTimerOrTheTimeout) {
  SetMainThreadTimer(30, [] {});
  app_.WaitMessage(1'000'000);
  EXPECT_EQ(ClockMicros(), 30'000);
  // Dropping the timer leaves the timeout as the only limit, so the clock moves from 30'000 to
  // 35'000 microseconds.
  ClearMainThreadService();
  app_.WaitMessage(5'000);
  EXPECT_EQ(ClockMicros(), 35'000);
  PostToMainThread([] {});
  app_.WaitMessage(5'000);  // work is waiting: no sleep
  EXPECT_EQ(ClockMicros(), 35'000);
  backend_.PressKey(TKey::A);
  // Removes the callback posted above, so the queued key press alone has to prevent the sleep.
  ClearMainThreadService();
  app_.WaitMessage(5'000);  // an event is waiting
  EXPECT_EQ(ClockMicros(), 35'000);
}

TEST_F(EventPump, RunCallsTheIdleHookUntilTerminated) {
  int calls = 0;
  app_.OnIdle = [&] {
    if (++calls == 3) app_.Terminate();
    return false;
  };
  app_.Run();
  EXPECT_EQ(calls, 3);
}

// Returning true says the idle work is done, so the loop waits before asking again. With no event
// or timer to cut the wait short it lasts 100 ms, hence the calls at 0, 100'000 and 200'000
// microseconds.
TEST_F(EventPump, ADoneIdleHookWaitsForTheNextEvent) {
  std::vector<int64_t> at;
  app_.OnIdle = [&] {
    at.push_back(ClockMicros());
    if (at.size() == 3) app_.Terminate();
    return true;
  };
  app_.Run();
  EXPECT_EQ(at, (std::vector<int64_t>{0, 100'000, 200'000}));
}

TEST_F(EventPump, ExceptionsGoToTheHookOrShowTheirMessage) {
  struct Case {
    const char* Name;
    std::function<void()> Raise;
    const char* Message;  // nullptr: no message box
  };
  const Case cases[] = {
      {"engine", [] { throw Exception("Invalid MIDI File"); }, "Invalid MIDI File"},
      {"memory", [] { throw std::bad_alloc(); }, "Insufficient memory."},
      {"standard", [] { throw std::runtime_error("boom"); }, "boom"},
      {"other", [] { throw 42; }, nullptr},
  };
  for (const Case& c : cases) {
    // A new backend for each case starts with an empty message list, so the box shown by the
    // previous case cannot be counted again.
    THeadlessBackend backend;
    Application().Title = "Title";
    Application().OnIdle = [&]() -> bool {
      c.Raise();
      return false;
    };
    Application().Run();
    EXPECT_TRUE(Application().Terminated()) << c.Name;
    if (c.Message) {
      ASSERT_EQ(backend.Messages().size(), 1u) << c.Name;
      EXPECT_EQ(backend.Messages()[0].Text, c.Message) << c.Name;
      EXPECT_EQ(backend.Messages()[0].Caption, "Title") << c.Name;
    } else {
      EXPECT_TRUE(backend.Messages().empty()) << c.Name;
    }
  }
}

TEST_F(EventPump, AHookThatKeepsRunningOrFailsItself) {
  int errors = 0;
  app_.OnIdle = [&]() -> bool {
    // The third call finds errors at 2 and terminates, but it still throws, so the hook runs once
    // more and the count ends at 3.
    if (errors == 2) app_.Terminate();
    throw Exception("again");
  };
  app_.OnException = [&](std::exception_ptr) { ++errors; };  // keeps the loop going
  app_.Run();
  EXPECT_EQ(errors, 3);

  THeadlessBackend backend;
  Application().OnIdle = []() -> bool { throw Exception("x"); };
  Application().OnException = [](std::exception_ptr) { throw Exception("hook"); };
  Application().Run();  // a failing hook ends the loop instead of escaping
  EXPECT_TRUE(Application().Terminated());
}

TEST(MessageBox, TextBecomesUtf8WithLineBreaks) {
  // A lone carriage return and a CR LF pair each become a single line feed.
  const std::pair<std::string, std::string> cases[] = {
      {"DirectDraw Error\r(VIDEO_E_PRESENT)", "DirectDraw Error\n(VIDEO_E_PRESENT)"},
      {"a\r\nb\nc", "a\nb\nc"},
      {"\x83\x5C", "\xE3\x82\xBD"},  // a Shift-JIS character with a 0x5C trail byte
  };
  for (const auto& [text, utf8] : cases) EXPECT_EQ(MessageTextToUtf8(text), utf8);
}

TEST(MessageBox, GoesThroughTheInstalledBackend) {
  THeadlessBackend backend;
  ShowMessageBox("Vantor Forge 3", "The runtime package is missing.", false);
  ASSERT_EQ(backend.Messages().size(), 1u);
  EXPECT_EQ(backend.Messages()[0].Caption, "Vantor Forge 3");
  EXPECT_FALSE(backend.Messages()[0].Error);
}

TEST(NullBackend, StandsInUntilABackendIsInstalled) {
  TPlatformBackend& none = Backend();
  EXPECT_EQ(none.Video().SetMode(true, 320, 240), kDeviceOk);
  EXPECT_FALSE(none.MovieSupport());
  TPlatformEvent event;
  EXPECT_FALSE(none.PollEvent(event));
  EXPECT_TRUE(none.Active());
  {
    THeadlessBackend backend;
    EXPECT_EQ(&Backend(), &backend);
  }
  // Leaving the block destroys the headless backend, which must hand back both the earlier backend
  // and the real clock.
  EXPECT_EQ(&Backend(), &none);
  EXPECT_FALSE(ClockIsVirtual());
}

}  // namespace
}  // namespace tessel
