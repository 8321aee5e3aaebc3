#pragma once

#include <cstdint>
#include <vector>

#include "media/sheet.h"
#include "platform/image/bmp_reader.h"

namespace tessel {

// The source rows [First, Last) that a sheet draw takes pixels from; the other rows count
// as see-through. The draw's size and place stay those of the whole source rectangle, so
// two draws with complementary rows put one picture together, each part at its own
// opacity.
struct TSourceRows {
  int32_t First = INT32_MIN;
  int32_t Last = INT32_MAX;
};

// A 16-bit RGB565 drawing target (red bits 11-15, green 5-10, blue 0-4), rows top-down
// with no gap between them, and a brightness that every sheet drawn on it takes over.
// Sheet draws write each pixel as Colors[index] of the sheet: skipped for index 0 when the
// sheet is Transparent, blended by the sheet's Opacity when below 255.
class TVellumBoard {
 public:
  TVellumBoard() = default;

  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  // Set one side, keeping the other; the pixels are cleared.
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
  // Same size: only clears. Otherwise the board gets the new size, all black. Negative sides
  // count as 0.
  void SetSize(int32_t width, int32_t height);
  // Every pixel 0 (black).
  void Clear();
  // Fills the rectangle (clipped to the board) with the 8-bit colour adjusted by
  // Brightness, reduced to 5-6-5.
  void FillRect(const TRect& rect, uint8_t red, uint8_t green, uint8_t blue);

  // Row 0, and row y (0..height-1).
  uint16_t* GetBits() { return pixels_.data(); }
  const uint16_t* GetBits() const { return pixels_.data(); }
  uint16_t* ScanLine(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const uint16_t* ScanLine(int32_t y) const {
    return pixels_.data() + static_cast<size_t>(y) * width_;
  }
  // Byte distance from one row to the next; 0 when the board has fewer than 2 rows.
  int32_t Stride() const { return height_ < 2 ? 0 : width_ * 2; }

  // Stretches the whole board (nearest neighbour) onto `rect` of a 16-bit target of
  // targetWidth x targetHeight pixels whose rows are `targetStride` bytes apart; the parts
  // of `rect` outside the target are not written.
  void DrawTo(uint16_t* target, int32_t targetStride, int32_t targetWidth, int32_t targetHeight,
              const TRect& rect) const;

  // Copies 16-bit pixels of `source`'s rectangle to (x, y), clipped to both boards; no
  // transparency, opacity or brightness. `source` may be this board (rows are moved safely).
  void CopyFrom(int32_t x, int32_t y, const TRect& sourceRect, const TVellumBoard& source);

  // Draws the sheet rectangle with its top-left corner at (x, y), clipped to both.
  void Draw(int32_t x, int32_t y, const TRect& sourceRect, TVellumSheet& sheet,
            TSourceRows rows = {});
  // Draws the sheet rectangle scaled (nearest neighbour) to the destination rectangle.
  void StretchDraw(const TRect& destRect, TVellumSheet& sheet, const TRect& sourceRect,
                   TSourceRows rows = {});
  // Draws the sheet rectangle centred on (x, y), scaled by `zoom`; hw and hh are half the
  // source size. Zoom 1 draws unscaled at (x - hw, y - hh).
  void DrawZoomed(int32_t x, int32_t y, TVellumSheet& sheet, const TRect& sourceRect, int32_t hw,
                  int32_t hh, double zoom, TSourceRows rows = {});
  // Draws the sheet rectangle rotated by `angle` (256 steps per turn, clockwise on screen)
  // and scaled by `zoom` about the anchor (ox, oy) of the rectangle, which lands on (x, y).
  // The rectangle must lie inside the sheet. Nothing for zoom 0 or less.
  void DrawRotated(int32_t x, int32_t y, TVellumSheet& sheet, const TRect& sourceRect, int32_t ox,
                   int32_t oy, int32_t angle, double zoom, TSourceRows rows = {});
  // Draws the sheet rectangle centred on (x, y), scaled by `zoom`, each row shifted sideways
  // by amplitude x zoom x sin of (phase + row x 256 / period); one cycle every `period`
  // source rows. Nothing for period 0 or less. The rectangle's columns must lie inside the
  // sheet.
  void DrawWave(int32_t x, int32_t y, TVellumSheet& sheet, const TRect& sourceRect, int32_t hw,
                int32_t hh, int32_t amplitude, int32_t period, int32_t phase, double zoom,
                TSourceRows rows = {});

  // The board as a 24-bit picture (each channel widened by repeating its top bits), for
  // writing frames out as PNG.
  TBitmap ToBitmap() const;

  // Percent: 0 black, 100 unchanged, 200 white; fades write it directly.
  int32_t Brightness = 100;

 private:
  // Takes the board's brightness into the sheet, rebuilding its colours when it differs.
  void SyncBrightness(TVellumSheet& sheet) const;

  std::vector<uint16_t> pixels_;
  // Scratch tables of the scaled draws, kept to avoid an allocation per draw.
  std::vector<int32_t> columns_;
  std::vector<int32_t> rows_;
  std::vector<int64_t> shifts_;
  std::vector<uint32_t> offsets_;
  // One row of a rotated draw: where it starts on the board, its length, and the 16.16
  // source position of its first pixel.
  struct TRotatedRun {
    int32_t Row, First, Count;
    uint32_t U, V;
  };
  std::vector<TRotatedRun> runs_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace tessel
