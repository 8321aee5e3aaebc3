// Carrying out the action at the head of the battle's action queue: the checks that it can
// still run, the condition turns, the basic actions, attacks, skills (with reflection),
// transformations and items. An enemy's action is acted out here at once; a hero's is acted
// out by its battle view, which calls back the hit and skill operations during its motion.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "database/database.h"
#include "platform/random.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/battle/battle_windows.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/battle/hero_battle_view.h"
#include "state/party_info.h"
#include "state/screen.h"
#include "state/script/battle_scripter.h"
#include "state/system.h"

namespace tessel {
namespace {

constexpr int32_t kPercent = 100;
// Attack rolls are made in hundredths of a percent.
constexpr int32_t kHundredths = 100;
constexpr int32_t kHitRollRange = kPercent * kHundredths;
// Every evasion bonus (evasion armour, an exposed row) adds this to the miss chance.
constexpr double kEvasionBonus = 25;
// What a normal hit passes to the damage: it always lands, always tries to cure the
// conditions that a blow cures, and its popup shows at once.
constexpr int32_t kSureHit = 100;
constexpr int32_t kHitCureTenths = 10;
constexpr int32_t kHitPopupTimer = 128;
// The random spread of a hit: four tenths of the damage, centred.
constexpr int32_t kSpreadTenths = 4;
constexpr int32_t kTenths = 10;
constexpr int32_t kCriticalFactor = 3;
constexpr int32_t kChargedFactor = 2;
// The screen flash of a critical hit.
constexpr int32_t kCriticalFlashColor = 28;
constexpr int32_t kCriticalFlashStrength = 20;
constexpr int32_t kCriticalFlashFrames = 8;
// The flash of an enemy about to act, and none.
constexpr int32_t kWhite = 31;
constexpr double kActingFlashStrength = 10;
constexpr int32_t kActingFlashFrames = 10;
// The battle animation of an enemy's attack.
constexpr int32_t kEnemyAttackAnimation = 1;
// Hit kind of a skill aimed at enemies that rolls its hit as an attack does.
constexpr int32_t kAttackLikeHit = 3;
// Skill scopes 0 and 1 aim at enemies, 2 and above at the user's side.
constexpr uint8_t kFirstAllyScope = 2;
constexpr uint8_t kOneEnemyScope = 0;
// How long an action's name stays in the message box.
constexpr int32_t kNameMinFrames = 10;
constexpr int32_t kNameMaxFrames = 40;
constexpr int32_t kSkillNameMinFrames = 20;
constexpr int32_t kSkillNameMaxFrames = 30;
// A hero stepping out moves this far toward the enemies, turned by its facing.
constexpr int32_t kStepOut = 24;
// Reflected skills: where the reflection lands.
constexpr uint8_t kReflectOnCasterHero = 1;
constexpr uint8_t kReflectOnHeroes = 2;
constexpr uint8_t kReflectOnCasterEnemy = 3;
constexpr uint8_t kReflectOnEnemies = 4;
// ActState of a battler acting out its action.
constexpr int32_t kActing = 2;
// ActingKind: what the running action uses.
constexpr uint8_t kActingBasic = 0;
constexpr uint8_t kActingSkill = 1;
constexpr uint8_t kActingItem = 2;
// A condition's per-turn HP and SP effect: 0 takes, 1 gives, anything else nothing.
constexpr int32_t kConditionTakes = 0;
constexpr int32_t kConditionGives = 1;
// The stat code of SP in the effect family.
constexpr int32_t kStatSp = 1;
// Condition counters are 16-bit.
constexpr int32_t kMaxConditionTurns = std::numeric_limits<uint16_t>::max();

// The names an enemy's basic actions show, by basic action; none for an attack, doing
// nothing and a change of row.
constexpr std::array<const char*, 9> kEnemyActionNames = {
    nullptr,         "Double Attack", "Defend", "Observe Battle", "Charge Up",
    "Self-Destruct", "Escape",        nullptr,  nullptr,
};

int32_t ClampToInt(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// `percent` percent of `whole` plus `amount`, without overflow.
int32_t PercentPlus(int32_t whole, int32_t percent, int32_t amount) {
  return ClampToInt(int64_t{whole} * percent / kPercent + amount);
}

int32_t PartySize() {
  return GamePartyInfo ? GamePartyInfo->MemberCount : 0;
}

TKivgPlayerItem* Member(int32_t slot) {
  return GamePartyInfo ? GamePartyInfo->MemberAt(slot) : nullptr;
}

// The party's heroes in slot order; a slot whose hero id names no hero is skipped.
std::vector<TKivgPlayerItem*> Members() {
  std::vector<TKivgPlayerItem*> members;
  for (int32_t slot = 0; slot < PartySize(); ++slot)
    if (TKivgPlayerItem* hero = Member(slot)) members.push_back(hero);
  return members;
}

int32_t EnemyCount() {
  return GameEnemies ? GameEnemies->Count() : 0;
}

TKivgMonsterItem* EnemyAt(int32_t index) {
  return GameEnemies ? GameEnemies->ItemAt(index) : nullptr;
}

// The battler that a single-target action aims at; nullptr for other kinds or a slot that
// holds nobody.
TKivgUnitItem* SingleTarget(const TKivgUnitActItem& action) {
  if (action.Target == atOneHero) return Member(action.TargetIndex);
  if (action.Target == atOneEnemy) return EnemyAt(action.TargetIndex);
  return nullptr;
}

// Visits the battlers an action aims at: its single target, or every member of a side.
template <class F>
void ForEachTarget(const TKivgUnitActItem& action, F visit) {
  switch (action.Target) {
    case atOneHero:
    case atOneEnemy:
      if (TKivgUnitItem* target = SingleTarget(action)) visit(*target);
      break;
    case atAllHeroes:
      for (TKivgPlayerItem* hero : Members()) visit(*hero);
      break;
    case atAllEnemies:
      for (int32_t i = 0; i < EnemyCount(); ++i) visit(*EnemyAt(i));
      break;
    default:
      break;
  }
}

bool AnyBattleAnimation() {
  return (GameHeroes && GameHeroes->AnimationRunning) ||
         (GameEnemies && GameEnemies->AnimationRunning);
}

// The troop index of an enemy (its id is its 1-based place in the troop).
int32_t TroopIndex(const TKivgUnitItem& enemy) {
  return enemy.Id - 1;
}

// The party slot of a hero; -1 outside the party.
int32_t PartySlot(const TKivgUnitItem& hero) {
  for (int32_t slot = 0; slot < PartySize(); ++slot)
    if (Member(slot) == &hero) return slot;
  return -1;
}

// Whether a hit on a battler in `row` gains the exposed-row evasion bonus in `formation`.
bool ExposedRow(int32_t formation, int32_t row) {
  switch (formation) {
    case fmNormal:
    case fmInitiative:
      return row == 1;
    case fmBackAttack:
      return row == 0;
    case fmSurround:
      return true;
    default:
      return false;
  }
}

// Miss chance scaled by how much faster the target is than the attacker.
double AgilityScaled(double miss, const TKivgUnitItem& attacker, const TKivgUnitItem& target) {
  const double ratio = static_cast<double>(std::max(target.GetAgility(), 1)) /
                       static_cast<double>(std::max(attacker.GetAgility(), 1));
  return miss * (1 + 0.5 * (ratio - 1));
}

// Damage with its random spread: four tenths of it, centred on it.
int32_t Spread(int32_t damage) {
  if (damage < 1) return damage;
  const int32_t h = std::max(1, ClampToInt(int64_t{damage} * kSpreadTenths / kTenths));
  return ClampToInt(int64_t{damage} + Random(h + 1) - h / 2);
}

void SetSwitchOn(int32_t id) {
  GameSystem->SetSwitch(id, 1);
}

}  // namespace

// --- The queue

void TKivBattleScene::ExecuteNextAction() {
  if (VictoryPending || DefeatPending || ActionQueue.empty()) return;
  TKivgUnitItem* head = ActionQueue.front();
  RunBattleEvents(head, bmBeforeAction);
  if (!ExecuteAction(*head)) return;
  if (head->IsEnemy()) RunBattleEvents(head, bmAfterAction);
  // Defending lasts until the battler's next action. A hero whose item casts its skill
  // during the battle view's motion keeps the item kind, by which the view knows that the
  // skill costs no SP.
  const bool viewCastsItemSkill = head->IsHero() && head->ActState == kActing &&
                                  head->Action->Kind == akItem && head->ActingKind == kActingSkill;
  if (head->Action->Basic != baDefend && !viewCastsItemSkill) head->Action->Kind = akNone;
  if (head->IsEnemy()) {
    head->ActState = 0;
    EventCheckPending = 1;
  }
  const auto at = std::find(ActionQueue.begin(), ActionQueue.end(), head);
  if (at != ActionQueue.end()) ActionQueue.erase(at);
  CheckBattleEnd();
}

bool TKivBattleScene::DropAction(TKivgUnitItem& battler) {
  battler.ActState = 0;
  EventCheckPending = 1;
  // The action leaves the queue for heroes too: kept at the head it would block every
  // battler behind it for the rest of the battle.
  return true;
}

bool TKivBattleScene::ExecuteAction(TKivgUnitItem& b) {
  if (AnyBattleAnimation()) return false;
  for (int32_t i = 0; i < EnemyCount(); ++i)
    if (EnemyAt(i)->ActState == kActing) return false;

  TKivgUnitActItem& action = *b.Action;
  if (b.IsHero()) {
    if (!GamePartyInfo || !GamePartyInfo->IsMember(b.Id) || b.IsDisabled()) return DropAction(b);
    for (TKivgPlayerItem* other : Members()) {
      if (other == &b || other->ActState != kActing) continue;
      if (other->IsDisabled()) {
        other->ActState = 0;
        EventCheckPending = 1;
      }
      return false;
    }
  } else {
    for (const TKivgPlayerItem* hero : Members())
      if (hero->ActState == kActing) return false;
    if (FirstStrike) return true;
  }

  if (action.Kind == akSkill && !b.CanUseSkill(action.ActionId)) return DropAction(b);
  if (action.Kind == akItem && !(GamePartyInfo && GamePartyInfo->HasItem(action.ActionItemId)))
    return DropAction(b);
  if (action.Target == atOneHero && (action.TargetIndex < 0 || action.TargetIndex >= PartySize()))
    return DropAction(b);

  if (b.IsEnemy() && action.Kind == akSkill && action.Target == atOneEnemy) {
    const TKivgMonsterItem* target = EnemyAt(action.TargetIndex);
    if (!target || !target->SkillAffects(action.ActionId)) return true;
  }

  if (action.Kind == akDecideLater || b.IsBerserk() || b.IsConfused()) b.ChooseAction();
  if (b.IsEnemy()) b.Flash(kWhite, kWhite, kWhite, kActingFlashStrength, kActingFlashFrames);

  for (TKivgPlayerItem* hero : Members())
    if (hero != &b) AdvanceConditions(*hero);
  for (int32_t i = 0; i < EnemyCount(); ++i)
    if (EnemyAt(i) != &b) AdvanceConditions(*EnemyAt(i));
  AdvanceConditions(b);

  if (b.IsEnemy() && action.Kind == akNone) {
    b.Flash(kWhite, kWhite, kWhite, 0, 0);
    return true;
  }
  if (b.IsHero()) {
    if (action.Kind == akNone && b.ActState == 0) return true;
    b.ActState = kActing;
  }

  b.ActingKind = kActingBasic;
  switch (action.Kind) {
    case akBasic:
      ExecuteBasicAction(b);
      break;
    case akSkill:
      BeginSkillAction(b);
      break;
    case akTransform:
      TransformAction(b);
      break;
    case akItem:
      ItemAction(b);
      break;
    default:
      b.ActState = 0;
      break;
  }
  FirstStrike = 0;
  if (action.SwitchOnId > 0) GameSystem->SetSwitch(action.SwitchOnId, 1);
  if (action.SwitchOffId > 0) GameSystem->SetSwitch(action.SwitchOffId, 0);
  return true;
}

void TKivBattleScene::AdvanceConditions(TKivgUnitItem& b) {
  const int32_t count = DbStatus ? DbStatus->Count() : 0;
  for (int32_t id = 1; id <= count; ++id) {
    const int32_t turns = b.GetConditionTurns(id);
    if (turns <= 0) continue;
    const TKivStatusItem& condition = DbStatus->Get(id);
    if (turns > condition.MinTurns && Random(kPercent) < condition.RecoveryRate) {
      const bool strongest = b.StrongestCondition() == id;
      b.RemoveCondition(id);
      if (strongest && b.IsHero()) b.UpdateIdlePose();
      continue;
    }
    b.SetConditionTurns(id, std::min(turns + 1, kMaxConditionTurns));
    const int32_t hp = PercentPlus(b.GetMaxHp(), condition.HpPerTurnRate, condition.HpPerTurn);
    if (condition.HpEffect == kConditionTakes)
      b.DamageNonLethal(hp);
    else if (condition.HpEffect == kConditionGives && hp != 0)
      b.Heal(hp);
    const int32_t sp = PercentPlus(b.GetMaxSp(), condition.SpPerTurnRate, condition.SpPerTurn);
    if (condition.SpEffect == kConditionTakes)
      b.LoseSp(sp);
    else if (condition.SpEffect == kConditionGives)
      b.GainSp(sp);
  }
}

bool TKivBattleScene::RetargetIfDead(TKivgUnitItem& b) {
  TKivgUnitActItem& action = *b.Action;
  const bool heroes = action.Target == atOneHero;
  if (!heroes && action.Target != atOneEnemy) return true;
  const int32_t count = heroes ? PartySize() : EnemyCount();
  const auto at = [heroes](int32_t index) -> TKivgUnitItem* {
    return heroes ? static_cast<TKivgUnitItem*>(Member(index)) : EnemyAt(index);
  };
  const TKivgUnitItem* target = at(action.TargetIndex);
  if (!target || !target->IsAlive()) {
    for (int32_t index = 0; index < count; ++index) {
      const TKivgUnitItem* candidate = at(index);
      if (candidate && candidate->IsAlive()) {
        action.TargetIndex = index;
        break;
      }
    }
  }
  target = at(action.TargetIndex);
  return target && target->IsAlive();
}

// --- Basic actions and attacks

void TKivBattleScene::ExecuteBasicAction(TKivgUnitItem& b) {
  TKivgUnitActItem& action = *b.Action;
  if (b.IsEnemy() && action.Basic < kEnemyActionNames.size() && kEnemyActionNames[action.Basic])
    ShowBoxMessage(kEnemyActionNames[action.Basic], kNameMinFrames, kNameMaxFrames);
  switch (action.Basic) {
    case baAttack:
    case baDoubleAttack:
      ExecuteAttack(b);
      break;
    case baDefend:
      if (b.IsHero()) b.Pose = hpDefend;
      break;
    case baChargeUp:
      b.Charged = 1;
      break;
    case baSelfDestruct:
      SelfDestruct(b);
      break;
    case baEscape:
      // Surrounded enemies have nowhere to run.
      if (b.IsEnemy() && Formation == fmSurround)
        action.Basic = baNothing;
      else
        EscapeAction(b);
      break;
    case baNothing:
      b.Pose = hpNothing;
      break;
    case baChangeRow:
      if (b.IsHero()) {
        b.Pose = hpRowChanged;
        b.PendingRow = (b.PendingRow + 1) % 2;
      }
      break;
    default:
      break;
  }
}

void TKivBattleScene::ShowEnemyAttackAnimation(TKivgUnitItem& attacker) {
  const TKivgUnitActItem& action = *attacker.Action;
  const int32_t target = action.Target == atOneHero     ? action.TargetIndex
                         : action.Target == atAllHeroes ? TKivgBattleAnimation::kAllTargets
                                                        : TKivgBattleAnimation::kWholeScreen;
  GameHeroes->ShowBattleAnimation(kEnemyAttackAnimation, attacker.MirrorFacing(false), target);
}

void TKivBattleScene::ExecuteAttack(TKivgUnitItem& b) {
  if (!RetargetIfDead(b)) return;
  if (b.IsHero()) {
    // The hero's battle view performs the hits during its motion.
    PrepareHeroMotion(static_cast<TKivgPlayerItem&>(b));
    return;
  }
  ShowEnemyAttackAnimation(b);
  ForEachTarget(*b.Action, [&](TKivgUnitItem& target) { AttackTarget(b, target); });
}

void TKivBattleScene::AttackTarget(TKivgUnitItem& attacker, TKivgUnitItem& target) {
  if (target.IsAlive()) ResolveAttack(attacker, target);
  const bool twice = attacker.AttacksTwice() || attacker.Action->Basic == baDoubleAttack;
  if (!twice || !target.IsAlive() || attacker.Action->Kind == akNone) return;
  RunFramesWhile([] { return GameHeroes && GameHeroes->AnimationRunning; });
  ShowEnemyAttackAnimation(attacker);
  ResolveAttack(attacker, target);
}

void TKivBattleScene::ApplyHandAttack(TKivgPlayerItem& hero, TKivgUnitItem& target) {
  if (RetargetIfDead(hero) && target.IsAlive()) ResolveHandAttack(hero, target);
}

void TKivBattleScene::ResolveAttack(TKivgUnitItem& attacker, TKivgUnitItem& target) {
  ResolveHit(attacker, target, false);
}

void TKivBattleScene::ResolveHandAttack(TKivgPlayerItem& hero, TKivgUnitItem& target) {
  ResolveHit(hero, target, true);
}

void TKivBattleScene::ResolveHit(TKivgUnitItem& attacker, TKivgUnitItem& target, bool hand) {
  if (!hand) {
    FirstFreeLine = 1;
    ClearMessageLines();
  }
  const auto miss = [&] {
    Evade(target);
    target.SetPopupText(DbVocabulary->MissText);
  };
  if (target.HasConditionFlagA()) return miss();

  double m = kPercent - int64_t{attacker.HitRate()} * attacker.ConditionHitLimit() / kPercent;
  if (!attacker.IgnoresEvasion()) {
    m = AgilityScaled(m, attacker, target);
    if (target.RaisesEvasion()) m += kEvasionBonus;
    // A normal hit gives only heroes the row bonus; a hand's hit gives it to anyone (an
    // enemy always stands in the front row).
    if ((hand || target.IsHero()) && ExposedRow(Formation, target.Row)) m += kEvasionBonus;
  }
  if (!target.CanAct()) m = 0;
  if (Random(kHitRollRange) < m * kHundredths) return miss();

  double c = attacker.CriticalChance();
  if (target.PreventsCriticalHit() || attacker.IsSameKind(target)) c = 0;
  const bool critical = Random(kHitRollRange) < c * kHundredths;
  if (critical)
    GameScreen->Flash(kCriticalFlashColor, kCriticalFlashColor, kCriticalFlashColor,
                      kCriticalFlashStrength, kCriticalFlashFrames, TKivgScreen::fmOnce);

  TKivgPlayerItem* hero = attacker.IsHero() ? &static_cast<TKivgPlayerItem&>(attacker) : nullptr;
  int64_t d = hand ? hero->WeaponAttackDamage(target) : attacker.AttackDamage(target);
  if (critical)
    d *= kCriticalFactor;
  else if (attacker.Charged)
    d *= kChargedFactor;
  attacker.Charged = 0;
  DealDamage(target, Spread(ClampToInt(d)), kSureHit, kHitCureTenths, kHitPopupTimer);

  if (!hero || target.Hp <= 0) return;
  const int32_t weaponId = hero->EquipmentAt(hero->HandInUse);
  const TKivItemItem* weapon = weaponId > 0 ? &DbItem->Get(weaponId) : nullptr;
  if (!weapon || !weapon->IsWeapon()) return;
  const int32_t count = DbStatus ? DbStatus->Count() : 0;
  for (int32_t id = 1; id <= count; ++id) {
    const int32_t p = hand ? hero->HandWeaponConditionChance(id) : hero->WeaponConditionChance(id);
    if (p < 1) continue;
    if (weapon->ConditionReverse == 0) {
      if (!target.HasCondition(id)) InflictCondition(target, id, p);
    } else if (target.HasCondition(id)) {
      CureCondition(target, id, weapon->ConditionChance);
    }
  }
}

void TKivBattleScene::SelfDestruct(TKivgUnitItem& b) {
  b.Present = 0;
  GameSystem->PlaySound(GameSystem->GetEnemyDefeatSound());
  if (b.IsEnemy()) static_cast<TKivgMonsterItem&>(b).StartEscapeFade();
  for (TKivgPlayerItem* member : Members()) {
    TKivgPlayerItem& hero = *member;
    if (!hero.IsAlive()) continue;
    FirstFreeLine = 1;
    ClearMessageLines();
    const int32_t d = std::max(0, b.GetAttack() - hero.GetDefence() / 2);
    DealDamage(hero, Spread(d), kSureHit, kHitCureTenths, kHitPopupTimer);
  }
}

void TKivBattleScene::EscapeAction(TKivgUnitItem& b) {
  if (b.IsEnemy()) {
    GameSystem->PlaySound(GameSystem->GetEscapeSound());
    b.Present = 0;
    static_cast<TKivgMonsterItem&>(b).StartDeathFade();
    return;
  }
  if (!TryEscape()) {
    b.Action->Basic = baNothing;
    b.Pose = hpRest;
  }
}

void TKivBattleScene::TransformAction(TKivgUnitItem& b) {
  ClearMessageLines();
  if (b.IsEnemy()) static_cast<TKivgMonsterItem&>(b).Transform(b.Action->TransformTo);
}

// --- Skills

void TKivBattleScene::BeginSkillAction(TKivgUnitItem& b) {
  b.ActingKind = kActingSkill;
  const TKivSkillItem& skill = DbSkill->Get(b.Action->ActionId);
  if (b.IsHero()) {
    TKivgPlayerItem& hero = static_cast<TKivgPlayerItem&>(b);
    hero.MoveKind = mkStay;
    hero.Afterimages = 0;
    hero.StrikeCount = 1;
    hero.Ranged = 0;
    if (const TKivCBADataItem* setting = skill.BattlerSettings.Find(hero.Id)) {
      hero.MoveKind = setting->MotionKind;
      hero.Afterimages = setting->ShowAfterimages;
    }
    PrepareHeroMotion(hero);
  }
  ShowBoxMessage(skill.Name, kSkillNameMinFrames, kSkillNameMaxFrames);
  // The hero's battle view pays the SP and performs the skill during its motion.
  if (b.IsHero()) return;
  // A skill cast by an item costs nothing.
  if (b.Action->Kind != akItem) b.LoseSp(b.SkillSpCost(skill));
  PerformSkill(b);
}

bool TKivBattleScene::SkillNeedsLivingTarget(int32_t skillId) {
  const TKivSkillItem& skill = DbSkill->Get(skillId);
  return !(skill.Scope >= kFirstAllyScope && skill.HasCondition(kDeathCondition));
}

void TKivBattleScene::StartSkillAnimationOn(const TKivgUnitItem& caster, int32_t animationId,
                                            int32_t mirror) {
  const TKivgUnitActItem& action = *caster.Action;
  switch (action.Target) {
    case atOneHero:
      GameHeroes->ShowBattleAnimation(animationId, mirror, action.TargetIndex);
      break;
    case atAllHeroes:
      GameHeroes->ShowBattleAnimation(animationId, mirror, TKivgBattleAnimation::kAllTargets);
      break;
    case atOneEnemy:
      GameEnemies->ShowBattleAnimation(animationId, mirror, action.TargetIndex);
      break;
    case atAllEnemies:
      GameEnemies->ShowBattleAnimation(animationId, mirror, TKivgBattleAnimation::kAllTargets);
      break;
    default: {
      TKivgBattleAnimation& side =
          caster.IsHero() ? static_cast<TKivgBattleAnimation&>(*GameHeroes) : *GameEnemies;
      side.ShowBattleAnimation(animationId, mirror, TKivgBattleAnimation::kWholeScreen);
      break;
    }
  }
}

void TKivBattleScene::ApplySkillToTargets(TKivgUnitItem& caster) {
  ForEachTarget(*caster.Action, [&](TKivgUnitItem& target) { ApplySkillToUnit(caster, target); });
}

void TKivBattleScene::FinishSwitchSkill(TKivgUnitItem& caster, int32_t switchId) {
  SetSwitchOn(switchId);
  MessageBox->Close();
  RunBattleEvents(&caster, bmAfterAction);
}

void TKivBattleScene::PerformSkill(TKivgUnitItem& b) {
  const TKivSkillItem& skill = DbSkill->Get(b.Action->ActionId);
  int32_t mirror = b.MirrorFacing(b.IsHero());
  if (skill.IsNormal()) {
    if (SkillNeedsLivingTarget(skill.Id) && !RetargetIfDead(b)) return;
    StartSkillAnimationOn(b, skill.AnimationId, mirror);
    RunFramesWhile([] { return GameHeroes && GameHeroes->AnimationRunning; });

    const TKivgUnitActItem& action = *b.Action;
    bool reflected = false;
    if (!b.IsHero()) {
      // A hero holding a reflecting condition sends an enemy's skill back.
      ReflectCaster = nullptr;
      for (int32_t slot = 0; slot < PartySize(); ++slot) {
        const bool aimed = action.Target == atAllHeroes ||
                           (action.Target == atOneHero && slot == action.TargetIndex);
        const TKivgPlayerItem* hero = Member(slot);
        if (!aimed || !hero || !hero->HasConditionFlagB()) continue;
        ReflectCaster = &b;
        mirror = hero->MirrorFacing(true);
        reflected = true;
      }
    }
    if (!reflected) {
      ApplySkillToTargets(b);
      return;
    }
    // Reflected back onto the caster's side.
    const bool single = action.Target == atOneHero;
    ReflectKind = single ? kReflectOnCasterEnemy : kReflectOnEnemies;
    GameEnemies->ShowBattleAnimation(skill.AnimationId, mirror,
                                     single ? TroopIndex(b) : TKivgBattleAnimation::kAllTargets);
    RunFramesWhile([] { return GameEnemies && GameEnemies->AnimationRunning; });
    if (single) {
      ApplySkillToUnit(b, b);
    } else {
      for (int32_t i = 0; i < EnemyCount(); ++i) ApplySkillToUnit(b, *EnemyAt(i));
    }
    return;
  }
  if (skill.Type == stSwitch) {
    GameSystem->PlaySound(skill.Sound);
    FinishSwitchSkill(b, skill.SwitchId);
  }
}

void TKivBattleScene::StartSkillAnimation(TKivgUnitItem& b) {
  const TKivSkillItem& skill = DbSkill->Get(b.Action->ActionId);
  if (skill.IsNormal()) {
    if (SkillNeedsLivingTarget(skill.Id) && !RetargetIfDead(b)) return;
    StartSkillAnimationOn(b, skill.AnimationId, b.MirrorFacing(b.IsHero()));
    ReflectCaster = nullptr;
    ReflectArmed = 1;
  } else if (skill.Type == stSwitch) {
    GameSystem->PlaySound(skill.Sound);
  }
}

bool TKivBattleScene::StartReflectedSkillAnimation(TKivgUnitItem& b) {
  if (!ReflectArmed) return false;
  const TKivSkillItem& skill = DbSkill->Get(b.Action->ActionId);
  if (!skill.IsNormal()) return false;
  const TKivgUnitActItem& action = *b.Action;
  const auto reflects = [](const TKivgUnitItem* unit) { return unit && unit->HasConditionFlagB(); };
  bool reflected = false;
  if (b.IsHero()) {
    if (action.Target == atOneEnemy) {
      reflected = reflects(EnemyAt(action.TargetIndex));
    } else if (action.Target == atAllEnemies) {
      for (int32_t i = 0; i < EnemyCount(); ++i) reflected = reflected || reflects(EnemyAt(i));
    }
  } else if (action.Target == atOneHero || action.Target == atAllHeroes) {
    reflected = reflects(Member(action.TargetIndex));
  }
  if (reflected) ReflectCaster = &b;
  if (!ReflectCaster) return false;

  const int32_t mirror = b.MirrorFacing(b.IsHero());
  switch (action.Target) {
    case atOneHero:
      ReflectKind = kReflectOnCasterEnemy;
      GameEnemies->ShowBattleAnimation(skill.AnimationId, mirror, TroopIndex(b));
      break;
    case atAllHeroes:
      ReflectKind = kReflectOnEnemies;
      GameEnemies->ShowBattleAnimation(skill.AnimationId, mirror,
                                       TKivgBattleAnimation::kAllTargets);
      break;
    case atOneEnemy:
      ReflectKind = kReflectOnCasterHero;
      GameHeroes->ShowBattleAnimation(skill.AnimationId, mirror, PartySlot(b));
      break;
    default:
      ReflectKind = kReflectOnHeroes;
      GameHeroes->ShowBattleAnimation(skill.AnimationId, mirror, TKivgBattleAnimation::kAllTargets);
      break;
  }
  ReflectArmed = 0;
  return true;
}

void TKivBattleScene::ApplySkillEffects(TKivgUnitItem& b) {
  const TKivSkillItem& skill = DbSkill->Get(b.Action->ActionId);
  if (skill.IsNormal()) {
    if (SkillNeedsLivingTarget(skill.Id) && !RetargetIfDead(b)) return;
    if (!ReflectCaster) {
      ApplySkillToTargets(b);
      return;
    }
    switch (ReflectKind) {
      case kReflectOnHeroes:
        for (TKivgPlayerItem* hero : Members()) ApplySkillToUnit(b, *hero);
        break;
      case kReflectOnEnemies:
        for (int32_t i = 0; i < EnemyCount(); ++i) ApplySkillToUnit(b, *EnemyAt(i));
        break;
      default:
        ApplySkillToUnit(b, b);
        break;
    }
    return;
  }
  if (skill.Type == stSwitch) FinishSwitchSkill(b, skill.SwitchId);
}

void TKivBattleScene::ApplySkillToUnit(TKivgUnitItem& caster, TKivgUnitItem& target) {
  if (!target.Present) return;
  const TKivSkillItem& skill = DbSkill->Get(caster.Action->ActionId);
  const int32_t e = caster.SkillEffect(skill.Id, target);
  const bool wasDead = target.Hp == 0;
  int32_t h = skill.HitRate;
  const bool onEnemies = skill.Scope < kFirstAllyScope;

  if (skill.HitKind == kAttackLikeHit && onEnemies) {
    h = ClampToInt(int64_t{h} * caster.ConditionHitLimit() / kPercent);
    double m = kPercent - h;
    if (!caster.IgnoresEvasion()) {
      m = AgilityScaled(m, caster, target);
      if (target.RaisesEvasion()) m += kEvasionBonus;
    }
    if (!target.CanAct()) m = 0;
    h = kPercent - static_cast<int32_t>(std::clamp(std::trunc(m), -1e9, 1e9));
  }

  bool affected = false;
  const std::array<uint8_t, 4> buffs = {skill.AffectAttack, skill.AffectDefense, skill.AffectSpirit,
                                        skill.AffectAgility};
  const int32_t attributes = DbAttrib ? DbAttrib->Count() : 0;
  if (onEnemies) {
    if (!target.IsAlive()) return;
    ClearMessageLines();
    if (skill.AffectHp && skill.Absorb) {
      affected |= DrainHp(caster, target, h, e);
      if (target.Hp == 0) return;
    }
    if (skill.AffectSp && skill.Absorb) affected |= DrainSp(caster, target, h, e);
    if (skill.AffectHp && !skill.Absorb) {
      affected |= DealDamage(target, e, h, skill.AttackInfluence, kHitPopupTimer);
      if (target.Hp == 0) return;
    }
    if (skill.AffectSp && !skill.Absorb) affected |= LowerStat(target, kStatSp, h, e);
    // A missed HP or SP effect takes the parameter effects with it.
    if (affected || (!skill.AffectHp && !skill.AffectSp)) {
      for (int32_t i = 0; i < static_cast<int32_t>(buffs.size()); ++i)
        if (buffs[i]) affected |= LowerStat(target, bkAttack + i, h, e);
      if (target.Hp == 0) return;
      if (skill.ShiftAttributes)
        for (int32_t id = 1; id <= attributes; ++id)
          if (skill.HasAttribute(id)) affected |= WeakenAttribute(target, id, h);
    }
  } else {
    if (target.Hp == 0 && !skill.HasCondition(kDeathCondition)) return;
    ClearMessageLines();
    if (skill.AffectHp) affected |= RestoreHp(target, e, h);
    if (skill.AffectSp) affected |= RaiseStat(target, kStatSp, h, e);
    for (int32_t i = 0; i < static_cast<int32_t>(buffs.size()); ++i)
      if (buffs[i]) affected |= RaiseStat(target, bkAttack + i, h, e);
    if (skill.ShiftAttributes)
      for (int32_t id = 1; id <= attributes; ++id)
        if (skill.HasAttribute(id)) affected |= StrengthenAttribute(target, id, h);
  }

  // Conditions: inflicted on enemies and cured on allies, or the reverse.
  const bool inflicts = onEnemies == (skill.InflictConditions == 0);
  const int32_t conditions = DbStatus ? DbStatus->Count() : 0;
  for (int32_t id = 1; id <= conditions; ++id) {
    if (!skill.HasCondition(id)) continue;
    affected |= inflicts ? InflictCondition(target, id, h) : CureCondition(target, id, h);
  }
  if (!inflicts && wasDead && target.Hp > 0) {
    // Revived at 1 HP: brought up to the effect, or that percentage of maximum HP.
    const int32_t gain =
        skill.AffectHp ? ClampToInt(int64_t{e} - 1) : PercentPlus(target.GetMaxHp(), e, -1);
    if (gain > 0) target.Heal(gain);
  }

  if (affected) return;
  ClearMessageLines();
  target.SetPopupText(DbVocabulary->MissText);
  if (skill.HitKind == kAttackLikeHit) GameSystem->PlaySound(GameSystem->GetEvasionSound());
}

// --- Items

void TKivBattleScene::ItemAction(TKivgUnitItem& b) {
  b.ActingKind = kActingItem;
  TKivgUnitActItem& action = *b.Action;
  const TKivItemItem& item = DbItem->Get(action.ActionItemId);
  if (b.IsHero()) b.Pose = hpItem;
  GamePartyInfo->UseItemOnce(item.Id);
  const bool castsNamedSkill = item.Type == itSpecial && item.SkillMessage;
  if (!castsNamedSkill) ShowBoxMessage(item.Name, kNameMinFrames, kNameMaxFrames);

  if ((item.Type >= itWeapon && item.Type <= itArmorLast) || item.Type == itSpecial) {
    action.ActionId = item.SkillId;
    if (item.SkillMessage)
      BeginSkillAction(b);
    else
      PerformSkill(b);
  } else if (item.Type == itMedicine) {
    GameSystem->PlaySound(GameSystem->GetItemUseSound());
    if (action.Target == atOneHero) {
      if (TKivgPlayerItem* hero = Member(action.TargetIndex)) ApplyItemToHero(b, *hero);
    } else if (action.Target == atAllHeroes) {
      for (TKivgPlayerItem* hero : Members()) ApplyItemToHero(b, *hero);
    }
  } else if (item.Type == itSwitch) {
    GameSystem->PlaySound(GameSystem->GetItemUseSound());
    SetSwitchOn(item.SwitchId);
    MessageBox->Close();
    RunBattleEvents(&b, bmAfterAction);
  }
}

void TKivBattleScene::ApplyItemToHero(TKivgUnitItem& user, TKivgPlayerItem& hero) {
  const TKivItemItem& item = DbItem->Get(user.Action->ActionItemId);
  ClearMessageLines();
  if (item.DeadOnly && hero.Hp > 0) return;
  // Who may use an item follows the heroes' own rule: medicine is for everyone, other items
  // by the hero's or the class's flag.
  if (item.Type != itMedicine && !hero.MayUse(item)) return;

  const bool wasDead = hero.Hp == 0;
  const int32_t hp = PercentPlus(hero.GetMaxHp(), item.HpRecoveryRate, item.HpRecovery);
  if (item.HpRecoveryRate > 0 || item.HpRecovery > 0) RestoreHp(hero, hp, kSureHit);
  if (item.SpRecoveryRate > 0 || item.SpRecovery > 0)
    RaiseStat(hero, kStatSp, kSureHit,
              PercentPlus(hero.GetMaxSp(), item.SpRecoveryRate, item.SpRecovery));
  const int32_t conditions = DbStatus ? DbStatus->Count() : 0;
  for (int32_t id = 1; id <= conditions; ++id)
    if (item.HasCondition(id)) CureCondition(hero, id, kSureHit);
  // Revived at 1 HP: brought up to the recovery.
  const int32_t gain = ClampToInt(int64_t{hp} - 1);
  if (wasDead && hero.Hp > 0 && gain > 0) hero.Heal(gain);
}

// --- The hero's motion

void TKivBattleScene::PrepareHeroMotion(TKivgPlayerItem& hero) {
  hero.Pose = hpStepForward;
  hero.ViewFrame = 0;
  hero.TrailX.fill(hero.HomeX);
  hero.TrailY.fill(hero.HomeY);

  const TKivgUnitActItem& action = *hero.Action;
  const TKivCBADataItem* setting = nullptr;
  if (hero.ActingKind == kActingSkill) {
    const TKivSkillItem& skill = DbSkill->Get(action.ActionId);
    setting = skill.BattlerSettings.Find(hero.Id);
    hero.MoveKind = setting ? setting->MotionKind : mkStay;
    if (hero.MoveKind > mkJumpForward && skill.Scope != kOneEnemyScope) hero.MoveKind = mkStay;
    hero.Afterimages = setting ? setting->ShowAfterimages : 0;
  } else {
    const int32_t first = hero.EquipmentAt(esWeapon);
    const int32_t second = hero.EquipmentAt(esShield);
    int32_t weaponId = first;
    if (first == 0) weaponId = second > 0 && DbItem->Get(second).IsWeapon() ? second : 0;
    if (weaponId == 0) {
      hero.StrikeCount = 1;
      hero.MoveKind = mkStay;
      hero.Afterimages = 0;
    } else {
      setting = DbItem->Get(weaponId).BattlerSettings.Find(hero.Id);
      hero.MoveKind = setting ? setting->MotionKind : mkStay;
      hero.Afterimages = setting ? setting->ShowAfterimages : 0;
    }
  }
  if (hero.MoveKind > mkJumpForward && action.Target != atOneEnemy) hero.MoveKind = mkStay;

  const TKivgMonsterItem* enemy =
      action.Target == atOneEnemy ? EnemyAt(action.TargetIndex) : nullptr;
  if (enemy) {
    if (enemy->X > hero.HomeX)
      hero.Facing = 1;
    else if (enemy->X < hero.HomeX)
      hero.Facing = 0;
    const int32_t halfWidth = enemy->Sheet.Width() / 2;
    hero.StepX = ClampToInt(int64_t{enemy->X} + (hero.Facing == 0 ? halfWidth : -halfWidth));
  }
  if (hero.MoveKind == mkStepForward || hero.MoveKind == mkJumpForward) {
    hero.StepX = ClampToInt(int64_t{hero.HomeX} + (hero.Facing == 0 ? -kStepOut : kStepOut));
    hero.StepY = hero.HomeY;
  } else if (hero.MoveKind == mkToTarget) {
    if (enemy)
      hero.StepY = enemy->Y;
    else
      hero.MoveKind = mkStay;
  }
}

void TKivBattleScene::RunFramesWhile(bool (*busy)()) {
  while (busy()) RunFrame();
}

}  // namespace tessel
