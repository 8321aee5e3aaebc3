/*
 * Holds the state and rules that heroes and enemies share in battle: HP and SP, parameter buffs,
 * attribute ranks, conditions, damage, skill checks and the popup over the battler. Parameters are
 * worked out on each call from a base value, a buff and the held conditions, so nothing needs
 * refreshing when a condition changes. ConditionTurns and AttributeShifts are indexed by database
 * id minus 1, and a turn count of 0 means the condition is not held. Death ties HP to conditions:
 * a lethal hit goes through AddCondition, which in battle also resets the pose, action and buffs.
 * The HP methods draw the popup and start its timer, and DrawPopup shows it while the timer is in
 * the visible range.
 */
#include "state/battle/unit.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "database/database.h"
#include "media/trig_tables.h"
#include "platform/random.h"
#include "platform/rounding.h"
#include "state/scene_link.h"
#include "state/system.h"
#include "state/teleport.h"

namespace tessel {

namespace {

// Popup timers: a number appears one frame late at 131 (or at once at 127) and text 24
// frames late at 223; the popup shows while the timer runs from 127 down to 1.
constexpr int32_t kPopupNumberTimer = 131;
constexpr int32_t kPopupLastHitTimer = 127;
constexpr int32_t kPopupTextTimer = 223;
constexpr int32_t kPopupVisibleBelow = 128;
constexpr int32_t kPopupWidth = 64;
constexpr int32_t kPopupHeight = 16;
// The sheet is 64 wide, but DrawPopup copies only its first 48 columns.
constexpr int32_t kPopupDrawnWidth = 48;
constexpr int32_t kPopupCentre = 18;
constexpr int32_t kPopupRise = 8;
constexpr int32_t kHealColor = 9;
constexpr int32_t kDamageColor = 0;
constexpr int32_t kTextColor = 0;
// Text colours of the HP and SP figures.
constexpr int32_t kDeadColor = 5;
constexpr int32_t kLowColor = 4;
// No condition seals skills below this influence.
constexpr int32_t kNoSkillLimit = 11;
// A condition this many priority points below the strongest one goes.
constexpr int32_t kPriorityGap = 10;
// ConditionHitLimit returns this when no condition is held.
constexpr int32_t kNoHitLimit = 100;
constexpr int32_t kNoRate = -9999;
// Attribute groups whose rates combine differently.
constexpr uint8_t kPhysicalAttribute = 0;
constexpr uint8_t kMagicalAttribute = 1;
// Condition restrictions and parameter change modes.
constexpr uint8_t kCannotAct = 1;
constexpr uint8_t kBerserk = 2;
constexpr uint8_t kConfused = 3;
constexpr int32_t kHalve = 0;
// A ParamChangeMode other than these two leaves the parameter as it is.
constexpr int32_t kDouble = 1;
// Rows and formations of the battle scene.
constexpr int32_t kFrontRow = 0;
constexpr int32_t kBackRow = 1;
constexpr int32_t kFormationNormal = 0;
constexpr int32_t kFormationInitiative = 1;
constexpr int32_t kFormationBackAttack = 2;
constexpr int32_t kFormationSurround = 3;

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Lo when value < lo, else hi when value > hi, else value; taken in 64 bits so that sums
// near the 32-bit limits (values from variables) never wrap.
int32_t Limit(int64_t value, int64_t lo, int64_t hi) {
  // The lower bound is tested first, so it wins when the bounds cross: Heal with a maximum of 0 HP
  // still ends at 1. Both bounds must fit in 32 bits for the plain cast at the end to hold.
  if (value < lo) return Saturate(lo);
  if (value > hi) return Saturate(hi);
  return static_cast<int32_t>(value);
}

// Never falls below 1: 7 gives 3, and 1 stays 1.
int32_t Halved(int32_t value) {
  return std::max(value / 2, 1);
}

int32_t Doubled(int32_t value) {
  return Saturate(static_cast<int64_t>(value) * 2);
}

// A table that is not loaded counts as empty, so id checks fail and the loops over ids end before
// they touch the null pointer.
int32_t ConditionTableCount() {
  return DbStatus ? DbStatus->Count() : 0;
}
int32_t AttributeTableCount() {
  return DbAttrib ? DbAttrib->Count() : 0;
}

// False as well when there is no GameSystem, so the battle side effects of conditions are then
// skipped.
bool InScene(uint8_t code) {
  return GameSystem && GameSystem->SceneCode == code;
}

// A teleport skill needs a destination besides the escape point, an escape skill a stored
// escape point; neither works aboard a vehicle.
bool MapSkillUsable(uint8_t type) {
  // Still to join here with the party character: whether the party is aboard a vehicle.
  constexpr bool kAboardVehicle = false;
  if (!GameSystem || !GameTeleports || kAboardVehicle) return false;
  if (type == stTeleport) return GameSystem->TeleportAllowed != 0 && GameTeleports->Count() > 1;
  return GameSystem->EscapeAllowed != 0 && GameTeleports->EscapePoint().TeleportMap > 0;
}

}  // namespace

// Resets every field of the action. AddCondition and RemoveCondition cancel an action by setting
// Kind alone, so after them the other fields still hold their old values.
void TKivgUnitActItem::Clear() {
  Kind = akNone;
  Basic = baAttack;
  ActionId = 0;
  TransformTo = 0;
  ActionItemId = 0;
  SkillTopRow = 0;
  SwitchOnId = 0;
  SwitchOffId = 0;
  Target = atNone;
  TargetIndex = 0;
}

TKivgUnitItem::TKivgUnitItem(int32_t id)
    : TCatalogItem(id),
      Action(std::make_unique<TKivgUnitActItem>()),
      PopupSheet(std::make_unique<TVellumSheet>()) {
  PopupSheet->SetSize(kPopupWidth, kPopupHeight);
  PopupSheet->Transparent = true;
  // Needs Action to exist already, which the initialiser list ensures. A virtual call made here
  // would not reach a derived class, and the qualified name makes that plain.
  TKivgUnitItem::Clear();
}

TKivgUnitItem::~TKivgUnitItem() = default;

void TKivgUnitItem::DefineField(int32_t, TCatalogVarData&, bool) {}

void TKivgUnitItem::Clear() {
  Present = 1;
  Action->Clear();
  Hp = 0;
  Sp = 0;
  AttackBuff = DefenceBuff = SpiritBuff = AgilityBuff = 0;
  // An empty list reads as all zeros: the getters return 0 past its end, and the first write grows
  // it to the size of the database table.
  AttributeShifts.clear();
  ConditionTurns.clear();
  Charged = 0;
  PendingRow = 0;
  Row = 0;
  PopupTimer = 0;
  ActingKind = 0;
  ActState = 0;
  ClassId = -1;
}

// --- HP and SP

int32_t TKivgUnitItem::Heal(int32_t amount) {
  // The dead cannot be healed; they return through RemoveCondition, which lifts HP to 1.
  if (Hp == 0) return 0;
  const int32_t old = Hp;
  // The lower bound of 1 means that a negative amount cannot kill here.
  Hp = Limit(static_cast<int64_t>(Hp) + amount, 1, GetMaxHp());
  // The popup shows the amount asked for, while the return value is the real gain: at 90 of 100
  // HP, healing 50 shows 50 and returns 10.
  SetPopupNumber(amount, kHealColor);
  PopupTimer = kPopupNumberTimer;
  return Hp - old;
}

// Returns the HP really lost, while the popup shows the full amount. With 5 HP and a non-lethal
// hit of 20, HP falls to 0, is put back to 1, and the result is 4.
int32_t TKivgUnitItem::Damage(int32_t amount, bool lethal) {
  if (Hp == 0) return 0;
  const int32_t old = Hp;
  Hp = Limit(static_cast<int64_t>(Hp) - amount, 0, GetMaxHp());
  SetPopupNumber(amount, kDamageColor);
  if (Hp > 0) {
    PopupTimer = kPopupNumberTimer;
  } else {
    if (lethal)
      AddCondition(kDeathCondition);
    else
      Hp = 1;
    PopupTimer = kPopupLastHitTimer;
  }
  return Saturate(static_cast<int64_t>(old) - Hp);
}

// Unlike Damage, shows no popup when nothing was lost and starts any popup with the last-hit
// timer.
void TKivgUnitItem::DamageClamped(int32_t amount, bool lethal) {
  if (Hp == 0) return;
  const int32_t old = Hp;
  Hp = Limit(static_cast<int64_t>(Hp) - amount, 0, GetMaxHp());
  if (Hp == 0) {
    if (lethal)
      AddCondition(kDeathCondition);
    else
      Hp = 1;
  }
  const int32_t lost = Saturate(static_cast<int64_t>(old) - Hp);
  if (lost > 0) {
    // With 5 HP and an amount of 20, a lethal call shows 20, while a non-lethal one leaves 1 HP
    // and shows 4.
    SetPopupNumber(lethal ? amount : lost, kDamageColor);
    PopupTimer = kPopupLastHitTimer;
  }
}

int32_t TKivgUnitItem::DamageNonLethal(int32_t amount) {
  // Only ever lowers HP: a dead battler is not brought back to 1, and a negative amount
  // does not heal past the maximum.
  const int64_t lowered = std::max<int64_t>(static_cast<int64_t>(Hp) - amount, 1);
  // Covers the dead too: with HP 0, lowered is at least 1, so the method leaves before writing HP
  // or drawing a popup.
  if (lowered >= Hp) return 0;
  const int32_t lost = Hp - static_cast<int32_t>(lowered);
  Hp = static_cast<int32_t>(lowered);
  SetPopupNumber(lost, kDamageColor);
  PopupTimer = kPopupLastHitTimer;
  return lost;
}

// Returns the change after limiting, so at 95 of 100 SP a gain of 20 returns 5. No popup is drawn
// for SP.
int32_t TKivgUnitItem::GainSp(int32_t amount) {
  const int32_t old = Sp;
  Sp = Limit(static_cast<int64_t>(Sp) + amount, 0, GetMaxSp());
  return Saturate(static_cast<int64_t>(Sp) - old);
}

int32_t TKivgUnitItem::LoseSp(int32_t amount) {
  const int32_t old = Sp;
  Sp = Limit(static_cast<int64_t>(Sp) - amount, 0, GetMaxSp());
  return Saturate(static_cast<int64_t>(old) - Sp);
}

int32_t TKivgUnitItem::HpColor() const {
  if (Hp == 0) return kDeadColor;
  // The quarter is rounded down: with a maximum of 103, the low colour starts at 25 HP.
  return Hp <= GetMaxHp() / 4 ? kLowColor : 0;
}

int32_t TKivgUnitItem::SpColor() const {
  const int32_t maxSp = GetMaxSp();
  // Without the test for a positive maximum, a battler that has no SP at all would be shown in the
  // low colour.
  return maxSp > 0 && Sp <= maxSp / 4 ? kLowColor : 0;
}

void TKivgUnitItem::FullRecovery() {
  // Writes the counts directly instead of calling RemoveCondition, so conditions held by armour
  // are wiped too. ApplyArmourConditions must therefore come after this.
  std::fill(ConditionTurns.begin(), ConditionTurns.end(), 0);
  Hp = GetMaxHp();
  Sp = GetMaxSp();
  ApplyArmourConditions();
}

// --- Parameters

int32_t TKivgUnitItem::ChangeBuff(int32_t kind, int32_t amount) {
  int32_t* buff = nullptr;
  int32_t base = 0;
  switch (kind) {
    case bkAttack:
      buff = &AttackBuff, base = GetBaseAttack();
      break;
    case bkDefence:
      buff = &DefenceBuff, base = GetBaseDefence();
      break;
    case bkSpirit:
      buff = &SpiritBuff, base = GetBaseSpirit();
      break;
    case bkAgility:
      buff = &AgilityBuff, base = GetBaseAgility();
      break;
    default:
      return 0;
  }
  const int32_t old = *buff;
  // A buff runs from minus half the base up to the base itself. With a base of 100 it stays within
  // -50 and 100, so the parameter lies between 50 and 200 before conditions and the overall limit.
  const int64_t lo = -(static_cast<int64_t>(base) / 2);
  *buff = Limit(std::min<int64_t>(static_cast<int64_t>(old) + amount, base), lo, INT32_MAX);
  // Returns the change really made, which may be smaller than the amount or 0 at a limit.
  return Saturate(static_cast<int64_t>(*buff) - old);
}

int32_t TKivgUnitItem::LowerBuff(int32_t kind, int32_t amount) {
  // Negates the amount going in and the change coming out, so the result is how far the buff fell.
  // With base 100 and buff -30, lowering by 40 stops at -50 and returns 20. The inner Saturate
  // covers INT32_MIN, whose negation does not fit in 32 bits.
  return Saturate(-static_cast<int64_t>(ChangeBuff(kind, Saturate(-static_cast<int64_t>(amount)))));
}

namespace {

// Which condition flag changes a parameter.
using TAffects = uint8_t TKivStatusItem::*;

}  // namespace

// Attack and defence: every held condition with the flag counts; halving and doubling
// together cancel out.
static int32_t CombineAll(const TKivgUnitItem& unit, int32_t value, TAffects affects) {
  // The flags only note that a mode occurs, so two halving conditions halve once, not twice.
  bool halve = false, twice = false;
  const int32_t count =
      std::min<int32_t>(ConditionTableCount(), static_cast<int32_t>(unit.ConditionTurns.size()));
  for (int32_t id = 1; id <= count; ++id) {
    if (unit.ConditionTurns[id - 1] == 0) continue;
    const TKivStatusItem& c = DbStatus->Get(id);
    if (!(c.*affects)) continue;
    if (c.ParamChangeMode == kHalve) halve = true;
    if (c.ParamChangeMode == kDouble) twice = true;
  }
  if (halve && !twice) return Halved(value);
  if (twice && !halve) return Doubled(value);  // twice 9999 at most: not limited again
  return value;
}

// Spirit and agility: the first held condition, by id, with the flag decides.
static int32_t CombineFirst(const TKivgUnitItem& unit, int32_t value, TAffects affects) {
  const int32_t count =
      std::min<int32_t>(ConditionTableCount(), static_cast<int32_t>(unit.ConditionTurns.size()));
  for (int32_t id = 1; id <= count; ++id) {
    if (unit.ConditionTurns[id - 1] == 0) continue;
    const TKivStatusItem& c = DbStatus->Get(id);
    if (!(c.*affects)) continue;
    if (c.ParamChangeMode == kHalve) return Halved(value);
    if (c.ParamChangeMode == kDouble) return Doubled(value);
    // A flagged condition with neither mode still ends the search, so a later one that halves or
    // doubles is not reached.
    return value;
  }
  return value;
}

static int32_t Effective(int32_t base, int32_t buff) {
  // The buff is added and limited before conditions apply, so halving or doubling works on the
  // limited value.
  return Limit(static_cast<int64_t>(base) + buff, 1, kMaxParam);
}

int32_t TKivgUnitItem::ApplyAttackConditions(int32_t value) const {
  return CombineAll(*this, value, &TKivStatusItem::AffectsAttack);
}

int32_t TKivgUnitItem::GetAttack() const {
  return ApplyAttackConditions(Effective(GetBaseAttack(), AttackBuff));
}

int32_t TKivgUnitItem::GetDefence() const {
  return CombineAll(*this, Effective(GetBaseDefence(), DefenceBuff),
                    &TKivStatusItem::AffectsDefense);
}

int32_t TKivgUnitItem::GetSpirit() const {
  return CombineFirst(*this, Effective(GetBaseSpirit(), SpiritBuff),
                      &TKivStatusItem::AffectsSpirit);
}

int32_t TKivgUnitItem::GetAgility() const {
  return CombineFirst(*this, Effective(GetBaseAgility(), AgilityBuff),
                      &TKivStatusItem::AffectsAgility);
}

// --- Attributes

int32_t TKivgUnitItem::EffectiveAttributeRank(int32_t attributeId) const {
  return AttributeRank(attributeId) + GetAttributeShift(attributeId);
}

int32_t TKivgUnitItem::GetAttributeShift(int32_t attributeId) const {
  if (attributeId < 1 || attributeId > AttributeTableCount()) return 0;
  if (static_cast<size_t>(attributeId) > AttributeShifts.size()) return 0;
  return AttributeShifts[attributeId - 1];
}

void TKivgUnitItem::SetAttributeShift(int32_t attributeId, int32_t shift) {
  const int32_t count = AttributeTableCount();
  if (attributeId < 1 || attributeId > count) return;
  if (AttributeShifts.size() < static_cast<size_t>(count)) AttributeShifts.resize(count, 0);
  // A shift moves the rank by one step at most, so larger values are cut to -1 or 1.
  AttributeShifts[attributeId - 1] = static_cast<int8_t>(std::clamp(shift, -1, 1));
}

void TKivgUnitItem::SetAttributeShiftCount(int32_t count) {
  AttributeShifts.resize(static_cast<size_t>(std::max(count, 0)), 0);
}

bool TKivgUnitItem::LowerAttributeResistance(int32_t attributeId) {
  if (attributeId < 1 || attributeId > AttributeTableCount()) return false;
  const int32_t shift = GetAttributeShift(attributeId);
  // Refuses when the base rank is already 0 or the shift is already down, so the rank never goes
  // below 0 through this call. From base rank 2, the first call gives an effective rank of 1 and a
  // second returns false.
  if (AttributeRank(attributeId) < 1 || shift < 0) return false;
  SetAttributeShift(attributeId, shift - 1);
  return true;
}

bool TKivgUnitItem::RaiseAttributeResistance(int32_t attributeId) {
  if (attributeId < 1 || attributeId > AttributeTableCount()) return false;
  const int32_t shift = GetAttributeShift(attributeId);
  // The mirror of LowerAttributeResistance: a base rank above 3 or a shift already up is refused,
  // so a raise never takes the rank past 4.
  if (AttributeRank(attributeId) > 3 || shift > 0) return false;
  SetAttributeShift(attributeId, shift + 1);
  return true;
}

int32_t TKivgUnitItem::ApplyAttributeRate(int32_t damage,
                                          const std::function<bool(int32_t)>& hasAttribute) const {
  // Only the highest rate of each group counts, and attributes of the same group do not add up.
  // The flags, not the starting value, tell whether a group was found.
  int32_t physical = kNoRate, magical = kNoRate;
  bool anyPhysical = false, anyMagical = false;
  const int32_t count = AttributeTableCount();
  for (int32_t id = 1; id <= count; ++id) {
    if (!hasAttribute(id)) continue;
    const TKivAttribItem& a = DbAttrib->Get(id);
    const int32_t rate = a.GetRate(EffectiveAttributeRank(id));
    if (a.AttributeType == kPhysicalAttribute) {
      physical = std::max(physical, rate);
      anyPhysical = true;
    } else if (a.AttributeType == kMagicalAttribute) {
      magical = std::max(magical, rate);
      anyMagical = true;
    }
  }
  const int64_t d = damage;
  if (anyPhysical && !anyMagical) return Saturate(d * physical / 100);
  if (anyMagical && !anyPhysical) return Saturate(d * magical / 100);
  // Both flags are equal once the two tests above have failed, so this is the case with no
  // attribute at all and the damage passes unchanged.
  if (!anyPhysical) return damage;
  // Two non-negative rates multiply: 100 damage at 150 and 200 percent becomes 150, then 300. If
  // either is negative, the lower one is used alone, so -50 and 200 give -50; multiplying two
  // negative rates would turn the result positive again.
  if (physical >= 0 && magical >= 0)
    return Saturate(static_cast<int64_t>(Saturate(d * physical / 100)) * magical / 100);
  return Saturate(d * std::min(physical, magical) / 100);
}

// --- Conditions

int32_t TKivgUnitItem::GetConditionTurns(int32_t conditionId) const {
  if (conditionId < 1 || conditionId > ConditionTableCount()) return 0;
  if (static_cast<size_t>(conditionId) > ConditionTurns.size()) return 0;
  return ConditionTurns[conditionId - 1];
}

void TKivgUnitItem::SetConditionTurns(int32_t conditionId, int32_t value) {
  const int32_t count = ConditionTableCount();
  if (conditionId < 1 || conditionId > count) return;
  if (ConditionTurns.size() < static_cast<size_t>(count)) ConditionTurns.resize(count, 0);
  // The count is stored in 16 bits, so it is limited first; a larger value would wrap and could
  // land on 0, meaning not held.
  ConditionTurns[conditionId - 1] = static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF));
}

