// The four character sheets (288 x 256: eight characters of 3 walking patterns by 4
// directions, 24 x 32 cells) and the face sheet (four faces of 48 x 48 to a row).

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/exception.h"
#include "tools/gamekit/art.h"

namespace tessel::gamekit {

namespace {

// Paints people, objects and vehicles into 24 x 32 cells and puts the cells together into sheets.
// A person starts as a character number, which HeroLook or VillagerLook turns into a TLook;
// DrawPerson then paints that look from the legs up, leaving the head's covering to Hair and Hat.
// CharacterSheet chooses the painter by sheet name, FaceSheet enlarges the same figures into
// portraits, and DrawHeroFigure offers the heroes to other pictures. Each cell is finished on a
// scratch canvas before it is copied to its sheet, and later shapes cover earlier ones, so the
// order of the steps matters.
constexpr int kCellWidth = 24;
constexpr int kCellHeight = 32;
constexpr int kSheetWidth = 288;
constexpr int kSheetHeight = 256;
constexpr int kFaceSize = 48;

// Character directions in sheet row order.
enum TDirection { dUp, dRight, dDown, dLeft };

// hrShort has no branch of its own in Hair: it is the plain cap of hair to which spikes, a bun or
// long strands are added. hrBald leaves early and gets a fringe instead.
enum THair { hrShort, hrLong, hrBun, hrSpiky, hrBald };
// HatRamp colours each hat except htHelmet, which is grey with a red crest.
enum THat { htNone, htWizard, htCap, htHood, htHelmet, htBandana, htFeather };

// How a person looks: the ramps of each part and a few style choices.
struct TLook {
  // The defaults describe a complete plain person, so the look functions set just what differs.
  TRamp Skin = rSkin;
  TRamp Hair = rWood;
  THair HairStyle = hrShort;
  TRamp Top = rBlue;
  TRamp Bottom = rWood;
  THat Hat = htNone;
  TRamp HatRamp = rRed;
  // Seen from the front or side the cape is painted before the body, from behind after it.
  bool Cape = false;
  TRamp CapeRamp = rRed;
  // A dress widens below the waist, covers most of the legs and takes the place of the belt in
  // front and back views.
  bool Dress = false;
  // The beard is grey whatever the hair ramp is.
  bool Beard = false;
  // Lowers the head by 4 pixels and the top of the body by 2, while the feet stay where they are.
  bool Small = false;
  TRamp Shoes = rWood;
};

// Shaded rows of a garment: lighter on the left, darker on the right.
void Garment(TCanvas& c, int x, int y, int w, int h, TRamp ramp) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // Width 10 gives three columns of level 5, five of level 4 and two of level 3; the bottom
      // row is one level darker as a hem.
      int level = 4;
      if (i < w / 3) level = 5;
      if (i >= w - 2) level = 3;
      if (j == h - 1) level -= 1;
      c.Put(x + i, y + j, Shade(ramp, level));
    }
}

