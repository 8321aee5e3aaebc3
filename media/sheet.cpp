#include "media/sheet.h"

#include <algorithm>
#include <cstring>

namespace tessel {

TVellumSheet::TVellumSheet() : Control(*this), ScreenControl(*this) {}

void TVellumSheet::SetSize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width > kMaxImageSide || height > kMaxImageSide) throw EInvalidGraphic(SInvalidBitmapImage);
  if (width == width_ && height == height_) return;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  width_ = width;
  height_ = height;
}

void TVellumSheet::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
  Palette.fill(TPaletteEntry{});
  Colors.fill(0);
}

void TVellumSheet::FreePixels() {
  pixels_.clear();
  pixels_.shrink_to_fit();
  width_ = 0;
  height_ = 0;
}

}  // namespace tessel
