/*
 * Draws palette-index pictures in memory and saves them as PNG. A canvas owns one 8-bit bitmap
 * carrying the demo palette, and each drawing step writes ink indices into it. Pixel writes end in
 * Put or Fill, which do the clipping, so the shape methods can compute positions beyond the edges.
 * Outline and Blit read back through Get, where anything outside counts as clear. Hash stands
 * apart: it keeps no state and gives repeatable noise for a position.
 */
#include "tools/gamekit/canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "media/image/png.h"
#include "platform/stream.h"

namespace tessel::gamekit {

namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
// One more than the glyph width, which leaves one empty column between letters.
constexpr int kGlyphAdvance = 6;

// A letter with its rows from top to bottom, where '#' marks a set pixel. Text reads kGlyphWidth
// characters of each row without a length check, so a row must have all five.
struct TGlyph {
  char Letter;
  const char* Rows[kGlyphHeight];
};

// The pixel font of signs, titles and battle digits.
constexpr TGlyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
};

// Folds a to z onto the capitals, then searches the table in order. A character without an entry,
// such as a space, gives nullptr, and Text turns that into a gap.
const TGlyph* FindGlyph(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const TGlyph& g : kGlyphs)
    if (g.Letter == c) return &g;
  return nullptr;
}

}  // namespace

// Multiplication binds tighter than ^, so three products are mixed together and then scrambled by
// shifts and multiplications. Unsigned arithmetic wraps, so negative positions are fine too.
// Position (0, 0) with seed 0 stays 0 through all the steps.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^
               static_cast<uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// All 256 palette entries are declared in use, so any uint8_t ink is a valid index.
TCanvas::TCanvas(int32_t width, int32_t height) {
  picture_.SetSize(width, height, TPixelFormat::Bits8);
  picture_.Palette = DemoPalette();
  picture_.PaletteCount = 256;
}

uint8_t TCanvas::Get(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return inkClear;
  return picture_.ScanLine(y)[x];
}

void TCanvas::Put(int32_t x, int32_t y, uint8_t ink) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  picture_.ScanLine(y)[x] = ink;
}

void TCanvas::Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t ink) {
  // Clips once up front so that the loops need no test per pixel. On a canvas 10 wide, x = -2 and
  // w = 5 give left 0 and right 3, so three columns are filled. A zero or negative size leaves the
  // loops empty.
  const int32_t left = std::max(x, 0), top = std::max(y, 0);
  const int32_t right = std::min(x + w, Width()), bottom = std::min(y + h, Height());
  for (int32_t j = top; j < bottom; ++j)
    for (int32_t i = left; i < right; ++i) picture_.ScanLine(j)[i] = ink;
}

void TCanvas::Frame(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t ink) {
  // The edges below have a fixed thickness of 1, so without this test a rectangle of height 0
  // would still draw rows at y and y - 1.
  if (w <= 0 || h <= 0) return;
  Fill(x, y, w, 1, ink);
  Fill(x, y + h - 1, w, 1, ink);
  Fill(x, y, 1, h, ink);
  Fill(x + w - 1, y, 1, h, ink);
}

