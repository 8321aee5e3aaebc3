#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/catalog.h"
#include "media/board.h"
#include "media/sheet.h"

namespace tessel {

class TKivSkillItem;

// What a battler does with its turn.
enum TActionKind : uint8_t {
  akBasic = 0,
  akSkill = 1,
  akTransform = 2,
  akItem = 3,
  akNone = 4,
  akDecideLater = 5,  // chosen when the action is executed
};

// The basic actions of heroes and enemies.
enum TBasicAction : uint8_t {
  baAttack = 0,
  baDoubleAttack = 1,
  baDefend = 2,
  baObserve = 3,
  baChargeUp = 4,
  baSelfDestruct = 5,
  baEscape = 6,
  baNothing = 7,
  baChangeRow = 8,
};

// Whom an action aims at. The code is absolute, not relative to the acting side.
enum TActionTarget : uint8_t {
  atNone = 0,
  atOneHero = 1,
  atAllHeroes = 2,
  atOneEnemy = 3,
  atAllEnemies = 4,
};

// Which battle change `ChangeBuff` and `LowerBuff` touch.
enum TBuffKind : int32_t {
  bkAttack = 2,
  bkDefence = 3,
  bkSpirit = 4,
  bkAgility = 5,
};

// Battle display states that the rules themselves set (the battle view owns the rest).
enum TUnitPose : uint8_t {
  upDead = 7,
  upCondition = 9,
  upIdle = 15,
};

// Active-time gauge of every battler: full at this value.
inline constexpr int32_t kGaugeFull = 300000;
// HP, SP and effective parameter limits shared by heroes and enemies.
inline constexpr int32_t kMaxParam = 9999;

// The action a battler chose for its next turn.
class TKivgUnitActItem {
 public:
  TKivgUnitActItem() { Clear(); }
  // Kind none, everything else 0.
  void Clear();

  uint8_t Kind = akNone;
  uint8_t Basic = 0;
  // Skill of a skill action; for an item that casts a skill, that skill.
  int32_t ActionId;
  // Monster id of a transformation.
  int32_t TransformTo;
  // Item of an item action.
  int32_t ActionItemId;
  // The skill window's top row kept for this battler's next skill choice.
  int32_t SkillTopRow;
  // Switches set on and off when the action runs; 0 none.
  int32_t SwitchOnId;
  int32_t SwitchOffId;
  uint8_t Target;
  // Party slot or troop index of a single target.
  int32_t TargetIndex;
};

// The battler base of heroes and enemies: HP and SP with their limits, battle changes of
// the four parameters, attribute resistance shifts, condition counters with priorities and
// restrictions, the chosen action, the battle-screen position and display state, the
// number popup, the battler flash and shake, and the turn counter. What differs between
// heroes and enemies is asked through the virtual slots below.
//
// Condition and attribute ids are the 1-based ids of the database's tables; loops over
// them run from 1 to the table's count, lowest first.
class TKivgUnitItem : public TCatalogItem {
 public:
  // Creates the popup sheet and the action, then clears.
  explicit TKivgUnitItem(int32_t id);
  ~TKivgUnitItem() override;
  TKivgUnitItem(const TKivgUnitItem&) = delete;
  TKivgUnitItem& operator=(const TKivgUnitItem&) = delete;

  // A battler saves nothing of its own (heroes declare their chunks).
  void DefineField(int32_t id, TCatalogVarData& varData, bool loading) override;
  // Present, action cleared, HP, SP and battle changes 0, no shifts and no conditions,
  // rows, popup, acting state 0, class -1.
  void Clear() override;

  // --- Slots the kinds of battler answer (9 .. 39)
  virtual std::string GetName() const = 0;
  virtual int32_t GetMaxHp() const = 0;
  virtual int32_t GetMaxSp() const = 0;
  // Parameters without battle changes.
  virtual int32_t GetBaseAttack() const = 0;
  virtual int32_t GetBaseDefence() const = 0;
  virtual int32_t GetBaseSpirit() const = 0;
  virtual int32_t GetBaseAgility() const = 0;
  // Agility for the hand in use; heroes only.
  virtual int32_t GetHandAgility() const = 0;
  // Resistance rank 0 .. 4 (A .. E) of an attribute and of a condition.
  virtual int32_t AttributeRank(int32_t attributeId) const = 0;
  virtual int32_t ConditionRank(int32_t conditionId) const = 0;
  // The battler's weapons carry the attribute.
  virtual bool WeaponHasAttribute(int32_t) const { return false; }
  // Percent chance that the weapons inflict the condition.
  virtual int32_t WeaponConditionChance(int32_t) const { return 0; }
  // Protection chance of the armour against the condition.
  virtual int32_t ArmourConditionResistance(int32_t) const { return 0; }
  // Critical-hit chance in percent.
  virtual double CriticalChance() const = 0;
  // Base hit rate in percent.
  virtual int32_t HitRate() const = 0;
  // Defending reduces damage once more.
  virtual bool HasStrongDefence() const { return false; }
  // Starts battles with a full gauge.
  virtual bool HasFirstStrike() const { return false; }
  // The weapon in use strikes twice.
  virtual bool AttacksTwice() const { return false; }
  // A normal attack hits all enemies.
  virtual bool AttacksAll() const { return false; }
  // The hit chance ignores the agility ratio.
  virtual bool IgnoresEvasion() const { return false; }
  // Armour against critical hits, armour that raises evasion, that halves SP costs, that
  // protects from damage floors.
  virtual bool PreventsCriticalHit() const { return false; }
  virtual bool RaisesEvasion() const { return false; }
  virtual bool HalvesSpCost() const { return false; }
  virtual bool NoTerrainDamage() const { return false; }
  // SP paid for a normal attack with the weapon in use.
  virtual int32_t WeaponSpCost() const { return 0; }
  // The other battler is of the same side.
  virtual bool IsSameKind(const TKivgUnitItem& other) const = 0;
  virtual bool IsHero() const = 0;
  virtual bool IsEnemy() const = 0;
  // The battler may use the item.
  virtual bool CanUseItem(int32_t) const { return false; }
  // The battler may use the skill now: SP cost, sealing, weapon attributes (heroes), and
  // whether the current scene allows the skill at all. False for skill 0.
  virtual bool CanUseSkill(int32_t skillId) const;
  // Fills `Action` automatically.
  virtual void ChooseAction() = 0;