// The head's hair in the view: `front` faces the viewer, `side` faces right, otherwise the
// back of the head.
void Hair(TCanvas& c, const TLook& look, TDirection dir, double cx, double cy) {
  const double rx = 7, ry = 6.5;
  if (look.HairStyle == hrBald) {
    // From behind, the fringe fills the lower half of the head and leaves the crown bare.
    if (dir != dDown) {
      for (int y = static_cast<int>(cy); y < cy + ry; ++y)
        for (int x = 0; x < kCellWidth; ++x) {
          const double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
          if (nx * nx + ny * ny <= 1 && (dir == dUp || x < cx - 1))
            c.Put(x, y, Shade(look.Hair, 5));
        }
    } else {
      // From the front a tuft shows at each side of the head.
      c.Fill(static_cast<int>(cx - 7), static_cast<int>(cy), 2, 4, Shade(look.Hair, 5));
      c.Fill(static_cast<int>(cx + 5), static_cast<int>(cy), 2, 4, Shade(look.Hair, 4));
    }
    return;
  }
  for (int y = static_cast<int>(cy - ry - 1); y <= cy + ry + 1; ++y)
    for (int x = 0; x < kCellWidth; ++x) {
      // The pixel's centre is measured against the head's ellipse grown by 0.6, so the hair
      // reaches slightly past the skull. A sum of squares above 1 lies outside.
      const double nx = (x + 0.5 - cx) / (rx + 0.6), ny = (y + 0.5 - cy) / (ry + 0.6);
      if (nx * nx + ny * ny > 1) continue;
      bool hair = false;
      const double top = y + 0.5 - cy;  // negative above the centre
      switch (dir) {
        case dUp:
          hair = true;
          break;
        case dDown:
          // The fringe ends one pixel lower in every third column, which gives it a ragged edge:
          // with cy 9.5 it reaches row 7, and row 8 in columns divisible by 3. The strips more
          // than 5 pixels from the centre frame the face.
          hair = top < -1.5 + ((x % 3) == 0 ? 1 : 0) || x + 0.5 < cx - 5 || x + 0.5 > cx + 5;
          if (look.HairStyle == hrSpiky) hair = hair || (top < -0.5 && x % 2 == 0);
          break;
        case dRight:
        case dLeft:
          hair = top < -2 + ((x % 3) == 0 ? 1 : 0) || x + 0.5 < cx - 1;
          break;
      }
      if (!hair) continue;
      // Light falls from the upper left. The centre gives 0.5 and so level 4; the clamp keeps
      // levels between 2 and 6.
      const double light = std::clamp(-0.5 * nx - 0.7 * ny + 0.5, 0.0, 1.0);
      c.Put(x, y, Shade(look.Hair, 2 + static_cast<int>(std::lround(light * 4))));
    }
  // Four spikes stand side by side, 4 pixels apart, in alternating shades.
  if (look.HairStyle == hrSpiky)
    for (int i = 0; i < 4; ++i)
      c.Triangle(cx - 6 + i * 4, cy - 4, cx - 4 + i * 4, cy - 9, cx - 2 + i * 4, cy - 4,
                 Shade(look.Hair, 5 - i % 2));
  // In side views the bun moves to the back of the head, away from the face.
  if (look.HairStyle == hrBun)
    c.LitEllipse(cx + (dir == dRight ? -5 : dir == dLeft ? 5 : 0), cy - 6, 3, 2.5, look.Hair, 2, 6);
  if (look.HairStyle == hrLong) {
    const int h = 9;
    // From behind the hair falls in one 12 pixel wide sheet that darkens from level 4 to 2 on the
    // way down; from the front it splits into two strands that leave the face free.
    if (dir == dUp) {
      for (int j = 0; j < h; ++j)
        c.Fill(static_cast<int>(cx - 6), static_cast<int>(cy + 3 + j), 12, 1,
               Shade(look.Hair, 4 - j / 4));
    } else if (dir == dDown) {
      c.Fill(static_cast<int>(cx - 8), static_cast<int>(cy), 3, h, Shade(look.Hair, 4));
      c.Fill(static_cast<int>(cx + 5), static_cast<int>(cy), 3, h, Shade(look.Hair, 3));
    } else {
      c.Fill(static_cast<int>(cx - 7), static_cast<int>(cy), 5, h, Shade(look.Hair, 3));
    }
  }
}

