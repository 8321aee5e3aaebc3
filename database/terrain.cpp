/*
 * Describes a terrain record as one table of numbered fields with their reset values, covering
 * movement, encounters, backdrop and battle layout, and gives the terrain catalog its message for
 * a missing id.
 */
#include "database/terrain.h"

#include "database/messages.h"

namespace tessel {

const TFieldTable<TKivGroundItem>& TKivGroundItem::Table() {
  using T = TKivGroundItem;
  // A reset terrain lets airships pass and land but stops boats and ships. The four special-start
  // rates have non-zero defaults although SpecialFlags starts at 0, so no special start is enabled
  // until its bit is set. The layout spreads are in thousandths: 392 stands for 0.392 and 16000
  // for 16.
  static const TFieldTable<T> table{
      FString(1, "Name", &T::Name),
      FInt(2, "Damage", &T::Damage, 0),
      FInt(3, "EncounterRate", &T::EncounterRate, 100),
      FString(4, "BackdropName", &T::BackdropName),
      FByte(5, "BoatPass", &T::BoatPass, 0),
      FByte(6, "ShipPass", &T::ShipPass, 0),
      FByte(7, "AirshipPass", &T::AirshipPass, 1),
      FByte(9, "AirshipLand", &T::AirshipLand, 1),
      FFixed<T, uint8_t>(11, "Bush", &T::Bush),
      FNested(15, "StepSound", &T::StepSound),
      FByte(16, "SoundOnDamageOnly", &T::SoundOnDamageOnly, 0),
      FInt(17, "BackdropType", &T::BackdropType, 0),
      FString(21, "Layer1Name", &T::Layer1Name),
      FByte(22, "Layer1LoopA", &T::Layer1LoopA, 0),
      FByte(23, "Layer1LoopB", &T::Layer1LoopB, 0),
      FInt(24, "Layer1SpeedA", &T::Layer1SpeedA, 0),
      FInt(25, "Layer1SpeedB", &T::Layer1SpeedB, 0),
      FByte(30, "Layer2Enabled", &T::Layer2Enabled, 0),
      FString(31, "Layer2Name", &T::Layer2Name),
      FByte(32, "Layer2LoopA", &T::Layer2LoopA, 0),
      FByte(33, "Layer2LoopB", &T::Layer2LoopB, 0),
      FInt(34, "Layer2SpeedA", &T::Layer2SpeedA, 0),
      FInt(35, "Layer2SpeedB", &T::Layer2SpeedB, 0),
      FInt(40, "SpecialFlags", &T::SpecialFlags, 0),
      FInt(41, "FirstStrikeRate", &T::FirstStrikeRate, 15),
      FInt(42, "BackAttackRate", &T::BackAttackRate, 10),
      FInt(43, "SurroundRate", &T::SurroundRate, 10),
      FInt(44, "PincerRate", &T::PincerRate, 5),
      FInt(45, "Kept45", &T::Kept45, 0),
      FInt(46, "LayoutBaseY", &T::LayoutBaseY, 120),
      FInt(47, "LayoutSpreadY", &T::LayoutSpreadY, 392),
      FInt(48, "LayoutSpreadX", &T::LayoutSpreadX, 16000),
  };
  return table;
}

// Defined here because the message constant comes from messages.h, which terrain.h does not
// include itself.
TKivGround::TKivGround() : TTypedCatalog(SGroundMissing) {}

}  // namespace tessel
