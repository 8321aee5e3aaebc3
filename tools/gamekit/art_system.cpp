// The two system pictures: the window skin with cursor, arrows, icons, timer digits, the
// vehicle shadow and the twenty text colours (System, 160 x 80), and the battle cursors,
// gauges and digits (System2, 80 x 96).

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/gamekit/art.h"

namespace tessel::gamekit {

namespace {

// Tall digits for timers and battle numbers: the pixel font doubled in height, outlined,
// in an 8 x 16 cell.
void TallDigit(TCanvas& sheet, int x, int y, char digit, TRamp ramp) {
  TCanvas glyph(8, 16);
  TCanvas flat(6, 8);
  flat.Text(0, 0, std::string(1, digit), inkWhite);
  for (int j = 0; j < 14; ++j)
    for (int i = 0; i < 5; ++i)
      if (flat.Get(i, j / 2) != inkClear) glyph.Put(1 + i, 1 + j, Shade(ramp, j < 7 ? 7 : 5));
  glyph.Outline(0, 0, 8, 16);
  sheet.Blit(glyph, 0, 0, 8, 16, x, y);
}

struct TTextColor {
  TRamp Ramp;
  int Top, Bottom;  // shades at the top and the bottom of a glyph
};

// The twenty text colours: 0 ordinary text, 1 labels, 2 warnings, 3 what cannot be chosen,
// then colours for the game to use.
constexpr TTextColor kTextColors[20] = {
    {rGrey, 7, 6}, {rBlue, 7, 5},  {rOrange, 6, 4}, {rGrey, 4, 3},   {rGrass, 7, 5},
    {rGold, 7, 5}, {rPink, 7, 5},  {rTeal, 7, 5},   {rPurple, 7, 5}, {rRed, 6, 4},
    {rSand, 7, 5}, {rStone, 6, 4}, {rBlue, 5, 3},   {rForest, 6, 4}, {rWood, 6, 4},
    {rNavy, 7, 6}, {rSlate, 6, 4}, {rSkin, 7, 5},   {rGrey, 6, 5},   {rGold, 5, 3},
};

void WindowBackground(TCanvas& c) {
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) c.Put(x, y, Shade(rNavy, y < 8 ? 4 : y < 20 ? 3 : 2));
}

// The border cell: a rounded frame, light outside and dark inside, on a clear middle.
void WindowBorder(TCanvas& c, int ox, int oy) {
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int edge = std::min(std::min(x, 31 - x), std::min(y, 31 - y));
      const int cx = std::min(x, 31 - x), cy = std::min(y, 31 - y);
      if (cx + cy < 2) continue;  // rounded corners
      uint8_t ink = inkClear;
      if (edge == 0 || (cx + cy == 2))
        ink = inkOutline;
      else if (edge == 1)
        ink = Shade(rGrey, 7);
      else if (edge == 2)
        ink = Shade(rGrey, 5);
      else if (edge == 3)
        ink = Shade(rNavy, 1);
      if (ink != inkClear) c.Put(ox + x, oy + y, ink);
    }
}

void ScrollArrow(TCanvas& c, int ox, int oy, bool up) {
  for (int row = 0; row < 4; ++row) {
    const int y = up ? oy + 2 + row : oy + 5 - row;
    c.Fill(ox + 8 - row - 1, y, 2 * row + 2, 1, Shade(rGold, 6 - row / 2));
  }
  c.Outline(ox, oy, 16, 8);
}

void Cursor(TCanvas& c, int ox, int oy, bool bright) {
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int edge = std::min(std::min(x, 31 - x), std::min(y, 31 - y));
      const int cx = std::min(x, 31 - x), cy = std::min(y, 31 - y);
      if (cx + cy < 2) continue;
      uint8_t ink;
      if (edge == 0 || cx + cy == 2)
        ink = Shade(rGrey, bright ? 7 : 6);
      else if (edge == 1)
        ink = Shade(rBlue, bright ? 6 : 5);
      else
        ink = Shade(rBlue, bright ? 4 : 3);
      c.Put(ox + x, oy + y, ink);
    }
}

// The small icons: better, worse, the same, equipped.
void Icons(TCanvas& c) {
  TCanvas icons(32, 8);
  icons.Triangle(4, 1, 0.5, 6, 7.5, 6, Shade(rGrass, 6));
  icons.Triangle(12, 7, 8.5, 2, 15.5, 2, Shade(rRed, 5));
  icons.Fill(17, 2, 6, 1, Shade(rGrey, 7));
  icons.Fill(17, 5, 6, 1, Shade(rGrey, 7));
  icons.Text(26, 0, "E", Shade(rGold, 6));
  c.Blit(icons, 0, 0, 32, 8, 128, 0);
}