void TKivgUnitItem::SetConditionCount(int32_t count) {
  ConditionTurns.resize(static_cast<size_t>(std::max(count, 0)), 0);
}

// Calls `f` (id, record) for every condition the battler has, lowest id first.
template <class F>
static void ForEachHeld(const TKivgUnitItem& unit, F f) {
  const int32_t count =
      std::min<int32_t>(ConditionTableCount(), static_cast<int32_t>(unit.ConditionTurns.size()));
  for (int32_t id = 1; id <= count; ++id)
    if (unit.ConditionTurns[id - 1] != 0) f(id, DbStatus->Get(id));
}

void TKivgUnitItem::AddCondition(int32_t conditionId) {
  if (conditionId < 1 || conditionId > ConditionTableCount()) return;
  // Adding a condition that is already held starts its count again at 1.
  SetConditionTurns(conditionId, 1);
  if (conditionId == kDeathCondition) Hp = 0;

  // The new condition is already marked here, so it takes part in the comparison and can itself be
  // dropped when a much stronger one is held.
  int64_t strongest = INT64_MIN;
  ForEachHeld(*this, [&](int32_t, const TKivStatusItem& c) {
    strongest = std::max<int64_t>(strongest, c.Priority);
  });
  // Ids are gathered before any removal, because RemoveCondition rewrites ConditionTurns and may
  // change the action.
  std::vector<int32_t> weaker;
  ForEachHeld(*this, [&](int32_t id, const TKivStatusItem& c) {
    // With a strongest priority of 50, a condition at 40 goes and one at 41 stays.
    if (c.Priority <= strongest - kPriorityGap) weaker.push_back(id);
  });
  for (int32_t id : weaker) RemoveCondition(id);

  if (!InScene(scnBattle)) return;
  // Set after the removals, since each of them may run UpdateIdlePose.
  Pose = upCondition;
  // Berserk or confusion overrides a choice made earlier: the charge is lost and an enemy chooses
  // again. The checks below come later so that they can still cancel that new choice.
  if ((IsBerserk() || IsConfused()) && Action->Kind != akDecideLater) {
    Charged = 0;
    if (IsEnemy()) ChooseAction();
  }
  if (!CanAct()) {
    Charged = 0;
    Action->Kind = akNone;
  }
  // The new condition may have sealed the skill that was already chosen, so it is tested again.
  if (Action->Kind == akSkill && !CanUseSkill(Action->ActionId)) {
    Charged = 0;
    Action->Kind = akNone;
  }
  // Comes last so that death overrides the condition pose set above.
  if (Hp == 0) {
    Pose = upDead;
    AttackBuff = DefenceBuff = SpiritBuff = AgilityBuff = 0;
    AttributeShifts.clear();
    Charged = 0;
    Gauge = 0;
  }
}

