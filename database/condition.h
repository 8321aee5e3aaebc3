#pragma once

#include <cstdint>
#include <string>

#include "database/catalog.h"
#include "database/field_table.h"

namespace tessel {

// The condition that stands for death throughout the game.
inline constexpr int32_t kDeathCondition = 1;

// One condition (poison, confusion, ...) with its duration, effects and messages.
class TKivStatusItem : public TRecord<TKivStatusItem> {
 public:
  explicit TKivStatusItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivStatusItem>& Table();

  // The record reset; death (condition 1) resets persistent, colour 5, priority 100 and
  // unable to act.
  void Clear() override;
  // The record load; death's third and fourth messages are always emptied.
  void LoadFromStream(TStream& stream) override;

  std::string Name;
  // 1: outlasts a battle unless RecoveryRate is above 0; 0: removed when the battle ends.
  uint8_t Persistent;
  int32_t Color;
  // The highest-priority condition is the one shown; inflicting one removes those 10 or
  // more below it.
  int32_t Priority;
  // 0 none, 1 cannot act, 2 attacks enemies at random, 3 attacks allies at random.
  uint8_t Restriction;
  // Infliction percent against a battler of rank A to E.
  int32_t RateA;
  int32_t RateB;
  int32_t RateC;
  int32_t RateD;
  int32_t RateE;
  // No recovery roll while the condition is this many turns old or younger.
  int32_t MinTurns;
  // Percent chance per turn of recovering; 0 with restriction 1 disables for good.
  int32_t RecoveryRate;
  int32_t DamageRecoveryRate;
  // How the Affects flags change parameters: 0 halves, 1 doubles.
  int32_t ParamChangeMode;
  uint8_t AffectsAttack;
  uint8_t AffectsDefense;
  uint8_t AffectsSpirit;
  uint8_t AffectsAgility;
  // The battler's hit rate is at most the lowest such value among its conditions.
  int32_t HitRateLimit;
  // Every normal attack on the battler misses.
  uint8_t FlagA;
  uint8_t ReflectSkills;
  // The equipment screen refuses to change the hero's equipment.
  uint8_t FlagC;
  // Battler pose shown while the condition holds.
  int32_t PoseIndex;
  // With the value: skills whose attack influence is at least the value are sealed.
  uint8_t SkillLimitAttack;
  int32_t SkillLimitAttackValue;
  // With the value: skills whose spirit influence is at least the value are sealed.
  uint8_t SkillLimitSpirit;
  int32_t SkillLimitSpiritValue;
  // 0: the HP figures below take HP away, 1: they restore it, other values nothing.
  int32_t HpEffect;
  // The same for SP.
  int32_t SpEffect;
  std::string Message1;
  std::string Message2;
  std::string Message3;
  std::string Message4;
  std::string Message5;
  // Per battle turn: this percent of maximum HP plus HpPerTurn.
  int32_t HpPerTurnRate;
  int32_t HpPerTurn;
  // On the map: every HpStepInterval steps (0 never), HpPerStep HP.
  int32_t HpStepInterval;
  int32_t HpPerStep;
  int32_t SpPerTurnRate;
  int32_t SpPerTurn;
  int32_t SpStepInterval;
  int32_t SpPerStep;
};

// The conditions; Get raises the condition message.
class TKivStatus : public TTypedCatalog<TKivStatusItem> {
 public:
  TKivStatus();
};

// The number of conditions in the loaded database (DbStatus), which bounds the per-condition
// arrays of other records when they are saved; no bound (INT32_MAX) while there is none.
int32_t DatabaseConditionCount();

}  // namespace tessel
