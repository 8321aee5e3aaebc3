// The effect family of the battle scene: each effect rolls its chance, clears the message
// box below the action's name, changes the battler and reports whether anything happened.

#include <algorithm>
#include <cstdint>

#include "database/database.h"
#include "platform/random.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/battle/battle_windows.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/battle/hero_battle_view.h"
#include "state/system.h"

namespace tessel {
namespace {

constexpr int32_t kPercent = 100;
// One effect changes HP by at most this much, and SP or a parameter by at most kMaxStatChange.
constexpr int32_t kMaxDamage = 9999;
constexpr int32_t kMaxStatChange = 999;
// The stat code that means SP; 2 .. 5 are the battle changes of TBuffKind.
constexpr int32_t kStatSp = 1;
// An enemy that is hit blinks this many frames.
constexpr int32_t kHitBlinkFrames = 20;
// The condition resistance ranks that have a rate of their own (A .. E).
constexpr int32_t kLastConditionRank = 4;

// A percentage roll: true when Random(100) falls below the chance.
bool Roll(int32_t chance) {
  return Random(kPercent) < chance;
}

bool Defending(const TKivgUnitItem& target) {
  return target.Action->Kind == akBasic && target.Action->Basic == baDefend;
}

// Damage halved once for a defending battler, and once more with strong defence.
int32_t DefendHalving(const TKivgUnitItem& target, int32_t amount) {
  if (!Defending(target)) return amount;
  amount /= 2;
  if (target.HasStrongDefence()) amount /= 2;
  return amount;
}

int32_t ConditionRate(const TKivStatusItem& condition, int32_t rank) {
  switch (rank) {
    case 0:
      return condition.RateA;
    case 1:
      return condition.RateB;
    case 2:
      return condition.RateC;
    case 3:
      return condition.RateD;
    default:
      return condition.RateE;
  }
}

int32_t ConditionCount() {
  return DbStatus ? DbStatus->Count() : 0;
}

}  // namespace

void TKivBattleScene::ClearMessageLines() {
  for (int32_t line = std::max(FirstFreeLine, 0); line < TKivBattleMessageWindow::kLineCount;
       ++line)
    MessageBox->SetLine(line, "");
}

bool TKivBattleScene::DealDamage(TKivgUnitItem& target, int32_t amount, int32_t hitChance,
                                 int32_t cureTenths, int32_t popupTimer) {
  if (!Roll(hitChance)) return false;
  ClearMessageLines();
  amount = std::clamp(DefendHalving(target, amount), -kMaxDamage, kMaxDamage);
  if (target.IsEnemy()) {
    GameSystem->PlaySound(GameSystem->GetEnemyDamageSound());
    static_cast<TKivgMonsterItem&>(target).SetBlink(kHitBlinkFrames);
  } else {
    if (amount > 0) {
      target.ResumePose = target.Pose;
      target.Pose = hpDamage;
      target.ViewFrame = 0;
    }
    GameSystem->PlaySound(GameSystem->GetActorDamageSound());
  }
  if (amount >= 0) {
    target.Damage(amount, true);
    target.PopupTimer = popupTimer;
  } else {
    // A negative damage (an absorbing attribute) heals, once.
    RestoreHp(target, -amount, hitChance);
  }
  if (target.Hp == 0)
    KnockOut(target);
  else if (Random(10) < cureTenths)
    CureByDamage(target);
  return true;
}

bool TKivBattleScene::RestoreHp(TKivgUnitItem& target, int32_t amount, int32_t hitChance) {
  if (!Roll(hitChance)) return false;
  amount = std::min(amount, kMaxDamage);
  if (target.Hp == 0 || amount <= 0) return false;
  ClearMessageLines();
  target.Heal(amount);
  return true;
}

bool TKivBattleScene::LowerStat(TKivgUnitItem& target, int32_t stat, int32_t hitChance,
                                int32_t amount) {
  if (!Roll(hitChance)) return false;
  amount = std::min(amount, kMaxStatChange);
  const int32_t changed = stat == kStatSp ? target.LoseSp(amount) : target.LowerBuff(stat, amount);
  if (changed == 0) return false;
  ClearMessageLines();
  return true;
}

bool TKivBattleScene::RaiseStat(TKivgUnitItem& target, int32_t stat, int32_t hitChance,
                                int32_t amount) {
  if (!Roll(hitChance)) return false;
  amount = std::min(amount, kMaxStatChange);
  if (stat == kStatSp) {
    // SP counts as raised even when it was full.
    target.GainSp(amount);
  } else if (target.ChangeBuff(stat, amount) == 0) {
    return false;
  }
  ClearMessageLines();
  return true;
}

bool TKivBattleScene::DrainHp(TKivgUnitItem& caster, TKivgUnitItem& target, int32_t hitChance,
                              int32_t amount) {
  if (!Roll(hitChance)) return false;
  amount = std::min(DefendHalving(target, amount), kMaxDamage);
  const int32_t drained = std::min(target.Hp, amount);
  if (drained <= 0) return false;
  ClearMessageLines();
  target.Damage(drained, true);
  caster.Heal(drained);
  if (target.Hp == 0) KnockOut(target);
  return true;
}

bool TKivBattleScene::DrainSp(TKivgUnitItem& caster, TKivgUnitItem& target, int32_t hitChance,
                              int32_t amount) {
  if (!Roll(hitChance)) return false;
  amount = std::min(amount, kMaxStatChange);
  const int32_t drained = std::min(target.Sp, amount);
  if (drained <= 0) return false;
  target.LoseSp(drained);
  caster.GainSp(drained);
  ClearMessageLines();
  return true;
}

bool TKivBattleScene::InflictCondition(TKivgUnitItem& target, int32_t conditionId, int32_t chance) {
  const TKivStatusItem& condition = DbStatus->Get(conditionId);
  if (target.HasCondition(conditionId)) {
    // Already held: counts as a hit without a roll; a condition with a message for it keeps
    // the box clear for that message.
    if (!condition.Message3.empty()) ClearMessageLines();
    return true;
  }
  int64_t p = chance;
  const int32_t rank = target.ConditionRank(conditionId);
  if (rank >= 0 && rank <= kLastConditionRank) p = p * ConditionRate(condition, rank) / kPercent;
  p = p * (kPercent - int64_t{target.ArmourConditionResistance(conditionId)}) / kPercent;
  if (!(Random(kPercent) < p)) return false;
  target.AddCondition(conditionId);
  if (!target.HasCondition(conditionId)) return false;
  ClearMessageLines();
  if (target.Hp == 0) KnockOut(target);
  return true;
}

bool TKivBattleScene::CureCondition(TKivgUnitItem& target, int32_t conditionId, int32_t chance) {
  if (!Roll(chance) || !target.HasCondition(conditionId)) return false;
  target.RemoveCondition(conditionId);
  ClearMessageLines();
  return true;
}

bool TKivBattleScene::WeakenAttribute(TKivgUnitItem& target, int32_t attributeId, int32_t chance) {
  if (!Roll(chance) || !target.LowerAttributeResistance(attributeId)) return false;
  ClearMessageLines();
  return true;
}

bool TKivBattleScene::StrengthenAttribute(TKivgUnitItem& target, int32_t attributeId,
                                          int32_t chance) {
  if (!Roll(chance) || !target.RaiseAttributeResistance(attributeId)) return false;
  ClearMessageLines();
  return true;
}

void TKivBattleScene::Evade(TKivgUnitItem& target) {
  (void)target;
  ClearMessageLines();
  GameSystem->PlaySound(GameSystem->GetEvasionSound());
}

bool TKivBattleScene::KnockOut(TKivgUnitItem& target) {
  if (target.IsEnemy()) {
    GameSystem->PlaySound(GameSystem->GetEnemyDefeatSound());
    static_cast<TKivgMonsterItem&>(target).StartDeathFade();
  }
  return true;
}

void TKivBattleScene::CureByDamage(TKivgUnitItem& target) {
  for (int32_t id = 1; id <= ConditionCount(); ++id)
    if (target.HasCondition(id) && Random(kPercent) < DbStatus->Get(id).DamageRecoveryRate)
      target.RemoveCondition(id);
}

}  // namespace tessel