void TKivgUnitItem::RemoveCondition(int32_t conditionId) {
  if (conditionId < 1 || conditionId > ConditionTableCount()) return;
  // A condition that armour holds cannot be removed, whether by a skill, by a stronger condition
  // or at the end of battle.
  if (ArmourHoldsCondition(conditionId)) return;
  // Read before the count is cleared. Another held condition may cause the same state, and the
  // action is dropped only when the last of them is gone.
  const bool wasBerserk = IsBerserk();
  const bool wasConfused = IsConfused();
  SetConditionTurns(conditionId, 0);
  // Keeps HP in step with the death condition: a revived battler has at least 1 HP, and a caller
  // that wants more heals it afterwards.
  if (conditionId == kDeathCondition) Hp = std::max(Hp, 1);
  if (!InScene(scnBattle)) return;
  if ((wasBerserk && !IsBerserk()) || (wasConfused && !IsConfused())) Action->Kind = akNone;
  UpdateIdlePose();
}

int32_t TKivgUnitItem::StrongestCondition() const {
  int32_t best = 0;
  int32_t bestPriority = 0;
  ForEachHeld(*this, [&](int32_t id, const TKivStatusItem& c) {
    // On equal priority the higher id wins, because ids come in rising order. The test for 0 lets
    // a first condition with a negative priority be picked.
    if (best == 0 || c.Priority >= bestPriority) {
      best = id;
      bestPriority = c.Priority;
    }
  });
  return best;
}