void Hat(TCanvas& c, const TLook& look, TDirection dir, double cx, double cy) {
  const TRamp r = look.HatRamp;
  // Points the way the person faces and is 0 in front and back views. It bends the wizard hat's
  // tip by 4 pixels and pushes the cap's brim forward by 5.
  const double lean = dir == dRight ? 2 : dir == dLeft ? -2 : 0;
  switch (look.Hat) {
    case htNone:
      break;
    case htWizard:
      c.Triangle(cx - 6, cy - 4, cx + 6, cy - 4, cx + lean * 2, cy - 12.5, Shade(r, 4));
      // A second triangle lightens the left half of the cone; the brim then covers its base.
      c.Triangle(cx - 6, cy - 4, cx, cy - 4, cx + lean * 2, cy - 12.5, Shade(r, 5));
      c.Ellipse(cx, cy - 4, 9.5, 2, Shade(r, 3));
      c.Fill(static_cast<int>(cx - 5), static_cast<int>(cy - 6), 10, 1, Shade(rGold, 5));
      break;
    case htCap:
      c.LitEllipse(cx, cy - 4, 7, 3.5, r, 2, 5);
      // From behind the brim is hidden by the head.
      if (dir != dUp) c.Ellipse(cx + lean * 2.5, cy - 2.5, 5, 1.5, Shade(r, 2));
      break;
    case htHood:
      for (int y = static_cast<int>(cy - 8); y < cy + 8; ++y)
        for (int x = 0; x < kCellWidth; ++x) {
          const double nx = (x + 0.5 - cx) / 8.5, ny = (y + 0.5 - cy) / 8;
          if (nx * nx + ny * ny > 1) continue;
          // The opening starts 3 pixels above the head's centre, on the side that faces the
          // viewer. From behind it stays false and the hood is closed.
          bool face = false;
          if (dir == dDown) face = std::abs(x + 0.5 - cx) < 5 && y + 0.5 > cy - 3;
          if (dir == dRight) face = x + 0.5 > cx && y + 0.5 > cy - 3;
          if (dir == dLeft) face = x + 0.5 < cx && y + 0.5 > cy - 3;
          if (!face) c.Put(x, y, Shade(r, nx < 0 ? 4 : 3));
        }
      break;
    case htHelmet:
      // A dome over the head that leaves the face open.
      for (int y = static_cast<int>(cy - 9); y < cy + 5; ++y)
        for (int x = 0; x < kCellWidth; ++x) {
          // The + 2 puts the dome's centre 2 pixels above the head's, so it sits like a helmet and
          // not like a mask.
          const double nx = (x + 0.5 - cx) / 7.5, ny = (y + 0.5 - cy + 2) / 6.5;
          if (nx * nx + ny * ny > 1) continue;
          // Only the lower part has an opening. Above this height the dome is closed in all views.
          const bool low = y + 0.5 > cy - 1;
          if (low && dir == dDown && std::abs(x + 0.5 - cx) < 5.5) continue;
          if (low && dir == dRight && x + 0.5 > cx - 1) continue;
          if (low && dir == dLeft && x + 0.5 < cx + 1) continue;
          const double light = std::clamp(-0.5 * nx - 0.7 * ny + 0.5, 0.0, 1.0);
          c.Put(x, y, Shade(rGrey, 2 + static_cast<int>(std::lround(light * 5))));
        }
      c.Fill(static_cast<int>(cx - 1), static_cast<int>(cy - 10), 2, 3, Shade(rRed, 4));
      break;
    case htBandana:
      c.Fill(static_cast<int>(cx - 7), static_cast<int>(cy - 3), 14, 2, Shade(r, 4));
      // The knot hangs at the left edge of the head, which is its back when the person faces
      // right.
      if (dir == dUp || dir == dRight)
        c.Fill(static_cast<int>(cx - 8), static_cast<int>(cy - 2), 2, 4, Shade(r, 3));
      break;
    case htFeather:
      c.Ellipse(cx, cy - 4, 10, 2.5, Shade(r, 3));
      c.LitEllipse(cx, cy - 6, 6, 3.5, r, 2, 5);
      c.Line(static_cast<int>(cx + 3), static_cast<int>(cy - 7), static_cast<int>(cx + 8),
             static_cast<int>(cy - 12), Shade(rGold, 6));
      c.Line(static_cast<int>(cx + 4), static_cast<int>(cy - 7), static_cast<int>(cx + 9),
             static_cast<int>(cy - 11), Shade(rGold, 4));
      break;
  }
}

