#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/board.h"
#include "media/display/display_errors.h"
#include "media/sheet.h"
#include "platform/backend.h"

namespace tessel {

enum class TScreenMode { smWindow, smFullScreen };

// Control flow, not failures: these two are deliberately outside the Exception family, so
// that a handler for ordinary errors never swallows them.
//
// Raised to return the game to its reset (F12, the end of the game, "return to title"); it
// unwinds every frame loop to the idle hook, which swallows it.
class EVellumDrawReset {};
// Raised by the frame wait once the program is closing; ends the game loop silently.
class EVellumDrawAbort {};

// The game screen's size in pixels.
inline constexpr int32_t kScreenWidth = 320;
inline constexpr int32_t kScreenHeight = 240;

// Puts the 320 x 240 screen board on the display (window or full screen, plain or doubled),
// paces the game with a drift-free frame clock, runs the game inside the application's idle
// hook, turns F4 / Alt+Enter, F5 and F12 into mode switches and a reset, plays movies over
// the game area, and turns any error that reaches the application into a message box and
// the end of the program. One instance: MainDraw.
class TVellumDraw {
 public:
  // Defaults: FrameRate 20, MaxLag 4, full screen, no zoom, LowResolution and UseMovie on;
  // the board 320 x 240 and black; the creation time for ElapsedMs. Becomes MainDraw when
  // there is none.
  TVellumDraw();
  ~TVellumDraw();
  TVellumDraw(const TVellumDraw&) = delete;
  TVellumDraw& operator=(const TVellumDraw&) = delete;

  // Frames per second; values of 0 or less are ignored.
  int32_t GetFrameRate() const { return frame_rate_; }
  void SetFrameRate(int32_t value);
  // Frames the clock may fall behind before it restarts its schedule; values below 2
  // become 1.
  int32_t GetMaxLag() const { return max_lag_; }
  void SetMaxLag(int32_t value);
  // Window or full screen. Once started, a change switches the display, keeps the mouse on
  // the same game-screen point and restarts the frame schedule.
  TScreenMode GetScreenMode() const { return screen_mode_; }
  void SetScreenMode(TScreenMode mode);
  // 640 x 480 picture instead of 320 x 240.
  bool GetScreenZoom() const { return screen_zoom_; }
  void SetScreenZoom(bool zoom);
  // Full screen at a 320 x 240 display size when the display offers it.
  bool GetLowResolution() const { return low_resolution_; }
  void SetLowResolution(bool low);
  // Movies on or off.
  bool GetUseMovie() const { return use_movie_; }
  void SetUseMovie(bool use);

  // The game's main handler, called from the idle hook; the whole game runs inside it.
  std::function<void()> OnMain;
  // Called after every display mode switch.
  std::function<void()> OnModeChange;
  // The owner's close query, asked first when the program is to close; false keeps it
  // running.
  std::function<bool()> OnCloseQuery;

  // The 320 x 240 game screen every scene draws into.
  TVellumBoard& Board() { return board_; }

  // Installs the idle, event and exception hooks, switches the screen saver off and makes
  // the first mode switch (EDirectDrawError when the display refuses it). Movies are
  // available when UseMovie is on and the backend can play them; their absence is no error.
  void Start();
  // Shows the board (and a playing movie's picture) in the display rectangle; nothing once
  // the board has been released at close.
  void Present();
  // Returns when the next frame is due, pumping events and main-thread work meanwhile; see
  // the frame clock rules in draw.cpp. Raises EVellumDrawReset or EVellumDrawAbort from the
  // events it dispatches.
  void WaitFrame();
  // Frames by which the clock is past the schedule (rounded, ties to even); negative while
  // ahead.
  int32_t FramesBehind();
  // Restarts the schedule now.
  void ResetTiming();
  // Dispatches pending events and main-thread work; raises EVellumDrawAbort when the program
  // is closing.
  void ProcessMessages();
  // Raises EVellumDrawReset.
  [[noreturn]] void RequestReset();
  // ScreenMode := the other mode.
  void ToggleScreenMode();
  // Plays the movie file over the game-screen rectangle (x, y, width, height) with its
  // sound and returns when it ends. Returns at once when movies are not available. Raises
  // EDirectShowError when the file cannot be played.
  void PlayMovie(const std::string& fileName, int32_t x, int32_t y, int32_t width, int32_t height);
  // Milliseconds since creation.
  int64_t ElapsedMs() const;

  // The close query: asks OnCloseQuery, then gives the screen saver setting and the desktop
  // back, releases the board and ends the application loop. A second call does nothing.
  void Close();
  // The application's idle hook: runs OnMain and a frame wait unless already inside them;
  // swallows a reset. Returns false (idle work is never done).
  bool Idle();
  // The application's event handler: keys while the game runs, the close request.
  void HandleEvent(const TPlatformEvent& event);
  // The application's exception hook: a reset does nothing; anything else leaves full
  // screen (a failure there is ignored), shows the message unless it is an abort
  // ("Insufficient memory." when memory ran out) and ends the application.
  void HandleException(std::exception_ptr error);

  // Where the board is shown on the display surface.
  TRect DisplayRect() const { return display_rect_; }
  // Display-surface size of the current mode.
  int32_t SurfaceWidth() const { return surface_width_; }
  int32_t SurfaceHeight() const { return surface_height_; }
  bool InMain() const { return in_main_; }
  bool MoviePlaying() const { return movie_playing_; }
  TRect MovieRect() const { return movie_rect_; }
  bool Started() const { return started_; }
  bool MoviesAvailable() const { return movies_available_; }
  // Milliseconds at which frame 0 of the current second is due, frames served since then,
  // and the frame period in milliseconds.
  int64_t ScheduleBase() const { return base_; }
  int32_t FrameCount() const { return count_; }
  double FramePeriod() const { return period_; }

  // A display-surface point as a game-screen point and back, for the current display
  // rectangle: (surface - rectangle's top-left) scaled from the rectangle's size to 320 x 240.
  TPoint SurfaceToGame(TPoint surface) const;
  TPoint GameToSurface(TPoint game) const;

 private:
  void SwitchMode();
  void ApplyWindowSize();
  void UpdateDisplayRect();
  void WaitUntilDue();
  TRect MovieDest() const;

  TVellumBoard board_;
  int32_t frame_rate_ = 20;
  int32_t max_lag_ = 4;
  TScreenMode screen_mode_ = TScreenMode::smFullScreen;
  bool screen_zoom_ = false;
  bool low_resolution_ = true;
  bool use_movie_ = true;

  int64_t created_micros_ = 0;
  int64_t base_ = 0;
  int32_t count_ = 0;
  double period_ = 50.0;

  TRect display_rect_{0, 0, kScreenWidth, kScreenHeight};
  int32_t surface_width_ = kScreenWidth;
  int32_t surface_height_ = kScreenHeight;
  bool started_ = false;
  bool closed_ = false;
  bool board_released_ = false;
  bool in_main_ = false;
  bool movies_available_ = false;
  bool saved_screen_saver_ = true;
  // Set by an F12 reset until F12 is seen up again, so a key held through the reset (or a
  // window system that fakes repeats as new presses) cannot raise it again.
  bool f12_latched_ = false;

  bool movie_playing_ = false;
  TRect movie_rect_;
  std::vector<uint16_t> movie_frame_;
  int32_t movie_frame_width_ = 0;
  int32_t movie_frame_height_ = 0;
};

// The one display component, set by its constructor when there is none, cleared by its
// destructor.
extern TVellumDraw* MainDraw;

}  // namespace tessel