void VehicleShadow(TCanvas& c) {
  c.Ellipse(136, 44, 7, 3, Shade(rNavy, 0));
  c.Ellipse(152, 44, 5, 2, inkOutline);
}

}  // namespace

TCanvas SystemPicture() {
  TCanvas c(160, 80);
  WindowBackground(c);
  WindowBorder(c, 32, 0);
  ScrollArrow(c, 40, 8, true);
  ScrollArrow(c, 40, 16, false);
  Cursor(c, 64, 0, true);
  Cursor(c, 96, 0, false);
  Icons(c);
  c.Put(0, 32, inkBlack);    // the screen's clear colour
  c.Put(16, 32, inkShadow);  // the text shadow
  for (int d = 0; d < 10; ++d) TallDigit(c, 32 + 8 * d, 32, static_cast<char>('0' + d), rGrey);
  TCanvas colon(8, 16);
  colon.Fill(3, 4, 2, 2, Shade(rGrey, 7));
  colon.Fill(3, 10, 2, 2, Shade(rGrey, 7));
  colon.Outline(0, 0, 8, 16);
  c.Blit(colon, 0, 0, 8, 16, 112, 32);
  VehicleShadow(c);
  for (int color = 0; color < 20; ++color) {
    const int x0 = (color % 10) * 16, y0 = 48 + (color / 10) * 16;
    const TTextColor& t = kTextColors[color];
    for (int j = 0; j < 16; ++j) {
      // Glyph rows land on cell rows 4 to 15: light above, darker below.
      const int level = j < 10 ? t.Top : t.Bottom;
      c.Fill(x0, y0 + j, 16, 1, Shade(t.Ramp, level));
    }
  }
  return c;
}

TCanvas System2Picture() {
  TCanvas c(80, 96);
  for (int e = 0; e < 3; ++e) {
    const int bob = e == 1 ? 1 : e == 2 ? 2 : 0;
    TCanvas a(16, 16);
    a.Triangle(2, 3 + bob, 14, 3 + bob, 8, 12 + bob, Shade(rGold, 6));
    a.Triangle(2, 3 + bob, 8, 3 + bob, 8, 12 + bob, Shade(rGold, 7));
    a.Outline(0, 0, 16, 16);
    c.Blit(a, 0, 0, 16, 16, 16 * e, 0);
    TCanvas b(16, 16);
    b.Triangle(3 + bob, 2, 3 + bob, 14, 12 + bob, 8, Shade(rTeal, 6));
    b.Triangle(3 + bob, 2, 3 + bob, 8, 12 + bob, 8, Shade(rTeal, 7));
    b.Outline(0, 0, 16, 16);
    c.Blit(b, 0, 0, 16, 16, 16 * e, 16);
  }
  const TRamp fills[3] = {rGrass, rBlue, rGold};
  for (int kind = 0; kind < 3; ++kind) {
    const int y = (kind + 2) * 16;
    // The bar runs through rows 5 to 10 of each cell, framed by rows 4 and 11.
    auto bar = [&](int x, int w, uint8_t top, uint8_t middle, uint8_t bottom) {
      c.Fill(x, y + 5, w, 1, top);
      c.Fill(x, y + 6, w, 4, middle);
      c.Fill(x, y + 10, w, 1, bottom);
    };
    // Left cap: the bar's rounded left end at the right side of its cell.
    c.Fill(12, y + 5, 1, 6, inkOutline);
    c.Fill(13, y + 4, 3, 1, inkOutline);
    c.Fill(13, y + 11, 3, 1, inkOutline);
    c.Fill(13, y + 5, 3, 6, Shade(rNavy, 1));
    // Body: the empty bar between its two frame lines.
    c.Fill(16, y + 4, 16, 1, inkOutline);
    c.Fill(16, y + 11, 16, 1, inkOutline);
    bar(16, 16, Shade(rNavy, 2), Shade(rNavy, 1), Shade(rNavy, 0));
    // Right cap: the right end at the left side of its cell.
    c.Fill(35, y + 5, 1, 6, inkOutline);
    c.Fill(32, y + 4, 3, 1, inkOutline);
    c.Fill(32, y + 11, 3, 1, inkOutline);
    c.Fill(32, y + 5, 3, 6, Shade(rNavy, 1));
    // Fill and full fill.
    bar(48, 16, Shade(fills[kind], 6), Shade(fills[kind], 4), Shade(fills[kind], 2));
    bar(64, 16, inkWhite, Shade(fills[kind], 6), Shade(fills[kind], 4));
  }
  for (int d = 0; d < 10; ++d) TallDigit(c, 8 * d, 80, static_cast<char>('0' + d), rGold);
  return c;
}

}  // namespace tessel::gamekit
