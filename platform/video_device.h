#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/device_result.h"
#include "platform/geometry.h"

namespace tessel {

// An RGB565 picture to show (rows `Stride` pixels apart), stretched nearest-neighbour into
// `Dest` of the display surface; the parts of `Dest` outside the surface are cut off.
struct TVideoLayer {
  const uint16_t* Pixels = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Stride = 0;
  TRect Dest;
};

// The game's display: a surface of a fixed size in pixels (320 x 240 or 640 x 480) shown in a
// window of exactly that client size, or "full screen": the surface scaled to the whole
// desktop, letterboxed, nearest neighbour. All coordinates are surface pixels.
class TVideoDevice {
 public:
  virtual ~TVideoDevice() = default;

  // Shows the surface of width x height in a window (centred on the desktop) or full screen.
  // Returns kDeviceOk, kVideoModeRefused when the device does not offer that full-screen
  // size, or another failure code.
  virtual TDeviceResult SetMode(bool fullScreen, int32_t width, int32_t height) = 0;
  // Fills the surface black, draws the layers in order and shows the result.
  virtual TDeviceResult Present(const TVideoLayer* layers, size_t count) = 0;
  // Waits for the display's next vertical blank where the device can tell; else returns.
  virtual void WaitVerticalBlank() = 0;
  // The window caption (Shift-JIS text).
  virtual void SetCaption(const std::string& caption) = 0;
  // The mouse position on the surface (it may lie outside it); false when unknown.
  virtual bool MousePosition(int32_t& x, int32_t& y) = 0;
  // Moves the mouse to the surface position.
  virtual void SetMousePosition(int32_t x, int32_t y) = 0;
  // Gives the desktop back: leaves full screen and hides the window.
  virtual void Close() = 0;
};

// Sound of a playing movie: 16-bit signed interleaved stereo at 44100 Hz, played as it is
// queued.
class TMovieAudioOutput {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;

  virtual ~TMovieAudioOutput() = default;
  // Prepares playback; false when there is no sound output (the movie then plays silent).
  virtual bool Open() = 0;
  // Queues `frames` stereo frames.
  virtual void Queue(const int16_t* samples, size_t frames) = 0;
  // Pauses (true) or resumes (false) playback of what is queued.
  virtual void Pause(bool paused) = 0;
  // Stops at once and drops what is queued.
  virtual void Close() = 0;
};

}  // namespace tessel