std::string TKivgUnitItem::ConditionName() const {
  const int32_t id = StrongestCondition();
  if (id == 0) return DbVocabulary->NormalStatus;
  return DbStatus->Get(id).Name;
}

int32_t TKivgUnitItem::ConditionColor() const {
  const int32_t id = StrongestCondition();
  return id == 0 ? 0 : DbStatus->Get(id).Color;
}

void TKivgUnitItem::BuildConditionList() {
  // Each pass picks the strongest condition not already in the list, so entries run from strongest
  // to weakest. Equal priorities again put the higher id first, and slots left over get 0.
  for (int32_t i = 0; i < kConditionListSize; ++i) {
    int32_t best = 0;
    int32_t bestPriority = 0;
    ForEachHeld(*this, [&](int32_t id, const TKivStatusItem& c) {
      if (std::find(ConditionList.begin(), ConditionList.begin() + i, id) !=
          ConditionList.begin() + i)
        return;
      if (best == 0 || c.Priority >= bestPriority) {
        best = id;
        bestPriority = c.Priority;
      }
    });
    ConditionList[i] = best;
  }
}

int32_t TKivgUnitItem::ConditionHitLimit() const {
  int32_t limit = kNoHitLimit;
  bool any = false;
  ForEachHeld(*this, [&](int32_t, const TKivStatusItem& c) {
    // The first held condition replaces the default even when its limit is higher than 100; after
    // that the lowest limit counts.
    limit = any ? std::min(limit, c.HitRateLimit) : c.HitRateLimit;
    any = true;
  });
  return limit;
}

