// Whole-screen pictures: the title, game over, the sky panorama, the map picture that an
// event shows, and the battle backdrops.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/exception.h"
#include "tools/gamekit/art.h"

namespace tessel::gamekit {

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;

// Rows from `top` to `bottom` stepping through shades of the ramps given from top to
// bottom: a banded sky.
void Bands(TCanvas& c, int top, int bottom, std::initializer_list<uint8_t> inks) {
  // The bounds multiply before dividing, so each band starts where the one before it ended and
  // rounding leaves no gap. The title's nine inks over rows 0 to 190 give eight bands of 21 rows
  // and a last one of 22. An empty list draws nothing and never reaches the division.
  const int n = static_cast<int>(inks.size());
  int i = 0;
  for (uint8_t ink : inks) {
    const int y0 = top + (bottom - top) * i / n, y1 = top + (bottom - top) * (i + 1) / n;
    c.Fill(0, y0, c.Width(), y1 - y0, ink);
    ++i;
  }
}

// A ridge of hills whose height follows a few sine waves; everything below it gets `ink`.
void Ridge(TCanvas& c, double base, double height, double phase, uint8_t ink, uint8_t rim) {
  for (int x = 0; x < c.Width(); ++x) {
    // One turn spans the canvas width and the sines use whole multiples of it (2, 5, 11), so the
    // crest meets itself at the left and right edges.
    const double t = x * 2 * M_PI / c.Width();
    // The weights add up to 1, which keeps the crest within `height` rows of `base`: base 150 and
    // height 22 stay between rows 128 and 172. Rows count downwards, hence the subtraction.
    const double h =
        base - height * (0.6 * std::sin(t * 2 + phase) + 0.3 * std::sin(t * 5 + phase * 2) +
                         0.1 * std::sin(t * 11 + phase * 3));
    const int top = static_cast<int>(h);
    c.Fill(x, top, 1, c.Height() - top, ink);
    c.Put(x, top, rim);
  }
}

// A cloud of lit puffs, repeated across the left and right edge so the picture tiles.
void Cloud(TCanvas& c, double x, double y, double size) {
  // A cloud that crosses one edge shows its cut-off part at the other through the copies one width
  // away. At x 300 and size 12 the right puff reaches column 322.8, and the copy shifted by -320
  // draws that rest at the left edge.
  for (double shift : {-static_cast<double>(c.Width()), 0.0, static_cast<double>(c.Width())}) {
    c.LitEllipse(x + shift - size, y + size * 0.3, size, size * 0.6, rGrey, 5, 7);
    c.LitEllipse(x + shift + size, y + size * 0.3, size * 0.9, size * 0.55, rGrey, 5, 7);
    // The middle puff comes last so that it overlaps the two side puffs.
    c.LitEllipse(x + shift, y, size * 1.2, size * 0.8, rGrey, 5, 7);
  }
}

// Scatters 70 single-pixel stars over rows 0 to `bottom` - 1, every fifth one white. `bottom` must
// be above zero because it is the divisor of a remainder.
void Stars(TCanvas& c, int bottom, uint32_t seed) {
  for (int i = 0; i < 70; ++i) {
    const int x = static_cast<int>(Hash(i, 1, seed) % c.Width());
    const int y = static_cast<int>(Hash(i, 2, seed) % bottom);
    c.Put(x, y, i % 5 == 0 ? uint8_t{inkWhite} : Shade(rBlue, 6));
  }
}

// Text with an outline and a drop shadow, centred on `cx`.
void Headline(TCanvas& c, int cx, int y, const std::string& text, int scale, TRamp ramp) {
  const int w = TCanvas::TextWidth(text, scale);
  // The margin of two font pixels on each side leaves room for the shadow and the outline.
  TCanvas word(w + 4 * scale, 7 * scale + 4 * scale);
  const int x0 = 2 * scale, y0 = 2 * scale;
  word.Text(x0 + scale / 2, y0 + scale / 2, text, inkOutline, scale);
  // The face is drawn on its own canvas and serves as a mask: where it has ink, the pixel gets a
  // shade chosen by its row. Reading `word` instead would also pick up the shadow.
  TCanvas face(w, 7 * scale);
  face.Text(0, 0, text, inkWhite, scale);
  for (int j = 0; j < 7 * scale; ++j)
    for (int i = 0; i < w; ++i)
      if (face.Get(i, j) != inkClear) {
        // Shades fall from 7 at the top to 3 at the bottom: at scale 6 row 0 gives 7, and row 41
        // gives 7 - 205 / 42 = 3. The first row of each enlarged font pixel is one step lighter,
        // capped at the brightest shade.
        int level = 7 - (j * 5) / (7 * scale);
        if (j % scale == 0) level = std::min(kBrightest, level + 1);
        word.Put(x0 + i, y0 + j, Shade(ramp, level));
      }
  // Outlining waits until shadow and face are both in place, so the line runs round their joint
  // shape.
  word.Outline(0, 0, word.Width(), word.Height());
  c.Blit(word, 0, 0, word.Width(), word.Height(), cx - word.Width() / 2, y);
}

// `x` is the left edge of the 60-pixel wall and `ground` the row just below it. The side towers
// reach from x - 10 to x + 73, so a caller needs room on both sides.
void Castle(TCanvas& c, int x, int ground) {
  const uint8_t wall = Shade(rNavy, 1), light = Shade(rGold, 6);
  c.Fill(x, ground - 40, 60, 40, wall);
  for (int i = 0; i < 60; i += 8) c.Fill(x + i, ground - 44, 5, 4, wall);
  for (int tower : {-10, 60}) {
    c.Fill(x + tower, ground - 62, 14, 62, wall);
    // The roof overhangs its 14-pixel tower by two pixels on each side.
    c.Triangle(x + tower - 2, ground - 62, x + tower + 16, ground - 62, x + tower + 7, ground - 80,
               wall);
    c.Fill(x + tower + 5, ground - 52, 3, 5, light);
  }
  c.Fill(x + 24, ground - 70, 14, 70, wall);
  c.Triangle(x + 22, ground - 70, x + 40, ground - 70, x + 31, ground - 92, wall);
  c.Fill(x + 29, ground - 60, 4, 6, light);
  // These windows must follow the central tower: the third one, at x + 34, lies inside its columns
  // x + 24 to x + 37 and would be painted over.
  for (int i = 0; i < 4; ++i) c.Fill(x + 6 + i * 14, ground - 28, 3, 5, light);
  c.Ellipse(x + 31, ground - 4, 6, 9, inkBlack);
}

}  // namespace

