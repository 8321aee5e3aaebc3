#pragma once

#include <cstdint>

namespace tessel {

class TKivgPlayerItem;

// What the hero command window and the scene's command input share: the small window
// layout, the system sounds of a choice and the heroes by party slot. (The battle layout
// and its names come with the battle windows.)

// The small battle window layout is on.
bool SmallBattleWindows();

void PlayDecisionSound();
void PlayCancelSound();
void PlayBuzzerSound();

// The hero of party slot `slot`; nullptr outside the party.
TKivgPlayerItem* HeroAtSlot(int32_t slot);
// The hero id of party slot `slot`; 0 outside the party.
int32_t HeroIdAtSlot(int32_t slot);

}  // namespace tessel
