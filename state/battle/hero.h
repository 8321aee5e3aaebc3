#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/field_table.h"
#include "database/hero.h"
#include "media/board.h"
#include "media/graphics/animation_graphic.h"
#include "media/sheet.h"
#include "state/battle/battle_animation.h"
#include "state/battle/hero_battle_view.h"
#include "state/battle/unit.h"

namespace tessel {

class TKivItemItem;
class TKivCBADataItem;
class TKivBattleMyCharacterItem;

// Experience never goes past this; a level that would need more is out of reach.
inline constexpr int32_t kMaxExp = 9999999;
inline constexpr int32_t kExpOutOfReach = 10000000;
// The one-byte name and title that stand for the database's.
inline constexpr const char* kDatabaseName = "\001";

// Equipment slots: 0 weapon, 1 shield or second weapon, 2 armour, 3 helmet, 4 accessory.
enum TEquipSlot : int32_t {
  esWeapon = 0,
  esShield = 1,
  esArmour = 2,
  esHelmet = 3,
  esAccessory = 4,
};

// Permanent parameter bonuses, in the order of the curve block's parameters.
enum TParamKind : int32_t {
  pkMaxHp = 0,
  pkMaxSp = 1,
  pkAttack = 2,
  pkDefence = 3,
  pkSpirit = 4,
  pkAgility = 5,
};

// One entry of the battle item list: an item and how many the hero may use.
struct TKivgBattleItem {
  int32_t Id;
  int32_t Count;
};

// A runtime hero: one per hero of the database, alive for the whole game, in the party or
// not, saved with the game. It adds to the battler a name and title that may differ from
// the database's, walking and face graphics, level and experience, permanent parameter
// bonuses, learned skills, five equipment slots, a class that events may change and a
// customised list of battle commands.
//
// "Class or hero" below is the class record while ClassId is above 0, else the database
// hero's own record: its curves, experience values, learning list and ranks apply.
class TKivgPlayerItem : public TRecord<TKivgPlayerItem, TKivgUnitItem> {
 public:
  explicit TKivgPlayerItem(int32_t id);
  static const TFieldTable<TKivgPlayerItem>& Table();

  // The battler cleared; names and graphics the database's; the database hero's initial
  // level, experience, HP, SP, flags, learned skills and initial equipment.
  void Clear() override;
  // Skills and condition counters are read and written through their count and block
  // chunks; a count and block that disagree give the smaller.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  // The database hero; raises the hero message when there is none.
  const TKivPlayerItem& Hero() const;
  // The class record while a class is in use, else the database hero.
  const TKivParamRecord& ClassOrHero() const;
  // The learning list of the class or hero.
  const TKivPlayerLearning& Learning() const;
  // Growth value of parameter `param` (TParamKind) of the class or hero at the level.
  int32_t Curve(int32_t param) const;

  // --- Battler slots
  std::string GetName() const override;
  int32_t GetMaxHp() const override;
  int32_t GetMaxSp() const override;
  int32_t GetBaseAttack() const override;
  int32_t GetBaseDefence() const override;
  int32_t GetBaseSpirit() const override;
  int32_t GetBaseAgility() const override;
  int32_t GetHandAgility() const override;
  int32_t AttributeRank(int32_t attributeId) const override;
  int32_t ConditionRank(int32_t conditionId) const override;
  bool WeaponHasAttribute(int32_t attributeId) const override;
  int32_t WeaponConditionChance(int32_t conditionId) const override;
  int32_t ArmourConditionResistance(int32_t conditionId) const override;
  double CriticalChance() const override;
  int32_t HitRate() const override;
  bool HasStrongDefence() const override { return StrongDefence != 0; }
  bool HasFirstStrike() const override;
  bool AttacksTwice() const override;
  bool AttacksAll() const override;
  bool IgnoresEvasion() const override;
  bool PreventsCriticalHit() const override;
  bool RaisesEvasion() const override;
  bool HalvesSpCost() const override;
  bool NoTerrainDamage() const override;
  int32_t WeaponSpCost() const override;
  bool IsSameKind(const TKivgUnitItem& other) const override { return other.IsHero(); }
  bool IsHero() const override { return true; }
  bool IsEnemy() const override { return false; }
  // Not for item 0; unless it is medicine the hero's (or class's) flag must allow it; then
  // the party decides by the scene.
  bool CanUseItem(int32_t itemId) const override;
  // Automatic battle: the hero chooses its own action.
  void ChooseAction() override;
  // The class in use; the database hero's class while it never changed.
  int32_t GetClassId() const override;
  void UpdateIdlePose() override;
  void ApplyArmourConditions() override;
  bool ArmourHoldsCondition(int32_t conditionId) const override;