// Paints from back to front, so the castle stands before the far ridge and the near ridge can
// cover its foot. The sky may stop at row 190 because the far ridge's crest is never lower than
// row 172 and its ink runs to the bottom.
TCanvas TitlePicture() {
  TCanvas c(kScreenWidth, kScreenHeight);
  Bands(c, 0, 190,
        {Shade(rNavy, 1), Shade(rNavy, 2), Shade(rNavy, 3), Shade(rPurple, 2), Shade(rPurple, 3),
         Shade(rPink, 3), Shade(rOrange, 4), Shade(rOrange, 5), Shade(rGold, 6)});
  Stars(c, 70, 7);
  c.LitEllipse(230, 132, 26, 26, rGold, 5, 7);
  Ridge(c, 150, 22, 0.5, Shade(rPurple, 1), Shade(rPurple, 3));
  Castle(c, 50, 176);
  Ridge(c, 170, 12, 2.0, Shade(rNavy, 0), Shade(rNavy, 2));
  Bands(c, 205, 240, {Shade(rNavy, 0)});
  Headline(c, 160, 14, "TESSEL", 6, rGold);
  Headline(c, 160, 72, "A TALE OF TILES", 2, rSand);
  return c;
}

TCanvas GameOverPicture() {
  TCanvas c(kScreenWidth, kScreenHeight);
  Bands(c, 0, 240,
        {Shade(rRed, 0), Shade(rRed, 1), Shade(rPurple, 1), Shade(rNavy, 1), Shade(rNavy, 0),
         inkBlack});
  // A sword left in the ground.
  c.Fill(157, 120, 6, 70, Shade(rGrey, 5));
  // Lightens the left two of the blade's six columns, as if lit from that side.
  c.Fill(157, 120, 2, 70, Shade(rGrey, 7));
  c.Triangle(157, 190, 163, 190, 160, 198, Shade(rGrey, 5));
  c.Fill(140, 112, 40, 7, Shade(rGold, 4));
  c.Fill(156, 92, 8, 20, Shade(rWood, 2));
  c.LitEllipse(160, 88, 6, 6, rRed, 2, 6);
  c.Outline(130, 80, 60, 120);
  Ridge(c, 205, 6, 1.0, Shade(rNavy, 0), Shade(rPurple, 2));
  Headline(c, 160, 30, "GAME OVER", 4, rRed);
  return c;
}

// Tiles sideways only: each band has one ink across its whole width and the clouds wrap, but the
// top and bottom bands differ in shade.
TCanvas SkyPanorama() {
  TCanvas c(kScreenWidth, kScreenHeight);
  Bands(c, 0, kScreenHeight,
        {Shade(rBlue, 2), Shade(rBlue, 3), Shade(rBlue, 4), Shade(rBlue, 5), Shade(rTeal, 6),
         Shade(rBlue, 6)});
  Cloud(c, 40, 40, 14);
  Cloud(c, 200, 80, 18);
  Cloud(c, 300, 150, 12);
  Cloud(c, 120, 190, 20);
  Cloud(c, 250, 215, 10);
  return c;
}