// Any held condition passes the test.
template <class F>
static bool AnyHeld(const TKivgUnitItem& unit, F test) {
  bool found = false;
  ForEachHeld(unit, [&](int32_t, const TKivStatusItem& c) { found = found || test(c); });
  return found;
}

bool TKivgUnitItem::HasConditionFlagA() const {
  return AnyHeld(*this, [](const TKivStatusItem& c) { return c.FlagA != 0; });
}
bool TKivgUnitItem::HasConditionFlagB() const {
  return AnyHeld(*this, [](const TKivStatusItem& c) { return c.ReflectSkills != 0; });
}
bool TKivgUnitItem::HasConditionFlagC() const {
  return AnyHeld(*this, [](const TKivStatusItem& c) { return c.FlagC != 0; });
}
bool TKivgUnitItem::CanAct() const {
  return !AnyHeld(*this, [](const TKivStatusItem& c) { return c.Restriction == kCannotAct; });
}
bool TKivgUnitItem::IsBerserk() const {
  return AnyHeld(*this, [](const TKivStatusItem& c) { return c.Restriction == kBerserk; });
}
bool TKivgUnitItem::IsConfused() const {
  return AnyHeld(*this, [](const TKivStatusItem& c) { return c.Restriction == kConfused; });
}
bool TKivgUnitItem::IsDisabled() const {
  // Both tests must hold for the same condition: one that stops action but can wear off does not
  // count, even beside another with a recovery rate of 0.
  return AnyHeld(*this, [](const TKivStatusItem& c) {
    return c.Restriction == kCannotAct && c.RecoveryRate == 0;
  });
}

