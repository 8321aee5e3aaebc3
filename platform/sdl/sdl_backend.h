#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace tessel {

// The real backend: an SDL2 window (the display surface scaled to a window of its own size,
// or to the whole desktop for full screen), keyboard, mouse buttons, the first joystick,
// message boxes and the screen saver. Constructing it initialises SDL and installs it;
// destroying it uninstalls it and shuts SDL's parts down again. A machine without a display
// still runs up to the first mode switch, which then fails with kVideoNoDisplay; messages
// go to standard error.
class TSdlBackend : public TPlatformBackend {
 public:
  TSdlBackend();
  ~TSdlBackend() override;
  TSdlBackend(const TSdlBackend&) = delete;
  TSdlBackend& operator=(const TSdlBackend&) = delete;

  TVideoDevice& Video() override;
  TInputDevice& Input() override;
  TMovieAudioOutput* MovieAudio() override;
  bool PollEvent(TPlatformEvent& event) override;
  void WaitEvent(int64_t timeoutMicros) override;
  bool Active() override;
  void ShowMessage(const std::string& caption, const std::string& text, bool error) override;
  bool ScreenSaverEnabled() override;
  void SetScreenSaverEnabled(bool enabled) override;

  // True when SDL's video part could be started (a display exists).
  bool HasDisplay() const;
  // The game window's client size; false before the first mode switch.
  bool WindowSize(int& width, int& height) const;

  // For tests of the real window: when set, every Present also reads the rendered surface
  // back (before showing it) into CapturedSurface, RGB565, surface width x height.
  void SetCapturePresents(bool capture);
  const std::vector<uint16_t>& CapturedSurface() const;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
  TPlatformBackend* previous_ = nullptr;
};

}  // namespace tessel