  // --- Names and graphics
  // A name or title equal to the database's is kept as "\001", so that it follows the
  // database.
  void SetName(const std::string& name);
  std::string GetTitle() const;
  void SetTitle(const std::string& title);
  std::string GetCharSetName() const;
  int32_t GetCharSetIndex() const;
  // 3 translucent, 0 opaque.
  int32_t GetCharSetTransparency() const;
  // Graphics equal to the database's are forgotten, so that they follow the database.
  void SetCharSet(const std::string& name, int32_t index, bool transparent);
  std::string GetFaceName() const;
  int32_t GetFaceIndex() const;
  void SetFace(const std::string& name, int32_t index);
  // The battler animation set: the own one, else the database hero's.
  int32_t BattlerAnimationId() const;
  void SetBattlerAnimationId(int32_t id) { OwnBattlerAnimationId = id; }

  // --- Level and experience
  int32_t GetLevel() const { return Level; }
  int32_t GetExp() const { return Exp; }
  // Experience needed for `level` on the class or hero's curve; 0 below 2, at most ten
  // million.
  int32_t ExpForLevel(int32_t level) const;
  int32_t ExpForNextLevel() const;
  // The highest level up to the hero's final level whose need is reachable; at least 1.
  int32_t MaxReachableLevel() const;
  // Adds experience (kept in 0 .. 9999999), rises levels and learns their skills; with
  // `showMessages` the level-up and skill lines go to the message pool.
  void GainExp(int32_t amount, bool showMessages);
  // Takes experience away and lowers levels; skills stay.
  void LoseExp(int32_t amount);
  void RaiseLevel(int32_t count, bool showMessages);
  void LowerLevel(int32_t count);

  // --- Parameters
  // Adds to a permanent bonus (TParamKind): maximum HP within -9999 .. 9999, the others
  // within -999 .. 999; HP and SP are then cut to their maxima.
  void ChangeParamBonus(int32_t kind, int32_t amount);
  void LowerParamBonus(int32_t kind, int32_t amount);
  // Attack with the weapon in the hand in use.
  int32_t GetHandAttack() const;
  // Attack + defence + spirit + agility: how the shop compares equipment.
  int32_t ParamTotal() const;

  // --- Skills, ascending, no repeats
  int32_t SkillAt(int32_t index) const;
  int32_t SkillCount() const { return static_cast<int32_t>(Skills.size()); }
  void LearnSkill(int32_t skillId);
  void ForgetSkill(int32_t skillId);
  bool HasSkill(int32_t skillId) const;

  // --- Equipment
  // The hero's flag on the item, or its class's while equipment goes by class.
  bool MayUse(const TKivItemItem& item) const;
  // Item id of a slot; 0 outside 0 .. 4.
  int32_t EquipmentAt(int32_t slot) const;
  // The hero may wear the item in the slot. A slot outside 0 .. 4 is an assertion
  // failure.
  bool CanEquip(int32_t slot, int32_t itemId) const;
  bool IsEquipped(int32_t itemId) const;
  // Equips from the party's items, returning the old piece to them, with the worn
  // conditions of both; a two-handed weapon frees the other hand. Nothing while the
  // other hand holds a cursed two-handed weapon.
  void Equip(int32_t slot, int32_t itemId);
  void Unequip(int32_t slot) { Equip(slot, 0); }
  // Stores without the party's items or conditions; a two-handed weapon empties the other
  // hand. A slot outside 0 .. 4 is an assertion failure.
  void SetEquipmentRaw(int32_t slot, int32_t itemId);
  // Choices of a slot type in the equipment menu: the empty choice and each kind of item
  // in the party's items that the hero may wear there.
  int32_t EquippableCount(int32_t slotType) const;
  // The n-th (from 0) such item; 0 when none.
  int32_t EquippableItem(int32_t slotType, int32_t n) const;