TCanvas WorldMapPicture() {
  TCanvas c(160, 120);
  c.LitBox(0, 0, 160, 120, rSand, 6);
  c.Frame(3, 3, 154, 114, Shade(rWood, 3));
  c.Ellipse(60, 60, 44, 30, Shade(rTeal, 5));
  // Land goes over the sea, and the route, cross and house over the land, so their order decides
  // what stays visible.
  c.Ellipse(70, 55, 30, 22, Shade(rGrass, 5));
  c.Ellipse(110, 80, 22, 14, Shade(rGrass, 5));
  c.Triangle(100, 70, 112, 50, 124, 70, Shade(rStone, 4));
  for (int i = 0; i < 8; ++i) c.Fill(50 + i * 7, 60 + (i % 2), 3, 1, Shade(rRed, 3));
  c.Line(104, 40, 112, 48, Shade(rRed, 3));
  c.Line(112, 40, 104, 48, Shade(rRed, 3));
  c.Fill(46, 52, 8, 6, Shade(rWood, 3));
  c.Text(8, 106, "TESSEL", Shade(rWood, 2));
  return c;
}

// Accepts just the three names tested below; another name ends in an exception, not in a blank
// picture.
TCanvas BackdropPicture(const std::string& name) {
  TCanvas c(kScreenWidth, kScreenHeight);
  if (name == art::kPlains) {
    Bands(c, 0, 130, {Shade(rBlue, 4), Shade(rBlue, 5), Shade(rTeal, 6), Shade(rBlue, 6)});
    Cloud(c, 70, 40, 12);
    Cloud(c, 240, 60, 9);
    Ridge(c, 120, 14, 0.3, Shade(rForest, 3), Shade(rForest, 4));
    Ridge(c, 140, 8, 1.7, Shade(rGrass, 4), Shade(rGrass, 6));
    for (int i = 0; i < 120; ++i) {
      // Tufts start at row 150, below the near ridge's lowest possible crest at row 148, so they
      // land on its grass.
      const int x = static_cast<int>(Hash(i, 3, 5) % kScreenWidth),
                y = 150 + static_cast<int>(Hash(i, 4, 5) % 90);
      c.Put(x, y, Shade(rGrass, 6));
      c.Put(x, y + 1, Shade(rGrass, 3));
    }
  } else if (name == art::kWoods) {
    Bands(c, 0, 240, {Shade(rForest, 1), Shade(rForest, 2), Shade(rForest, 3), Shade(rGrass, 3)});
    for (int i = 0; i < 9; ++i) {
      // Trees stand 40 columns apart plus a shift of 0 to 19. The ninth has its trunk beyond the
      // right edge, yet its crown can reach back to column 306 and fill that side.
      const int x = i * 40 + static_cast<int>(Hash(i, 0, 9) % 20);
      c.Fill(x + 10, 40, 12, 140, Shade(rWood, 1 + i % 2));
      c.LitEllipse(x + 16, 50, 30, 40, rForest, 1, 4);
    }
    Ridge(c, 190, 6, 0.2, Shade(rGrass, 3), Shade(rGrass, 5));
  } else if (name == art::kCavern) {
    Bands(c, 0, 240, {Shade(rSlate, 0), Shade(rSlate, 1), Shade(rSlate, 2), Shade(rSlate, 1)});
    for (int i = 0; i < 12; ++i) {
      const double x = i * 28 + 6 + Hash(i, 1, 13) % 12;
      // The same length shapes both spikes: 30 puts the lower tip at row 185, and 79 puts it at
      // 160.5. Even the longest pair leaves about 81 rows open between the tips.
      const double h = 30 + Hash(i, 2, 13) % 50;
      c.Triangle(x - 9, 0, x + 9, 0, x, h, Shade(rSlate, 2 + i % 2));
      c.Triangle(x - 7, 240, x + 7, 240, x + 3, 200 - h / 2, Shade(rSlate, 3));
    }
    // The floor covers the lower spikes below its crest, so only tips that rise above it remain
    // visible.
    Ridge(c, 180, 5, 1.3, Shade(rSlate, 2), Shade(rSlate, 4));
    for (int i = 0; i < 6; ++i) c.LitEllipse(30 + i * 55, 120 + (i % 2) * 20, 4, 6, rPurple, 4, 7);
  } else {
    throw Exception("gamekit: no backdrop named " + name);
  }
  return c;
}

}  // namespace tessel::gamekit