// --- Battle rules

int32_t TKivgUnitItem::AttackDamage(const TKivgUnitItem& target) const {
  return AttackDamageFrom(
      GetAttack(), [this](int32_t id) { return WeaponHasAttribute(id); }, target);
}

int32_t TKivgUnitItem::AttackDamageFrom(int32_t attack,
                                        const std::function<bool(int32_t)>& weaponHas,
                                        const TKivgUnitItem& target) const {
  // Attack 100 against defence 80 gives 50 - 20 = 30. The floor of 0 keeps a strong defence from
  // turning the hit into healing before the attribute rates apply.
  int64_t d = std::max<int64_t>(0, attack / 2 - target.GetDefence() / 4);
  const int32_t formation = Scenes().Formation();
  // A hero hits harder from the row that faces the enemy, a hero is hit less in the row
  // away from it; a surround exposes every row, a pincer none.
  auto facesEnemy = [formation](int32_t row) {
    switch (formation) {
      case kFormationNormal:
      case kFormationInitiative:
        return row == kFrontRow;
      case kFormationBackAttack:
        return row == kBackRow;
      case kFormationSurround:
        return true;
      default:
        return false;
    }
  };
  auto sheltered = [formation](int32_t row) {
    switch (formation) {
      case kFormationNormal:
      case kFormationInitiative:
        return row == kBackRow;
      case kFormationBackAttack:
        return row == kFrontRow;
      case kFormationSurround:
        return true;
      default:
        return false;
    }
  };
  // The row bonus comes before the attribute rates and the row shelter after them, each rounding
  // toward zero. A 30 becomes 37 here and, with no attributes, 27 against a sheltered hero.
  if (IsHero() && facesEnemy(Row)) d = d * 125 / 100;
  int32_t damage = target.ApplyAttributeRate(Saturate(d), weaponHas);
  if (target.IsHero() && sheltered(target.Row))
    damage = Saturate(static_cast<int64_t>(damage) * 75 / 100);
  return damage;
}

