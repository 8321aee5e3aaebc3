#pragma once

#include <cstdint>

namespace tessel {

class TKivgPlayerItem;

// What the battle's windows and command input share besides the battle layout (which the
// battle windows keep): the small window setting and the heroes by party slot. The choice
// sounds are the menus'.

// The small battle window layout is on.
bool SmallBattleWindows();

// The hero of party slot `slot`; nullptr outside the party.
TKivgPlayerItem* HeroAtSlot(int32_t slot);
// The hero id of party slot `slot`; 0 outside the party.
int32_t HeroIdAtSlot(int32_t slot);

}  // namespace tessel