  // --- The weapon in the hand in use
  bool HandWeaponHasAttribute(int32_t attributeId) const;
  int32_t HandWeaponConditionChance(int32_t conditionId) const;
  int32_t WeaponAttackDamage(const TKivgUnitItem& target) const;
  int32_t AttackAnimation() const;
  // The second weapon's attack animation; 0 without a second weapon attack.
  int32_t SecondAttackAnimation() const;

  // --- Class and battle commands
  // Changes the class; `keepLevel1` stays at level 1, `skillMode` 0 keeps the skills, 1
  // takes the new class's, 2 both; `paramMode` 0 keeps the parameters, 1 halves them, 2
  // takes level 1's, 3 drops the bonuses.
  void ChangeClass(int32_t newClass, bool keepLevel1, int32_t skillMode, int32_t paramMode,
                   bool showMessages);
  // Adds a battle command or removes one (command 0 without `add`: attack only).
  void ChangeBattleCommand(int32_t command, bool add);
  // Command of place 0 .. 5; -1 for any other place.
  int32_t BattleCommand(int32_t index) const;
  void SetBattleCommand(int32_t index, int32_t command);
  // Length of the class or hero's condition rank table.
  int32_t ConditionRateCount() const;

  // --- Battle items
  // The party's items and the equipped pieces that cast a skill.
  void BuildBattleItems();
  // Sorted by id, counts merged and capped at 99; id 0 and counts of 0 or less ignored.
  void AddBattleItem(int32_t itemId, int32_t count);
  int32_t BattleItemId(int32_t index) const;
  int32_t BattleItemCount(int32_t index) const;
  int32_t BattleItemKinds() const { return static_cast<int32_t>(BattleItems.size()); }

  // --- Walking
  // One step of the party: the held conditions' HP and SP step effects; the screen
  // flashes red once when they take HP or SP away.
  void ApplyConditionStepEffects();

  // --- Battle view
  // The battler animation set's pose sprites and the weapon and missile sprites of the
  // hands, each with its mirror; a missing picture leaves its sprite empty. Worn armour's
  // conditions are put back first.
  void LoadBattleGraphics();
  // At battle start (and for a hero joining the battle): acting state, poses and popup
  // back to rest; the first time in a battle also the automatic mode, the row and the
  // graphics.
  void ResetBattleView();
  // One battle frame: flash, popup, row change, pose transitions, the motion of the
  // running action, the cell and the view animation.
  void UpdateBattleView();
  // The pose shown for long enough (an animated pose: its animation played); restarts the
  // frame counter when true.
  bool PoseFinished();
  // Takes the weapon of equipment slot `hand` (0 or 1) for the coming strikes: target,
  // strikes, missile. False only when slot 0 holds no weapon but slot 1 does.
  bool SelectAttackHand(int32_t hand);
  // Plays battle animation `animationId` (nothing for 0 or less) on the action's target,
  // mirrored by the hero's facing.
  void ShowAttackAnimation(int32_t animationId);
  // The hero onto `board` at its place: body, weapon, missiles and afterimages, or the
  // pose's battle animation.
  void DrawBattler(TVellumBoard& board);
  // Frame `frame` of battle animation `animationId`, played by `graphic`, over the hero at
  // the animation's top, middle or bottom anchor.
  void DrawAnimationAt(TVellumBoard& board, TKivAnimationGraphic& graphic, int32_t animationId,
                       int32_t frame);
  // The battle scene draws heroes and enemies in ascending foot order.
  int32_t BattleFootY() const { return Y + kPoseCell / 2; }
  // The pose of the battler animation set that the display state shows; outside 0 .. 31
  // (from data) nothing is drawn.
  int32_t ShownPose() const;