int32_t TKivgUnitItem::SkillEffect(int32_t skillId, const TKivgUnitItem& target) const {
  const TKivSkillItem& skill = DbSkill->Get(skillId);
  // Base power 20, attack 100 at influence 10 and spirit 80 at influence 5 give 20 + 50 + 10 = 80.
  // Against defence 60 and spirit 40, an enemy-scoped skill then loses 15 and 2, leaving 63.
  int64_t e = static_cast<int64_t>(skill.BasePower) +
              static_cast<int64_t>(GetAttack()) * skill.AttackInfluence / 20 +
              static_cast<int64_t>(GetSpirit()) * skill.SpiritInfluence / 40;
  if ((skill.Scope == ssOneEnemy || skill.Scope == ssAllEnemies) && !skill.IgnoreDefense) {
    e -= static_cast<int64_t>(target.GetDefence()) * skill.AttackInfluence / 40;
    e -= static_cast<int64_t>(target.GetSpirit()) * skill.SpiritInfluence / 80;
  }
  int32_t result = target.ApplyAttributeRate(
      Saturate(std::max<int64_t>(e, 0)), [&skill](int32_t id) { return skill.HasAttribute(id); });
  // Zero and negative results get no spread, so a nullified or absorbed skill keeps its exact
  // value.
  if (result > 0 && skill.Variance > 0) {
    // The spread stays below the generator's range.
    const int32_t h = Limit(
        std::max<int64_t>(1, static_cast<int64_t>(result) * skill.Variance / 10), 1, INT32_MAX - 1);
    // Subtracting half of h centres the spread. A result of 63 with variance 4 has h = 25, so it
    // changes by Random(26) - 12.
    result = Saturate(static_cast<int64_t>(result) + Random(h + 1) - h / 2);
  }
  return result;
}

int32_t TKivgUnitItem::SkillSpCost(const TKivSkillItem& skill) const {
  if (skill.SpCostByPercent == 0) {
    const int32_t cost = skill.SpCost;
    // A halved fixed cost rounds up, so 7 becomes 4 and a cost of 1 stays 1. The percentage cost
    // below rounds down instead: 10 percent of 75 is 7, halved to 3.
    return HalvesSpCost() ? Saturate((static_cast<int64_t>(cost) + 1) / 2) : cost;
  }
  const int32_t cost = Saturate(static_cast<int64_t>(GetMaxSp()) * skill.SpCostPercent / 100);
  return HalvesSpCost() ? cost / 2 : cost;
}

bool TKivgUnitItem::CanUseSkill(int32_t skillId) const {
  if (skillId == 0) return false;
  const TKivSkillItem& skill = DbSkill->Get(skillId);
  if (SkillSpCost(skill) > Sp) return false;

  // The strictest limit among the held conditions counts. A limit of 3 seals skills with an
  // influence of 3 or more.
  int32_t attackLimit = kNoSkillLimit, spiritLimit = kNoSkillLimit;
  ForEachHeld(*this, [&](int32_t, const TKivStatusItem& c) {
    if (c.SkillLimitAttack) attackLimit = std::min(attackLimit, c.SkillLimitAttackValue);
    if (c.SkillLimitSpirit) spiritLimit = std::min(spiritLimit, c.SkillLimitSpiritValue);
  });
  if (skill.AttackInfluence >= attackLimit || skill.SpiritInfluence >= spiritLimit) return false;

  // A hero needs a weapon of each physical attribute the skill carries, unless the skill
  // only shifts resistances.
  if (IsHero() && !skill.ShiftAttributes) {
    const int32_t count = AttributeTableCount();
    for (int32_t id = 1; id <= count; ++id)
      if (skill.HasAttribute(id) && DbAttrib->Get(id).AttributeType == kPhysicalAttribute &&
          !WeaponHasAttribute(id))
        return false;
  }

  if (InScene(scnMenu)) {
    switch (skill.Type) {
      case stTeleport:
      case stEscape:
        return MapSkillUsable(skill.Type);
      case stSwitch:
        return skill.SwitchOnField != 0;
      default:
        break;
    }
    // Relies on the order of the scope values: everything from ssUser to ssAllAllies is accepted,
    // the rest refused.
    if (skill.Scope < ssUser || skill.Scope > ssAllAllies) return false;
    if (skill.AffectHp || skill.AffectSp) return true;
    const int32_t count = ConditionTableCount();
    // Conditions that are not persistent end with the battle, so a skill that carries only those
    // has no use in the menu.
    for (int32_t id = 1; id <= count; ++id)
      if (skill.HasCondition(id) && DbStatus->Get(id).Persistent == 1) return true;
    return false;
  }
  if (InScene(scnBattle)) {
    if (skill.IsNormal()) return true;
    return skill.Type == stSwitch && skill.SwitchInBattle != 0;
  }
  // Skills can be used only in the menu and battle scenes; any other scene refuses them.
  return false;
}

// Called on the target, not the user: HP and held conditions here are those of the battler the
// skill would hit.
bool TKivgUnitItem::SkillAffects(int32_t skillId) const {
  const TKivSkillItem& skill = DbSkill->Get(skillId);
  if (skill.Type == stSwitch) return true;
  if (!skill.IsNormal()) return false;
  if (skill.Scope == ssOneEnemy || skill.Scope == ssAllEnemies) return IsAlive();
  // On a dead battler only a skill that carries the death condition has an effect, so this must
  // come before the tests for HP and parameters.
  if (Hp == 0) return skill.HasCondition(kDeathCondition);
  if (skill.AffectHp || skill.AffectSp || skill.AffectAttack || skill.AffectDefense ||
      skill.AffectSpirit || skill.AffectAgility)
    return true;
  bool touches = false;
  ForEachHeld(*this, [&](int32_t id, const TKivStatusItem&) {
    touches = touches || skill.HasCondition(id);
  });
  if (touches) return true;
  if (skill.ShiftAttributes) {
    const int32_t count = AttributeTableCount();
    for (int32_t id = 1; id <= count; ++id)
      if (skill.HasAttribute(id)) return true;
  }
  return false;
}

