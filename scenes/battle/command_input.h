#pragma once

#include <cstdint>

namespace tessel {

class TKivgPlayerItem;

// What the hero command window and the scene's command input share: the battle layout,
// the system sounds of a choice, the heroes by party slot and the modal wait for a key.

// The battle settings' layouts: enemies listed in a window; the party command with the
// command window beside the status; the same with faces in the status.
inline constexpr int32_t kLayoutList = 0;
inline constexpr int32_t kLayoutBeside = 1;
inline constexpr int32_t kLayoutFaces = 2;

// The battle settings' layout, 0 .. 2.
int32_t BattleLayout();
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