// One person facing `dir` with walking pattern 0 to 2 (1 stands), into the 24 x 32 cell
// at (ox, oy) of the sheet.
void DrawPerson(TCanvas& sheet, int ox, int oy, const TLook& look, TDirection dir, int pattern) {
  TCanvas c(kCellWidth, kCellHeight);
  // -1, 0 or 1: one stride, standing, the other stride. Legs and arms take their offsets from it.
  const int step = pattern - 1;
  const int drop = look.Small ? 4 : 0;  // a child stands lower in the cell
  const bool side = dir == dRight || dir == dLeft;

  // Legs and shoes.
  const int legTop = 24;
  if (!side) {
    // In front and back views a step is shown by lifting one foot: its leg gets a pixel shorter
    // and the shoe moves up with it.
    const int leftLift = step > 0 ? 1 : 0, rightLift = step < 0 ? 1 : 0;
    c.Fill(8, legTop, 3, 5 - leftLift, Shade(look.Bottom, 3));
    c.Fill(13, legTop, 3, 5 - rightLift, Shade(look.Bottom, 2));
    c.Fill(7, 29 - leftLift, 4, 2, Shade(look.Shoes, 2));
    c.Fill(13, 29 - rightLift, 4, 2, Shade(look.Shoes, 1));
  } else {
    // In side views the legs swing apart by equal amounts. Pattern 0 puts them at columns 9 and
    // 13, pattern 1 both at 11. The far leg is painted first and darker.
    const int front = 11 + step * 2, back = 11 - step * 2;
    c.Fill(back, legTop, 3, 5, Shade(look.Bottom, 2));
    c.Fill(back - 1, 29, 4, 2, Shade(look.Shoes, 1));
    c.Fill(front, legTop, 3, 5, Shade(look.Bottom, 3));
    c.Fill(front, 29, 4, 2, Shade(look.Shoes, 2));
  }

  // Cape behind the body.
  if (look.Cape && dir != dUp) {
    // The cape hangs at the back: column 6 when facing right, 13 when facing left.
    if (side)
      c.Fill(dir == dRight ? 6 : 13, 15 + drop / 2, 5, 11, Shade(look.CapeRamp, 2));
    else {
      c.Fill(5, 16, 2, 9, Shade(look.CapeRamp, 2));
      c.Fill(17, 16, 2, 9, Shade(look.CapeRamp, 2));
    }
  }

  // Body.
  const int bodyTop = 16 + drop / 2;
  if (side) {
    Garment(c, 8, bodyTop, 8, 25 - bodyTop, look.Top);
    if (look.Dress) c.Fill(7, 22, 10, 6, Shade(look.Top, 3));
  } else {
    Garment(c, 7, bodyTop, 10, 25 - bodyTop, look.Top);
    if (look.Dress) {
      // The skirt is 12 pixels wide for three rows and 14 for the next three. The comparison
      // counts as 1 in the last row and darkens the hem.
      for (int j = 0; j < 6; ++j)
        c.Fill(6 - j / 3, 22 + j, 12 + 2 * (j / 3), 1, Shade(look.Top, 4 - (j == 5)));
    } else {
      c.Fill(7, 22, 10, 1, Shade(rWood, 2));
    }
  }
  // Painted after the garment so that it covers the back, but before the arms, which stay visible.
  if (look.Cape && dir == dUp) c.Fill(6, bodyTop - 1, 12, 12, Shade(look.CapeRamp, 3));

  // Arms.
  if (side) {
    // Just the near arm shows in a side view, and it swings with the stride.
    const int ax = 11 + step * 2;
    c.Fill(ax, bodyTop + 1, 3, 6, Shade(look.Top, 3));
    c.Fill(ax, bodyTop + 7, 3, 2, Shade(look.Skin, 4));
  } else {
    // In front and back views the arms move in opposite directions, one pixel up and one down.
    const int swing = step;
    c.Fill(5, bodyTop + 1 + swing, 2, 6, Shade(look.Top, 5));
    c.Fill(17, bodyTop + 1 - swing, 2, 6, Shade(look.Top, 3));
    c.Fill(5, bodyTop + 7 + swing, 2, 2, Shade(look.Skin, 5));
    c.Fill(17, bodyTop + 7 - swing, 2, 2, Shade(look.Skin, 3));
  }

  // Head, hair, hat, face.
  const double cx = side ? (dir == dRight ? 12.5 : 11.5) : 12, cy = 9.5 + drop;
  c.LitEllipse(cx, cy, 7, 6.5, look.Skin, 2, 6);
  Hair(c, look, dir, cx, cy);
  Hat(c, look, dir, cx, cy);
  // Eyes go on after hair and hat so that neither can cover them. The chain below has no case for
  // dUp, as no face shows from behind.
  const int eyeY = static_cast<int>(cy) + 1;
  if (dir == dDown) {
    c.Fill(static_cast<int>(cx) - 3, eyeY, 1, 2, inkOutline);
    c.Fill(static_cast<int>(cx) + 2, eyeY, 1, 2, inkOutline);
    c.Put(static_cast<int>(cx) - 4, eyeY + 2, Shade(rPink, 5));
    c.Put(static_cast<int>(cx) + 3, eyeY + 2, Shade(rPink, 5));
  } else if (dir == dRight) {
    c.Fill(static_cast<int>(cx) + 3, eyeY, 1, 2, inkOutline);
  } else if (dir == dLeft) {
    c.Fill(static_cast<int>(cx) - 4, eyeY, 1, 2, inkOutline);
  }
  if (look.Beard && dir != dUp) {
    const double bx = dir == dRight ? cx + 2 : dir == dLeft ? cx - 2 : cx;
    c.LitEllipse(bx, cy + 5, side ? 4 : 5, 3.5, rGrey, 4, 7);
  }

  // Outlining the scratch cell keeps the line inside this cell, away from its neighbours on the
  // sheet.
  c.Outline(0, 0, kCellWidth, kCellHeight);
  sheet.Blit(c, 0, 0, kCellWidth, kCellHeight, ox, oy);
}

