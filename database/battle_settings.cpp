/*
 * Holds the field tables of the battle options and works out where battlers stand on screen. Each
 * position method clamps party size and member index to a table cell, takes three layout values
 * from the terrain or the backdrop mode, and combines them with a fraction from a formation table.
 * The formation then decides which side of the 320-pixel screen the offset counts from. The
 * position methods are static and use no battle record, but with a terrain id of 1 or above they
 * read DbGround, which must then be set.
 */
#include "database/battle_settings.h"

#include <algorithm>
#include <cmath>

#include "database/database.h"
#include "database/messages.h"
#include "database/terrain.h"
#include "platform/rounding.h"

namespace tessel {

const TFieldTable<TKivBattleCMDItem>& TKivBattleCMDItem::Table() {
  using T = TKivBattleCMDItem;
  static const TFieldTable<T> table{
      FString(1, "Name", &T::Name, false),
      FInt(2, "CommandType", &T::CommandType, 0),
  };
  return table;
}

TKivBattleCMD::TKivBattleCMD() : TTypedCatalog(SBattleCommandMissing) {}

const TFieldTable<TKivCBADataItem>& TKivCBADataItem::Table() {
  using T = TKivCBADataItem;
  static const TFieldTable<T> table{
      FInt(2, "Kept2", &T::Kept2, 0),
      FInt(3, "ShowAnimation", &T::ShowAnimation, 0),
      FInt(4, "WeaponIndex", &T::WeaponIndex, 0),
      FInt(5, "MotionKind", &T::MotionKind, 0),
      FInt(6, "ShowAfterimages", &T::ShowAfterimages, 0),
      FInt(7, "StrikeCount", &T::StrikeCount, 0),
      FByte(8, "Ranged", &T::Ranged, 0),
      FInt(9, "MissileIndex", &T::MissileIndex, 0),
      FInt(12, "MissileSpeed", &T::MissileSpeed, 0),
      FInt(13, "AnimationId", &T::AnimationId, 1),
      FInt(14, "Pose", &T::Pose, 3),
  };
  return table;
}

TKivCBAData::TKivCBAData() : TTypedCatalog(SAnimationMissing) {}

const TFieldTable<TKivBattle>& TKivBattle::Table() {
  using T = TKivBattle;
  static const TFieldTable<T> table{
      FInt(2, "AutoPlacement", &T::AutoPlacement, 0),
      // An older id of DefeatContinues: both are written, the later one read wins.
      FInt(4, "DefeatContinues", &T::DefeatContinues, 0),
      FInt(6, "Kept6", &T::Kept6, 0),
      FInt(7, "BattleLayout", &T::BattleLayout, 0),
      FByte(9, "Kept9", &T::Kept9, 1),
      FNested(10, "Commands", &T::Commands),
      FInt(15, "DefeatContinues", &T::DefeatContinues, 0),
      FInt(16, "DefeatCommonEvent", &T::DefeatCommonEvent, 1),
      FInt(20, "SmallWindows", &T::SmallWindows, 0),
      FByte(24, "TranslucentWindows", &T::TranslucentWindows, 0),
      FByte(25, "DefeatTeleport", &T::DefeatTeleport, 0),
      FInt(26, "DefeatMap", &T::DefeatMap, 1),
      FInt(27, "DefeatX", &T::DefeatX, 0),
      FInt(28, "DefeatY", &T::DefeatY, 0),
      FInt(29, "DefeatDirection", &T::DefeatDirection, 0),
  };
  return table;
}

void TKivBattle::Clear() {
  TRecord::Clear();
  // Comes after the base Clear because Commands is in the field table and would lose the default
  // command again.
  ResetCommands(Commands, 1);
}

void ResetCommands(TKivBattleCMD& catalog, int32_t count) {
  // A negative count is taken as 0 and leaves the catalog empty.
  catalog.ResetCount(std::max(count, 0));
}

namespace {

// Row n - 1 is a party or troop of n members, column i the member index.
constexpr int kRows = 8;
using TFormation = double[kRows][kRows];

// Fractions from 0 to 1 used twice: as a hero's height and, through OffsetX, as the closeness of
// heroes and enemies to the edge. A party of four thus stands on a slant, the lowest hero nearest
// the edge. Cells past the party size hold 0.
constexpr TFormation FormationA = {
    {0.5, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 0, 0, 0, 0, 0, 0},
    {0, 0.5, 1, 0, 0, 0, 0, 0},
    {0, 0.33, 0.66, 1, 0, 0, 0, 0},
    {0, 0.25, 0.5, 0.75, 1, 0, 0, 0},
    {0, 0, 0.5, 0.5, 1, 1, 0, 0},
    {0, 0.25, 0.33, 0.5, 0.66, 0.75, 1, 0},
    {0, 0, 0.33, 0.33, 0.66, 0.66, 1, 1},
};

// Enemy heights outside a pincer. Neighbouring members are mostly far apart in height, as in the
// row for four: 0, 0.75, 0.25, 1.
constexpr TFormation FormationEnemyY = {
    {0.5, 0, 0, 0, 0, 0, 0, 0},          {0, 1, 0, 0, 0, 0, 0, 0},
    {0, 1, 0.5, 0, 0, 0, 0, 0},          {0, 0.75, 0.25, 1, 0, 0, 0, 0},
    {0, 0.5, 1, 0.25, 0.75, 0, 0, 0},    {0, 0.4, 0.8, 0.2, 0.6, 1, 0, 0},
    {0, 0.33, 0.66, 1, 0.25, 0.5, 1, 0}, {0, 0.28, 0.56, 0.84, 0.14, 0.42, 0.7, 0.98},
};

// Heights for a side split over both screen edges: surrounded heroes and pincer enemies. In the
// rows for 2, 4, 6 and 8 members, each even member shares its height with the next odd one, who
// stands on the opposite side.
constexpr TFormation FormationSplitY = {
    {0.5, 0, 0, 0, 0, 0, 0, 0},
    {0.5, 0.5, 0, 0, 0, 0, 0, 0},
    {0, 0.5, 1, 0, 0, 0, 0, 0},
    {0, 0, 1, 1, 0, 0, 0, 0},
    {0, 0.33, 0.5, 0.66, 1, 0, 0, 0},
    {0, 0, 0.5, 0.5, 1, 1, 0, 0},
    {0, 0.25, 0.33, 0.5, 0.66, 0.75, 1, 0},
    {0, 0, 0.33, 0.33, 0.66, 0.66, 1, 1},
};

// Extra pixels that push part of a troop further from the edge, making two columns: of five
// enemies the first three get 56 and the last two 8. Surround and pincer do not use it.
constexpr int32_t FormationEnemyOffsetX[kRows][kRows] = {
    {0, 0, 0, 0, 0, 0, 0, 0},        {24, 0, 0, 0, 0, 0, 0, 0},        {48, 48, 0, 0, 0, 0, 0, 0},
    {48, 48, 0, 0, 0, 0, 0, 0},      {56, 56, 56, 8, 8, 0, 0, 0},      {56, 56, 56, 8, 8, 0, 0, 0},
    {64, 64, 64, 64, 16, 16, 16, 0}, {64, 64, 64, 64, 16, 16, 16, 16},
};

constexpr int32_t SideA[kRows] = {-1, 1, -1, 1, -1, 1, -1, 1};
constexpr int32_t SideB[kRows] = {1, -1, 1, -1, 1, -1, 1, -1};

constexpr int32_t kWideBackdropMode = 2;
constexpr int32_t kScreenWidth = 320;

// A table cell for a party of `n` members, member `i`. A troop larger than the tables (or
// an index past them) takes the last row or column rather than reading outside.
struct TCell {
  int row, column;
};
TCell CellOf(int32_t n, int32_t i) {
  // The column is limited by the table, not by n. Size 10 with index 9 reads row 7, column 7; size
  // 0 reads row 0.
  return {ClampInt(n, 1, kRows) - 1, ClampInt(i, 0, kRows - 1)};
}

// The three layout values: from the terrain, or the defaults of the backdrop mode.
struct TLayout {
  int64_t BaseY, SpreadY, SpreadX;
};
TLayout LayoutOf(int32_t mode, int32_t terrain) {
  if (terrain >= 1) {
    const TKivGroundItem& ground = DbGround->Get(terrain);
    return {ground.LayoutBaseY, ground.LayoutSpreadY, ground.LayoutSpreadX};
  }
  if (mode == kWideBackdropMode) return {132, 196, 24000};
  return {112, 392, 16000};
}

// Terrain values are outside input: results are worked out in 64 bits and saturated.
int32_t Saturate(int64_t value) {
  // Clamps before the cast, since a 64-bit value outside the int32_t range would not survive it.
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// F: the horizontal offset of a member from the screen edge.
int64_t OffsetX(const TLayout& layout, TCell c) {
  // Fraction 1 gives offset 0 and fraction 0 the full spread. With SpreadX 16000 and fraction 0.25
  // the offset is 0.75 * 16 = 12 pixels.
  return static_cast<int64_t>(
      std::trunc((1 - FormationA[c.row][c.column]) * static_cast<double>(layout.SpreadX) / 1000));
}

int32_t LayoutY(const TLayout& layout, double t) {
  // SpreadY is an angle in thousandths of a radian. For the default 392 the sine is about 0.382,
  // so fraction 1 adds 45 pixels to BaseY 112 and fraction 0.5 adds 22, giving 157 and 134.
  return Saturate(layout.BaseY +
                  static_cast<int64_t>(
                      std::trunc(std::sin(static_cast<double>(layout.SpreadY) / 1000) * 120 * t)));
}

}  // namespace

int32_t TKivBattle::GetHeroX(int32_t formation, int32_t mode, int32_t terrain, int32_t n, int32_t i,
                             int32_t w) {
  const TCell c = CellOf(n, i);
  const int64_t f = OffsetX(LayoutOf(mode, terrain), c);
  switch (formation) {
    case fmBackAttack:
      // Heroes move to the left side here, while GetEnemyX sends the enemies to the right.
      return Saturate(f + 48 - w);
    case fmSurround:
      // Odd members go left and even ones right.
      if (SideB[c.column] < 0) return Saturate(f + 24 + w);
      return Saturate(kScreenWidth - (f + 24 + w));
    case fmPincer:
      return Saturate(int64_t{172} - w);
    default:
      // A lone hero with w 24 and the default layout has f = 8, so x is 320 - (8 + 24 + 24) = 264.
      return Saturate(kScreenWidth - (f + 24 + w));
  }
}

int32_t TKivBattle::GetHeroY(int32_t formation, int32_t mode, int32_t terrain, int32_t n,
                             int32_t i) {
  const TCell c = CellOf(n, i);
  const double t =
      formation == fmSurround ? FormationSplitY[c.row][c.column] : FormationA[c.row][c.column];
  return LayoutY(LayoutOf(mode, terrain), t);
}

int32_t TKivBattle::GetEnemyX(int32_t formation, int32_t mode, int32_t terrain, int32_t n,
                              int32_t i, int32_t w) {
  const TCell c = CellOf(n, i);
  const int64_t f = OffsetX(LayoutOf(mode, terrain), c);
  const int64_t offset = FormationEnemyOffsetX[c.row][c.column];
  switch (formation) {
    case fmBackAttack:
      return Saturate(kScreenWidth - (f + offset + w));
    case fmSurround:
      // Even members stand at 144 and odd ones at 176, whatever the terrain or picture width.
      return SideA[c.column] * 16 + 160;
    case fmPincer:
      if (SideB[c.column] < 0) return Saturate(f + 16 + w);
      return Saturate(kScreenWidth - (f + 16 + w));
    default:
      // For the first of two enemies with w 24 and the default layout this is 16 + 24 + 24 = 64;
      // for the second it is 0 + 0 + 24 = 24.
      return Saturate(f + offset + w);
  }
}

int32_t TKivBattle::GetEnemyY(int32_t formation, int32_t mode, int32_t terrain, int32_t n,
                              int32_t i) {
  const TCell c = CellOf(n, i);
  const double t =
      formation == fmPincer ? FormationSplitY[c.row][c.column] : FormationEnemyY[c.row][c.column];
  return LayoutY(LayoutOf(mode, terrain), t);
}

int32_t TKivBattle::GetEnemyFacing(int32_t formation, int32_t i) {
  switch (formation) {
    case fmInitiative:
    case fmBackAttack:
    case fmSurround:
      return 1;
    case fmPincer:
      // Matches the sides GetEnemyX picks for members 0 to 7: even ones on the right get 1, odd
      // ones on the left get 0.
      return i % 2 == 0 ? 1 : 0;  // (i + 1) mod 2, without overflow
    default:
      return 0;
  }
}

}  // namespace tessel
