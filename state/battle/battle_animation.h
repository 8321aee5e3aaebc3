#pragma once

#include <cstdint>
#include <functional>

#include "media/graphics/animation_graphic.h"

namespace tessel {

class TKivgUnitItem;

// A battle animation played on one side of a battle: on one of its battlers, on all of
// them, or over the whole screen. Each animation frame lasts two screen frames; its
// screen flash flashes the screen, its target flash and target shakes reach the battlers
// it is played on, a screen shake shakes the screen, and its sounds play. The troop and
// the party each keep one; the side names its battlers through `ForEachAnimationTarget`.
class TKivgBattleAnimation {
 public:
  // Targets besides the index of one battler.
  static constexpr int32_t kAllTargets = -1;
  static constexpr int32_t kWholeScreen = -2;

  virtual ~TKivgBattleAnimation() = default;

  // Starts battle animation `animationId` (0: an attack without animation, which only
  // sounds the system's enemy-attack sound), mirrored when `mirror` is 1, on `target`: a
  // battler index, kAllTargets or kWholeScreen.
  void ShowBattleAnimation(int32_t animationId, int32_t mirror, int32_t target);
  // Stops it.
  void ClearBattleAnimation() { AnimationRunning = 0; }

  uint8_t AnimationRunning = 0;
  TKivAnimationGraphic Animation;
  int32_t AnimationId = 0;
  int32_t AnimationTarget = 0;
  int32_t AnimationFrame = 0;

 protected:
  // One screen frame of the running animation.
  void UpdateBattleAnimation();
  // Visits the side's battlers that `AnimationTarget` names (an index or kAllTargets);
  // none for an index the side does not have.
  virtual void ForEachAnimationTarget(const std::function<void(TKivgUnitItem&)>& visit) = 0;
};

}  // namespace tessel