// ---- objects ----

void DrawChest(TCanvas& c, TDirection dir, int pattern) {
  // The direction stands for how far the lid is open: down closed, left a quarter, right half, up
  // fully. Turning the object through these directions plays the opening.
  const double open = dir == dUp ? 1.0 : dir == dRight ? 0.5 : dir == dLeft ? 0.25 : 0.0;
  c.LitBox(4, 18, 16, 11, rWood, 4);
  c.Fill(4, 22, 16, 2, Shade(rGold, 4));
  c.Fill(11, 21, 3, 4, Shade(rGold, 6));
  // The lid rises and gets flatter as it opens: top row 12, 11, 10, 8 and height 7, 7, 6, 4 for
  // the four stages.
  const int lidTop = 12 - static_cast<int>(open * 4);
  c.LitBox(4, lidTop, 16, 7 - static_cast<int>(open * 3), rWood, 5);
  c.Fill(4, lidTop + 2, 16, 1, Shade(rGold, 4));
  if (open > 0.4) {
    c.Fill(5, 17, 14, 2, inkBlack);
    // A glint in the open chest that blinks, as the middle pattern leaves it out.
    if (open > 0.9 && pattern != 1) c.Put(12, 15, inkWhite);
  }
}

void DrawDoor(TCanvas& c, TDirection dir) {
  // As with the chest, the direction is the opening stage. The leaf narrows from 16 to 11, 6 and 1
  // pixels and uncovers the dark doorway painted before it.
  const int open = dir == dUp ? 3 : dir == dRight ? 2 : dir == dLeft ? 1 : 0;
  c.Fill(3, 4, 18, 27, Shade(rWood, 1));
  const int width = 16 - open * 5;
  if (width > 0) {
    c.LitBox(4, 5, width, 26, rWood, 4);
    for (int i = 8; i < 4 + width; i += 4) c.Fill(i, 6, 1, 24, Shade(rWood, 3));
    // The handle is left out once the leaf is too narrow, at widths 6 and 1.
    if (width > 8) c.Fill(4 + width - 4, 17, 2, 2, Shade(rGold, 6));
  }
}

void DrawCrystal(TCanvas& c, int pattern) {
  // The crystal moves a pixel down and up while its shadow stays put, so it seems to hover.
  const double lift = pattern == 1 ? 0 : pattern == 0 ? 1 : -1;
  c.Ellipse(12, 29, 6, 2, Shade(rPurple, 1));
  c.Triangle(12, 4 + lift, 5, 14 + lift, 19, 14 + lift, Shade(rTeal, 6));
  c.Triangle(5, 14 + lift, 19, 14 + lift, 12, 25 + lift, Shade(rTeal, 4));
  c.Triangle(12, 4 + lift, 12, 25 + lift, 19, 14 + lift, Shade(rTeal, 3));
  c.Put(9, 10 + static_cast<int>(lift), inkWhite);
}

void DrawSparkle(TCanvas& c, int pattern, TDirection dir) {
  // Arm length 2 to 4. Adding the direction starts each row of the sheet at another phase; an arm
  // of size * 2 + 1 pixels has its middle exactly at (12, 20).
  const int size = 2 + (pattern + dir) % 3;
  c.Fill(12 - size, 20, size * 2 + 1, 1, Shade(rGold, 7));
  c.Fill(12, 20 - size, 1, size * 2 + 1, Shade(rGold, 7));
  c.Put(12, 20, inkWhite);
}

void DrawCampfire(TCanvas& c, int pattern, TDirection dir) {
  c.Fill(5, 26, 14, 3, Shade(rWood, 2));
  c.Line(5, 29, 18, 25, Shade(rWood, 3));
  c.Line(5, 25, 18, 29, Shade(rWood, 3));
  // -1, 0 or 1. The outer and inner flames lean opposite ways.
  const double flicker = ((pattern + dir) % 3) - 1;
  c.Triangle(6, 26, 18, 26, 12 + flicker, 12, Shade(rOrange, 5));
  c.Triangle(8, 26, 16, 26, 12 - flicker, 16, Shade(rGold, 6));
  c.Triangle(10, 26, 14, 26, 12, 20, inkWhite);
}

