#include "media/display/draw.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/message_box.h"
#include "platform/movie/movie_decoder.h"
#include "platform/rounding.h"

namespace tessel {

TVellumDraw* MainDraw = nullptr;

namespace {

constexpr int64_t kMicrosPerMs = 1000;
constexpr int64_t kMsPerSecond = 1000;
// The frame wait sleeps in steps of at most this, pumping events in between.
constexpr int64_t kWaitStepMicros = 1000;
// How long an inactive application or a paused movie waits for an event at a time.
constexpr int64_t kInactiveWaitMicros = 100'000;
// A movie decodes no further ahead of its sound than this.
constexpr int64_t kMovieAudioLeadMicros = 500'000;
constexpr int32_t kZoomedWidth = 640;
constexpr int32_t kZoomedHeight = 480;

TRect ToDisplay(const TRect& rect) {
  return TRect{rect.Left, rect.Top, rect.Right, rect.Bottom};
}

}  // namespace

TVellumDraw::TVellumDraw() : created_micros_(ClockMicros()) {
  board_.SetSize(kScreenWidth, kScreenHeight);
  if (!MainDraw) MainDraw = this;
}

TVellumDraw::~TVellumDraw() {
  if (started_) {
    TEventPump& app = Application();
    app.OnIdle = nullptr;
    app.OnEvent = nullptr;
    app.OnException = nullptr;
    if (!closed_) Backend().SetScreenSaverEnabled(saved_screen_saver_);
  }
  if (MainDraw == this) MainDraw = nullptr;
}

void TVellumDraw::SetFrameRate(int32_t value) {
  if (value <= 0) return;
  frame_rate_ = value;
  period_ = 1000.0 / value;
}

void TVellumDraw::SetMaxLag(int32_t value) {
  max_lag_ = value < 2 ? 1 : value;
}

void TVellumDraw::SetScreenMode(TScreenMode mode) {
  if (mode == screen_mode_) return;
  if (!started_) {
    screen_mode_ = mode;
    return;
  }
  int32_t mx = 0, my = 0;
  const bool has_mouse = Backend().Video().MousePosition(mx, my);
  const TPoint game = SurfaceToGame(TPoint{mx, my});
  const TScreenMode old = screen_mode_;
  screen_mode_ = mode;
  try {
    SwitchMode();
  } catch (...) {
    screen_mode_ = old;  // the display stays as it was
    throw;
  }
  if (has_mouse) {
    const TPoint back = GameToSurface(game);
    Backend().Video().SetMousePosition(back.X, back.Y);
  }
  ResetTiming();
}

void TVellumDraw::SetScreenZoom(bool zoom) {
  screen_zoom_ = zoom;
  if (!started_) return;
  if (screen_mode_ == TScreenMode::smFullScreen)
    UpdateDisplayRect();
  else
    ApplyWindowSize();
  ResetTiming();
}

void TVellumDraw::SetLowResolution(bool low) {
  if (low == low_resolution_) return;
  low_resolution_ = low;
  if (started_ && screen_mode_ == TScreenMode::smFullScreen) SwitchMode();
}

void TVellumDraw::SetUseMovie(bool use) {
  use_movie_ = use;
  if (started_) movies_available_ = use && Backend().MovieSupport();
}

void TVellumDraw::UpdateDisplayRect() {
  if (screen_mode_ == TScreenMode::smFullScreen && low_resolution_)
    display_rect_ = TRect{0, 0, kScreenWidth, kScreenHeight};
  else if (screen_mode_ == TScreenMode::smFullScreen && !screen_zoom_)
    display_rect_ = TRect{(kZoomedWidth - kScreenWidth) / 2, (kZoomedHeight - kScreenHeight) / 2,
                          (kZoomedWidth + kScreenWidth) / 2, (kZoomedHeight + kScreenHeight) / 2};
  else if (screen_zoom_)
    display_rect_ = TRect{0, 0, kZoomedWidth, kZoomedHeight};
  else
    display_rect_ = TRect{0, 0, kScreenWidth, kScreenHeight};
}

void TVellumDraw::ApplyWindowSize() {
  const int32_t width = screen_zoom_ ? kZoomedWidth : kScreenWidth;
  const int32_t height = screen_zoom_ ? kZoomedHeight : kScreenHeight;
  CheckDirectDraw(Backend().Video().SetMode(false, width, height));
  surface_width_ = width;
  surface_height_ = height;
  UpdateDisplayRect();
}

void TVellumDraw::SwitchMode() {
  TVideoDevice& video = Backend().Video();
  if (screen_mode_ == TScreenMode::smFullScreen) {
    if (low_resolution_) {
      // A display that refuses the small size gets the doubled one, silently.
      if (video.SetMode(true, kScreenWidth, kScreenHeight) == kDeviceOk) {
        surface_width_ = kScreenWidth;
        surface_height_ = kScreenHeight;
      } else {
        low_resolution_ = false;
      }
    }
    if (!low_resolution_) {
      CheckDirectDraw(video.SetMode(true, kZoomedWidth, kZoomedHeight));
      surface_width_ = kZoomedWidth;
      surface_height_ = kZoomedHeight;
    }
    UpdateDisplayRect();
  } else {
    ApplyWindowSize();
  }
  if (OnModeChange) OnModeChange();
}

TPoint TVellumDraw::SurfaceToGame(TPoint surface) const {
  const int32_t w = std::max(display_rect_.Width(), 1);
  const int32_t h = std::max(display_rect_.Height(), 1);
  return TPoint{(surface.X - display_rect_.Left) * kScreenWidth / w,
                (surface.Y - display_rect_.Top) * kScreenHeight / h};
}

TPoint TVellumDraw::GameToSurface(TPoint game) const {
  return TPoint{display_rect_.Left + game.X * display_rect_.Width() / kScreenWidth,
                display_rect_.Top + game.Y * display_rect_.Height() / kScreenHeight};
}

void TVellumDraw::Start() {
  if (started_) return;
  TEventPump& app = Application();
  app.OnIdle = [this] { return Idle(); };
  app.OnEvent = [this](const TPlatformEvent& event) { HandleEvent(event); };
  app.OnException = [this](std::exception_ptr error) { HandleException(error); };
  // Movie support that is missing only means no movies; the program still starts.
  movies_available_ = use_movie_ && Backend().MovieSupport();
  saved_screen_saver_ = Backend().ScreenSaverEnabled();
  Backend().SetScreenSaverEnabled(false);
  started_ = true;
  SwitchMode();
}

void TVellumDraw::Present() {
  if (board_released_) return;
  TVideoLayer layers[2];
  size_t count = 0;
  layers[count++] = TVideoLayer{board_.GetBits(), board_.GetWidth(), board_.GetHeight(),
                                board_.GetWidth(), ToDisplay(display_rect_)};
  if (movie_playing_ && !movie_frame_.empty())
    layers[count++] = TVideoLayer{movie_frame_.data(), movie_frame_width_, movie_frame_height_,
                                  movie_frame_width_, ToDisplay(MovieDest())};
  CheckDirectDraw(Backend().Video().Present(layers, count));
}

int64_t TVellumDraw::ElapsedMs() const {
  return (ClockMicros() - created_micros_) / kMicrosPerMs;
}

int32_t TVellumDraw::FramesBehind() {
  return RoundEven((static_cast<double>(ElapsedMs() - base_) - count_ * period_) / period_);
}

void TVellumDraw::ResetTiming() {
  Backend().Video().WaitVerticalBlank();
  base_ = ElapsedMs();
  count_ = 0;
}

void TVellumDraw::ProcessMessages() {
  Application().ProcessMessages();
  if (f12_latched_ && !Backend().Input().KeyDown(TKey::F12)) f12_latched_ = false;
  if (Application().Terminated()) throw EVellumDrawAbort();
}

void TVellumDraw::WaitUntilDue() {
  // Due when the whole-millisecond clock has passed base + count x period. The wait sleeps
  // in short steps instead of spinning, pumping events between them.
  const double due = static_cast<double>(base_) + count_ * period_;
  const int64_t target =
      created_micros_ + (static_cast<int64_t>(std::floor(due)) + 1) * kMicrosPerMs;
  for (;;) {
    ProcessMessages();
    if (static_cast<double>(ElapsedMs()) > due) return;
    ClockSleepMicros(std::clamp<int64_t>(target - ClockMicros(), 1, kWaitStepMicros));
  }
}

// The frame clock: frame n of the current second is due at base + n x period, and the base
// moves on by exactly one second every FrameRate frames, so rounding never accumulates. A
// game that falls more than MaxLag frames behind, or one wait that took longer than two
// frame periods (the program was held up), restarts the schedule instead of hurrying to
// catch up. While the application is inactive the wait does not return.
void TVellumDraw::WaitFrame() {
  for (;;) {
    ClockSleepMicros(kMicrosPerMs);
    if (FramesBehind() > max_lag_) ResetTiming();
    const int64_t start = ElapsedMs();
    WaitUntilDue();
    if (++count_ >= frame_rate_) {
      base_ += kMsPerSecond;
      count_ = 0;
    }
    if (static_cast<double>(ElapsedMs()) > static_cast<double>(start) + 2 * period_) ResetTiming();
    if (Application().Active()) {
      Backend().FrameDone();
      return;
    }
    Application().WaitMessage(kInactiveWaitMicros);
    ResetTiming();
  }
}

void TVellumDraw::RequestReset() {
  throw EVellumDrawReset();
}

void TVellumDraw::ToggleScreenMode() {
  SetScreenMode(screen_mode_ == TScreenMode::smWindow ? TScreenMode::smFullScreen
                                                      : TScreenMode::smWindow);
}

bool TVellumDraw::Idle() {
  if (in_main_) return false;
  in_main_ = true;
  struct TClearFlag {
    bool& Flag;
    ~TClearFlag() { Flag = false; }
  } clear{in_main_};
  try {
    if (OnMain) OnMain();
    WaitFrame();
  } catch (const EVellumDrawReset&) {
    // The next idle call runs OnMain again, which starts with the game's reset.
  }
  return false;
}

void TVellumDraw::HandleEvent(const TPlatformEvent& event) {
  switch (event.Kind) {
    case TEventKind::Quit:
      Close();
      return;
    case TEventKind::ActiveChanged:
      return;
    case TEventKind::KeyDown:
      break;
  }
  // The keys act only while the game runs, and only on a real press: a key held down must
  // not toggle the display back and forth or reset the game again and again.
  if (!in_main_ || event.Repeat) return;
  if ((event.Key == TKey::F4 && !event.Alt) || (event.Key == TKey::Enter && event.Alt)) {
    ToggleScreenMode();
  } else if (event.Key == TKey::F5) {
    SetScreenZoom(!screen_zoom_);
  } else if (event.Key == TKey::F12 && !f12_latched_) {
    f12_latched_ = true;
    RequestReset();
  }
}

void TVellumDraw::HandleException(std::exception_ptr error) {
  bool abort = false;
  try {
    std::rethrow_exception(error);
  } catch (const EVellumDrawReset&) {
    return;  // outside the game loop a reset has nothing to unwind
  } catch (const EVellumDrawAbort&) {
    abort = true;
  } catch (...) {
  }
  struct TTerminate {
    ~TTerminate() { Application().Terminate(); }
  } terminate;
  // The message must be seen, so full screen goes first; but a display that fails again
  // here must not replace the message with its own error.
  if (screen_mode_ == TScreenMode::smFullScreen && started_ && !closed_) {
    try {
      SetScreenMode(TScreenMode::smWindow);
    } catch (...) {
    }
  }
  if (abort) return;
  const std::string message = ExceptionMessage(error);
  if (!message.empty()) ShowMessageBox(Application().Title, message, true);
}

void TVellumDraw::Close() {
  if (closed_) return;
  if (OnCloseQuery && !OnCloseQuery()) return;
  closed_ = true;
  if (started_) Backend().SetScreenSaverEnabled(saved_screen_saver_);
  board_released_ = true;
  Backend().Video().Close();
  Application().Terminate();
}

TRect TVellumDraw::MovieDest() const {
  const int32_t scale = display_rect_.Width() == kZoomedWidth ? 2 : 1;
  return TRect{display_rect_.Left + movie_rect_.Left * scale,
               display_rect_.Top + movie_rect_.Top * scale,
               display_rect_.Left + movie_rect_.Right * scale,
               display_rect_.Top + movie_rect_.Bottom * scale};
}

void TVellumDraw::PlayMovie(const std::string& fileName, int32_t x, int32_t y, int32_t width,
                            int32_t height) {
  if (!movies_available_) return;
  TMovieAudioOutput* audio = Backend().MovieAudio();
  bool audio_open = false;
  // Whatever ends playback, an exception included, leaves no movie behind and a fresh
  // schedule.
  struct TCleanup {
    TVellumDraw& Draw;
    TMovieAudioOutput* Audio;
    bool& AudioOpen;
    ~TCleanup() {
      Draw.movie_playing_ = false;
      if (AudioOpen) Audio->Close();
      Draw.movie_rect_ = TRect{};
      Draw.movie_frame_.clear();
      Draw.ResetTiming();
    }
  } cleanup{*this, audio, audio_open};

  TMovieDecoder decoder;
  movie_rect_ = TRect{x, y, x + width, y + height};
  CheckDirectShow(decoder.Open(fileName));
  audio_open = decoder.HasAudio() && audio && audio->Open();

  movie_playing_ = true;
  int64_t start = ClockMicros();
  int64_t end = start;  // when the last picture and sound queued so far are over
  int64_t audio_queued = 0;
  bool picture_waiting = false;
  bool finished = false;
  for (;;) {
    ProcessMessages();
    if (!Application().Active()) {
      const int64_t paused_at = ClockMicros();
      if (audio_open) audio->Pause(true);
      while (!Application().Active()) {
        Application().WaitMessage(kInactiveWaitMicros);
        ProcessMessages();
      }
      const int64_t paused = ClockMicros() - paused_at;
      start += paused;
      end += paused;
      if (audio_open) audio->Pause(false);
    }
    const int64_t now = ClockMicros();
    if (finished) {
      if (now >= end) break;
      ClockSleepMicros(std::min(end - now, kWaitStepMicros));
      continue;
    }
    if (!picture_waiting) {
      const int64_t sound_end = start + audio_queued * 1'000'000 / TMovieAudioOutput::kRate;
      if (sound_end - now > kMovieAudioLeadMicros) {
        ClockSleepMicros(kWaitStepMicros);
        continue;
      }
      switch (decoder.Next()) {
        case TMovieDecoder::TItem::End:
          finished = true;
          continue;
        case TMovieDecoder::TItem::Audio:
          if (audio_open) audio->Queue(decoder.AudioSamples(), decoder.AudioFrames());
          audio_queued += static_cast<int64_t>(decoder.AudioFrames());
          end = std::max(end, start + audio_queued * 1'000'000 / TMovieAudioOutput::kRate);
          continue;
        case TMovieDecoder::TItem::Video:
          picture_waiting = true;
          break;
      }
    }
    const int64_t due = start + decoder.VideoTime();
    if (now < due) {
      ClockSleepMicros(std::min(due - now, kWaitStepMicros));
      continue;
    }
    picture_waiting = false;
    const TRect dest = MovieDest();
    if (dest.Width() > 0 && dest.Height() > 0 &&
        decoder.ConvertVideo(dest.Width(), dest.Height(), movie_frame_) == kDeviceOk) {
      movie_frame_width_ = dest.Width();
      movie_frame_height_ = dest.Height();
      Present();
    }
    end = std::max(end, due + decoder.FrameMicros());  // the last picture stays its time
  }
}

}  // namespace tessel
