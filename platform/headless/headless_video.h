#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video_device.h"

namespace tessel {

// A display without a window: every present is composed into a surface in memory, as a real
// display would show it, so tests read pixels, compare hashes or write the frame out.
class THeadlessVideo : public TVideoDevice {
 public:
  TDeviceResult SetMode(bool fullScreen, int32_t width, int32_t height) override;
  TDeviceResult Present(const TVideoLayer* layers, size_t count) override;
  void WaitVerticalBlank() override {}
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  bool MousePosition(int32_t& x, int32_t& y) override;
  void SetMousePosition(int32_t x, int32_t y) override;
  void Close() override { closed_ = true; }

  // Test controls: full-screen sizes the "display" refuses, and a code every SetMode fails
  // with (kDeviceOk: none).
  bool RefuseFullScreen320 = false;
  bool RefuseFullScreen640 = false;
  TDeviceResult FailEverySetMode = kDeviceOk;
  // A code every Present fails with (kDeviceOk: none).
  TDeviceResult FailEveryPresent = kDeviceOk;

  bool FullScreen() const { return full_screen_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int ModeSwitches() const { return mode_switches_; }
  int Presents() const { return presents_; }
  bool Closed() const { return closed_; }
  const std::string& Caption() const { return caption_; }

  // The surface as last presented (Width() x Height() RGB565, rows without gaps).
  const std::vector<uint16_t>& Surface() const { return surface_; }
  // One pixel of the last present; 0 outside the surface.
  uint16_t Pixel(int32_t x, int32_t y) const;
  // A 64-bit FNV-1a hash of the size and the pixels of the last present.
  uint64_t Hash() const;
  // The last present's layers as given (the pixels copied), for checking where each went.
  struct TCapturedLayer {
    std::vector<uint16_t> Pixels;  // Width x Height, rows without gaps
    int32_t Width = 0;
    int32_t Height = 0;
    TRect Dest;
  };
  const std::vector<TCapturedLayer>& Layers() const { return layers_; }

 private:
  bool full_screen_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int mode_switches_ = 0;
  int presents_ = 0;
  bool closed_ = false;
  std::string caption_;
  std::vector<uint16_t> surface_;
  std::vector<TCapturedLayer> layers_;
  bool has_mouse_ = false;
  int32_t mouse_x_ = 0;
  int32_t mouse_y_ = 0;
};

}  // namespace tessel
