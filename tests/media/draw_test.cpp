/*
 * Checks the display and frame-timing object of a game against a headless backend: creation
 * defaults, frame schedule, screen modes, mouse mapping, keys, errors, shutdown and movies. Most
 * tests configure a TVellumDraw, call Start and then read back its state or what the backend
 * recorded, such as pixels, mode switches and message boxes. Behaviour that depends on the game
 * running is driven through OnMain, entered either by one Idle call or by Application().Run().
 * Exact millisecond expectations rely on a clock that moves when something sleeps and stands still
 * while code runs. Settings that decide the first display mode have to be in place before Start.
 */
#include "media/display/draw.h"

#include "media/display/frame_png.h"
#include "media/image/png.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>

#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/headless/headless_backend.h"
#include "platform/main_thread.h"

namespace tessel {
namespace {

// Holds one backend and one draw object per test. Start uses 60 frames per second and a max lag of
// 20 instead of the defaults 20 and 4, and the timing numbers below are worked out from those
// values.
class Draw : public ::testing::Test {
 protected:
  // Starts at 60 frames per second with the given mode, zoom and a display that refuses
  // the 320 x 240 full-screen size when asked.
  void Start(TScreenMode mode, bool zoom = false, bool refuse320 = false) {
    // The refusal has to be set before draw_.Start(), which picks the display size and falls back
    // to 640 x 480 when 320 x 240 is refused.
    backend_.HeadlessVideo().RefuseFullScreen320 = refuse320;
    draw_.SetFrameRate(60);
    draw_.SetMaxLag(20);
    draw_.SetScreenMode(mode);
    draw_.SetScreenZoom(zoom);
    draw_.Start();
  }
  // Runs `body` as the game's main handler, inside the idle hook.
  void InMain(std::function<void()> body) {
    // The handler is cleared once body returns, so a later Idle does not run it again. An
    // exception leaving body would skip that, which is why the reset tests catch inside the body
    // they pass.
    draw_.OnMain = [&] {
      body();
      draw_.OnMain = nullptr;
    };
    draw_.Idle();
  }

