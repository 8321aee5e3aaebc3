// Battle pictures: monsters, the cells of battle animations, the heroes' battle sprites and
// the weapon sprites.

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "platform/exception.h"
#include "tools/gamekit/art.h"

namespace tessel::gamekit {

namespace {

// Builds the battle pictures in memory by painting shapes onto a TCanvas, where a later shape
// covers an earlier one, so the order of the drawing calls is the layering. The sheet functions
// loop over rows and frames and pass the corner of a cell to a cell painter. PoseCell and
// WeaponCell work on a scratch canvas of one cell and copy it over when it is finished, while the
// burst, shard and heal painters draw straight onto the sheet. The heroes come from
// DrawHeroFigure, so their battle sprites match their walking figures.
constexpr int kSmallCell = 96;
constexpr int kLargeCell = 128;
constexpr int kCellsPerRow = 5;
constexpr int kPoseCell = 48;
constexpr int kWeaponCell = 64;

// Both pupils shift the same way, right and slightly down, so the eyes look in one direction. With
// x 32, gap 9 and size 3.5 the whites sit at 23 and 41 and the pupils at 24.05 and 42.05.
void Eyes(TCanvas& c, double x, double y, double gap, double size, uint8_t white) {
  for (double side : {-1.0, 1.0}) {
    c.Ellipse(x + side * gap, y, size, size * 1.2, white);
    c.Ellipse(x + side * gap + size * 0.3, y + size * 0.2, size * 0.5, size * 0.7, inkOutline);
  }
}

TCanvas Slime() {
  TCanvas c(64, 48);
  c.LitEllipse(32, 30, 26, 17, rTeal, 1, 7);
  c.LitEllipse(22, 22, 5, 3, rTeal, 6, 7);
  Eyes(c, 32, 28, 9, 3.5, inkWhite);
  c.Fill(28, 37, 8, 1, inkOutline);
  // The outline is drawn last, when the whole silhouette is in place.
  c.Outline(0, 0, 64, 48);
  return c;
}

TCanvas Bat() {
  TCanvas c(80, 56);
  // `side` mirrors the wing about column 40, which puts the wing tips at columns 2 and 78. The
  // body is painted afterwards and hides the wing roots.
  for (double side : {-1.0, 1.0}) {
    c.Triangle(40, 22, 40 + side * 38, 8, 40 + side * 30, 40, Shade(rPurple, 2));
    c.Triangle(40 + side * 10, 26, 40 + side * 30, 40, 40 + side * 20, 44, Shade(rPurple, 1));
    c.Triangle(40, 22, 40 + side * 38, 8, 40 + side * 24, 20, Shade(rPurple, 3));
  }
  c.LitEllipse(40, 28, 12, 12, rPurple, 1, 5);
  c.Triangle(31, 20, 35, 8, 38, 18, Shade(rPurple, 3));
  c.Triangle(49, 20, 45, 8, 42, 18, Shade(rPurple, 3));
  Eyes(c, 40, 26, 5, 2.5, Shade(rGold, 7));
  c.Triangle(36, 33, 38, 33, 37, 37, inkWhite);
  c.Triangle(42, 33, 44, 33, 43, 37, inkWhite);
  c.Outline(0, 0, 80, 56);
  return c;
}

TCanvas Wolf() {
  TCanvas c(96, 72);
  c.Triangle(82, 30, 94, 16, 90, 36, Shade(rGrey, 3));  // tail
  // The legs come before the body so that the belly covers their upper ends.
  for (int leg : {28, 38, 64, 74}) c.LitBox(leg, 44, 7, 24, rGrey, 3);
  c.LitEllipse(54, 38, 32, 16, rGrey, 2, 6);
  c.LitEllipse(24, 28, 16, 13, rGrey, 2, 6);
  c.LitEllipse(10, 34, 10, 7, rGrey, 3, 6);  // muzzle
  c.Triangle(16, 18, 20, 2, 27, 17, Shade(rGrey, 4));
  c.Triangle(27, 17, 33, 3, 35, 19, Shade(rGrey, 3));
  c.Ellipse(20, 26, 2.5, 2, Shade(rGold, 7));
  c.Put(20, 26, inkOutline);
  c.Ellipse(2.5, 32, 2, 2, inkOutline);
  c.Triangle(5, 38, 8, 38, 6, 42, inkWhite);
  c.Outline(0, 0, 96, 72);
  return c;
}

TCanvas Mushroom() {
  TCanvas c(64, 64);
  c.LitBox(24, 34, 16, 24, rSand, 5);
  // The stem starts at row 34, under the cap, whose lower edge reaches row 46 and hides the joint.
  c.LitEllipse(32, 28, 28, 18, rRed, 1, 6);
  // Spots as x, y and radius. The first entry names std::tuple because the loop takes its element
  // type from it; the bare braces that follow convert to that type.
  for (auto [x, y, r] :
       {std::tuple{20.0, 22.0, 4.0}, {36.0, 16.0, 5.0}, {46.0, 28.0, 3.5}, {28.0, 34.0, 3.0}})
    c.Ellipse(x, y, r, r * 0.8, Shade(rGrey, 7));
  Eyes(c, 32, 46, 4, 2, inkWhite);
  c.Fill(22, 58, 20, 3, Shade(rSand, 3));
  c.Outline(0, 0, 64, 64);
  return c;
}

TCanvas Golem() {
  TCanvas c(128, 128);
  // Arms and legs are mirrored about column 64. The left arm covers columns 16 to 35 and the
  // torso, painted later, starts at 34, so the parts overlap without a gap.
  for (int side : {-1, 1}) {
    c.LitBox(64 + side * 38 - 10, 42, 20, 46, rStone, 3);    // arms
    c.LitEllipse(64 + side * 38, 96, 13, 12, rStone, 1, 5);  // fists
    c.LitBox(64 + side * 16 - 10, 92, 20, 32, rStone, 3);    // legs
  }
  c.LitBox(34, 36, 60, 60, rStone, 4);
  c.LitBox(44, 8, 40, 32, rStone, 5);
  c.Fill(50, 20, 10, 6, inkOutline);
  c.Fill(68, 20, 10, 6, inkOutline);
  c.Fill(52, 21, 6, 4, Shade(rTeal, 7));
  c.Fill(70, 21, 6, 4, Shade(rTeal, 7));
  // The cracks start at row 50 or 60 in turn and all end at row 80.
  for (int i = 0; i < 5; ++i)
    c.Line(40 + i * 12, 50 + (i % 2) * 10, 46 + i * 12, 80, Shade(rStone, 2));
  c.LitEllipse(64, 64, 8, 8, rTeal, 3, 7);
  c.LitEllipse(44, 56, 4, 3, rGrass, 3, 5);
  c.Outline(0, 0, 128, 128);
  return c;
}

// Five frames of a cut sweeping across the cell, then five of three claw marks.
void StrikeCells(TCanvas& c) {
  for (int f = 0; f < kCellsPerRow; ++f) {
    const int ox = f * kSmallCell;
    // Share of the arc drawn in this frame, 0.2 to 1.0. Each frame repeats the arc from its start,
    // so the first has 8 dabs and the last 40.
    const double reach = (f + 1) / 5.0;
    for (int k = 0; k < 40 * reach; ++k) {
      const double t = -0.9 + k * 0.045;
      const double x = ox + 48 + std::cos(t) * 34 - 10, y = 48 + std::sin(t) * 34;
      // The cut is widest at 0.6 of the part drawn so far and thins towards both ends: radius 1.4
      // at the start, 3.5 at the peak, about 2.1 at the tip.
      const double w = 3.5 * (1 - std::abs(k / (40.0 * reach) - 0.6));
      c.Ellipse(x, y, w + 1, w + 1, Shade(rBlue, 5));
      c.Ellipse(x, y, w, w, inkWhite);
    }
  }
}

void BurstCell(TCanvas& c, int ox, int oy, int size, int frame, TRamp ramp) {
  const double half = size / 2.0;
  // The ball grows by 0.18 of the half cell per frame; in a 96 pixel cell its radius goes from 9.6
  // to 44.16.
  const double r = half * (0.2 + frame * 0.18);
  c.LitEllipse(ox + half, oy + half, r, r, ramp, 3 + frame / 2, 7);
  for (int k = 0; k < 8; ++k) {
    // Eight sparks 45 degrees apart; the ring turns by 0.3 radians per frame and moves away from
    // the ball's edge.
    const double a = k * M_PI / 4 + frame * 0.3;
    const double d = r + 4 + frame * 3;
    c.Ellipse(ox + half + std::cos(a) * d, oy + half + std::sin(a) * d, 3, 3, Shade(ramp, 6));
  }
}

void ShardCell(TCanvas& c, int ox, int oy, int frame) {
  for (int k = 0; k < 3 + frame; ++k) {
    // The remainders scatter the shards without random numbers, so a shard keeps its column and
    // falls 12 pixels per frame. Shard 1 has its tip at (43, 27) in frame 0 and at (43, 39) in
    // frame 1. Each frame also adds one shard.
    const double x = ox + 20 + (k * 23) % 56, y = oy + 10 + frame * 12 + (k * 17) % 30;
    c.Triangle(x, y, x - 6, y + 18, x + 6, y + 18, Shade(rTeal, 5));
    c.Triangle(x, y, x, y + 18, x + 6, y + 18, Shade(rTeal, 7));
  }
}

void HealCell(TCanvas& c, int ox, int oy, int frame) {
  for (int k = 0; k < 6; ++k) {
    // Six crosses 12 columns apart rise 14 pixels per frame, staggered by up to 16 pixels.
    const double x = ox + 18 + k * 12, y = oy + 80 - frame * 14 - (k % 3) * 8;
    // The arm length runs through 2, 3 and 4 with the frame, and neighbouring crosses are out of
    // step, which makes them twinkle.
    const int s = 2 + (k + frame) % 3;
    c.Fill(static_cast<int>(x) - s, static_cast<int>(y), 2 * s + 1, 1, Shade(rGrass, 7));
    c.Fill(static_cast<int>(x), static_cast<int>(y) - s, 1, 2 * s + 1, Shade(rGrass, 7));
    c.Put(static_cast<int>(x), static_cast<int>(y), inkWhite);
  }
}

// One pose cell of a hero: the walking figure in the lower middle of a 48 x 48 cell, with
// what the pose adds.
void PoseCell(TCanvas& sheet, int ox, int oy, THeroCharacter hero, TBattlePoseRow pose, int frame) {
  TCanvas cell(kPoseCell, kPoseCell);
  TCanvas figure(24, 32);
  constexpr int kLeft = 3, kRight = 1, kDown = 2;
  // Stance for poses without a case below: facing left, standing, with the 24 x 32 figure at (12,
  // 14). The dead pose takes only direction and pattern from it.
  int dir = kLeft, pattern = 1, dx = 12, dy = 14;
  switch (pose) {
    case bpIdle:
      dy += frame == 1 ? 1 : 0;
      break;
    case bpRightHand:
    case bpLeftHand:
      pattern = frame % 3;
      // The hero lunges to the left, the way he faces: dx is 12, 10, then 8.
      dx -= frame * 2;
      break;
    case bpSkill:
      dir = kDown;
      break;
    case bpDamage:
      // A hit pushes the hero backwards, to the right.
      dx += 3 + frame;
      break;
    case bpBadStatus:
      dy += 2;
      break;
    case bpWalkLeft:
      pattern = frame;
      break;
    case bpWalkRight:
      dir = kRight;
      pattern = frame;
      break;
    case bpVictory:
      dir = kDown;
      pattern = frame == 1 ? 1 : 0;
      break;
    default:
      break;
  }
  DrawHeroFigure(figure, 0, 0, hero, dir, pattern);
  // Swapping x and y puts the head at the left, from column 8, and the body across rows 22 to 45.
  // Clear pixels are skipped.
  if (pose == bpDead) {
    // Lying down: the figure turned a quarter.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 24; ++x)
        if (const uint8_t ink = figure.Get(x, y); ink != inkClear)
          cell.Put(8 + y, 46 - 24 + x, ink);
  } else {
    cell.Blit(figure, 0, 0, 24, 32, dx, dy);
  }
  // Additions go on after the figure so that they lie over it. The hand uses the shifted dx and so
  // follows the lunge, at columns 10, 7 and 4.
  switch (pose) {
    case bpRightHand:
    case bpLeftHand:
      cell.Fill(dx - 2 - frame, dy + 19, 6, 3, Shade(rSkin, 5));
      break;
    case bpSkill:
      for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3 + frame * 0.5;
        cell.Ellipse(24 + std::cos(a) * 16, 30 + std::sin(a) * 10, 2, 2, Shade(rGold, 7));
      }
      break;
    case bpBadStatus:
      for (int k = 0; k < 3; ++k)
        cell.Ellipse(16 + k * 7, 10 - ((frame + k) % 3) * 2, 2, 2, Shade(rPurple, 6));
      break;
    case bpDefend:
      cell.LitBox(8, 24, 9, 13, rGrey, 4);
      cell.Fill(11, 28, 3, 5, Shade(rRed, 4));
      break;
    case bpVictory:
      cell.Fill(28, 12 - frame, 2, 8, Shade(rSkin, 5));
      break;
    case bpItem:
      cell.LitEllipse(10, 32, 3, 4, rPink, 3, 7);
      cell.Fill(9, 26, 3, 3, Shade(rWood, 4));
      break;
    default:
      break;
  }
  cell.Outline(0, 0, kPoseCell, kPoseCell);
  sheet.Blit(cell, 0, 0, kPoseCell, kPoseCell, ox, oy);
}

// A weapon swung through three angles about its grip at the cell's centre.
void WeaponCell(TCanvas& sheet, int ox, int oy, TWeaponRow weapon, int frame) {
  TCanvas c(kWeaponCell, kWeaponCell);
  // The angles are -2.2, -1.3 and -0.4 radians. As y grows downwards, the weapon swings from upper
  // left over the top to the right.
  const double angle = -2.2 + frame * 0.9;
  const double ux = std::cos(angle), uy = std::sin(angle);
  const double gx = 32, gy = 36;
  // Paints a stroke along the weapon's axis from closely spaced dabs. Distances count from the
  // grip, negative ones lie behind it, and `width` is the radius of a dab.
  auto along = [&](double from, double to, double width, uint8_t ink) {
    for (double t = from; t <= to; t += 0.5) c.Ellipse(gx + ux * t, gy + uy * t, width, width, ink);
  };
  switch (weapon) {
    case wrSword:
      along(2, 26, 1.6, Shade(rGrey, 6));
      along(2, 24, 0.6, inkWhite);
      along(-2, 2, 3.5, Shade(rGold, 5));
      along(-8, -2, 1.5, Shade(rWood, 3));
      break;
    case wrStaff:
      along(-14, 20, 1.4, Shade(rWood, 4));
      c.LitEllipse(gx + ux * 23, gy + uy * 23, 5, 5, rPurple, 3, 7);
      break;
    case wrBow:
      // The bow is part of an ellipse, 8 pixels deep along the aim and 20 to either side.
      for (double t = -1.2; t <= 1.2; t += 0.05) {
        const double bx = gx + std::cos(angle + M_PI / 2) * 0 + std::cos(angle) * 8 * std::cos(t) +
                          std::cos(angle + M_PI / 2) * 20 * std::sin(t);
        const double by =
            gy + std::sin(angle) * 8 * std::cos(t) + std::sin(angle + M_PI / 2) * 20 * std::sin(t);
        c.Ellipse(bx, by, 1.5, 1.5, Shade(rWood, 4));
      }
      // The string joins the arc's two ends, t = 1.2 and t = -1.2. Sine and cosine of the quarter
      // turn are written out here as cos(angle) and -sin(angle).
      c.Line(static_cast<int>(gx + std::cos(angle) * 8 * std::cos(1.2) -
                              std::sin(angle) * 20 * std::sin(1.2)),
             static_cast<int>(gy + std::sin(angle) * 8 * std::cos(1.2) +
                              std::cos(angle) * 20 * std::sin(1.2)),
             static_cast<int>(gx + std::cos(angle) * 8 * std::cos(1.2) +
                              std::sin(angle) * 20 * std::sin(1.2)),
             static_cast<int>(gy + std::sin(angle) * 8 * std::cos(1.2) -
                              std::cos(angle) * 20 * std::sin(1.2)),
             Shade(rGrey, 7));
      break;
    case wrArrow: {
      // The missile flies level: it does not turn with the frame.
      for (int x = 10; x < 54; ++x) c.Put(x, 32, Shade(rWood, 4));
      c.Triangle(54, 28, 54, 36, 60, 32, Shade(rGrey, 6));
      c.Triangle(8, 28, 14, 32, 8, 36, Shade(rRed, 5));
      break;
    }
    case wrSpear:
      along(-16, 22, 1.2, Shade(rWood, 3));
      along(22, 30, 2.2, Shade(rGrey, 6));
      break;
    case kWeaponRows:
      break;
  }
  c.Outline(0, 0, kWeaponCell, kWeaponCell);
  sheet.Blit(c, 0, 0, kWeaponCell, kWeaponCell, ox, oy);
}

}  // namespace

