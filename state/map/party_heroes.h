#pragma once

#include <cstdint>
#include <string>

namespace tessel {

// What the party character reads of the heroes of the party (party_heroes.cpp).

// The party leader's walking graphic; false when there is no table of heroes to read
// (the graphic is then left alone) and true with an empty name for an empty party.
bool LeaderGraphic(std::string& name, int32_t& index, int32_t& transparency);
// A damage floor's effect on every member in slot order: `damage` > 0 hurts (never below
// 1 HP) those not protected from floors, < 0 heals. True when a member was hurt.
bool ApplyFloorDamage(int32_t damage);
// The condition effects of one step on every member in slot order.
void ApplyConditionStepEffects();

}  // namespace tessel
