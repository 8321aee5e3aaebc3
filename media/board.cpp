#include "media/board.h"

#include <algorithm>

namespace tessel {

void TVellumBoard::SetSize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width != width_ || height != height_) {
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    width_ = width;
    height_ = height;
  }
  Clear();
}

void TVellumBoard::SetWidth(int32_t width) { SetSize(width, height_); }
void TVellumBoard::SetHeight(int32_t height) { SetSize(width_, height); }

void TVellumBoard::Clear() { std::fill(pixels_.begin(), pixels_.end(), uint16_t{0}); }

}  // namespace tessel