  // Declared before draw_, so it is constructed first and destroyed last, and draw_ lives wholly
  // within the backend's lifetime.
  THeadlessBackend backend_;
  TVellumDraw draw_;
};

// Reads the state of an object that was never started. The period follows from the rate: 1000 ms /
// 20 frames = 50 ms.
TEST_F(Draw, DefaultsAtCreation) {
  EXPECT_EQ(draw_.GetFrameRate(), 20);
  EXPECT_EQ(draw_.GetMaxLag(), 4);
  EXPECT_DOUBLE_EQ(draw_.FramePeriod(), 50.0);
  EXPECT_EQ(draw_.GetScreenMode(), TScreenMode::smFullScreen);
  EXPECT_FALSE(draw_.GetScreenZoom());
  EXPECT_TRUE(draw_.GetLowResolution());
  EXPECT_TRUE(draw_.GetUseMovie());
  EXPECT_FALSE(draw_.OnMain);
  EXPECT_FALSE(draw_.OnModeChange);
  EXPECT_EQ(draw_.Board().GetWidth(), 320);
  EXPECT_EQ(draw_.Board().GetHeight(), 240);
  EXPECT_EQ(draw_.Board().GetBits()[0], 0);
  // Creating the object is enough to make it the global MainDraw; Start is not needed for that.
  EXPECT_EQ(MainDraw, &draw_);
  EXPECT_EQ(draw_.ElapsedMs(), 0);
  // Nothing touches the display before Start.
  EXPECT_EQ(backend_.HeadlessVideo().ModeSwitches(), 0);
}

// The two setters treat bad values differently: SetFrameRate ignores values below 1 and keeps the
// old rate, while SetMaxLag raises them to 1.
TEST_F(Draw, FrameRateAndMaxLagSetterRules) {
  struct Case {
    int32_t Set;
    int32_t FrameRate;
    double Period;
    int32_t MaxLag;
  };
  // The order of the rows matters. 0 and -5 expect 60 because the first row set it, so moving them
  // would change the expected rate and period.
  const Case cases[] = {
      {60, 60, 1000.0 / 60, 60}, {0, 60, 1000.0 / 60, 1}, {-5, 60, 1000.0 / 60, 1},
      {1, 1, 1000.0, 1},         {2, 2, 500.0, 2},        {20, 20, 50.0, 20},
  };
  for (const Case& c : cases) {
    draw_.SetFrameRate(c.Set);
    draw_.SetMaxLag(c.Set);
    EXPECT_EQ(draw_.GetFrameRate(), c.FrameRate) << c.Set;
    EXPECT_DOUBLE_EQ(draw_.FramePeriod(), c.Period) << c.Set;
    EXPECT_EQ(draw_.GetMaxLag(), c.MaxLag) << c.Set;
  }
}

// With a period of 16.67 ms, rounding each frame to whole milliseconds would add up to a visible
// error. Due times are instead counted from a base, so the rounding of one wait does not carry
// into the next.
TEST_F(Draw, FramesAreDueOnADriftFreeSchedule) {
  Start(TScreenMode::smWindow);
  draw_.ResetTiming();
  // Wait n returns at the first whole millisecond after frame n - 1 is due.
  std::vector<int64_t> ends;
  for (int n = 1; n <= 600; ++n) {
    draw_.WaitFrame();
    ends.push_back(draw_.ElapsedMs());
    // After 60 frames, one full second at this rate, the count folds into the base: base 0 with
    // count 60 becomes base 1000 with count 0. Frame 60 is still due at 1000 ms, so the fold does
    // not shift the schedule.
    if (n == 60) {
      EXPECT_EQ(draw_.ScheduleBase(), 1000);
      EXPECT_EQ(draw_.FrameCount(), 0);
    }
  }
  // Wait 2 follows frame 1, due at 16.67 ms, and ends at 17. Wait 4 follows frame 3, due at
  // exactly 50 ms, and ends at 51, because a wait ends strictly after the due time. Wait 600
  // follows frame 599, due at 9983.33, and ends at 9984.
  const std::pair<int, int64_t> expected[] = {{1, 1},    {2, 17},    {3, 34},    {4, 51},
                                              {60, 984}, {61, 1001}, {62, 1017}, {600, 9984}};
  for (auto [n, at] : expected) EXPECT_EQ(ends[n - 1], at) << "wait " << n;
  EXPECT_EQ(draw_.ScheduleBase(), 10000);
  EXPECT_EQ(draw_.FrameCount(), 0);
  draw_.WaitFrame();
  EXPECT_EQ(draw_.ElapsedMs(), 10001);  // 600 frames took 10 s exactly
  EXPECT_EQ(backend_.Frame(), 601);
}

// No frame is waited for here, so the lag is simply elapsed time / 100 ms, rounded. Ties go to the
// even neighbour: 50 ms is 0.5 and gives 0, 150 ms is 1.5 and gives 2, 250 ms is 2.5 and also
// gives 2.
TEST_F(Draw, FramesBehindRoundsTiesToEven) {
  Start(TScreenMode::smWindow);
  draw_.SetFrameRate(10);  // 100 ms frames
  draw_.ResetTiming();
  const std::pair<int64_t, int32_t> cases[] = {{0, 0},   {49, 0},  {50, 0}, {51, 1},
                                               {150, 2}, {250, 2}, {251, 3}};
  int64_t now = 0;
  for (auto [ms, behind] : cases) {
    // Sleeps just the difference to the previous row, so each ms value is a time since
    // ResetTiming. The rows therefore have to stay in ascending order.
    ClockSleepMicros((ms - now) * 1000);
    now = ms;
    EXPECT_EQ(draw_.FramesBehind(), behind) << ms;
  }
}

// The first wait ends at 1 ms and the sleep brings the clock to 501. The next wait gives up the
// old schedule, takes 502 as its new base and counts one frame on it, returning at 503 instead of
// rushing through the missed frames.
TEST_F(Draw, FallingBehindPastMaxLagRestartsTheSchedule) {
  Start(TScreenMode::smWindow);
  draw_.ResetTiming();
  draw_.WaitFrame();
  // 30 frames late (more than MaxLag 20): the next wait starts a fresh second.
  ClockSleepMicros(500'000);
  draw_.WaitFrame();
  EXPECT_EQ(draw_.ScheduleBase(), 502);
  EXPECT_EQ(draw_.FrameCount(), 1);
  EXPECT_EQ(draw_.ElapsedMs(), 503);
}

// The clock stands at 201 ms after one counted frame, and frame 12 was due at 200 ms. That lag is
// below 20, so the base stays 0 and the next 12 waits run through the overdue frames, taking the
// count from 1 to 13.
TEST_F(Draw, FallingBehindWithinMaxLagCatchesUp) {
  Start(TScreenMode::smWindow);
  draw_.ResetTiming();
  draw_.WaitFrame();
  ClockSleepMicros(200'000);  // 12 frames late
  const int64_t before = draw_.ElapsedMs();
  for (int i = 0; i < 12; ++i) draw_.WaitFrame();
  EXPECT_EQ(draw_.ScheduleBase(), 0);
  EXPECT_EQ(draw_.FrameCount(), 13);
  // Each catching-up wait costs only its 1 ms sleep.
  EXPECT_EQ(draw_.ElapsedMs() - before, 12);
}

// The 100 ms hold-up is only about 6 frames, well within the max lag of 20, so the lag limit alone
// would not restart the schedule. A wait that itself takes far too long is a separate reason to
// restart, and it leaves the count at 0.
TEST_F(Draw, OneLongWaitRestartsTheSchedule) {
  Start(TScreenMode::smWindow);
  draw_.ResetTiming();
  draw_.WaitFrame();
  draw_.WaitFrame();
  // Something dispatched inside the wait holds the program up for 100 ms.
  PostToMainThread([] { ClockSleepMicros(100'000); });
  draw_.WaitFrame();
  EXPECT_EQ(draw_.ScheduleBase(), draw_.ElapsedMs());
  EXPECT_EQ(draw_.FrameCount(), 0);
}

TEST_F(Draw, AnInactiveApplicationWaitsAndResumesWithAFreshSchedule) {
  Start(TScreenMode::smWindow);
  draw_.ResetTiming();
  backend_.SetActive(false);
  // The timer has to be armed before WaitFrame, since nothing else in this test makes the
  // application active again. The wait then counts its one frame on a base taken after the pause.
  SetMainThreadTimer(500, [&] { backend_.SetActive(true); });
  draw_.WaitFrame();
  EXPECT_GE(draw_.ElapsedMs(), 500);
  EXPECT_LT(draw_.ElapsedMs(), 520);
  EXPECT_EQ(draw_.FrameCount(), 1);
  EXPECT_GE(draw_.ScheduleBase(), 500);
}

// In a window, zoom doubles the surface. In full screen at 320 x 240, zoom changes nothing. When
// that size is refused, the surface is 640 x 480, low resolution reads false, and zoom decides
// whether the picture fills it or sits centred.
TEST_F(Draw, DisplayRectanglesPerMode) {
  struct Case {
    TScreenMode Mode;
    bool Zoom;
    bool Refuse320;
    TRect Rect;
    int32_t Surface;  // surface width
    bool FullScreen;
    bool LowResolution;
  };
  // The rectangles are left, top, right, bottom. The centred one starts at ((640 - 320) / 2, (480
  // - 240) / 2) = (160, 120) and ends at (480, 360).
  const Case cases[] = {
      {TScreenMode::smWindow, false, false, {0, 0, 320, 240}, 320, false, true},
      {TScreenMode::smWindow, true, false, {0, 0, 640, 480}, 640, false, true},
      {TScreenMode::smFullScreen, false, false, {0, 0, 320, 240}, 320, true, true},
      {TScreenMode::smFullScreen, true, false, {0, 0, 320, 240}, 320, true, true},
      {TScreenMode::smFullScreen, false, true, {160, 120, 480, 360}, 640, true, false},
      {TScreenMode::smFullScreen, true, true, {0, 0, 640, 480}, 640, true, false},
  };
  for (const Case& c : cases) {
    // Each row needs its own backend and draw object, because the refusal and the mode have to be
    // set before Start. The fixture's pair stays unstarted.
    THeadlessBackend backend;
    backend.HeadlessVideo().RefuseFullScreen320 = c.Refuse320;
    TVellumDraw draw;
    draw.SetScreenMode(c.Mode);
    draw.SetScreenZoom(c.Zoom);
    draw.Start();
    const std::string label = std::to_string(static_cast<int>(c.Mode)) + " zoom " +
                              std::to_string(c.Zoom) + " refuse " + std::to_string(c.Refuse320);
    EXPECT_EQ(draw.DisplayRect(), c.Rect) << label;
    EXPECT_EQ(backend.HeadlessVideo().Width(), c.Surface) << label;
    EXPECT_EQ(backend.HeadlessVideo().FullScreen(), c.FullScreen) << label;
    EXPECT_EQ(draw.GetLowResolution(), c.LowResolution) << label;
  }
}

// Marks two opposite corners of the board, so that both the offset and the size of the picture
// show. Centred, board pixel (319, 239) lands on (160 + 319, 120 + 239) = (479, 359), and the
// pixels just outside the rectangle stay 0.
TEST_F(Draw, PresentStretchesTheBoardIntoTheDisplayRectangle) {
  Start(TScreenMode::smFullScreen, false, true);
  draw_.Board().GetBits()[0] = 0xF800;        // top-left red
  draw_.Board().ScanLine(239)[319] = 0x001F;  // bottom-right blue
  draw_.Present();
  const THeadlessVideo& video = backend_.HeadlessVideo();
  EXPECT_EQ(video.Pixel(160, 120), 0xF800);
  EXPECT_EQ(video.Pixel(159, 120), 0);
  EXPECT_EQ(video.Pixel(479, 359), 0x001F);
  EXPECT_EQ(video.Pixel(480, 359), 0);
  // Zoomed, each board pixel covers a 2 x 2 block, so the last one fills 638 to 639 across and 478
  // to 479 down.
  draw_.SetScreenZoom(true);
  draw_.Present();
  EXPECT_EQ(video.Pixel(0, 0), 0xF800);
  EXPECT_EQ(video.Pixel(1, 1), 0xF800);
  EXPECT_EQ(video.Pixel(638, 478), 0x001F);
  EXPECT_EQ(video.Pixel(639, 479), 0x001F);
}

// Goes from board to surface to file and back, using the centred display so that the red pixel is
// expected at (160, 120) of a 640 x 480 picture. The five-bit red maximum has to come back as 255,
// not 248.
TEST_F(Draw, APresentedFrameCanBeWrittenOutAsPng) {
  Start(TScreenMode::smFullScreen, false, true);
  draw_.Board().GetBits()[0] = 0xF800;
  draw_.Present();
  const THeadlessVideo& video = backend_.HeadlessVideo();
  test::TempFolder dir;
  const std::string path = (dir.Path() / "frame.png").string();
  SaveFramePng(video.Surface(), video.Width(), video.Height(), path);
  TBitmap picture;
  LoadPngFile(picture, path);
  ASSERT_EQ(picture.Width(), 640);
  ASSERT_EQ(picture.Height(), 480);
  const uint8_t* red = picture.ScanLine(120) + 160 * 3;  // blue, green, red
  EXPECT_EQ(red[0], 0);
  EXPECT_EQ(red[2], 255);
  EXPECT_EQ(picture.ScanLine(0)[2], 0);
}

// Both zoom states fit the 640 x 480 surface, so F5 changes just the display rectangle and the
// number of mode switches stays the same. The key is sent through InMain because it is ignored
// outside the game.
TEST_F(Draw, ZoomInFullScreenWithTheDoubledDisplayOnlyMovesThePicture) {
  Start(TScreenMode::smFullScreen, false, true);
  const int switches = backend_.HeadlessVideo().ModeSwitches();
  InMain([&] {
    backend_.PressKey(TKey::F5);
    draw_.ProcessMessages();
  });
  EXPECT_TRUE(draw_.GetScreenZoom());
  EXPECT_EQ(draw_.DisplayRect(), (TRect{0, 0, 640, 480}));
  EXPECT_EQ(backend_.HeadlessVideo().ModeSwitches(), switches);
}

// Checks both directions with the same pair of points. Zoomed, the surface point is halved: (200,
// 100) gives (100, 50). Centred, the offset is subtracted: (260, 170) gives (100, 50).
TEST_F(Draw, MouseMapsBetweenSurfaceAndGameScreen) {
  struct Case {
    TScreenMode Mode;
    bool Zoom;
    bool Refuse320;
    TPoint Surface;
    TPoint Game;
  };
  const Case cases[] = {
      {TScreenMode::smWindow, false, false, {100, 50}, {100, 50}},
      {TScreenMode::smWindow, true, false, {200, 100}, {100, 50}},
      {TScreenMode::smFullScreen, false, false, {100, 50}, {100, 50}},
      {TScreenMode::smFullScreen, true, true, {200, 100}, {100, 50}},
      {TScreenMode::smFullScreen, false, true, {260, 170}, {100, 50}},
      {TScreenMode::smFullScreen, false, true, {0, 0}, {-160, -120}},
  };
  for (const Case& c : cases) {
    THeadlessBackend backend;
    backend.HeadlessVideo().RefuseFullScreen320 = c.Refuse320;
    TVellumDraw draw;
    draw.SetScreenMode(c.Mode);
    draw.SetScreenZoom(c.Zoom);
    draw.Start();
    const TPoint game = draw.SurfaceToGame(c.Surface);
    EXPECT_EQ(game.X, c.Game.X) << c.Surface.X;
    EXPECT_EQ(game.Y, c.Game.Y) << c.Surface.Y;
    const TPoint back = draw.GameToSurface(c.Game);
    EXPECT_EQ(back.X, c.Surface.X);
    EXPECT_EQ(back.Y, c.Surface.Y);
  }
}

// First the zoomed window and the zoomed full screen share one mapping, so the pointer stays at
// (200, 100). Then game point (100, 50) moves from (100, 50) in the plain window to (260, 170) on
// the centred display.
TEST_F(Draw, SwitchingModesKeepsTheMouseOnTheSameGamePoint) {
  Start(TScreenMode::smWindow, true, true);
  backend_.HeadlessVideo().SetMousePosition(200, 100);  // game (100, 50)
  draw_.SetScreenMode(TScreenMode::smFullScreen);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(backend_.HeadlessVideo().MousePosition(x, y));
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 100);
  draw_.SetScreenZoom(false);  // centred 320 x 240 on the 640 x 480 display
  draw_.SetScreenMode(TScreenMode::smWindow);
  backend_.HeadlessVideo().SetMousePosition(100, 50);
  draw_.SetScreenMode(TScreenMode::smFullScreen);
  ASSERT_TRUE(backend_.HeadlessVideo().MousePosition(x, y));
  EXPECT_EQ(x, 260);
  EXPECT_EQ(y, 170);
}

// The handler fires for real changes and not for setting the current mode again. The timing
// restarts at the moment of the change, so the 300 ms slept before it become the new base and do
// not count as lag.
TEST_F(Draw, ModeChangesFireOnModeChangeAndRestartTiming) {
  Start(TScreenMode::smWindow);
  int changes = 0;
  draw_.OnModeChange = [&] { ++changes; };
  ClockSleepMicros(300'000);
  draw_.SetScreenMode(TScreenMode::smWindow);  // unchanged: nothing
  EXPECT_EQ(changes, 0);
  draw_.ToggleScreenMode();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(draw_.GetScreenMode(), TScreenMode::smFullScreen);
  EXPECT_EQ(draw_.ScheduleBase(), 300);
  // In full screen, turning low resolution off takes effect at once: the display goes to 640 wide
  // and the handler fires a second time.
  draw_.SetLowResolution(false);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(backend_.HeadlessVideo().Width(), 640);
}

TEST_F(Draw, ARefusedDoubledDisplayIsADirectDrawError) {
  backend_.HeadlessVideo().RefuseFullScreen320 = true;
  // Refusing 320 x 240 alone would only lead to the fallback, so the doubled size has to be
  // refused as well for Start to fail.
  backend_.HeadlessVideo().RefuseFullScreen640 = true;
  try {
    draw_.Start();
    FAIL();
  } catch (const EDirectDrawError& e) {
    EXPECT_STREQ(e.what(), "DirectDraw Error\r(VIDEO_E_MODE_REFUSED)");
    EXPECT_EQ(e.Code, kVideoModeRefused);
  }
}

// Each error class names the codes of its own family. A code from the other family, or an unknown
// one, gives "Unspecified error".
TEST(DisplayErrors, MessagesAndChecks) {
  const std::pair<TDeviceResult, const char*> draw_cases[] = {
      {kVideoNoDisplay, "DirectDraw Error\r(VIDEO_E_NO_DISPLAY)"},
      {kVideoPresentFailed, "DirectDraw Error\r(VIDEO_E_PRESENT)"},
      {kMediaNoDecoder, "DirectDraw Error\r(Unspecified error)"},
      {-12345, "DirectDraw Error\r(Unspecified error)"},
  };
  for (auto [code, text] : draw_cases) EXPECT_STREQ(EDirectDrawError(code).what(), text);
  const std::pair<TDeviceResult, const char*> show_cases[] = {
      {kMediaNoDecoder, "DirectShow Error\r(MEDIA_E_NO_DECODER)"},
      {kMediaFileNotFound, "DirectShow Error\r(MEDIA_E_FILE_NOT_FOUND)"},
      {kVideoNoDisplay, "DirectShow Error\r(Unspecified error)"},
  };
  for (auto [code, text] : show_cases) EXPECT_STREQ(EDirectShowError(code).what(), text);
  EXPECT_STREQ(EDirectShowError(SUnableToUseDirectShow).what(), "Unable to use DirectShow");

  EXPECT_NO_THROW(CheckDirectDraw(kDeviceOk));
  // The two checks differ on positive results: CheckDirectDraw throws on 1, while CheckDirectShow
  // accepts it. In both, the out-of-memory code becomes std::bad_alloc and not the family's own
  // error.
  EXPECT_THROW(CheckDirectDraw(1), EDirectDrawError);
  EXPECT_THROW(CheckDirectDraw(kVideoOutOfMemory), std::bad_alloc);
  EXPECT_NO_THROW(CheckDirectShow(0));
  EXPECT_NO_THROW(CheckDirectShow(1));
  EXPECT_THROW(CheckDirectShow(kMediaDecoderFailed), EDirectShowError);
  EXPECT_THROW(CheckDirectShow(kMediaOutOfMemory), std::bad_alloc);
}

// Close asks OnCloseQuery first and, once it agrees, restores the screen saver, closes the video
// and terminates the application. A Present after that has to do nothing, which the unchanged
// present count shows.
TEST_F(Draw, StartSwitchesTheScreenSaverOffAndCloseRestoresIt) {
  Start(TScreenMode::smWindow);
  EXPECT_FALSE(backend_.ScreenSaverEnabled());
  bool asked = false;
  draw_.OnCloseQuery = [&] {
    asked = true;
    return true;
  };
  draw_.Close();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(backend_.ScreenSaverEnabled());
  EXPECT_TRUE(backend_.HeadlessVideo().Closed());
  EXPECT_TRUE(Application().Terminated());
  const int presents = backend_.HeadlessVideo().Presents();
  draw_.Present();  // the board is released: nothing
  EXPECT_EQ(backend_.HeadlessVideo().Presents(), presents);
}

// A quit request takes effect when messages are processed, and it goes through OnCloseQuery as
// Close does. On a refusal the screen saver stays off, so the shutdown has not been half done.
TEST_F(Draw, ARefusedCloseQueryKeepsTheProgramRunning) {
  Start(TScreenMode::smWindow);
  draw_.OnCloseQuery = [] { return false; };
  backend_.RequestQuit();
  draw_.ProcessMessages();
  EXPECT_FALSE(Application().Terminated());
  EXPECT_FALSE(backend_.ScreenSaverEnabled());
}

TEST_F(Draw, ClosingTheWindowDuringAFrameWaitAbortsSilently) {
  Start(TScreenMode::smFullScreen);
  int frames = 0;
  // The loop has no exit of its own. The quit queued on pass 5 is handled inside that pass's
  // WaitFrame, which throws out of the loop, so frames never reaches 6.
  draw_.OnMain = [&] {
    for (;;) {
      if (++frames == 5) backend_.RequestQuit();
      draw_.WaitFrame();
    }
  };
  Application().Run();  // returns once the abort reached the exception hook
  EXPECT_EQ(frames, 5);
  EXPECT_TRUE(backend_.Messages().empty());
  EXPECT_TRUE(backend_.ScreenSaverEnabled());
}

// The keys act only while the game runs, each on a real press only.
TEST_F(Draw, DisplayKeysInsideTheGame) {
  struct Case {
    const char* Name;
    TKey Key;
    bool Alt;
    bool Repeat;
    bool Toggles;
    bool Zooms;
  };
  const Case cases[] = {
      {"F4", TKey::F4, false, false, true, false},
      {"Alt+F4", TKey::F4, true, false, false, false},
      {"Alt+Enter", TKey::Enter, true, false, true, false},
      {"Enter", TKey::Enter, false, false, false, false},
      {"F5", TKey::F5, false, false, false, true},
      {"F4 repeat", TKey::F4, false, true, false, false},
      {"Alt+Enter repeat", TKey::Enter, true, true, false, false},
      {"F5 repeat", TKey::F5, false, true, false, false},
  };
  // Starting in a window means that full screen at the end of a row can come only from the key.
  // The same event is sent twice: once outside the game, where it must do nothing, and once inside
  // OnMain.
  for (const Case& c : cases) {
    THeadlessBackend backend;
    TVellumDraw draw;
    draw.SetScreenMode(TScreenMode::smWindow);
    draw.Start();
    TPlatformEvent event;
    event.Kind = TEventKind::KeyDown;
    event.Key = c.Key;
    event.Alt = c.Alt;
    event.Repeat = c.Repeat;
    backend.PushEvent(event);
    draw.ProcessMessages();  // outside the game: ignored
    EXPECT_EQ(draw.GetScreenMode(), TScreenMode::smWindow) << c.Name;
    backend.PushEvent(event);
    draw.OnMain = [&] {
      draw.ProcessMessages();
      draw.OnMain = nullptr;
    };
    draw.Idle();
    EXPECT_EQ(draw.GetScreenMode() == TScreenMode::smFullScreen, c.Toggles) << c.Name;
    EXPECT_EQ(draw.GetScreenZoom(), c.Zooms) << c.Name;
  }
}

// A reset leaves the game by an exception, and Application().Run() then calls OnMain again. Three
// waits return normally and the fourth throws before its increment, so the count stays at 3; the
// second run closes the program.
TEST_F(Draw, F12ResetsTheGameFromInsideAFrameWait) {
  Start(TScreenMode::smWindow);
  int runs = 0;
  int frames_in_first_run = 0;
  draw_.OnMain = [&] {
    if (++runs == 1) {
      backend_.HoldKeys(3, 3, {TKey::F12});
      for (;;) {
        draw_.WaitFrame();
        ++frames_in_first_run;
      }
    }
    draw_.Close();
  };
  Application().Run();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(frames_in_first_run, 3);
  EXPECT_TRUE(backend_.Messages().empty());
}

// The reset fires on a press of F12 and must not fire again until the key has been seen up.
// Otherwise a held key would restart the game over and over while its own reset code waits.
TEST_F(Draw, AHeldF12DoesNotRaiseAgainWhileTheResetWaits) {
  Start(TScreenMode::smWindow);
  int runs = 0;
  draw_.OnMain = [&] {
    ++runs;
    if (runs == 1) {
      backend_.PressKey(TKey::F12);
      draw_.WaitFrame();
      return;
    }
    if (runs == 2) {
      // The game's reset: wait while F12 is held, then 20 frames more. Auto-repeat, and a
      // window system that reports a held key as new presses, keep arriving meanwhile.
      for (int frame = 0; frame < 40; ++frame) {
        if (frame < 10) {
          backend_.RepeatKey(TKey::F12);
          // Looks like a fresh press, as Repeat is not set here, so filtering out repeats alone
          // would not be enough to hold back a second reset.
          TPlatformEvent fake;
          fake.Kind = TEventKind::KeyDown;
          fake.Key = TKey::F12;
          backend_.PushEvent(fake);
        }
        if (frame == 10) backend_.ReleaseKey(TKey::F12);
        draw_.WaitFrame();
      }
    }
    // Reached by run 2 after its 40 frames. Had F12 raised once more, a third run would come
    // straight here and the count of runs would show it.
    draw_.Close();
  };
  Application().Run();
  EXPECT_EQ(runs, 2);
}

TEST_F(Draw, AResetAfterF12WasReleasedWorksAgain) {
  Start(TScreenMode::smWindow);
  bool reset = false;
  InMain([&] {
    backend_.PressKey(TKey::F12);
    try {
      draw_.WaitFrame();
    } catch (const EVellumDrawReset&) {
      reset = true;
    }
  });
  ASSERT_TRUE(reset);
  backend_.ReleaseKey(TKey::F12);
  reset = false;
  // The wait before the press is essential: it notices that F12 is up and so allows the next press
  // to raise a reset.
  InMain([&] {
    draw_.WaitFrame();  // sees F12 up
    backend_.PressKey(TKey::F12);
    try {
      draw_.WaitFrame();
    } catch (const EVellumDrawReset&) {
      reset = true;
    }
  });
  EXPECT_TRUE(reset);
}

// RequestReset works by throwing EVellumDrawReset. If that exception reaches the hook, it neither
// ends the application nor shows a message, unlike the errors in the next test.
TEST_F(Draw, RequestResetOutsideTheGameLoopIsIgnoredByTheHook) {
  Start(TScreenMode::smWindow);
  draw_.HandleException(std::make_exception_ptr(EVellumDrawReset()));
  EXPECT_FALSE(Application().Terminated());
  EXPECT_TRUE(backend_.Messages().empty());
  EXPECT_THROW(draw_.RequestReset(), EVellumDrawReset);
}

// Exceptions leaving OnMain are handled within Application().Run(), which returns normally with
// the application terminated. An error shows one message box captioned with the title; an abort
// has no message, which the empty optional stands for.
TEST_F(Draw, ErrorsReachingTheApplicationEndItWithAMessage) {
  struct Case {
    const char* Name;
    std::function<void()> Raise;
    std::optional<std::string> Message;
    bool VideoFails;  // leaving full screen fails as well
  };
  const Case cases[] = {
      {"error", [] { throw Exception("Event script referenced an item that does not exist."); },
       "Event script referenced an item that does not exist.", false},
      {"display", [] { throw EDirectDrawError(kVideoPresentFailed); },
       "DirectDraw Error\r(VIDEO_E_PRESENT)", true},
      {"memory", [] { throw std::bad_alloc(); }, "Insufficient memory.", false},
      {"abort", [] { throw EVellumDrawAbort(); }, std::nullopt, false},
  };
  for (const Case& c : cases) {
    THeadlessBackend backend;
    TVellumDraw draw;
    Application().Title = "My Game";
    draw.Start();
    ASSERT_TRUE(backend.HeadlessVideo().FullScreen());
    // Set after Start so that entering full screen still succeeds and just the way back to a
    // window fails. The original error must still be the one reported, and the mode then stays
    // full screen.
    if (c.VideoFails) backend.HeadlessVideo().FailEverySetMode = kVideoNoDisplay;
    draw.OnMain = c.Raise;
    EXPECT_NO_THROW(Application().Run()) << c.Name;
    EXPECT_TRUE(Application().Terminated()) << c.Name;
    if (c.Message) {
      ASSERT_EQ(backend.Messages().size(), 1u) << c.Name;
      EXPECT_EQ(backend.Messages()[0].Text, *c.Message) << c.Name;
      EXPECT_EQ(backend.Messages()[0].Caption, "My Game") << c.Name;
      EXPECT_TRUE(backend.Messages()[0].Error) << c.Name;
    } else {
      EXPECT_TRUE(backend.Messages().empty()) << c.Name;
    }
    // Full screen is left first, unless the display fails even at that.
    EXPECT_EQ(backend.HeadlessVideo().FullScreen(), c.VideoFails) << c.Name;
    EXPECT_EQ(draw.GetScreenMode() == TScreenMode::smWindow, !c.VideoFails) << c.Name;
  }
}

// OnMain may run code that calls Idle again. While InMain() is true, such a call returns false
// without starting the handler a second time, so calls stays at 1.
TEST_F(Draw, IdleHookDoesNotReenter) {
  Start(TScreenMode::smWindow);
  int calls = 0;
  draw_.OnMain = [&] {
    ++calls;
    EXPECT_TRUE(draw_.InMain());
    EXPECT_FALSE(draw_.Idle());
  };
  EXPECT_FALSE(draw_.Idle());
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(draw_.InMain());
}

// Without movie support, PlayMovie returns before it looks at the file: the missing path raises
// nothing, no time passes and nothing is presented.
TEST_F(Draw, MissingMovieSupportIsNoStartFailure) {
  backend_.SetMovieSupport(false);
  draw_.SetScreenMode(TScreenMode::smWindow);
  EXPECT_NO_THROW(draw_.Start());
  EXPECT_FALSE(draw_.MoviesAvailable());
  const int64_t before = ClockMicros();
  EXPECT_NO_THROW(draw_.PlayMovie("/nonexistent/intro.avi", 0, 0, 320, 240));
  EXPECT_EQ(ClockMicros(), before);
  EXPECT_EQ(backend_.HeadlessVideo().Presents(), 0);
}

TEST_F(Draw, UseMovieOffPlaysNothing) {
  draw_.SetUseMovie(false);
  draw_.SetScreenMode(TScreenMode::smWindow);
  draw_.Start();
  EXPECT_NO_THROW(draw_.PlayMovie("/nonexistent/intro.avi", 0, 0, 320, 240));
  // The same missing file now raises an error, which shows that the silence before came from the
  // switch. Turning it back on needs no second Start.
  draw_.SetUseMovie(true);
  EXPECT_TRUE(draw_.MoviesAvailable());
  EXPECT_THROW(draw_.PlayMovie("/nonexistent/intro.avi", 0, 0, 320, 240), EDirectShowError);
}

}  // namespace
}  // namespace tessel
