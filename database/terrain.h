#pragma once

#include <cstdint>
#include <string>

#include "database/catalog.h"
#include "database/field_table.h"
#include "database/system.h"

namespace tessel {

// Bits of TKivGroundItem::SpecialFlags: the special battle starts that may happen.
enum TGroundSpecial : int32_t {
  gsInitiative = 0x01,
  gsBackAttack = 0x02,
  gsSurround = 0x04,
  gsPincer = 0x08,
};

// One terrain: what a tile stands for in movement, encounters and battle.
class TKivGroundItem : public TRecord<TKivGroundItem> {
 public:
  explicit TKivGroundItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivGroundItem>& Table();

  std::string Name;
  // HP each party member loses per step (never below 1); negative restores.
  int32_t Damage;
  // Percent applied to the map's encounter rate.
  int32_t EncounterRate;
  // Battle backdrop picture (folder "Backdrop").
  std::string BackdropName;
  uint8_t BoatPass;
  uint8_t ShipPass;
  uint8_t AirshipPass;
  uint8_t AirshipLand;
  // Bush depth 0 to 3 of characters standing here.
  uint8_t Bush;
  TKivSound StepSound;
  uint8_t SoundOnDamageOnly;
  // 1: the battle background is the two scrolling layers below.
  int32_t BackdropType;
  // Background layers (folder "Frame"): loop flags and scroll speeds of both axes.
  std::string Layer1Name;
  uint8_t Layer1LoopA;
  uint8_t Layer1LoopB;
  int32_t Layer1SpeedA;
  int32_t Layer1SpeedB;
  uint8_t Layer2Enabled;
  std::string Layer2Name;
  uint8_t Layer2LoopA;
  uint8_t Layer2LoopB;
  int32_t Layer2SpeedA;
  int32_t Layer2SpeedB;
  // TGroundSpecial bits, each with its percent chance.
  int32_t SpecialFlags;
  int32_t FirstStrikeRate;
  int32_t BackAttackRate;
  int32_t SurroundRate;
  int32_t PincerRate;
  int32_t Kept45;
  // Battle layout: base y, vertical and horizontal spread in thousandths.
  int32_t LayoutBaseY;
  int32_t LayoutSpreadY;
  int32_t LayoutSpreadX;
};

// The terrains; Get raises the terrain message.
class TKivGround : public TTypedCatalog<TKivGroundItem> {
 public:
  TKivGround();
};

}  // namespace tessel