void DrawStatue(TCanvas& c, TDirection dir) {
  c.LitBox(4, 24, 16, 7, rStone, 4);
  // Setting the ramps to rStone turns an ordinary standing person into the statue, so it has the
  // shape of the walking figures.
  TLook stone;
  stone.Skin = rStone;
  stone.Hair = rStone;
  stone.Top = rStone;
  stone.Bottom = rStone;
  stone.Shoes = rStone;
  stone.Cape = true;
  stone.CapeRamp = rStone;
  TCanvas figure(kCellWidth, kCellHeight);
  DrawPerson(figure, 0, 0, stone, dir, 1);
  // Takes rows 4 to 25 of the figure and moves them to the top of the cell, which leaves out the
  // shoes.
  c.Blit(figure, 0, 4, kCellWidth, 22, 0, 0);
}

void DrawPortal(TCanvas& c, int pattern, TDirection dir) {
  // pattern + dir * 3 counts 0 to 11 over the object's cells, at about 30 degrees a step. The
  // three spots are about 120 degrees apart (2.094 radians).
  const double turn = (pattern + dir * 3) * 0.52;
  c.Ellipse(12, 22, 10, 5, Shade(rPurple, 2));
  for (int k = 0; k < 3; ++k) {
    const double a = turn + k * 2.094;
    c.Ellipse(12 + std::cos(a) * 6, 22 + std::sin(a) * 3, 2.5, 1.5, Shade(rPurple, 6));
  }
  c.Ellipse(12, 22, 3, 1.5, Shade(rPink, 6));
}

void DrawSlime(TCanvas& c, int pattern, TDirection dir) {
  // In the outer patterns the body gets 1.5 wider and 1.5 flatter in radius: 10.5 x 5.5 instead of
  // 9 x 7.
  const double squash = pattern == 1 ? 0 : 1.5;
  c.LitEllipse(12, 23 + squash / 2, 9 + squash, 7 - squash, rTeal, 2, 6);
  // From behind no eyes show.
  if (dir == dUp) return;
  const int shift = dir == dRight ? 3 : dir == dLeft ? -3 : 0;
  c.Fill(9 + shift, 21, 2, 3, inkOutline);
  c.Fill(14 + shift, 21, 2, 3, inkOutline);
  c.Put(9 + shift, 21, inkWhite);
  c.Put(14 + shift, 21, inkWhite);
}

void DrawObject(TCanvas& sheet, int ox, int oy, TObjectCharacter object, TDirection dir,
                int pattern) {
  TCanvas c(kCellWidth, kCellHeight);
  switch (object) {
    case ocChest:
      DrawChest(c, dir, pattern);
      break;
    case ocDoor:
      DrawDoor(c, dir);
      break;
    case ocCrystal:
      DrawCrystal(c, pattern);
      break;
    case ocSparkle:
      DrawSparkle(c, pattern, dir);
      break;
    case ocCampfire:
      DrawCampfire(c, pattern, dir);
      break;
    case ocStatue:
      DrawStatue(c, dir);
      break;
    case ocPortal:
      DrawPortal(c, pattern, dir);
      break;
    case ocSlime:
      DrawSlime(c, pattern, dir);
      break;
  }
  // A sparkle is thin rays of light, which a dark outline would drown.
  if (object != ocSparkle) c.Outline(0, 0, kCellWidth, kCellHeight);
  sheet.Blit(c, 0, 0, kCellWidth, kCellHeight, ox, oy);
}

// ---- vehicles ----