  std::string OwnName;
  std::string OwnTitle;
  std::string OwnCharSetName;
  int32_t OwnCharSetIndex = 0;
  int32_t OwnCharSetTransparency = 0;
  std::string OwnFaceName;
  int32_t OwnFaceIndex = 0;
  int32_t Level = 1;
  int32_t Exp = 0;
  int32_t MaxHpPlus = 0;
  int32_t MaxSpPlus = 0;
  int32_t AttackPlus = 0;
  int32_t DefencePlus = 0;
  int32_t SpiritPlus = 0;
  int32_t AgilityPlus = 0;
  std::vector<uint16_t> Skills;
  std::array<uint16_t, kEquipmentSlots> Equipment{};
  uint8_t TwoWeapons = 0;
  uint8_t FixedEquipment = 0;
  uint8_t AutoBattle = 0;
  uint8_t StrongDefence = 0;
  // 0 means the database hero's set.
  int32_t OwnBattlerAnimationId = 0;
  uint8_t CommandsCustomised = 0;
  TBattleCommands BattleCommands{};
  // Skills kept during a class change; not saved.
  std::vector<uint16_t> SkillBackup;
  // Set during a class change that really changes the class; not saved.
  uint8_t ClassChanged = 0;
  std::vector<TKivgBattleItem> BattleItems;

  // --- Battle display, not saved
  std::array<TVellumSheet, kHeroPoseSheets> PoseSheets;
  std::array<TVellumSheet, kHeroWeaponSheets> WeaponSheets;
  // Cell 0 .. 2 drawn this frame.
  int32_t Cell = 0;
  // Strikes finished and strikes whose effect was applied in the running motion.
  int32_t StrikesDone = 0;
  int32_t StrikesApplied = 0;
  // ViewFrame units a missile flies: 40, 80 or 120.
  int32_t FlightFrames = 0;
  std::array<int32_t, kMaxMissiles> MissileX{};
  std::array<int32_t, kMaxMissiles> MissileY{};
  // The last drawn positions, newest first.
  std::array<int32_t, kTrailLength> TrailX{};
  std::array<int32_t, kTrailLength> TrailY{};
  // THeroMoveKind of the running action; set by the battle scene.
  int32_t MoveKind = 0;
  // 1: afterimages while moving; set by the battle scene.
  int32_t Afterimages = 0;
  // Strikes of the weapon in use beyond the first; the battle scene sets 1 for skills.
  int32_t StrikeCount = 0;
  // The weapon in use shoots a missile.
  uint8_t Ranged = 0;
  // Missile path: 0 straight, otherwise an arc.
  int32_t Trajectory = 0;
  // TMissileTargets.
  int32_t MissileTargets = 0;
  // 0, 1 or 2.
  int32_t MissileSpeed = 0;
  // Equipment slot 0 or 1 whose weapon strikes.
  int32_t HandInUse = 0;
  // The animation shown over the hero by its pose.
  TKivAnimationGraphic ViewAnimation;
  int32_t ViewAnimationId = 0;
  int32_t ViewAnimationFrame = 0;
  // The pose for which ViewAnimationId was chosen.
  uint8_t LastPose = kNoPoseYet;
  // Battle command chosen this turn (-1 an automatic action); set by the command window.
  int32_t LastCommand = 0;
  // A battle command whose attacks repeat RepeatCount times (event command 1007).
  int32_t RepeatCommand = 0;
  int32_t RepeatCount = 1;
  // The hero chooses its own actions in this battle.
  uint8_t AutoThisBattle = 0;
  // Strikes of the running motion.
  int32_t StrikeTotal = 0;
  // Graphics loaded for this battle.
  uint8_t ViewReady = 0;