// The names follow the order of TMonsterArt. The index is not checked, so `monster` must be below
// kMonsterArts.
const char* MonsterArtName(TMonsterArt monster) {
  static const char* const names[kMonsterArts] = {"Slime", "Bat", "Wolf", "Mushroom", "Golem"};
  return names[monster];
}

TCanvas MonsterPicture(TMonsterArt monster) {
  switch (monster) {
    case maSlime:
      return Slime();
    case maBat:
      return Bat();
    case maWolf:
      return Wolf();
    case maMushroom:
      return Mushroom();
    case maGolem:
    default:
      return Golem();
  }
}

// Sheets are five cells wide, with one row for strikes and nova and three for spells. An unknown
// name raises an Exception.
TCanvas BattleAnimationSheet(const std::string& name) {
  if (name == art::kStrike) {
    TCanvas c(kCellsPerRow * kSmallCell, kSmallCell);
    StrikeCells(c);
    return c;
  }
  if (name == art::kSpells) {
    TCanvas c(kCellsPerRow * kSmallCell, 3 * kSmallCell);
    for (int f = 0; f < kCellsPerRow; ++f) {
      BurstCell(c, f * kSmallCell, 0, kSmallCell, f, rOrange);
      ShardCell(c, f * kSmallCell, kSmallCell, f);
      HealCell(c, f * kSmallCell, 2 * kSmallCell, f);
    }
    return c;
  }
  if (name == art::kNova) {
    TCanvas c(kCellsPerRow * kLargeCell, kLargeCell);
    for (int f = 0; f < kCellsPerRow; ++f) {
      // The radius grows from 12 to 60; with the rim of 4 the last frame just fills the 128 pixel
      // cell.
      const double r = 12 + f * 12;
      c.Ellipse(f * kLargeCell + 64, 64, r + 4, r + 4, Shade(rPurple, 4));
      c.Ellipse(f * kLargeCell + 64, 64, r, r, Shade(rPink, 6));
      // The last frame paints the core with inkClear, which opens the ball into a ring.
      c.Ellipse(f * kLargeCell + 64, 64, r * 0.6, r * 0.6, f < 4 ? inkWhite : inkClear);
    }
    return c;
  }
  throw Exception("gamekit: no battle animation sheet named " + name);
}