void DrawVehicle(TCanvas& sheet, int ox, int oy, TVehicleCharacter vehicle, TDirection dir,
                 int pattern) {
  TCanvas c(kCellWidth, kCellHeight);
  const bool side = dir == dRight || dir == dLeft;
  // The vehicle sits one pixel lower in the outer patterns, so it rocks when animated.
  const int bob = pattern == 1 ? 0 : 1;
  switch (vehicle) {
    case vhBoat:
      if (side) {
        // A hull seen from the side: wide at the rail, narrow at the keel.
        c.Triangle(1, 19 + bob, 23, 19 + bob, 19, 27 + bob, Shade(rWood, 3));
        c.Triangle(1, 19 + bob, 19, 27 + bob, 5, 27 + bob, Shade(rWood, 3));
        c.Fill(1, 19 + bob, 23, 2, Shade(rWood, 5));
        c.Fill(10, 14 + bob, 2, 5, Shade(rWood, 2));
      } else {
        c.LitEllipse(12, 22 + bob, 7, 9, rWood, 2, 5);
        c.Ellipse(12, 22 + bob, 4.5, 6.5, Shade(rWood, 1));
        c.Fill(8, 21 + bob, 9, 2, Shade(rWood, 4));
      }
      break;
    case vhShip:
      // The mast comes first so that hull and sails cover it.
      c.Fill(11, 2 + bob, 2, 20, Shade(rWood, 2));
      if (side) {
        c.Triangle(0, 20 + bob, 24, 20 + bob, 19, 29 + bob, Shade(rWood, 3));
        c.Fill(2, 19 + bob, 20, 3, Shade(rWood, 5));
        // The sail's free corner points the way the ship travels.
        c.Triangle(13, 3 + bob, 13, 17 + bob, dir == dRight ? 22 : 4, 15 + bob, Shade(rGrey, 7));
      } else {
        c.LitEllipse(12, 23 + bob, 8, 8, rWood, 2, 5);
        c.LitBox(4, 6 + bob, 16, 11, rGrey, 6);
        c.Fill(4, 10 + bob, 16, 1, Shade(rRed, 4));
      }
      break;
    case vhAirship:
      c.LitEllipse(12, 9 + bob, 11, 8, rRed, 2, 6);
      c.Fill(2, 9 + bob, 20, 1, Shade(rGold, 5));
      c.Line(7, 16 + bob, 9, 21 + bob, Shade(rWood, 1));
      c.Line(17, 16 + bob, 15, 21 + bob, Shade(rWood, 1));
      c.LitBox(8, 21 + bob, 8, 6, rWood, 4);
      if (side) c.Fill(dir == dRight ? 5 : 17, 21 + bob, 2, 6, Shade(rGrey, 5));  // propeller
      break;
  }
  c.Outline(0, 0, kCellWidth, kCellHeight);
  sheet.Blit(c, 0, 0, kCellWidth, kCellHeight, ox, oy);
}

// Fields not set here keep the TLook defaults. Numbers outside the named characters get the
// sailor's look.
TLook HeroLook(int hero) {
  TLook l;
  switch (hero) {
    case hcAlden:
      l.Hair = rOrange;
      l.HairStyle = hrSpiky;
      l.Top = rBlue;
      l.Cape = true;
      l.CapeRamp = rRed;
      break;
    case hcMira:
      l.Hair = rPurple;
      l.HairStyle = hrLong;
      l.Top = rPurple;
      l.Dress = true;
      l.Hat = htWizard;
      l.HatRamp = rNavy;
      break;
    case hcTobin:
      l.Hair = rWood;
      l.Top = rForest;
      l.Bottom = rWood;
      l.Hat = htHood;
      l.HatRamp = rForest;
      break;
    case hcYuki:
      l.Hair = rNavy;
      l.HairStyle = hrBun;
      l.Top = rGrey;
      l.Dress = true;
      l.Bottom = rRed;
      break;
    case hcGuard:
      l.Top = rRed;
      l.Bottom = rGrey;
      l.Hat = htHelmet;
      break;
    case hcKnight:
      l.Top = rGrey;
      l.Bottom = rGrey;
      l.Hat = htHelmet;
      l.Cape = true;
      l.CapeRamp = rBlue;
      break;
    case hcSage:
      l.Hair = rGrey;
      l.Beard = true;
      l.Top = rTeal;
      l.Dress = true;
      l.Hat = htHood;
      l.HatRamp = rTeal;
      break;
    case hcSailor:
    default:
      l.Hair = rGold;
      l.Top = rNavy;
      l.Bottom = rGrey;
      l.Hat = htBandana;
      l.HatRamp = rRed;
      break;
  }
  return l;
}

// Works like HeroLook for the villagers; unknown numbers get the bard's look.
TLook VillagerLook(int villager) {
  TLook l;
  switch (villager) {
    case vcElder:
      l.Hair = rGrey;
      l.HairStyle = hrBald;
      l.Beard = true;
      l.Top = rPurple;
      l.Dress = true;
      break;
    case vcWoman:
      l.Hair = rGold;
      l.HairStyle = hrLong;
      l.Top = rPink;
      l.Dress = true;
      break;
    case vcChild:
      l.Hair = rOrange;
      l.Top = rGold;
      l.Bottom = rBlue;
      l.Small = true;
      break;
    case vcMerchant:
      l.Hair = rWood;
      l.Top = rOrange;
      l.Bottom = rWood;
      l.Hat = htCap;
      l.HatRamp = rGrass;
      break;
    case vcInnkeeper:
      l.Hair = rWood;
      l.Top = rSand;
      l.Bottom = rWood;
      l.Hat = htBandana;
      l.HatRamp = rBlue;
      break;
    case vcFarmer:
      l.Hair = rGold;
      l.Top = rForest;
      l.Bottom = rBlue;
      l.Hat = htCap;
      l.HatRamp = rSand;
      break;
    case vcGrandma:
      l.Hair = rGrey;
      l.HairStyle = hrBun;
      l.Top = rTeal;
      l.Dress = true;
      break;
    case vcBard:
    default:
      l.Hair = rRed;
      l.Top = rRed;
      l.Bottom = rNavy;
      l.Hat = htFeather;
      l.HatRamp = rForest;
      l.Cape = true;
      l.CapeRamp = rGold;
      break;
  }
  return l;
}