 private:
  // ExpForLevel as a 64-bit value, for the differences RaiseLevel and LowerLevel take.
  int64_t ExpForLevelWide(int32_t level) const;
  // The item record of a slot's item, or nullptr for an empty slot; raises for an item
  // the database does not hold.
  const TKivItemItem* ItemIn(int32_t slot) const;
  // The weapon in the hand in use, or nullptr.
  const TKivItemItem* HandWeapon() const;
  // The battle display fields reset.
  void ClearBattleView();
  // The weapon's battler setting for this hero, or nullptr.
  const TKivCBADataItem* WeaponSetting(const TKivItemItem& weapon) const;
  // The pose record of the hero's set for set pose `pose`, or nullptr.
  const TKivBattleMyCharacterItem* PoseRecord(int32_t pose) const;
  // The animation of the weapon setting shown in place of the striking hero, or 0.
  int32_t WeaponAnimation() const;
  // Chooses the view animation, restarting it when it or the pose changed; `shown` also
  // readies its player (picture and mirror) for drawing and sounds.
  void SetViewAnimation(int32_t animationId, int32_t mirror, bool shown = true);
  void UpdateRowChange();
  void UpdatePoseTransitions();
  void UpdateMotion();
  void UpdateCell();
  void UpdateViewAnimation();
  // Moves toward the step spot; true on arrival.
  bool StepForward();
  // One frame of a striking pose; true when the motion ends.
  bool AttackStep();
  // Moves back home; true on arrival.
  bool StepBack();
  // The strikes of the motion begin: pose 1, 2 or 5.
  void BeginStrikes();
  void UpdateMissiles();
  // Applies the current strike's effect.
  void ApplyStrike();
  // The attack animation of the hand in use.
  int32_t HandAnimation() const;
  // The battle animation on the missile's side targets the party (a confused hero shoots
  // its own side).
  bool ShootsParty() const;
  void DrawSprite(TVellumBoard& board, TVellumSheet& sheet, int32_t x, int32_t y, int32_t cellSize,
                  int32_t opacity);

  // Puts `itemId` into the slot from the party's items, the old piece back to them, and
  // moves the worn conditions; no checks.
  void SwapEquipment(int32_t slot, int32_t itemId);
  // Adds the conditions armour puts on its wearer: those that outlast battles, or every
  // one in battle.
  void AddWornConditions(const TKivItemItem& item);
  // Both hands hold items and one is two-handed.
  bool HandsClash() const;
  // Learns the learning list's entries of levels above `from` up to `to` (and level 1's
  // too with `levelOne`); with `messages` each learned skill's line goes to the pool.
  // Returns the number of lines added.
  int32_t LearnLevels(int32_t from, int32_t to, bool levelOne, bool messages);

  // The count and block chunks of skills and condition counters while loading or saving.
  int32_t skillCount_ = 0;
  std::vector<uint8_t> skillBlock_;
  int32_t conditionCount_ = 0;
  std::vector<uint8_t> conditionBlock_;
};

// The runtime heroes, one per database hero, keyed by hero id: the save's chunk 108. In
// battle it also places the party and plays the battle animations shown on it (targets
// are party slots).
class TKivgPlayer : public TTypedCatalog<TKivgPlayerItem>, public TKivgBattleAnimation {
 public:
  // Empty. Becomes GameHeroes when there is none.
  TKivgPlayer();
  ~TKivgPlayer() override;
  TKivgPlayer(const TKivgPlayer&) = delete;
  TKivgPlayer& operator=(const TKivgPlayer&) = delete;

  // One hero for each database hero, ids 1 .. count, each cleared.
  void Reset();
  // Reads the catalog, then makes every database hero that the file lacks, cleared.
  void LoadFromStream(TStream& stream) override;

  // --- Battle
  // At battle start, with the battle scene's formation, backdrop, terrain and first
  // strike: rows, home positions, facing, views and starting gauges of the party.
  void PlaceForBattle();
  // Turns every party member toward the enemies.
  void UpdateFacing();
  // After the party changed in battle: new homes and facing; the last member's view reset.
  void ReplaceInBattle();
  // Once per battle frame: every member's view, then the running animation.
  void UpdateBattle();
  void ResetTurnCounters();

 protected:
  void ForEachAnimationTarget(const std::function<void(TKivgUnitItem&)>& visit) override;

 private:
  // Home and current place of party slot `slot` of `size`; `rowOffset` moves a front-row
  // hero toward the enemies and the lower limit keeps it on screen.
  void PlaceMember(TKivgPlayerItem& hero, int32_t slot, int32_t size, bool rowOffset,
                   bool lowerLimit);
};

// The runtime heroes, while they exist.
extern TKivgPlayer* GameHeroes;

}  // namespace tessel
