#pragma once

#include <cstdint>
#include <string>

#include "platform/image/bmp_reader.h"
#include "tools/gamekit/palette.h"

namespace tessel::gamekit {

// An 8-bit picture in the demo palette with the few drawing steps the generated art is
// made of: flat fills, lines, lit spheres and boxes, outlines, copies and a small pixel
// font. Everything is clipped to the picture; nothing raises for positions outside it.
class TCanvas {
 public:
  TCanvas(int32_t width, int32_t height);

  int32_t Width() const { return picture_.Width(); }
  int32_t Height() const { return picture_.Height(); }
  const TBitmap& Bitmap() const { return picture_; }

  // The index at (x, y); inkClear outside.
  uint8_t Get(int32_t x, int32_t y) const;
  void Put(int32_t x, int32_t y, uint8_t ink);
  void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t ink);
  // The border of the rectangle, one pixel wide.
  void Frame(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t ink);
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t ink);
  // Every pixel whose centre lies inside the ellipse.
  void Ellipse(double cx, double cy, double rx, double ry, uint8_t ink);
  // An ellipse lit from the upper left like a sphere: shades `low` to `high` of `ramp`.
  void LitEllipse(double cx, double cy, double rx, double ry, TRamp ramp, int low, int high);
  // A box with a light top and left edge and a dark bottom and right edge around shade
  // `level`.
  void LitBox(int32_t x, int32_t y, int32_t w, int32_t h, TRamp ramp, int level);
  // A filled triangle.
  void Triangle(double x0, double y0, double x1, double y1, double x2, double y2, uint8_t ink);
  // Gives every clear pixel of the rectangle that touches a drawn pixel (left, right, up or
  // down) the ink: the dark line around figures.
  void Outline(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t ink = inkOutline);
  // Copies a rectangle of `source` to (dx, dy); clear pixels are skipped when `transparent`
  // is set. `mirror` flips the copy left to right.
  void Blit(const TCanvas& source, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx,
            int32_t dy, bool transparent = true, bool mirror = false);
  // Upper-case letters, digits and a little punctuation in a 5 x 7 font, `scale` pixels per
  // font pixel, 6 × scale apart; other characters leave a gap.
  void Text(int32_t x, int32_t y, const std::string& text, uint8_t ink, int32_t scale = 1);
  // Width in pixels of Text at the scale.
  static int32_t TextWidth(const std::string& text, int32_t scale = 1);

  // Writes the picture as a PNG file (EFOpenError when it cannot be created).
  void SavePng(const std::string& path) const;

 private:
  TBitmap picture_;
};

// A repeatable pseudo-random value 0 .. 2^32 - 1 of a position and a seed: the speckles of
// grass and stone are the same on every run.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed);

}  // namespace tessel::gamekit