  // --- Hooks for the kinds of battler
  // Refreshes a hero's idle battle display state; enemies have none.
  virtual void UpdateIdlePose() {}
  // Puts back the conditions that worn armour applies; enemies wear none.
  virtual void ApplyArmourConditions() {}
  // Worn armour holds the condition on the battler, so removing it does nothing.
  virtual bool ArmourHoldsCondition(int32_t) const { return false; }

  // --- HP and SP
  // Nothing for a dead battler (0); else HP rises by `amount` within 1 .. maximum and the
  // popup shows `amount`. Returns the HP gained.
  int32_t Heal(int32_t amount);
  // Nothing for a dead battler (0). HP falls within 0 .. maximum; at 0 a lethal hit adds
  // death, another leaves 1 HP. The popup shows `amount`. Returns the HP lost.
  int32_t Damage(int32_t amount, bool lethal);
  // As Damage, with a popup only when HP really fell.
  void DamageClamped(int32_t amount, bool lethal);
  // HP falls by `amount`, never below 1. Returns the HP lost.
  int32_t DamageNonLethal(int32_t amount);
  // SP within 0 .. maximum; each returns the change as a positive number.
  int32_t GainSp(int32_t amount);
  int32_t LoseSp(int32_t amount);
  // System text colours: 5 dead, 4 at a quarter or less, else 0.
  int32_t HpColor() const;
  int32_t SpColor() const;
  // Present with HP above 0.
  bool IsAlive() const { return Present && Hp > 0; }
  // No conditions, full HP and SP; worn armour's conditions back.
  void FullRecovery();

  // --- Parameters
  // Changes a battle change (TBuffKind) within -(base div 2) .. base; returns new - old.
  // Other kinds change nothing and return 0.
  int32_t ChangeBuff(int32_t kind, int32_t amount);
  // ChangeBuff with the amount negated; returns the change negated.
  int32_t LowerBuff(int32_t kind, int32_t amount);
  // Effective values: base + battle change within 1 .. 9999, then halved or doubled by
  // conditions (attack and defence combine all their conditions, spirit and agility take
  // the first by id).
  int32_t GetAttack() const;
  int32_t GetDefence() const;
  int32_t GetSpirit() const;
  int32_t GetAgility() const;
  // Halving and doubling of an attack value by the battler's conditions.
  int32_t ApplyAttackConditions(int32_t value) const;

  // --- Attributes
  // Rank + shift.
  int32_t EffectiveAttributeRank(int32_t attributeId) const;
  // -1, 0 or +1; 0 outside the attribute table.
  int32_t GetAttributeShift(int32_t attributeId) const;
  void SetAttributeShift(int32_t attributeId, int32_t shift);
  void SetAttributeShiftCount(int32_t count);
  // One step toward rank A (more damage); false at rank A or when already lowered.
  bool LowerAttributeResistance(int32_t attributeId);
  // One step toward rank E; false at rank E or when already raised.
  bool RaiseAttributeResistance(int32_t attributeId);
  // `damage` scaled by the rates of the attributes `hasAttribute` names, each at this
  // battler's effective rank: physical and magical attributes combine as the rules say.
  int32_t ApplyAttributeRate(int32_t damage,
                             const std::function<bool(int32_t)>& hasAttribute) const;

