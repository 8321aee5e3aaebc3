#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "database/hero.h"

namespace tessel {

class TKivWindow;
class TKivgPlayerItem;

// What the menu screens share: the fade step between screens, newly pressed keys, the
// hero switch of the equipment and status screens, and the hero lines two screens show
// alike.

// A hero's row (TKivgPlayerItem::Row): the front row, or the back row.
inline constexpr int32_t kFrontRow = 0;
inline constexpr int32_t kBackRow = 1;

// Brightness percent a frame of the fades between menu screens.
inline constexpr double kMenuFadeStep = 20;

// The system's menu sounds (cursor, decision, cancel, buzzer), played now.
void PlayCursorSound();
void PlayDecisionSound();
void PlayCancelSound();
void PlayBuzzerSound();

// `input` (TInputBit) went down this frame.
bool NewlyPressed(int32_t input);
// Left or right went down this frame: -1 left, +1 right, 0 neither.
int32_t NewlyPressedSide();

// The hero of the party slot `step` places after (or before, negative) the slot of
// `heroId`, cyclically. A hero outside the party counts from slot 0; an empty party gives
// `heroId` back.
int32_t NeighbourPartyHero(int32_t heroId, int32_t step);

// Fades the menu scene out or in by kMenuFadeStep; nothing while there is no menu scene.
void FadeMenuOut();
void FadeMenuIn();

// The experience and the next level's need, "%7d/%7d", or "-------/-------" at the
// highest level the hero can reach.
std::string ExperienceText(const TKivgPlayerItem& hero);

// Puts a hero's five slots back as they were (or as `slots` gives them) however the scope
// ends, exceptions included: the previews of the equipment screen and the shop try pieces
// on without changing the hero. Restore puts them back early.
class TEquipmentRestore {
 public:
  explicit TEquipmentRestore(TKivgPlayerItem& hero);
  TEquipmentRestore(TKivgPlayerItem& hero, const std::array<uint16_t, kEquipmentSlots>& slots);
  ~TEquipmentRestore() { Restore(); }
  TEquipmentRestore(const TEquipmentRestore&) = delete;
  TEquipmentRestore& operator=(const TEquipmentRestore&) = delete;
  void Restore();

 private:
  TKivgPlayerItem& hero_;
  std::array<uint16_t, kEquipmentSlots> saved_;
};

// The five slot labels at x 8 (the weapon word twice for a two-weapon hero) and the name
// of each filled slot at x 68, one line of 16 pixels each from y 8, drawn directly.
void DrawEquipmentSlots(TKivWindow& window, const TKivgPlayerItem& hero);

}  // namespace tessel
