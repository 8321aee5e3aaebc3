#include "state/battle/battle_animation.h"

#include "database/database.h"
#include "state/battle/unit.h"
#include "state/screen.h"
#include "state/system.h"

namespace tessel {
namespace {

// An attack without animation sounds once and lasts this long.
constexpr int32_t kPlainAttackFrames = 20;
// Every animation frame is shown for two screen frames.
constexpr int32_t kFramesPerAnimationFrame = 2;
// What a shake timing does to the battlers or the screen it hits.
constexpr int32_t kShakeTarget = 1;
constexpr int32_t kShakeScreen = 2;
constexpr int32_t kShakePower = 3;
constexpr int32_t kShakeSpeed = 4;
constexpr int32_t kShakeFrames = 30;

}  // namespace

void TKivgBattleAnimation::ShowBattleAnimation(int32_t animationId, int32_t mirror,
                                               int32_t target) {
  const TKivAnimationItem* animation = animationId != 0 ? &DbAnimation->Get(animationId) : nullptr;
  AnimationId = animationId;
  AnimationTarget = target;
  AnimationFrame = 0;
  // Over the whole screen only the timed sounds play: there is no battler to flash.
  Animation.SetAnimation(animation, mirror, target == kWholeScreen);
  AnimationRunning = 1;
}

void TKivgBattleAnimation::UpdateBattleAnimation() {
  if (!AnimationRunning) return;
  if (AnimationId == 0) {
    if (AnimationFrame == 0) GameSystem->PlaySound(GameSystem->GetEnemyAttackSound());
    if (++AnimationFrame >= kPlainAttackFrames) AnimationRunning = 0;
    return;
  }
  ++AnimationFrame;
  const TKivAnimationItem* animation = Animation.Animation();
  const int32_t length = AnimationTarget == kWholeScreen ? Animation.GetTimingLength()
                         : animation                     ? animation->FrameCount()
                                                         : 0;
  if (AnimationFrame >= kFramesPerAnimationFrame * length) {
    AnimationRunning = 0;
    return;
  }
  const int32_t frame = AnimationFrame / kFramesPerAnimationFrame;
  // Only a flash the animation really has replaces the screen's or a battler's own.
  const TAnimationFlashEntry screen = Animation.GetScreenFlash(frame);
  if (screen.Strength > 0)
    GameScreen->Flash(screen.Red, screen.Green, screen.Blue, screen.Strength, 0,
                      TKivgScreen::fmOnce);
  const TAnimationFlashEntry target = Animation.GetTargetFlash(frame);
  const int32_t shake = Animation.GetShake(frame);
  ForEachAnimationTarget([&](TKivgUnitItem& battler) {
    if (target.Strength > 0)
      battler.Flash(target.Red, target.Green, target.Blue, target.Strength, 0);
    if (shake == kShakeTarget) battler.StartShake(kShakePower, kShakeSpeed, kShakeFrames);
  });
  if (shake == kShakeScreen)
    GameScreen->Shake(kShakePower, kShakeSpeed, kShakeFrames, TKivgScreen::smTimed);
  if (AnimationFrame % 2 == 1) Animation.PlayFrameSounds(frame);
}

}  // namespace tessel
