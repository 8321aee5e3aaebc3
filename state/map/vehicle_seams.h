#pragma once

#include <cstdint>
#include <string>

namespace tessel {

class TVellumSheet;

// What the party character and the vehicles read of state that other parts of the game
// keep: the heroes of the party, the screen effects and the panorama. Each answers as if
// the object were absent while it does not exist (vehicle_seams.cpp).

// The party leader's walking graphic; false when there is no table of heroes to read
// (the graphic is then left alone) and true with an empty name for an empty party.
bool LeaderGraphic(std::string& name, int32_t& index, int32_t& transparency);
// A damage floor's effect on every member in slot order: `damage` > 0 hurts (never below
// 1 HP) those not protected from floors, < 0 heals. True when a member was hurt.
bool ApplyFloorDamage(int32_t damage);
// The condition effects of one step on every member in slot order.
void ApplyConditionStepEffects();
// The red flash of a damage floor.
void FlashScreenForFloorDamage();
// Gives `sheet`'s screen colour control the screen's current tone and flash.
void ApplyScreenColors(TVellumSheet& sheet);
// Hands the view origin (1/256 tile) to the panorama.
void SyncPanorama(int32_t scrollX, int32_t scrollY);

}  // namespace tessel