// The look behind face cell `face` (TFace order).
TLook FaceLook(int face) {
  // Faces 0 to 3 are heroes 0 to 3, 4 to 11 the eight villagers, 12 to 15 heroes 4 to 7. Face 13
  // becomes 4 + 13 - 12 = 5, the knight. Reordering one of the enums breaks this mapping.
  if (face < fcElder) return HeroLook(face);
  if (face < fcGuard) return VillagerLook(face - fcElder);
  return HeroLook(hcGuard + face - fcGuard);
}

}  // namespace

void DrawHeroFigure(TCanvas& canvas, int32_t x, int32_t y, THeroCharacter hero, int direction,
                    int pattern) {
  // The mask wraps the direction into 0 to 3, so 4 counts as 0. The pattern is passed on unchecked
  // and must be 0 to 2.
  DrawPerson(canvas, x, y, HeroLook(hero), static_cast<TDirection>(direction & 3), pattern);
}

TCanvas FaceSheet() {
  constexpr int kFacesPerRow = 4;
  constexpr int kFaces = 16;
  TCanvas sheet(kFacesPerRow * kFaceSize, kFacesPerRow * kFaceSize);
  for (int face = 0; face < kFaces; ++face) {
    // The person facing the viewer, twice the size, from the hat down to the chest.
    TCanvas figure(kCellWidth, kCellHeight);
    TLook look = FaceLook(face);
    // A small person's head sits lower in the cell; clearing the flag lines all portraits up at
    // the same height.
    look.Small = false;
    DrawPerson(figure, 0, 0, look, dDown, 1);
    const int fx = (face % kFacesPerRow) * kFaceSize, fy = (face / kFacesPerRow) * kFaceSize;
    for (int y = 0; y < kFaceSize; ++y)
      for (int x = 0; x < kFaceSize; ++x) {
        // Each figure pixel becomes a 2 x 2 block. 48 rows thus show figure rows 0 to 23, which
        // ends just above the legs.
        const uint8_t ink = figure.Get(x / 2, y / 2);
        if (ink != inkClear) sheet.Put(fx + x, fy + y, ink);
      }
  }
  return sheet;
}

TCanvas CharacterSheet(const std::string& name) {
  TCanvas sheet(kSheetWidth, kSheetHeight);
  for (int character = 0; character < 8; ++character)
    for (int dir = 0; dir < 4; ++dir)
      for (int pattern = 0; pattern < 3; ++pattern) {
        // Four characters to a row, each 72 x 128. Character 5 with pattern 2 and direction 3
        // lands at x = 72 + 48 = 120, y = 128 + 96 = 224.
        const int x = (character % 4) * 72 + pattern * kCellWidth;
        const int y = (character / 4) * 128 + dir * kCellHeight;
        const TDirection d = static_cast<TDirection>(dir);
        // The name is tested for each cell, so an unknown one raises at the first. The vehicle
        // sheet has three characters; its other five places stay empty, and the last test keeps
        // them from raising.
        if (name == art::kHeroes)
          DrawPerson(sheet, x, y, HeroLook(character), d, pattern);
        else if (name == art::kVillagers)
          DrawPerson(sheet, x, y, VillagerLook(character), d, pattern);
        else if (name == art::kObjects)
          DrawObject(sheet, x, y, static_cast<TObjectCharacter>(character), d, pattern);
        else if (name == art::kVehicles && character <= vhAirship)
          DrawVehicle(sheet, x, y, static_cast<TVehicleCharacter>(character), d, pattern);
        else if (name != art::kVehicles)
          throw Exception("gamekit: no character sheet named " + name);
      }
  return sheet;
}

}  // namespace tessel::gamekit