// Bresenham's line with dy kept negative, so a single error term serves every direction. Both end
// points are drawn, and equal ends give one pixel. From (0, 0) to (4, 2) it draws (0, 0), (1, 1),
// (2, 1), (3, 2), (4, 2).
void TCanvas::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t ink) {
  const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int32_t err = dx + dy;
  while (true) {
    Put(x0, y0, ink);
    if (x0 == x1 && y0 == y1) break;
    // Taken before either step changes err, so both tests judge the same value and one pass can
    // move diagonally.
    const int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// Coordinates run along pixel edges, so the centre of pixel x is x + 0.5. Centre (2, 2) with both
// radii 2 fills a 4 x 4 block without its corners: pixel (0, 0) gives 1.125 and is left out, pixel
// (1, 0) gives 0.625 and is drawn.
void TCanvas::Ellipse(double cx, double cy, double rx, double ry, uint8_t ink) {
  if (rx <= 0 || ry <= 0) return;
  for (int32_t y = static_cast<int32_t>(std::floor(cy - ry)); y <= cy + ry; ++y)
    for (int32_t x = static_cast<int32_t>(std::floor(cx - rx)); x <= cx + rx; ++x) {
      const double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
      if (nx * nx + ny * ny <= 1.0) Put(x, y, ink);
    }
}

void TCanvas::LitEllipse(double cx, double cy, double rx, double ry, TRamp ramp, int low,
                         int high) {
  if (rx <= 0 || ry <= 0) return;
  // Light from the upper left and a little in front.
  const double lx = -0.45, ly = -0.6, lz = 0.66;
  for (int32_t y = static_cast<int32_t>(std::floor(cy - ry)); y <= cy + ry; ++y)
    for (int32_t x = static_cast<int32_t>(std::floor(cx - rx)); x <= cx + rx; ++x) {
      const double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
      const double d = nx * nx + ny * ny;
      // Skips pixels outside the ellipse and also keeps the square root below from getting a
      // negative number.
      if (d > 1.0) continue;
      const double nz = std::sqrt(1.0 - d);
      // The dot product of the surface normal and the light direction, whose length is close to 1.
      // Parts turned away from the light come out negative and are clamped to 0, which gives shade
      // `low`.
      const double light = std::clamp(nx * lx + ny * ly + nz * lz, 0.0, 1.0);
      // Where the normal points straight at the viewer the light is 0.66, so with low 1 and high 5
      // the offset 2.64 rounds to 3 and the shade is 4.
      Put(x, y, Shade(ramp, low + static_cast<int>(std::lround(light * (high - low)))));
    }
}

void TCanvas::LitBox(int32_t x, int32_t y, int32_t w, int32_t h, TRamp ramp, int level) {
  Fill(x, y, w, h, Shade(ramp, level));
  Fill(x, y, w, 1, Shade(ramp, level + 1));
  Fill(x, y, 1, h, Shade(ramp, level + 1));
  Fill(x, y + h - 1, w, 1, Shade(ramp, level - 1));
  // Starts one row down so that the top right corner keeps its light shade. The bottom row, drawn
  // after the left edge, has already darkened the bottom left corner.
  Fill(x + w - 1, y + 1, 1, h - 1, Shade(ramp, level - 1));
}

void TCanvas::Triangle(double x0, double y0, double x1, double y1, double x2, double y2,
                       uint8_t ink) {
  const double top = std::min({y0, y1, y2}), bottom = std::max({y0, y1, y2});
  const double left = std::min({x0, x1, x2}), right = std::max({x0, x1, x2});
  // Twice the signed area of the triangle a, b, p; its sign tells on which side of the line a-b
  // the point lies.
  auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  for (int32_t y = static_cast<int32_t>(std::floor(top)); y <= bottom; ++y)
    for (int32_t x = static_cast<int32_t>(std::floor(left)); x <= right; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double a = edge(x0, y0, x1, y1, px, py), b = edge(x1, y1, x2, y2, px, py),
                   c = edge(x2, y2, x0, y0, px, py);
      // Accepts all three signs alike in either direction, so the corners may come in any order.
      // Zero counts as inside, so pixel centres exactly on an edge are drawn.
      if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0)) Put(x, y, ink);
    }
}

void TCanvas::Outline(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t ink) {
  std::vector<uint8_t> drawn(static_cast<size_t>(std::max(w, 0) * std::max(h, 0)));
  // Records what was drawn before any ink is put down. Testing the live picture instead would
  // count fresh outline pixels as drawn and let the line spread across the rectangle.
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i) drawn[j * w + i] = Get(x + i, y + j) != inkClear;
  // Neighbours beyond the rectangle count as clear, so a figure just outside it causes no outline
  // inside.
  auto at = [&](int32_t i, int32_t j) {
    return i >= 0 && j >= 0 && i < w && j < h && drawn[j * w + i];
  };
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i)
      if (!drawn[j * w + i] && (at(i - 1, j) || at(i + 1, j) || at(i, j - 1) || at(i, j + 1)))
        Put(x + i, y + j, ink);
}

void TCanvas::Blit(const TCanvas& source, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx,
                   int32_t dy, bool transparent, bool mirror) {
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i) {
      // Mirroring reads the source row from its right end: with w = 16, target column 0 takes
      // source column 15. Pixels are copied one at a time without a buffer, so overlapping
      // rectangles of one canvas would read pixels already overwritten.
      const uint8_t ink = source.Get(sx + (mirror ? w - 1 - i : i), sy + j);
      if (transparent && ink == inkClear) continue;
      Put(dx + i, dy + j, ink);
    }
}

void TCanvas::Text(int32_t x, int32_t y, const std::string& text, uint8_t ink, int32_t scale) {
  for (char c : text) {
    if (const TGlyph* glyph = FindGlyph(c)) {
      for (int row = 0; row < kGlyphHeight; ++row)
        for (int col = 0; col < kGlyphWidth; ++col)
          if (glyph->Rows[row][col] == '#')
            Fill(x + col * scale, y + row * scale, scale, scale, ink);
    }
    // Advances for characters without a glyph too, line breaks included, so the text stays on one
    // line and matches TextWidth.
    x += kGlyphAdvance * scale;
  }
}

int32_t TCanvas::TextWidth(const std::string& text, int32_t scale) {
  if (text.empty()) return 0;
  // Leaves off the empty column after the last letter: three characters at scale 2 are (3 * 6 - 1)
  // * 2 = 34 pixels wide.
  return (static_cast<int32_t>(text.size()) * kGlyphAdvance - 1) * scale;
}

void TCanvas::SavePng(const std::string& path) const {
  // The picture is encoded in memory first, so the target file is not created or replaced until
  // encoding has succeeded.
  TMemoryStream bytes;
  WritePngImage(picture_, bytes);
  TFileStream file(path, TFileMode::Create);
  file.WriteBuffer(bytes.Data(), static_cast<size_t>(bytes.Size()));
}

}  // namespace tessel::gamekit
