#pragma once

#include <cstdint>
#include <string>

#include "database/catalog.h"
#include "database/messages.h"
#include "media/board.h"
#include "media/graphics/animation_graphic.h"
#include "media/sheet.h"
#include "state/battle/battle_animation.h"
#include "state/battle/unit.h"

namespace tessel {

class TKivMonsterItem;
class TKivMonsterActItem;

// One enemy of the battle in progress: a battler whose parameters come straight from its
// database monster, with its picture, hit blink and fade-outs, transformation, rewards and
// the weighted random choice of its action each turn. Its id is its 1-based place in the
// troop. Enemies live for one battle and are never saved.
class TKivgMonsterItem : public TKivgUnitItem {
 public:
  // Frames of the fade-outs.
  static constexpr int32_t kDeathFadeFrames = 36;
  static constexpr int32_t kEscapeFadeFrames = 20;

  explicit TKivgMonsterItem(int32_t id);

  // The battler cleared; no monster, HP and SP 0, no pictures, no flash, blink, class and
  // gauge 0, and a random phase of the flying bob.
  void Clear() override;

  // --- Battler slots
  std::string GetName() const override;
  // The monster's values as stored, without limits.
  int32_t GetMaxHp() const override;
  int32_t GetMaxSp() const override;
  int32_t GetBaseAttack() const override;
  int32_t GetBaseDefence() const override;
  int32_t GetBaseSpirit() const override;
  int32_t GetBaseAgility() const override;
  // Never asked of an enemy: a programming error.
  int32_t GetHandAgility() const override;
  int32_t AttributeRank(int32_t attributeId) const override;
  int32_t ConditionRank(int32_t conditionId) const override;
  // 100 / the monster's critical rate when it may strike critically; 0 otherwise and for a
  // rate of 0 or less.
  double CriticalChance() const override;
  // 70 for a monster that often misses, else 90.
  int32_t HitRate() const override;
  bool IsSameKind(const TKivgUnitItem& other) const override;
  bool IsHero() const override { return false; }
  bool IsEnemy() const override { return true; }
  // The weighted random pick among the monster's actions whose conditions hold; berserk,
  // charged and confused enemies attack instead. With no target to take, no action.
  void ChooseAction() override;

  // --- Becoming a monster
  // Clears, then becomes monster `monsterId` at full HP and SP with its pictures.
  void Setup(int32_t monsterId);
  // Becomes monster `monsterId` in the middle of a battle: HP cut to the new maximum, SP
  // at least the new maximum, new pictures, a white flash. Conditions, battle changes and
  // gauge stay.
  void Transform(int32_t monsterId);
  // The database record of the monster.
  const TKivMonsterItem& Monster() const;

  // --- Display
  // Once per battle frame: flash and shake, blink, fades, popup and the bob's phase.
  void UpdateBattleFrame();
  // The picture onto `board`, with blink, fades, flash, screen tone and shake.
  void DrawBattler(TVellumBoard& board);
  // Frame `frame` of battle animation `animationId`, played by `graphic`, over the enemy at
  // the animation's top, middle or bottom anchor.
  void DrawAnimationAt(TVellumBoard& board, TKivAnimationGraphic& graphic, int32_t animationId,
                       int32_t frame);
  void SetBlink(int32_t frames) { BlinkTimer = frames; }
  void StartDeathFade() { DeathFade = kDeathFadeFrames; }
  void StartEscapeFade() { EscapeFade = kEscapeFadeFrames; }
  // Alive, or still fading out.
  bool IsVisible() const;
  // The battle scene draws enemies in ascending key order: the picture's foot, and after
  // every other while escaping.
  int32_t DrawOrderKey() const;

  // --- Rewards of a victory
  int32_t ExpReward() const;
  int32_t GoldReward() const;
  int32_t DropItem() const;
  int32_t DropChance() const;

  int32_t MonsterId;
  TVellumSheet Sheet;
  // The picture mirrored left to right, for an enemy facing the other way.
  TVellumSheet MirrorSheet;
  int32_t BlinkTimer;
  int32_t DeathFade;
  int32_t EscapeFade;

 private:
  void LoadPictures();
  // Whether the condition of an action holds now.
  bool ActionConditionHolds(const TKivMonsterActItem& action) const;
  // Whether a skill of the monster has something to work on.
  bool SkillHasUse(int32_t skillId) const;
  // Fills the action record from the chosen monster action.
  void TakeAction(const TKivMonsterActItem& action);
  // Aims at one living hero; false when none lives.
  bool AimAtLivingHero();
};

// The enemies of the battle in progress, keyed 1..n in troop order, and the battle
// animation played on them. Built at battle start, discarded by the next battle or a new
// game; never saved.
class TKivgMonster : public TTypedCatalog<TKivgMonsterItem>, public TKivgBattleAnimation {
 public:
  // The animation target that is every enemy (besides a troop index or kWholeScreen).
  static constexpr int32_t kAllEnemies = kAllTargets;

  // Empty. Becomes GameEnemies when there is none.
  TKivgMonster();
  ~TKivgMonster() override;
  TKivgMonster(const TKivgMonster&) = delete;
  TKivgMonster& operator=(const TKivgMonster&) = delete;

  // No enemies, no troop, the animation stopped.
  void Clear();
  // Builds the enemies of troop `troopId` for the battle about to start, with the battle
  // scene's formation (which may change), backdrop mode, terrain and first strike: random
  // appearance, positions, facing and starting gauges.
  void SetupTroop(int32_t troopId);
  // Turns every enemy toward the party.
  void UpdateFacing();
  // Once per battle frame: every enemy's frame, then the running animation.
  void UpdateBattle();
  // The mean agility of every enemy, present or not; at least 1, also for no enemies.
  int32_t AverageAgility() const;
  int32_t AliveCount() const;
  void ResetTurnCounters();

  int32_t TroopId = 0;

 protected:
  void ForEachAnimationTarget(const std::function<void(TKivgUnitItem&)>& visit) override;
};

// The enemies of the running game, while they exist.
extern TKivgMonster* GameEnemies;

}  // namespace tessel