  // --- Conditions
  // The counter of a condition; 0 not affected.
  int32_t GetConditionTurns(int32_t conditionId) const;
  void SetConditionTurns(int32_t conditionId, int32_t value);
  void SetConditionCount(int32_t count);
  bool HasCondition(int32_t conditionId) const { return GetConditionTurns(conditionId) > 0; }
  // Inflicts a condition; those 10 or more priority below the strongest held go.
  void AddCondition(int32_t conditionId);
  void RemoveCondition(int32_t conditionId);
  // Highest priority held (ties: highest id); 0 none.
  int32_t StrongestCondition() const;
  // Its name, or the vocabulary's word for a normal state.
  std::string ConditionName() const;
  // Its text colour; 0 none.
  int32_t ConditionColor() const;
  // Fills `ConditionList` with the held conditions, strongest first.
  void BuildConditionList();
  // The lowest hit-rate limit among the held conditions; 100 none.
  int32_t ConditionHitLimit() const;
  // Attacks miss, skills are reflected, equipment cannot change.
  bool HasConditionFlagA() const;
  bool HasConditionFlagB() const;
  bool HasConditionFlagC() const;
  bool CanAct() const;
  bool IsBerserk() const;
  bool IsConfused() const;
  bool ActsNormally() const { return CanAct() && !IsBerserk() && !IsConfused(); }
  // Cannot act and never recovers by itself.
  bool IsDisabled() const;

  // --- Battle rules
  // Damage of a normal attack on `target`.
  int32_t AttackDamage(const TKivgUnitItem& target) const;
  // The same with a given attack value and the weapon attributes `weaponHas` names.
  int32_t AttackDamageFrom(int32_t attack, const std::function<bool(int32_t)>& weaponHas,
                           const TKivgUnitItem& target) const;
  // Effect of a skill on `target`, with its random spread.
  int32_t SkillEffect(int32_t skillId, const TKivgUnitItem& target) const;
  // Using the skill on this battler would do something.
  bool SkillAffects(int32_t skillId) const;
  // SP cost of a skill for this battler, halved by armour that halves costs.
  int32_t SkillSpCost(const TKivSkillItem& skill) const;
  // Battle over: action, battle changes, shifts, charge and battle-only conditions cleared.
  void EndBattle();
  void NextTurn() { ++TurnCount; }
  // Interval 0: turn `first` only; else turns first, first + interval, ...
  bool IsTurn(int32_t interval, int32_t first) const;

  // --- Display
  void SetPopupNumber(int32_t value, int32_t color);
  void SetPopupText(const std::string& text);
  // The popup over the battler while its timer is between 0 and 128.
  void DrawPopup(TVellumBoard& board, int32_t x, int32_t y);
  void Flash(int32_t red, int32_t green, int32_t blue, double strength, int32_t frames);
  void StartShake(int32_t power, int32_t speed, int32_t frames);
  // Once per battle frame: fades the flash and moves the shake.
  void UpdateFlash();
  // The mirror flag for a battle animation on this battler.
  int32_t MirrorFacing(bool flip) const;
  // The class in use; heroes that never changed class report the database hero's.
  virtual int32_t GetClassId() const { return ClassId; }

  uint8_t Present = 0;
  std::unique_ptr<TKivgUnitActItem> Action;
  int32_t Hp = 0;
  int32_t Sp = 0;
  int32_t AttackBuff = 0;
  int32_t DefenceBuff = 0;
  int32_t SpiritBuff = 0;
  int32_t AgilityBuff = 0;
  // Per attribute id from 1: -1, 0 or +1.
  std::vector<int8_t> AttributeShifts;
  // Per condition id from 1: 0 not affected, else the condition's counter.
  std::vector<uint16_t> ConditionTurns;
  uint8_t Charged = 0;
  int32_t Gauge = 0;
  // 0 or 1: which way the battle sprite faces.
  int32_t Facing = 0;
  int32_t ViewFrame = 0;
  uint8_t Pose = 0;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t HomeX = 0;
  int32_t HomeY = 0;
  int32_t StepX = 0;
  int32_t StepY = 0;
  // 0 front, 1 back; the battle view moves the battler to PendingRow.
  int32_t PendingRow = 0;
  int32_t Row = 0;
  int32_t PopupTimer = 0;
  std::unique_ptr<TVellumSheet> PopupSheet;
  int32_t FlashRed = 0;
  int32_t FlashGreen = 0;
  int32_t FlashBlue = 0;
  double FlashStrength = 0;
  int32_t FlashFrames = 0;
  int32_t ShakePower = 0;
  int32_t ShakeSpeed = 0;
  int32_t ShakeOffset = 0;
  int32_t ShakeFrames = 0;
  int32_t TurnCount = 0;
  // 0 a basic action, 1 a skill, 2 an item.
  uint8_t ActingKind = 0;
  // 0 idle, 1 action queued, 2 acting.
  int32_t ActState = 0;
  // Heroes: class id, 0 no class, -1 the database hero's own.
  int32_t ClassId = 0;
  uint8_t ResumePose = 0;
  static constexpr int32_t kConditionListSize = 5;
  std::array<int32_t, kConditionListSize> ConditionList{};

 private:
  // Clears the popup sheet and draws `text` in system colour `color`.
  void DrawPopupText(const std::string& text, int32_t color);
};

}  // namespace tessel
