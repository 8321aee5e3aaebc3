#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "database/catalog.h"
#include "database/field_table.h"

namespace tessel {

// Parameters of the curve block: 0 maximum HP, 1 maximum SP, 2 attack, 3 defence, 4 spirit,
// 5 agility; each has a value per level 1 to 99.
inline constexpr int32_t kParamCount = 6;
inline constexpr int32_t kMaxLevel = 99;
// Resistance ranks 0 to 4 stand for A to E; C is the neutral rank of heroes and classes.
inline constexpr uint8_t kRankC = 2;
// Battle command slots read from the command block (it holds one more).
inline constexpr int32_t kBattleCommandSlots = 6;
inline constexpr int32_t kEmptyCommand = -1;
inline constexpr int32_t kEquipmentSlots = 5;

using TParamCurves = std::array<uint16_t, kParamCount * kMaxLevel>;
using TBattleCommands = std::array<int32_t, kBattleCommandSlots + 1>;

// One skill learned at a level.
class TKivPlayerLearningItem : public TRecord<TKivPlayerLearningItem> {
 public:
  explicit TKivPlayerLearningItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivPlayerLearningItem>& Table();

  int32_t Level;
  int32_t SkillId;
};

// Skills learned by level, in id order.
class TKivPlayerLearning : public TTypedCatalog<TKivPlayerLearningItem> {};

// What heroes and classes share: parameter curves, experience curve, resistance ranks and
// battle commands, with their accessors. Each subclass declares its own chunk table.
class TKivParamRecord : public TCatalogItem {
 public:
  using TCatalogItem::TCatalogItem;

  // The curve value of parameter 0 to 5 at level 1 to 99; 0 outside.
  int32_t GetParamCurve(int32_t param, int32_t level) const;
  // Ignored outside the ranges of GetParamCurve.
  void SetParamCurve(int32_t param, int32_t level, int32_t value);
  // The rank of a 1-based condition or attribute id; 2 (C) outside the array.
  int32_t GetConditionRank(int32_t conditionId) const;
  int32_t GetAttributeRank(int32_t attributeId) const;
  // Resize a rank array; new entries get rank 2.
  void SetConditionRankCount(int32_t count);
  void SetAttributeRankCount(int32_t count);
  // Battle command id of slot 0 to 5; -1 (empty) for any other slot.
  int32_t GetBattleCommand(int32_t index) const;
  // Cuts the rank arrays after their last rank other than C, and to the sizes of the
  // database's condition and attribute tables, then saves.
  void SaveToStream(TStream& stream) override;

  // The reset curves: maximum SP 0 and every other parameter 1 at every level.
  static TParamCurves ResetCurves();
  // Reset battle commands: every slot read empty (-1), the spare seventh entry `spare`.
  static TBattleCommands EmptyCommands(int32_t spare);

  uint8_t TwoWeapons;
  uint8_t FixedEquipment;
  uint8_t AutoBattle;
  uint8_t StrongDefence;
  TParamCurves ParamCurves;
  int32_t ExpBase;
  int32_t ExpExtra;
  int32_t ExpCorrection;
  int32_t BattlerAnimationId;
  int32_t ConditionRankCount;
  std::vector<uint8_t> ConditionRanks;
  int32_t AttributeRankCount;
  std::vector<uint8_t> AttributeRanks;
  TBattleCommands BattleCommands;
};

// A hero (database table 11).
class TKivPlayerItem : public TRecord<TKivPlayerItem, TKivParamRecord> {
 public:
  explicit TKivPlayerItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivPlayerItem>& Table();

  // Item id of equipment slot 0 to 4 at the start of a game; 0 for any other slot.
  int32_t GetInitialEquipment(int32_t slot) const;
  // Ignored outside slots 0 to 4.
  void SetInitialEquipment(int32_t slot, int32_t itemId);

  std::string Name;
  std::string Title;
  // Character sheet (folder "CharSet") of the map sprite.
  std::string SheetName;
  int32_t SheetIndex;
  uint8_t SheetTranslucent;
  int32_t InitialLevel;
  int32_t MaxLevel;
  uint8_t CanCritical;
  // Critical chance is 1 in this many.
  int32_t CriticalRate;
  // Face sheet (folder "FaceSet").
  std::string FaceName;
  int32_t FaceIndex;
  // Five item ids, equipment slots 0 to 4; 0 none.
  std::array<uint16_t, kEquipmentSlots> InitialEquipment;
  // Battle animation of an attack without a weapon.
  int32_t UnarmedAnimation;
  // Class id; 0 none, the hero's own curves and lists apply.
  int32_t ClassId;
  int32_t Kept58;
  // Battle position when heroes are not placed automatically.
  int32_t BattleX;
  int32_t BattleY;
  TKivPlayerLearning Skills;
  int32_t Kept64;
  uint8_t Kept66;
  std::string Kept67;
};

// The heroes; Get raises the hero message.
class TKivPlayer : public TTypedCatalog<TKivPlayerItem> {
 public:
  TKivPlayer();
};

}  // namespace tessel
