/*
 * Runs the SDL backend against a real display and checks drawing, keyboard input, waking from a
 * wait and the screen saver switch. For drawing, a test paints a known 320 x 240 board, presents
 * it, and reads single pixels back from the surface the backend captured. For input, it pushes SDL
 * events and drains them through the backend, which also updates the key state. Without a display
 * every test is skipped.
 */
#include <SDL.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "media/display/draw.h"
#include "platform/main_thread.h"
#include "platform/sdl/sdl_backend.h"

namespace tessel {
namespace {

// Pixels are 16-bit with five bits of red at the top, six of green and five of blue at the bottom.
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kBlue = 0x001F;
constexpr uint16_t kWhite = 0xFFFF;

class SdlWindow : public ::testing::Test {
 protected:
  // Skipping here keeps the test body from running. Capture and the renderer hint are set before
  // any test calls Start, as SDL reads the hint when a renderer is created.
  void SetUp() override {
    if (!backend_.HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    backend_.SetCapturePresents(true);
    // A virtual X display has no window manager to honour desktop full screen, and its GL
    // read-back of a resized window is unreliable; the software renderer reads back exactly
    // what it drew.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  // Left half red, right half blue, the top-left pixel white.
  void PaintBoard(TVellumDraw& draw) {
    TVellumBoard& board = draw.Board();
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) board.ScanLine(y)[x] = x < 160 ? kRed : kBlue;
    board.ScanLine(0)[0] = kWhite;
  }
  // The width must be that of the captured surface, 320 or 640, as it is the row length: (160,
  // 120) at 640 is index 120 * 640 + 160 = 76960. A wrong width silently reads another pixel.
  uint16_t Captured(int32_t x, int32_t y, int32_t width) const {
    return backend_.CapturedSurface()[static_cast<size_t>(y) * width + x];
  }

  // Each test gets a fresh backend, and a test's local draw object is destroyed before it.
  TSdlBackend backend_;
};

TEST_F(SdlWindow, PresentsTheBoardInARealWindowAndReadsItBack) {
  TVellumDraw draw;
  draw.SetScreenMode(TScreenMode::smWindow);
  draw.Start();
  PaintBoard(draw);
  draw.Present();
  ASSERT_EQ(backend_.CapturedSurface().size(), 320u * 240u);
  EXPECT_EQ(Captured(0, 0, 320), kWhite);
  EXPECT_EQ(Captured(1, 0, 320), kRed);
  EXPECT_EQ(Captured(159, 239, 320), kRed);
  EXPECT_EQ(Captured(160, 0, 320), kBlue);
  EXPECT_EQ(Captured(319, 239, 320), kBlue);

  // Doubled: a window of 640 x 480 client pixels, each board pixel 2 x 2.
  draw.SetScreenZoom(true);
  draw.Present();
  ASSERT_EQ(backend_.CapturedSurface().size(), 640u * 480u);
  // The white board pixel now covers 0 to 1 both ways, so (1, 1) is still white and (2, 0) already
  // red. The colour edge moves from 160 to 320.
  EXPECT_EQ(Captured(1, 1, 640), kWhite);
  EXPECT_EQ(Captured(2, 0, 640), kRed);
  EXPECT_EQ(Captured(319, 479, 640), kRed);
  EXPECT_EQ(Captured(320, 0, 640), kBlue);
  int w = 0, h = 0;
  ASSERT_TRUE(backend_.WindowSize(w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

TEST_F(SdlWindow, FullScreenShowsTheCentredPictureOnTheDoubledDisplay) {
  TVellumDraw draw;
  draw.SetLowResolution(false);
  draw.Start();
  PaintBoard(draw);
  draw.Present();
  ASSERT_EQ(backend_.CapturedSurface().size(), 640u * 480u);
  // Centred without scaling: (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120. The right and bottom
  // edges lie outside the picture, so 479, 359 is its last pixel and column 480 is black.
  EXPECT_EQ(draw.DisplayRect(), (TRect{160, 120, 480, 360}));
  EXPECT_EQ(Captured(160, 120, 640), kWhite);
  EXPECT_EQ(Captured(159, 120, 640), 0);
  EXPECT_EQ(Captured(479, 359, 640), kBlue);
  EXPECT_EQ(Captured(480, 359, 640), 0);
  draw.SetScreenMode(TScreenMode::smWindow);
  draw.Present();
  EXPECT_EQ(backend_.CapturedSurface().size(), 320u * 240u);
}

TEST_F(SdlWindow, KeyboardEventsBecomeKeysAndPresses) {
  TVellumDraw draw;
  draw.SetScreenMode(TScreenMode::smWindow);
  draw.Start();
  auto push = [](uint32_t type, SDL_Scancode code, uint16_t mod, uint8_t repeat) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = code;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
  };
  TPlatformEvent event;
  // Opening the window may queue events of its own; these and any recorded presses are cleared so
  // that the counts below cover only the pushed keys.
  while (backend_.PollEvent(event)) {
  }
  backend_.Input().TakeKeyPresses();
  push(SDL_KEYDOWN, SDL_SCANCODE_KP_0, 0, 0);
  push(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT, 0);
  push(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT, 1);
  push(SDL_KEYDOWN, SDL_SCANCODE_Z, 0, 0);
  push(SDL_KEYUP, SDL_SCANCODE_Z, 0, 0);
  std::vector<TPlatformEvent> events;
  // The queue must be emptied before the key state is checked, since polling is what applies each
  // event. The release of Z is polled too but not kept, which leaves four events out of five.
  while (backend_.PollEvent(event))
    if (event.Kind == TEventKind::KeyDown) events.push_back(event);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].Key, KeypadKey(0));
  EXPECT_EQ(events[1].Key, TKey::Enter);
  EXPECT_TRUE(events[1].Alt);
  EXPECT_FALSE(events[1].Repeat);
  EXPECT_TRUE(events[2].Repeat);
  EXPECT_EQ(events[3].Key, LetterKey('Z'));
  TInputDevice& input = backend_.Input();
  EXPECT_TRUE(input.KeyDown(KeypadKey(0)));
  EXPECT_TRUE(input.KeyDown(TKey::Enter));
  EXPECT_FALSE(input.KeyDown(LetterKey('Z')));
  const TKeySet presses = input.TakeKeyPresses();
  EXPECT_TRUE(presses[KeyIndex(LetterKey('Z'))]);  // the tap is not lost
  EXPECT_TRUE(presses[KeyIndex(TKey::Enter)]);
  // Keypad 0, Enter and Z: the repeated Enter adds nothing.
  EXPECT_EQ(presses.count(), 3u);
}

// The post comes while the main thread is inside the wait, and returning well before the limit
// shows that the post ended it. Waking does not run the posted work; that happens in
// RunMainThreadQueue, on the main thread.
TEST_F(SdlWindow, APostFromAnotherThreadWakesTheEventWait) {
  TPlatformEvent event;
  while (backend_.PollEvent(event)) {
  }
  bool ran = false;
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostToMainThread([&] { ran = true; });
  });
  const auto before = std::chrono::steady_clock::now();
  backend_.WaitEvent(10'000'000);
  const auto waited = std::chrono::steady_clock::now() - before;
  // Joining first makes sure the work is queued, even if some other event ended the wait early.
  poster.join();
  EXPECT_LT(waited, std::chrono::seconds(5));
  RunMainThreadQueue();
  EXPECT_TRUE(ran);
}

// Whatever the starting state, one of the two calls has to change it.
TEST_F(SdlWindow, ScreenSaverSwitch) {
  backend_.SetScreenSaverEnabled(false);
  EXPECT_FALSE(backend_.ScreenSaverEnabled());
  backend_.SetScreenSaverEnabled(true);
  EXPECT_TRUE(backend_.ScreenSaverEnabled());
}

}  // namespace
}  // namespace tessel
