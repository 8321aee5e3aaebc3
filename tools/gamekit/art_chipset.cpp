// The tile sheet: water, animated and terrain autotiles, plain lower chips and upper chips,
// laid out as the tileset graphic reads them (480 x 256, see chip_catalog.h for the chips).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/gamekit/art.h"
#include "tools/gamekit/chip_catalog.h"

namespace tessel::gamekit {

namespace {

// Builds the whole tile sheet in memory and returns it as one canvas. Small texture functions turn
// a position inside a tile into an ink; the terrain code combines two of them with a rim, choosing
// for each pixel by its distance to the other ground. Water, animated tiles and terrain blocks
// fill the left 192 pixels of the sheet, lower chips follow from there, and upper chips start
// halfway down the next column. ChipSetPicture drives all of it, turning enum values into sheet
// positions, so the order of the chip and terrain enums decides where each picture lands. The
// painters share no state but the canvas they are handed.
constexpr int kTile = 16;
// 480 pixels are 30 tiles: 12 for the autotiles and then three columns of 6 chips each, all 16
// tiles high.
constexpr int kSheetWidth = 480;
constexpr int kSheetHeight = 256;

// A texture gives the ink of a pixel from its position inside its 16 x 16 tile, so that
// neighbouring tiles join without a seam.
using TTexture = std::function<uint8_t(int x, int y)>;

// The second modulo is there because % keeps the sign in C++: -1 % 16 is -1, then (-1 + 16) % 16
// gives 15.
int Wrap(int v) {
  return ((v % kTile) + kTile) % kTile;
}

// ---- textures ----

uint8_t GrassInk(int x, int y) {
  struct TMark {
    int X, Y;
  };
  static constexpr TMark blades[] = {{2, 3}, {9, 1}, {13, 6}, {5, 9}, {11, 12}, {1, 13}, {7, 14}};
  static constexpr TMark dots[] = {{4, 6}, {12, 3}, {8, 11}, {14, 14}, {0, 8}};
  for (const TMark& b : blades) {
    if (x == b.X && y == b.Y) return Shade(rGrass, 6);
    if (y == b.Y + 1 && (x == Wrap(b.X - 1) || x == Wrap(b.X + 1))) return Shade(rGrass, 5);
  }
  for (const TMark& d : dots)
    if (x == d.X && y == d.Y) return Shade(rGrass, 3);
  return Shade(rGrass, 4);
}

uint8_t DirtInk(int x, int y) {
  // Three of the 29 possible remainders give a speck and the rest the plain shade. The last
  // argument differs from texture to texture, so that their speckles do not follow the same
  // pattern.
  const uint32_t h = Hash(x, y, 11) % 29;
  if (h == 0) return Shade(rSand, 5);
  if (h == 1) return Shade(rSand, 1);
  if (h == 2) return Shade(rSand, 2);
  return Shade(rSand, 3);
}

uint8_t SandInk(int x, int y) {
  const uint32_t h = Hash(x, y, 12) % 23;
  if (h == 0) return Shade(rSand, 7);
  if (h == 1) return Shade(rSand, 4);
  return Shade(rSand, 5);
}

// Lake water; `frame` 0 to 2 moves the ripples.
uint8_t WaterInk(int x, int y, int frame) {
  struct TRipple {
    int X, Y;
  };
  static constexpr TRipple ripples[] = {{2, 3}, {9, 7}, {4, 12}, {12, 13}, {13, 1}};
  for (const TRipple& r : ripples) {
    // Both the ripple's start and the distance from it are wrapped, so a ripple leaving on the
    // right comes back on the left. The one at x 13 starts at 17, wrapped to 1, in frame 2 and
    // covers x 1 to 3.
    const int rx = Wrap(r.X + frame * 2);
    const int d = Wrap(x - rx);
    if (y == r.Y && d <= 2) return Shade(rTeal, 5);
    if (y == r.Y - 1 && d == 1) return Shade(rTeal, 6);
  }
  // The dark flecks do not depend on the frame; they stand still while the ripples pass over them.
  return (x + y) % 7 == 0 && Hash(x, y, 3) % 3 == 0 ? Shade(rTeal, 2) : Shade(rTeal, 3);
}

uint8_t DeepInk(int x, int y, int frame) {
  // Taking the shift off x moves the pattern right: the swell on row 4 covers x 3 to 6 in frame 0
  // and x 5 to 8 in frame 1. On row 11 the swell of frame 2 wraps and covers x 14, 15, 0 and 1.
  const int rx = Wrap(x - frame * 2);
  if ((y == 4 && rx >= 3 && rx <= 6) || (y == 11 && rx >= 10 && rx <= 13)) return Shade(rBlue, 4);
  return Shade(rBlue, 2);
}

uint8_t CaveFloorInk(int x, int y) {
  const uint32_t h = Hash(x, y, 21) % 31;
  if (h == 0) return Shade(rSlate, 5);
  if (h < 3) return Shade(rSlate, 2);
  return Shade(rSlate, 3);
}

uint8_t WoodFloorInk(int x, int y) {
  const int plank = y / 4;
  // Places the butt joint of each plank differently: planks 0 to 3 have it at x 3, 10, 1 and 8.
  const int joint = (plank * 7 + 3) % kTile;
  if (y % 4 == 3) return Shade(rWood, 2);
  if (x == joint) return Shade(rWood, 2);
  if (y % 4 == 0) return Shade(rWood, 5);
  // The comparison counts as 0 or 1, so an odd plank drops from shade 4 to 3 at scattered pixels.
  // Hash gets the plank and not y, so both middle rows of a plank change together.
  return plank % 2 == 0 ? Shade(rWood, 4) : Shade(rWood, 4 - (Hash(x, plank, 5) % 9 == 0));
}

// Round tree crowns in a 16-pixel repeat.
uint8_t ForestInk(int x, int y) {
  // Centres outside 0 to 15 belong to crowns that reach into this tile from beyond its edges.
  static constexpr double centres[][2] = {{4, 4},   {12, 12}, {12, -4}, {-4, 12}, {20, 12},
                                          {12, 20}, {4, 20},  {20, 4},  {-4, 4},  {4, -12}};
  constexpr double radius = 6.3;
  double best = 1e9;
  double bx = 0, by = 0;
  for (const auto& c : centres) {
    const double dx = x + 0.5 - c[0], dy = y + 0.5 - c[1];
    const double d = std::hypot(dx, dy);
    // The nearest crown wins, so overlapping crowns meet halfway between their centres instead of
    // one covering the other.
    if (d < best) best = d, bx = dx, by = dy;
  }
  if (best > radius) return Shade(rForest, 0);
  // Treats the crown as a half sphere: nx and ny come from the offset to its centre and nz is the
  // height left over. The max keeps rounding from putting a negative number under the root.
  const double nx = bx / radius, ny = by / radius;
  const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
  // The product with a direction of about unit length, pointing up and to the left, gives the
  // light. Clamped to 0 to 1, it selects shades 2 to 6; straight at the centre it is 0.66, which
  // rounds to 3 steps and shade 5.
  const double light = std::clamp(-0.45 * nx - 0.6 * ny + 0.66 * nz, 0.0, 1.0);
  if (best > radius - 1) return Shade(rForest, 1);
  return Shade(rForest, 2 + static_cast<int>(std::lround(light * 4)));
}

// A row of peaks, one per tile.
uint8_t HillsInk(int x, int y) {
  const double half = std::abs(x + 0.5 - 8.0);
  // The slope drops 1.6 pixels per column from the middle: column 7 starts at 2.8 and column 0 at
  // 14.
  const double top = 2 + half * 1.6;
  if (y + 0.5 < top) return Shade(rStone, 2);
  // The cap is tested before the dark edge line, otherwise the line would run across the summit.
  // Only columns 6 to 9 reach above row 5, so the cap is at most four pixels wide.
  if (y < 5) return Shade(rGrey, x < 8 ? 7 : 6);
  if (std::abs((y + 0.5) - top) < 1.0) return Shade(rStone, 1);
  return x < 8 ? Shade(rStone, 5) : Shade(rStone, 3);
}

uint8_t MeadowInk(int x, int y) {
  // Gives neighbouring columns unlike offsets so the blades do not line up: x 0, 1 and 2 get 3, 1
  // and 6. In column 0 the bright tips then fall on y 3, 9 and 15, each with a dimmer pixel below
  // where the tile has room.
  const int column = (x * 5 + 3) % 7;
  if ((y + column) % 6 == 0) return Shade(rGrass, 6);
  if ((y + column) % 6 == 1) return Shade(rGrass, 5);
  return Shade(rGrass, 3);
}

uint8_t RockInk(int x, int y) {
  // The first test picks slanting lines through the tile and the hash leaves gaps in them, which
  // reads as broken cracks.
  if ((x + 2 * y) % 11 == 0 && Hash(x, y, 31) % 2 == 0) return Shade(rSlate, 2);
  return Shade(rSlate, 1);
}

uint8_t CobbleInk(int x, int y) {
  const int row = y / 4;
  const int shift = row % 2 == 0 ? 0 : 3;
  // Stones are five pixels and a joint. The wrap comes before the % 6, so the count restarts at
  // the tile's edge: in an even row, stones start at x 0, 6 and 12, and the last one has four
  // pixels. Odd rows are shifted by 3, which puts their first joint at x 2.
  const int cx = Wrap(x + shift) % 6;
  if (y % 4 == 3 || cx == 5) return Shade(rStone, 2);
  if (y % 4 == 0 || cx == 0) return Shade(rStone, 6);
  return Shade(rStone, 5);
}

uint8_t SnowInk(int x, int y) {
  return Hash(x, y, 41) % 17 == 0 ? Shade(rBlue, 6) : Shade(rGrey, 7);
}

uint8_t MarshInk(int x, int y) {
  const double d = std::hypot(x + 0.5 - 10, y + 0.5 - 6);
  if (d < 3) return Shade(rTeal, 2);
  if (std::hypot(x + 0.5 - 4, y + 0.5 - 12) < 2.2) return Shade(rTeal, 2);
  return Hash(x, y, 43) % 9 == 0 ? Shade(rForest, 3) : Shade(rForest, 2);
}

uint8_t CarpetInk(int x, int y) {
  const int dx = std::abs(x - 7), dy = std::abs(y - 7);
  // Adding the two distances makes diamonds around (7, 7): a one-pixel outline reaching from 3 to
  // 11, and a solid middle of five pixels.
  if (dx + dy == 4) return Shade(rGold, 5);
  if (dx + dy < 2) return Shade(rGold, 4);
  return Shade(rRed, 3);
}

uint8_t CloudInk(int x, int y) {
  const double a = std::hypot(x + 0.5 - 5, y + 0.5 - 6), b = std::hypot(x + 0.5 - 12, y + 0.5 - 11);
  if (a < 3 || b < 3) return Shade(rGrey, 7);
  return Shade(rGrey, 6);
}

uint8_t DarkGrassInk(int x, int y) {
  return Hash(x, y, 47) % 13 == 0 ? Shade(rGrass, 3) : Shade(rGrass, 2);
}

uint8_t ClearInk(int, int) {
  return inkClear;
}

// ---- terrain shapes ----

struct TTerrainStyle {
  TTexture Inside;
  TTexture Outside;
  uint8_t RimOuter = inkOutline;
  uint8_t RimInner = inkOutline;
  uint8_t OutsideNear = inkClear;  // the outside pixels next to the rim; clear: no change
};

// Must stay above the last distance that is classed as rim, 4.5, and above kRoundness. A larger
// value makes each terrain pixel dearer, since a square of 19 x 19 positions is searched around
// it.
constexpr int kReach = 9;         // how far the distances look
constexpr double kRoundness = 7;  // radius of the rounding at outer corners

// Paints part of an arrangement of cells: `layout` rows of '#' (the terrain) and '.' (the
// other ground); cells beyond the layout count as other ground. The part is `cols` x
// `rows` cells from cell (col, row) of the arrangement, painted at (dx, dy). Every pixel
// of terrain is classed by its distance to the other ground: the two pixels next to it
// show the other ground, then two pixels of rim, then the terrain itself; outer corners
// are rounded. The class of a pixel depends only on the cells within 9 pixels, so pieces
// cut from different arrangements join wherever their neighbourhoods agree.
void PaintArrangement(TCanvas& canvas, const TTerrainStyle& style,
                      std::initializer_list<const char*> layout, int col, int row, int cols,
                      int rows, int dx, int dy) {
  // There must be at least one row, and all rows must be as long as the first, because the width
  // is measured there and used for every row.
  const std::vector<const char*> lines(layout);
  const int width = static_cast<int>(std::strlen(lines[0]));
  const int height = static_cast<int>(lines.size());
  auto terrain = [&](int px, int py) {
    if (px < 0 || py < 0 || px >= width * kTile || py >= height * kTile) return false;
    return lines[py / kTile][px / kTile] == '#';
  };
  for (int j = 0; j < rows * kTile; ++j)
    for (int i = 0; i < cols * kTile; ++i) {
      // Position in the whole arrangement, not in the painted part, so that the distance tests can
      // look past the cut into the neighbouring cells.
      const int px = col * kTile + i, py = row * kTile + j;
      const int tx = Wrap(px), ty = Wrap(py);
      if (!terrain(px, py)) {
        canvas.Put(dx + i, dy + j, style.Outside(tx, ty));
        continue;
      }
      // Steps in one direction until the other ground begins. The result is 1 for a pixel right at
      // the border and 10 when nothing is found within 9 steps.
      auto run = [&](int sx, int sy) {
        for (int k = 1; k <= kReach; ++k)
          if (!terrain(px + sx * k, py + sy * k)) return k;
        return kReach + 1;
      };
      const double across = std::min(run(-1, 0), run(1, 0));
      const double down = std::min(run(0, -1), run(0, 1));
      // The straight runs miss ground that lies only diagonally, as at an inner corner, so the
      // whole surrounding square is searched too. A pixel touching such a corner gets 1.41 and
      // shows the other ground; two steps further along the diagonal it gets 4.24 and is inner
      // rim.
      double nearest = kReach + 1;
      for (int v = -kReach; v <= kReach; ++v)
        for (int u = -kReach; u <= kReach; ++u)
          if (!terrain(px + u, py + v)) nearest = std::min(nearest, std::hypot(u, v));
      double straight = std::min(across, down);
      // Near two edges at once, the distance is measured from an arc of radius 7. A pixel 3 from
      // both edges gets 7 - hypot(4, 4) = 1.34 and turns into other ground, where the plain
      // minimum would make it rim. At 7 from one edge the formula equals the distance to the other
      // edge, so the curve runs into the straight side without a step.
      if (across < kRoundness && down < kRoundness)
        straight = kRoundness - std::hypot(kRoundness - across, kRoundness - down);
      // The limits lie halfway between whole numbers, so along a straight edge distance 1 is
      // ground, 2 the near ground, 3 the outer rim, 4 the inner rim, and 5 or more the terrain.
      const double s = std::min(nearest, straight);
      uint8_t ink;
      if (s <= 1.5)
        ink = style.Outside(tx, ty);
      else if (s <= 2.5)
        ink = style.OutsideNear != inkClear ? style.OutsideNear : style.Outside(tx, ty);
      else if (s <= 3.5)
        ink = style.RimOuter;
      else if (s <= 4.5)
        ink = style.RimInner;
      else
        ink = style.Inside(tx, ty);
      canvas.Put(dx + i, dy + j, ink);
    }
}

// The arrangements the autotile pieces are cut from.
void PaintLone(TCanvas& c, const TTerrainStyle& s, int x, int y) {
  PaintArrangement(c, s, {"...", ".#.", "..."}, 1, 1, 1, 1, x, y);
}
// No other ground is within 9 pixels of the middle cell, so only the Inside texture shows and the
// rim inks of the style do not matter.
void PaintInside(TCanvas& c, const TTerrainStyle& s, int x, int y) {
  PaintArrangement(c, s, {"###", "###", "###"}, 1, 1, 1, 1, x, y);
}
// All four sides continue as terrain and only the diagonal neighbours are other ground, so the rim
// shows just in the four corners of the tile.
void PaintInnerCorners(TCanvas& c, const TTerrainStyle& s, int x, int y) {
  PaintArrangement(c, s, {".#.", "###", ".#."}, 1, 1, 1, 1, x, y);
}
void PaintColumn(TCanvas& c, const TTerrainStyle& s, int x, int y) {
  PaintArrangement(c, s, {".#.", ".#.", ".#."}, 1, 1, 1, 1, x, y);
}
void PaintRow(TCanvas& c, const TTerrainStyle& s, int x, int y) {
  PaintArrangement(c, s, {"...", "###", "..."}, 1, 1, 1, 1, x, y);
}
// Cuts all nine cells in one go, so borders and rounded corners run on unbroken between them.
void PaintBlob(TCanvas& c, const TTerrainStyle& s, int x, int y) {
  PaintArrangement(c, s, {".....", ".###.", ".###.", ".###.", "....."}, 1, 1, 3, 3, x, y);
}

// A terrain block of 48 x 64: the lone tile (the editor's picture of the terrain), the
// plain inside, the inner corners, and below them the 3 x 3 patch its edges come from.
void PaintTerrainBlock(TCanvas& c, const TTerrainStyle& s, int x, int y) {
  PaintLone(c, s, x, y);
  PaintInside(c, s, x + kTile, y);
  PaintInnerCorners(c, s, x + 2 * kTile, y);
  PaintBlob(c, s, x, y + kTile);
}

// Pairs each terrain with the ground it is meant to lie on: mostly grass, but cave floor for rock,
// wooden floor for carpet and clear pixels for cloud. The inks after the two textures are the
// outer rim, the inner rim and, for rock only, the ground next to the rim.
TTerrainStyle TerrainStyle(TTerrainKind kind) {
  switch (kind) {
    case tkPath:
      return {DirtInk, GrassInk, Shade(rGrass, 2), Shade(rSand, 2)};
    case tkBeach:
      return {SandInk, GrassInk, Shade(rGrass, 3), Shade(rSand, 4)};
    case tkForest:
      return {ForestInk, GrassInk, inkOutline, Shade(rForest, 1)};
    case tkHills:
      return {HillsInk, GrassInk, inkOutline, Shade(rStone, 2)};
    case tkMeadow:
      return {MeadowInk, GrassInk, Shade(rGrass, 2), Shade(rGrass, 3)};
    case tkRock:
      return {RockInk, CaveFloorInk, Shade(rSlate, 5), Shade(rSlate, 4), Shade(rSlate, 1)};
    case tkCobble:
      return {CobbleInk, GrassInk, Shade(rStone, 1), Shade(rStone, 3)};
    case tkSnow:
      return {SnowInk, GrassInk, Shade(rGrey, 4), Shade(rGrey, 6)};
    case tkMarsh:
      return {MarshInk, GrassInk, Shade(rForest, 1), Shade(rForest, 2)};
    case tkCarpet:
      return {CarpetInk, WoodFloorInk, Shade(rGold, 3), Shade(rGold, 6)};
    case tkCloud:
      return {CloudInk, ClearInk, Shade(rBlue, 6), Shade(rGrey, 6)};
    // Any value without a case of its own is drawn as dark grass too.
    case tkDarkGrass:
    default:
      return {DarkGrassInk, GrassInk, Shade(rGrass, 1), Shade(rGrass, 2)};
  }
}

// Top-left corners of the twelve terrain blocks, in chip order.
constexpr int kTerrainBlocks[kTerrainKinds][2] = {{0, 128},  {48, 128},  {0, 192},  {48, 192},
                                                  {96, 0},   {144, 0},   {96, 64},  {144, 64},
                                                  {96, 128}, {144, 128}, {96, 192}, {144, 192}};

TTerrainStyle WaterStyle(TWaterKind kind, int frame) {
  // The frame is captured by value because the texture is stored in the returned style and called
  // after this function has ended.
  TTexture water = [frame](int x, int y) { return WaterInk(x, y, frame); };
  if (kind == wkPond) return {water, GrassInk, Shade(rTeal, 5), Shade(rTeal, 4), Shade(rGrass, 2)};
  return {water, SandInk, Shade(rTeal, 6), Shade(rTeal, 4), Shade(rSand, 3)};
}

// The water block: for each of three pictures of the ripples, two columns of pieces of the
// lake (x 0..47) and of the pond (x 48..95): lone, column, row, inner corners; the lake's
// columns then hold the inside, the lake cell in deep sea, the deep cell in lake water and
// the deep inside.
void PaintWater(TCanvas& c) {
  for (int frame = 0; frame < 3; ++frame) {
    for (TWaterKind kind : {wkLake, wkPond}) {
      const TTerrainStyle style = WaterStyle(kind, frame);
      // The three pictures of one kind stand side by side: frame 2 of the pond is at 48 + 32 = 80.
      const int x = (kind == wkPond ? 48 : 0) + frame * kTile;
      PaintLone(c, style, x, 0);
      PaintColumn(c, style, x, 16);
      PaintRow(c, style, x, 32);
      PaintInnerCorners(c, style, x, 48);
    }
    const int x = frame * kTile;
    TTexture water = [frame](int px, int py) { return WaterInk(px, py, frame); };
    TTexture deep = [frame](int px, int py) { return DeepInk(px, py, frame); };
    PaintInside(c, WaterStyle(wkLake, frame), x, 64);
    // Both rims have the same ink, so lake and deep sea meet in one even band two pixels wide
    // instead of a shoreline.
    PaintLone(c, {water, deep, Shade(rTeal, 3), Shade(rTeal, 3)}, x, 80);
    PaintLone(c, {deep, water, Shade(rBlue, 3), Shade(rBlue, 3)}, x, 96);
    PaintInside(c, {deep, deep}, x, 112);
  }
}

// The animated tiles: four pictures stacked in each of the columns at x 48, 64 and 80.
void PaintAnimated(TCanvas& c) {
  for (int f = 0; f < 4; ++f) {
    const int y = 64 + f * kTile;
    for (int j = 0; j < kTile; ++j)
      for (int i = 0; i < kTile; ++i) {
        // Fountain water falling in streaks.
        const int streak = Wrap(j - f * 4);
        uint8_t ink = Shade(rTeal, 3);
        if ((i % 5 == 1 && streak < 6) || (i % 5 == 3 && Wrap(streak + 8) < 4))
          ink = Shade(rTeal, 6);
        // Adding f * 16 to the row feeds other numbers to Hash in each picture, so the spray
        // changes place rather than falling with the streaks.
        if (Hash(i, j + f * 16, 51) % 19 == 0) ink = Shade(rGrey, 7);
        c.Put(48 + i, y + j, ink);
        // Embers glowing in dark rock.
        const uint32_t e = Hash(i, j, 53 + f) % 37;
        uint8_t ember = Shade(rSlate, 1);
        if (e == 0)
          ember = Shade(rGold, 6);
        else if (e < 3)
          ember = Shade(rOrange, 5);
        else if (e < 6)
          ember = Shade(rRed, 3);
        c.Put(64 + i, y + j, ember);
        // A rune ring that pulses.
        const int glow = f == 3 ? 1 : f;
        const double d = std::hypot(i + 0.5 - 8, j + 0.5 - 8);
        uint8_t rune = Shade(rStone, 3);
        if (d > 5 && d < 6.5)
          rune = Shade(rPurple, 4 + glow);
        else if (d < 2 + glow * 0.5)
          rune = Shade(rPurple, 5 + glow);
        else if ((i == 8 || j == 8) && d < 5)
          rune = Shade(rPurple, 3 + glow);
        c.Put(80 + i, y + j, rune);
      }
  }
}

// ---- plain lower chips ----

void TileFrom(TCanvas& c, int x, int y, const TTexture& ink) {
  for (int j = 0; j < kTile; ++j)
    for (int i = 0; i < kTile; ++i) c.Put(x + i, y + j, ink(i, j));
}

uint8_t HouseWallInk(int x, int y) {
  // The post is only on the left edge; in a row of wall tiles the next tile's post closes the
  // right side.
  if (x <= 1) return x == 0 ? Shade(rWood, 1) : Shade(rWood, 3);
  if (y == 7 || y == 8) return y == 7 ? Shade(rWood, 3) : Shade(rWood, 1);
  return Hash(x, y, 61) % 17 == 0 ? Shade(rSand, 5) : Shade(rSand, 6);
}

uint8_t RoofInk(int x, int y) {
  const int row = y / 4;
  const int seam = row % 2 == 0 ? 0 : 4;
  // Joints are at x 7 and 15 in even rows and 3 and 11 in odd ones. As 8 divides 16, the tile
  // spacing carries on evenly into the neighbour.
  if (Wrap(x + seam) % 8 == 7) return Shade(rRed, 1);
  switch (y % 4) {
    case 0:
      return Shade(rRed, 5);
    case 3:
      return Shade(rRed, 2);
    default:
      return Shade(rRed, 4);
  }
}

uint8_t InnerWallInk(int x, int y) {
  if (y <= 1) return y == 0 ? Shade(rWood, 4) : Shade(rWood, 2);
  return x % 4 == 0 ? Shade(rSand, 4) : Shade(rSand, 5);
}

uint8_t StoneFloorInk(int x, int y) {
  if (x % 8 == 0 || y % 8 == 0) return Shade(rStone, 2);
  if (x % 8 == 1 || y % 8 == 1) return Shade(rStone, 6);
  return ((x / 8 + y / 8) % 2 == 0) ? Shade(rStone, 5) : Shade(rStone, 4);
}

uint8_t CaveWallInk(int x, int y, bool top) {
  const int row = y / 8;
  const int shift = row % 2 == 0 ? 0 : 5;
  // Blocks are nine pixels and a joint, counted anew after the wrap. In the upper row the joint is
  // at x 9; in the lower row, shifted by 5, it is at x 4 and a new block starts at x 11.
  const int bx = Wrap(x + shift) % 10;
  const int by = y % 8;
  const int base = top ? 4 : 3;
  if (by == 7 || bx == 9) return Shade(rSlate, 1);
  if (by == 0 || bx == 0) return Shade(rSlate, base + 1);
  return Shade(rSlate, base - (Hash(x, y, 71) % 11 == 0));
}

// Paints straight onto the sheet, so every shape needs x and y added to its place in the tile.
// Most chips begin with a texture over the full tile and then lay details on it, later calls
// covering earlier ones.
void PaintLowerChip(TCanvas& c, TLowerChip chip, int x, int y) {
  switch (chip) {
    case lcGrass:
      TileFrom(c, x, y, GrassInk);
      break;
    case lcFlowers:
      TileFrom(c, x, y, GrassInk);
      for (auto [fx, fy, ramp] :
           {std::tuple{3, 4, rRed}, {11, 6, rGold}, {6, 11, rPink}, {13, 13, rGold}}) {
        c.Put(x + fx, y + fy, Shade(ramp, 6));
        c.Put(x + fx - 1, y + fy, Shade(ramp, 4));
        c.Put(x + fx + 1, y + fy, Shade(ramp, 4));
        c.Put(x + fx, y + fy - 1, Shade(ramp, 4));
        c.Put(x + fx, y + fy + 1, Shade(ramp, 4));
      }
      break;
    case lcDirt:
      TileFrom(c, x, y, DirtInk);
      break;
    case lcWoodFloor:
      TileFrom(c, x, y, WoodFloorInk);
      break;
    case lcStoneFloor:
      TileFrom(c, x, y, StoneFloorInk);
      break;
    case lcRug:
      TileFrom(c, x, y, CarpetInk);
      break;
    case lcHouseWall:
      TileFrom(c, x, y, HouseWallInk);
      break;
    case lcHouseWindow:
      TileFrom(c, x, y, HouseWallInk);
      c.Fill(x + 4, y + 2, 10, 10, Shade(rWood, 2));
      c.Fill(x + 5, y + 3, 8, 8, Shade(rBlue, 5));
      c.Fill(x + 5, y + 3, 3, 2, Shade(rBlue, 7));
      // The bars are drawn after the glass and its glint, so they cut through both.
      c.Fill(x + 9, y + 3, 1, 8, Shade(rWood, 2));
      c.Fill(x + 5, y + 7, 8, 1, Shade(rWood, 2));
      c.Fill(x + 3, y + 12, 12, 1, Shade(rWood, 4));
      break;
    case lcRoof:
      TileFrom(c, x, y, RoofInk);
      break;
    case lcRoofRidge:
      TileFrom(c, x, y, RoofInk);
      // Three rows are filled first and two are then painted over, leaving shades 1, 3 and 2 from
      // top to bottom.
      c.Fill(x, y, kTile, 3, Shade(rRed, 2));
      c.Fill(x, y, kTile, 1, Shade(rRed, 1));
      c.Fill(x, y + 1, kTile, 1, Shade(rRed, 3));
      break;
    case lcRoofEave:
      TileFrom(c, x, y, RoofInk);
      c.Fill(x, y + 12, kTile, 2, Shade(rRed, 2));
      c.Fill(x, y + 14, kTile, 2, inkOutline);
      break;
    case lcInnerWall:
      TileFrom(c, x, y, InnerWallInk);
      break;
    case lcInnerWallBase:
      TileFrom(c, x, y, InnerWallInk);
      c.Fill(x, y + 9, kTile, 7, Shade(rWood, 3));
      c.Fill(x, y + 9, kTile, 1, Shade(rWood, 5));
      c.Fill(x, y + 15, kTile, 1, Shade(rWood, 1));
      // Grooves at x 3, 9 and 15, kept to rows 10 to 14 so that the light rail above and the dark
      // foot below stay whole.
      for (int i = 3; i < kTile; i += 6) c.Fill(x + i, y + 10, 1, 5, Shade(rWood, 2));
      break;
    case lcVoid:
      c.Fill(x, y, kTile, kTile, inkBlack);
      break;
    case lcCaveFloor:
      TileFrom(c, x, y, CaveFloorInk);
      break;
    case lcCavePebbles:
      TileFrom(c, x, y, CaveFloorInk);
      for (auto [px, py] : {std::pair{3, 4}, {10, 3}, {7, 10}, {12, 12}}) {
        c.Fill(x + px, y + py, 2, 2, Shade(rStone, 5));
        c.Put(x + px + 1, y + py + 1, Shade(rStone, 2));
      }
      break;
    case lcCaveMoss:
      TileFrom(c, x, y, CaveFloorInk);
      for (int j = 0; j < kTile; ++j)
        for (int i = 0; i < kTile; ++i)
          if (std::hypot(i - 6.0, j - 9.0) < 4.5 && Hash(i, j, 73) % 3 != 0)
            c.Put(x + i, y + j, Shade(rForest, 3 + static_cast<int>(Hash(i, j, 74) % 2)));
      break;
    case lcCaveWall:
      TileFrom(c, x, y, [](int i, int j) { return CaveWallInk(i, j, false); });
      c.Fill(x, y + 15, kTile, 1, inkOutline);
      break;
    case lcCaveWallTop:
      TileFrom(c, x, y, [](int i, int j) { return CaveWallInk(i, j, true); });
      break;
    case lcBridge:
      for (int j = 0; j < kTile; ++j)
        for (int i = 0; i < kTile; ++i) {
          uint8_t ink = i % 4 == 3 ? Shade(rWood, 2) : Shade(rWood, i % 4 == 0 ? 5 : 4);
          // Overrides the planks in the two top and two bottom rows, which form the side beams:
          // outline on the outside, dark wood within.
          if (j <= 1 || j >= 14) ink = j == 0 || j == 15 ? uint8_t{inkOutline} : Shade(rWood, 2);
          c.Put(x + i, y + j, ink);
        }
      break;
    case lcCobble:
      TileFrom(c, x, y, CobbleInk);
      break;
    case lcSand:
      TileFrom(c, x, y, SandInk);
      break;
    case lcCaveMouth:
      TileFrom(c, x, y, [](int i, int j) { return CaveWallInk(i, j, true); });
      c.Ellipse(x + 8, y + 10, 6, 8, inkOutline);
      c.Ellipse(x + 8, y + 10.5, 5, 7.5, inkBlack);
      c.Fill(x + 2, y + 15, 12, 1, Shade(rSlate, 2));
      break;
    // Nothing is painted, so this place on the sheet keeps what the new canvas holds.
    case lcSky:
      break;
    case lcDoorway:
      c.Fill(x, y, kTile, kTile, Shade(rWood, 1));
      c.Fill(x, y + 13, kTile, 3, Shade(rStone, 4));
      c.Fill(x, y + 13, kTile, 1, Shade(rStone, 6));
      break;
    case kLowerChips:
      break;
  }
}

// Top-left pixel of lower chip `chip` (0 = tile 5000).
std::pair<int, int> LowerChipOrigin(int chip) {
  return {192 + (chip / 96) * 96 + (chip % 6) * kTile, ((chip % 96) / 6) * kTile};
}

// Top-left pixel of upper chip `chip` (0 = tile 10000).
std::pair<int, int> UpperChipOrigin(int chip) {
  return {288 + ((chip + 48) / 96) * 96 + (chip % 6) * kTile, (((chip + 48) % 96) / 6) * kTile};
}

// ---- upper chips ----

// One upper chip drawn on its own so that its outline is complete, then copied.
void PaintUpperChip(TCanvas& sheet, TUpperChip chip, int x, int y) {
  TCanvas c(kTile, kTile);
  // Cleared by the cases that have outlined a larger picture themselves, or that want no outline
  // at all.
  bool outline = true;
  switch (chip) {
    case ucEmpty:
      // Returns before the copy at the end, so the sheet is left untouched here.
      return;
    case ucTree:
      c.Fill(7, 10, 3, 5, Shade(rWood, 2));
      c.Put(7, 10, Shade(rWood, 4));
      // Drawn after the trunk so that the crown hides the trunk's upper end.
      c.LitEllipse(8.5, 7, 7, 6.5, rGrass, 1, 6);
      break;
    case ucPine:
      c.Fill(7, 12, 3, 3, Shade(rWood, 2));
      c.Triangle(8.5, 0.5, 1.5, 8, 15.5, 8, Shade(rForest, 4));
      c.Triangle(8.5, 3, 0.5, 12.5, 16, 12.5, Shade(rForest, 3));
      // The lit left half of the upper tier comes last, since the lower tier has just covered part
      // of it.
      c.Triangle(8.5, 0.5, 3, 8, 8.5, 8, Shade(rForest, 5));
      break;
    case ucBush:
      c.LitEllipse(8, 10, 7, 5, rForest, 1, 6);
      c.Put(5, 9, Shade(rRed, 5));
      c.Put(10, 8, Shade(rRed, 5));
      c.Put(8, 12, Shade(rRed, 5));
      break;
    case ucFenceH:
      c.LitBox(1, 4, 3, 11, rWood, 4);
      c.LitBox(12, 4, 3, 11, rWood, 4);
      // The rails span all 16 pixels, so fence chips set side by side join up.
      c.Fill(0, 6, 16, 2, Shade(rWood, 5));
      c.Fill(0, 10, 16, 2, Shade(rWood, 3));
      break;
    case ucFenceV:
      c.LitBox(6, 0, 4, 16, rWood, 4);
      c.Fill(7, 0, 1, 16, Shade(rWood, 5));
      break;
    case ucSign:
      c.Fill(7, 9, 2, 6, Shade(rWood, 2));
      c.LitBox(2, 2, 12, 8, rWood, 5);
      c.Fill(4, 4, 8, 1, Shade(rWood, 2));
      c.Fill(4, 6, 6, 1, Shade(rWood, 2));
      break;
    case ucBarrel:
      c.LitEllipse(8, 9, 6, 6.5, rWood, 1, 6);
      c.Fill(2, 5, 12, 1, Shade(rStone, 3));
      c.Fill(2, 12, 12, 1, Shade(rStone, 3));
      c.Ellipse(8, 3.5, 4.5, 1.5, Shade(rWood, 5));
      break;
    case ucCrate:
      c.LitBox(1, 3, 14, 12, rWood, 4);
      c.Frame(3, 5, 10, 8, Shade(rWood, 2));
      c.Line(3, 5, 12, 12, Shade(rWood, 2));
      break;
    case ucCounter:
      c.Fill(0, 3, 16, 6, Shade(rWood, 5));
      c.Fill(0, 3, 16, 1, Shade(rWood, 6));
      c.Fill(0, 9, 16, 6, Shade(rWood, 3));
      c.Fill(0, 9, 16, 1, Shade(rWood, 1));
      for (int i = 3; i < 16; i += 5) c.Fill(i, 10, 1, 5, Shade(rWood, 2));
      break;
    case ucBedHead:
      c.LitBox(1, 0, 14, 4, rWood, 3);  // headboard
      c.Fill(2, 4, 12, 12, Shade(rGrey, 6));
      c.LitEllipse(8, 7, 5, 2.5, rGrey, 5, 7);  // pillow
      c.Fill(2, 11, 12, 5, Shade(rBlue, 4));
      c.Fill(2, 11, 12, 1, Shade(rBlue, 6));
      break;
    case ucBedFoot:
      // The blanket has the same x range, 2 to 13, as in the head chip, so the two halves fit when
      // this chip stands right below it.
      c.Fill(2, 0, 12, 12, Shade(rBlue, 4));
      c.Fill(2, 0, 2, 12, Shade(rBlue, 5));
      c.Fill(12, 0, 2, 12, Shade(rBlue, 3));
      c.LitBox(1, 12, 14, 4, rWood, 3);  // footboard
      break;
    case ucTable:
      c.Fill(3, 10, 2, 5, Shade(rWood, 2));
      c.Fill(11, 10, 2, 5, Shade(rWood, 2));
      c.LitBox(1, 4, 14, 7, rWood, 5);
      break;
    case ucChair:
      c.LitBox(4, 2, 8, 6, rWood, 3);
      c.LitBox(3, 8, 10, 4, rWood, 5);
      c.Fill(4, 12, 2, 3, Shade(rWood, 2));
      c.Fill(10, 12, 2, 3, Shade(rWood, 2));
      break;
    case ucPot:
      c.LitEllipse(8, 10, 6, 5, rOrange, 1, 5);
      c.Fill(5, 3, 6, 3, Shade(rOrange, 3));
      c.Fill(5, 3, 6, 1, Shade(rOrange, 5));
      break;
    case ucShelf:
      c.LitBox(1, 0, 14, 16, rWood, 3);
      for (int row : {2, 7, 12}) {
        c.Fill(2, row + 3, 12, 1, Shade(rWood, 5));
        for (int i = 0; i < 5; ++i)
          c.Fill(3 + i * 2, row, 2, 3, Shade(static_cast<TRamp>((row + i * 3) % 5 + rRed), 4));
      }
      break;
    case ucFlowerBed:
      c.Ellipse(8, 11, 7, 4, Shade(rWood, 2));
      for (auto [fx, fy, ramp] :
           {std::tuple{4, 9, rRed}, {8, 7, rGold}, {12, 10, rPink}, {7, 12, rRed}}) {
        c.Put(fx, fy, Shade(ramp, 6));
        c.Put(fx - 1, fy, Shade(ramp, 4));
        c.Put(fx + 1, fy, Shade(ramp, 4));
        c.Put(fx, fy - 1, Shade(ramp, 4));
        // The lowest pixel is green instead of a petal and serves as the stem.
        c.Put(fx, fy + 1, Shade(rGrass, 4));
      }
      break;
    case ucBoulder:
      c.LitEllipse(8, 9.5, 7, 5.5, rStone, 1, 6);
      break;
    case ucStalagmite:
      c.Triangle(8, 1, 2, 15.5, 14, 15.5, Shade(rSlate, 3));
      c.Triangle(8, 1, 4, 15.5, 8, 15.5, Shade(rSlate, 5));
      break;
    case ucStairsUp:
      for (int i = 0; i < 5; ++i) {
        // Each step down is one shade darker, from 6 at the top to 2 at the bottom.
        c.Fill(2, 1 + i * 3, 12, 3, Shade(rStone, 6 - i));
        c.Fill(2, 3 + i * 3, 12, 1, Shade(rStone, 2));
      }
      c.Fill(1, 0, 1, 16, Shade(rSlate, 2));
      c.Fill(14, 0, 1, 16, Shade(rSlate, 2));
      break;
    case ucWell:
      c.Fill(2, 1, 1, 8, Shade(rWood, 2));
      c.Fill(13, 1, 1, 8, Shade(rWood, 2));
      c.Fill(1, 0, 14, 2, Shade(rRed, 3));
      c.LitEllipse(8, 11, 7, 4.5, rStone, 2, 6);
      c.Ellipse(8, 10.5, 4.5, 2.5, Shade(rNavy, 2));
      break;
    case ucLamp:
      c.Fill(7, 6, 2, 10, Shade(rGrey, 2));
      c.Fill(5, 14, 6, 2, Shade(rGrey, 2));
      c.LitBox(4, 0, 8, 7, rGold, 5);
      c.Fill(6, 2, 4, 3, Shade(rGold, 7));
      break;
    case ucInnSignLeft:
    case ucInnSignRight:
    case ucShopSignLeft:
    case ucShopSignRight: {
      // Two chips make one board: the left one and the right one.
      TCanvas board(2 * kTile, kTile);
      board.Fill(6, 0, 1, 3, Shade(rGrey, 2));
      board.Fill(25, 0, 1, 3, Shade(rGrey, 2));
      board.LitBox(1, 3, 30, 12, rWood, 4);
      const bool inn = chip == ucInnSignLeft || chip == ucInnSignRight;
      const std::string word = inn ? "INN" : "SHOP";
      // Centres the word on the board by its measured width, so both words can share this code.
      board.Text(16 - TCanvas::TextWidth(word) / 2, 5, word, Shade(rGold, 6));
      board.Outline(0, 0, 2 * kTile, kTile);
      const bool right = chip == ucInnSignRight || chip == ucShopSignRight;
      c.Blit(board, right ? kTile : 0, 0, kTile, kTile, 0, 0);
      outline = false;
      break;
    }
    case ucCrystal:
      c.Triangle(8, 0.5, 3, 7, 13, 7, Shade(rBlue, 6));
      c.Triangle(3, 7, 13, 7, 8, 15.5, Shade(rBlue, 4));
      // Painted last over the right half of both other triangles, giving the crystal its shaded
      // side.
      c.Triangle(8, 0.5, 8, 15.5, 13, 7, Shade(rBlue, 3));
      c.Put(6, 4, inkWhite);
      break;
    case ucMushrooms:
      for (auto [mx, my, r] : {std::tuple{5.0, 9.0, 3.0}, {11.0, 11.0, 2.5}}) {
        c.Fill(static_cast<int>(mx) - 1, static_cast<int>(my), 2, 4, Shade(rSand, 6));
        c.LitEllipse(mx, my, r, r * 0.7, rRed, 2, 5);
        c.Put(static_cast<int>(mx), static_cast<int>(my - 1), inkWhite);
      }
      break;
    case ucTallTreeTop:
    case ucTallTreeTrunk: {
      // Same way as the signs, but stacked: crown and trunk are drawn on a canvas two tiles high
      // and the wanted half is copied.
      TCanvas tree(kTile, 2 * kTile);
      tree.Fill(6, 18, 4, 13, Shade(rWood, 2));
      tree.Fill(6, 18, 1, 13, Shade(rWood, 4));
      tree.LitEllipse(8, 11, 8, 10, rForest, 1, 6);
      tree.LitEllipse(5, 7, 3, 3, rForest, 4, 6);
      tree.Outline(0, 0, kTile, 2 * kTile);
      c.Blit(tree, 0, chip == ucTallTreeTop ? 0 : kTile, kTile, kTile, 0, 0);
      outline = false;
      break;
    }
    case ucRocksTopLeft:
    case ucRocksTopRight:
    case ucRocksBottomLeft:
    case ucRocksBottomRight:
    case ucCrystalsTopLeft:
    case ucCrystalsTopRight:
    case ucCrystalsBottomLeft:
    case ucCrystalsBottomRight:
    case ucPuddleTopLeft:
    case ucPuddleTopRight:
    case ucPuddleBottomLeft:
    case ucPuddleBottomRight: {
      // 2 x 2 blocks: quarter q of block b.
      const int index = chip - ucRocksTopLeft;
      const int block = index / 4, quarter = index % 4;
      TCanvas big(2 * kTile, 2 * kTile);
      if (block == 0) {
        big.LitEllipse(12, 19, 10, 8, rStone, 1, 6);
        big.LitEllipse(22, 12, 8, 7, rStone, 1, 6);
        big.LitEllipse(20, 24, 7, 5, rStone, 1, 5);
      } else if (block == 1) {
        for (auto [cx, h, w] :
             {std::tuple{10.0, 26.0, 5.0}, {18.0, 30.0, 6.0}, {25.0, 20.0, 4.0}}) {
          big.Triangle(cx, 31 - h, cx - w, 31, cx + w, 31, Shade(rPurple, 4));
          // Covers the left half of the spike just drawn with a lighter shade; both halves share
          // the tip and the base line at y 31.
          big.Triangle(cx, 31 - h, cx - w, 31, cx, 31, Shade(rPurple, 6));
        }
      } else {
        big.Ellipse(16, 17, 14, 9, Shade(rTeal, 2));
        big.Ellipse(14, 15, 9, 5, Shade(rTeal, 3));
        big.Fill(9, 14, 5, 1, Shade(rTeal, 5));
        big.Fill(19, 20, 4, 1, Shade(rTeal, 5));
      }
      big.Outline(0, 0, 2 * kTile, 2 * kTile);
      c.Blit(big, (quarter % 2) * kTile, (quarter / 2) * kTile, kTile, kTile, 0, 0);
      outline = false;
      break;
    }
    case ucGrassTuft:
      for (int i : {4, 7, 10}) {
        c.Line(i, 14, i - 1, 9, Shade(rGrass, 5));
        c.Line(i + 1, 14, i + 2, 10, Shade(rGrass, 6));
      }
      // The blades are thin lines, and an outline around them would outweigh the grass itself.
      outline = false;
      break;
    case kUpperChips:
      return;
  }
  // Must come after all the drawing, as it follows the finished shape, and before the copy to the
  // sheet.
  if (outline) c.Outline(0, 0, kTile, kTile);
  sheet.Blit(c, 0, 0, kTile, kTile, x, y);
}

}  // namespace

// The loops cast running numbers to the enums, so these must count up from 0 with kTerrainKinds,
// kLowerChips and kUpperChips as their counts. A new chip needs its enum value before the count
// and a case in the matching painter; its place on the sheet then follows from its number.
TCanvas ChipSetPicture() {
  TCanvas sheet(kSheetWidth, kSheetHeight);
  PaintWater(sheet);
  PaintAnimated(sheet);
  for (int t = 0; t < kTerrainKinds; ++t)
    PaintTerrainBlock(sheet, TerrainStyle(static_cast<TTerrainKind>(t)), kTerrainBlocks[t][0],
                      kTerrainBlocks[t][1]);
  for (int chip = 0; chip < kLowerChips; ++chip) {
    const auto [x, y] = LowerChipOrigin(chip);
    PaintLowerChip(sheet, static_cast<TLowerChip>(chip), x, y);
  }
  for (int chip = 0; chip < kUpperChips; ++chip) {
    const auto [x, y] = UpperChipOrigin(chip);
    PaintUpperChip(sheet, static_cast<TUpperChip>(chip), x, y);
  }
  return sheet;
}

}  // namespace tessel::gamekit
