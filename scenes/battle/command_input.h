#pragma once

#include <cstdint>

namespace tessel {

class TKivgPlayerItem;

// What the battle's windows and command input share: the battle layout and the small
// window setting and the heroes by party slot. (The choice sounds are the menus'.)

// The battle settings' layouts: enemies listed in a window; the party command, with the
// command window beside the status; the same with faces in the status.
inline constexpr int32_t kLayoutList = 0;
inline constexpr int32_t kLayoutBeside = 1;
inline constexpr int32_t kLayoutFaces = 2;

// The battle settings' layout; stored values outside 0 .. 2 take the nearest.
int32_t BattleLayout();
// The small battle window layout is on.
bool SmallBattleWindows();

// The hero of party slot `slot`; nullptr outside the party.
TKivgPlayerItem* HeroAtSlot(int32_t slot);
// The hero id of party slot `slot`; 0 outside the party.
int32_t HeroIdAtSlot(int32_t slot);

}  // namespace tessel