void TKivgUnitItem::EndBattle() {
  Action->Clear();
  AttackBuff = DefenceBuff = SpiritBuff = AgilityBuff = 0;
  std::vector<int32_t> ending;
  ForEachHeld(*this, [&](int32_t id, const TKivStatusItem& c) {
    // Only persistent conditions with no recovery rate outlast the battle, apart from those that
    // armour holds, which RemoveCondition leaves in place.
    if (c.Persistent == 0 || c.RecoveryRate > 0) ending.push_back(id);
  });
  for (int32_t id : ending) RemoveCondition(id);
  AttributeShifts.clear();
  Charged = 0;
  ActState = 0;
}

bool TKivgUnitItem::IsTurn(int32_t interval, int32_t first) const {
  // An interval of 0 means one single turn, and handling it first also avoids a division by zero.
  // With interval 3 and first 2, the turns are 2, 5, 8 and so on.
  if (interval == 0) return TurnCount == first;
  return TurnCount >= first &&
         static_cast<int64_t>(TurnCount) % interval == static_cast<int64_t>(first) % interval;
}

// --- Display

void TKivgUnitItem::SetPopupNumber(int32_t value, int32_t color) {
  // Room for a sign, ten digits and the terminator. Only the picture is drawn here; the caller
  // sets PopupTimer.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  DrawPopupText(text, color);
}

void TKivgUnitItem::SetPopupText(const std::string& text) {
  PopupTimer = kPopupTextTimer;
  DrawPopupText(text, kTextColor);
}

void TKivgUnitItem::DrawPopupText(const std::string& text, int32_t color) {
  // Wipes the previous popup first, or a shorter text would leave parts of the old one visible.
  PopupSheet->FillRect(PopupSheet->GetBounds(), 0);
  if (!GameSystem) return;
  // The system graphic may have changed since the last popup: take its colours each time.
  TKivSystemGraphic& graphic = GameSystem->Graphic;
  PopupSheet->Palette = graphic.SystemSheet().Palette;
  PopupSheet->RebuildColors();
  graphic.DrawText(*PopupSheet, 0, 0, text, color);
}

void TKivgUnitItem::DrawPopup(TVellumBoard& board, int32_t x, int32_t y) {
  if (PopupTimer <= 0 || PopupTimer >= kPopupVisibleBelow) return;
  // The height follows a sine of the timer, so the popup is lifted by at most 8 pixels, with the
  // fraction dropped.
  const int32_t rise = static_cast<int32_t>(TableSin(PopupTimer) * kPopupRise);
  board.Draw(x + X - kPopupCentre, y + Y - rise, TRect{0, 0, kPopupDrawnWidth, kPopupHeight},
             *PopupSheet);
}

void TKivgUnitItem::Flash(int32_t red, int32_t green, int32_t blue, double strength,
                          int32_t frames) {
  FlashRed = red;
  FlashGreen = green;
  FlashBlue = blue;
  FlashStrength = strength;
  FlashFrames = frames;
}

void TKivgUnitItem::StartShake(int32_t power, int32_t speed, int32_t frames) {
  ShakePower = power;
  ShakeSpeed = speed;
  ShakeFrames = frames;
}

void TKivgUnitItem::UpdateFlash() {
  if (FlashFrames > 0) --FlashFrames;
  // Dividing by the frames left makes the fade even: strength 30 over 3 frames goes 20, 10, 0. The
  // added 1 avoids a division by zero and clears the strength on the last frame.
  FlashStrength -= FlashStrength / (static_cast<double>(FlashFrames) + 1);
  if (ShakeFrames <= 0) {
    ShakeOffset = 0;
    return;
  }
  // Grows with the frames left, so the wave runs as the counter falls. It is taken in 64 bits
  // because large powers or speeds would overflow, and the mask below brings it into 0 to 255.
  const int64_t angle =
      static_cast<int64_t>(ShakeFrames) * (static_cast<int64_t>(ShakeSpeed) + 2) * 4;
  const int64_t target = static_cast<int64_t>(TableSin(static_cast<int32_t>(angle & 255)) *
                                              (2 * static_cast<double>(ShakePower) + 1));
  const int64_t step = static_cast<int64_t>(ShakePower) * ShakeSpeed / 4 + 1;
  // Moves the offset toward the target by at most one step per call, so it does not jump. With
  // power 4 and speed 4 the step is 4 * 4 / 4 + 1 = 5.
  ShakeOffset = Saturate(
      std::max<int64_t>(ShakeOffset - step, std::min<int64_t>(ShakeOffset + step, target)));
  --ShakeFrames;
}

int32_t TKivgUnitItem::MirrorFacing(bool flip) const {
  if (!DbSystem || !DbSystem->MirrorAnimations) return 0;
  // Facing is used as 0 or 1, so 1 - Facing is the opposite side. When the database does not ask
  // for mirrored animations, the result is 0 whatever the facing.
  return flip ? Facing : 1 - Facing;
}

}  // namespace tessel