// Characters other than the four heroes share one name.
const char* BattleSheetName(THeroCharacter hero) {
  switch (hero) {
    case hcAlden:
      return "Alden";
    case hcMira:
      return "Mira";
    case hcTobin:
      return "Tobin";
    case hcYuki:
      return "Yuki";
    default:
      return "Extra";
  }
}

// Twelve pose rows of three frames make 144 x 576 pixels; the row number is the TBattlePoseRow
// value.
TCanvas BattleCharacterSheet(THeroCharacter hero) {
  TCanvas sheet(3 * kPoseCell, kBattlePoseRows * kPoseCell);
  for (int row = 0; row < kBattlePoseRows; ++row)
    for (int frame = 0; frame < 3; ++frame)
      PoseCell(sheet, frame * kPoseCell, row * kPoseCell, hero, static_cast<TBattlePoseRow>(row),
               frame);
  return sheet;
}

// Five weapon rows of three frames make 192 x 320 pixels, in TWeaponRow order.
TCanvas WeaponSheet() {
  TCanvas sheet(3 * kWeaponCell, kWeaponRows * kWeaponCell);
  for (int row = 0; row < kWeaponRows; ++row)
    for (int frame = 0; frame < 3; ++frame)
      WeaponCell(sheet, frame * kWeaponCell, row * kWeaponCell, static_cast<TWeaponRow>(row),
                 frame);
  return sheet;
}

}  // namespace tessel::gamekit
