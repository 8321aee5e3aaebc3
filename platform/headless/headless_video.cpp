/*
 * Acts as a display by composing layers into a 16-bit surface in memory. SetMode sizes and clears
 * that surface, and Present draws the layers on it in array order while keeping a copy of each.
 * Pixel and Hash then read the surface, so a mode must be set before they have anything to show.
 */
#include "platform/headless/headless_video.h"

#include <algorithm>

#include "platform/video_stretch.h"

namespace tessel {

TDeviceResult THeadlessVideo::SetMode(bool fullScreen, int32_t width, int32_t height) {
  // The refusals come before any change, so a failed call leaves the mode, the surface and the
  // switch count as they were.
  if (FailEverySetMode != kDeviceOk) return FailEverySetMode;
  if (width <= 0 || height <= 0) return kVideoInvalidParams;
  if (fullScreen && ((RefuseFullScreen320 && width == 320 && height == 240) ||
                     (RefuseFullScreen640 && width == 640 && height == 480)))
    return kVideoModeRefused;
  full_screen_ = fullScreen;
  width_ = width;
  height_ = height;
  surface_.assign(static_cast<size_t>(width) * height, 0);
  closed_ = false;
  ++mode_switches_;
  return kDeviceOk;
}

TDeviceResult THeadlessVideo::Present(const TVideoLayer* layers, size_t count) {
  // A failed present keeps the previous surface and layers and is not counted.
  if (FailEveryPresent != kDeviceOk) return FailEveryPresent;
  // Cleared first, so that places no layer covers do not show the last frame.
  std::fill(surface_.begin(), surface_.end(), 0);
  layers_.clear();
  for (size_t i = 0; i < count; ++i) {
    const TVideoLayer& layer = layers[i];
    StretchLayer(layer, surface_.data(), width_, width_, height_);
    TCapturedLayer captured;
    captured.Width = layer.Width;
    captured.Height = layer.Height;
    captured.Dest = layer.Dest;
    if (layer.Pixels && layer.Width > 0 && layer.Height > 0) {
      captured.Pixels.resize(static_cast<size_t>(layer.Width) * layer.Height);
      // Copied row by row to drop the gaps: with width 320 and stride 512, row 2 moves from offset
      // 1024 to 640.
      for (int32_t y = 0; y < layer.Height; ++y)
        std::copy_n(layer.Pixels + static_cast<size_t>(y) * layer.Stride, layer.Width,
                    captured.Pixels.begin() + static_cast<size_t>(y) * layer.Width);
    }
    layers_.push_back(std::move(captured));
  }
  ++presents_;
  return kDeviceOk;
}

bool THeadlessVideo::MousePosition(int32_t& x, int32_t& y) {
  if (!has_mouse_) return false;
  x = mouse_x_;
  y = mouse_y_;
  return true;
}

void THeadlessVideo::SetMousePosition(int32_t x, int32_t y) {
  has_mouse_ = true;
  mouse_x_ = x;
  mouse_y_ = y;
}

uint16_t THeadlessVideo::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return surface_[static_cast<size_t>(y) * width_ + x];
}

uint64_t THeadlessVideo::Hash() const {
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      hash ^= (value >> (8 * i)) & 0xFF;
      hash *= 1099511628211ull;
    }
  };
  // The size goes in first so that equal pixels in another shape, such as 2 x 8 and 4 x 4, hash
  // differently.
  mix(static_cast<uint32_t>(width_));
  mix(static_cast<uint32_t>(height_));
  for (uint16_t pixel : surface_) mix(pixel);
  return hash;
}

}  // namespace tessel
