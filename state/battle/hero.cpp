/*
 * Holds the heroes of a running game and works out how database record, level, class, equipment
 * and conditions combine into the values other code reads. Many fields have a neutral value that
 * means the database decides, so their getters fall back to Hero(); curves, ranks and skills come
 * from the class when there is one. Parameters are computed on each call from curve, bonus and
 * equipment, so a change shows at once, while HP and SP are stored and cut to their maximum after
 * level, bonus and class changes. Level changes run through GainExp and LoseExp. HandInUse selects
 * the weapon for the methods that concern a single blow.
 */
#include "state/battle/hero.h"

#include <algorithm>
#include <climits>

#include "database/database.h"
#include "platform/exception.h"
#include "state/party_info.h"
#include "state/scene_link.h"
#include "state/screen.h"
#include "state/system.h"

namespace tessel {

// Not an owning pointer: the first catalog constructed registers itself, and its destructor takes
// it out again.
TKivgPlayer* GameHeroes = nullptr;

namespace {

// A value no save default can equal, so that its chunk is always written.
constexpr int32_t kAlwaysSaved = INT32_MAX;
// Parameter limits of heroes.
constexpr int32_t kMaxHeroSp = 999;
constexpr int32_t kMaxHeroParam = 999;
constexpr int32_t kMaxHpBonus = 9999;
constexpr int32_t kMaxParamBonus = 999;
constexpr int32_t kMaxBattleItemCount = 99;
constexpr int32_t kTranslucent = 3;
constexpr int32_t kNoHitRate = -1;
constexpr int32_t kUnarmedHitRate = 90;
// Hero ids, item ids and skill ids are 16-bit entries of their blocks.
constexpr int32_t kMaxBlockId = 0xFFFF;
// What the assertions of the equipment slots name.
constexpr const char* kAssertUnit = "GS_Player";
constexpr int kCanEquipLine = 1878;
constexpr int kSetEquipmentLine = 1925;
// The red screen flash of a step that hurts.
constexpr int32_t kHurtFlashRed = 31, kHurtFlashGreen = 10, kHurtFlashBlue = 10;
constexpr int32_t kHurtFlashStrength = 20, kHurtFlashFrames = 6;
// Step effects: HP or SP taken away or restored.
constexpr int32_t kStepTakes = 0;
constexpr int32_t kStepRestores = 1;

// Takes 64-bit numbers so that callers can add or subtract 32-bit ones without overflow before the
// cut. Both limits must fit in 32 bits.
int32_t Limit(int64_t value, int64_t lo, int64_t hi) {
  return static_cast<int32_t>(std::clamp(value, lo, hi));
}

int32_t HeldLevel(int32_t level) {
  return std::clamp(level, 1, kMaxLevel);
}

// Decides whether an item's permission is looked up by class or by hero id, see MayUse.
bool ClassOptionOn() {
  return DbSystem && DbSystem->EquipByClass != 0;
}

bool InBattle() {
  return GameSystem && GameSystem->SceneCode == scnBattle;
}

// The item type that equipment slot type `slotType` takes.
int32_t SlotItemType(int32_t slotType) {
  // Slot types count from 0 and item types from 1 in the same order, so slot 0 takes type 1.
  // Reordering either enumeration breaks the equipment checks.
  return slotType + 1;
}

// 16-bit entries of a block, as many as both its count and its bytes hold.
std::vector<uint16_t> ReadShorts(const std::vector<uint8_t>& block, int32_t count) {
  const int32_t held = CountedBlockSize(block, count, 2) / 2;
  std::vector<uint16_t> values(static_cast<size_t>(held));
  for (int32_t i = 0; i < held; ++i) values[i] = BlockAt<uint16_t>(block, i);
  return values;
}

void WriteShorts(const std::vector<uint16_t>& values, std::vector<uint8_t>& block, int32_t& count) {
  // Whatever the block held is replaced. The count is in entries, not bytes.
  block.clear();
  for (size_t i = 0; i < values.size(); ++i)
    BlockPut<uint16_t>(block, static_cast<int64_t>(i), values[i]);
  count = static_cast<int32_t>(values.size());
}

}  // namespace

TKivgPlayerItem::TKivgPlayerItem(int32_t id) : TRecord(id) {
  Clear();
}

const TFieldTable<TKivgPlayerItem>& TKivgPlayerItem::Table() {
  using T = TKivgPlayerItem;
  // Built once and shared by all heroes. The numbers identify the fields in a save, so changing
  // one loses what existing saves hold under it. Skills and condition turns appear as a count and
  // a byte block, which LoadFromStream and SaveToStream translate from and to the vectors.
  static const TFieldTable<T> table{
      FString<T>(1, "OwnName", &T::OwnName, false, kDatabaseName),
      FString<T>(2, "OwnTitle", &T::OwnTitle, false, kDatabaseName),
      FString<T>(11, "OwnCharSetName", &T::OwnCharSetName),
      FInt<T>(12, "OwnCharSetIndex", &T::OwnCharSetIndex, 0),
      FInt<T>(13, "OwnCharSetTransparency", &T::OwnCharSetTransparency, 0),
      FString<T>(21, "OwnFaceName", &T::OwnFaceName),
      FInt<T>(22, "OwnFaceIndex", &T::OwnFaceIndex, 0),
      FInt<T>(31, "Level", &T::Level, kAlwaysSaved, 1),
      FInt<T>(32, "Exp", &T::Exp, kAlwaysSaved, 0),
      FInt<T>(33, "MaxHpPlus", &T::MaxHpPlus, kAlwaysSaved, 0),
      FInt<T>(34, "MaxSpPlus", &T::MaxSpPlus, kAlwaysSaved, 0),
      FInt<T>(41, "AttackPlus", &T::AttackPlus, 0),
      FInt<T>(42, "DefencePlus", &T::DefencePlus, 0),
      FInt<T>(43, "SpiritPlus", &T::SpiritPlus, 0),
      FInt<T>(44, "AgilityPlus", &T::AgilityPlus, 0),
      FInt<T>(51, "SkillCount", &T::skillCount_, kAlwaysSaved, 0),
      FDynamic<T>(52, "Skills", &T::skillBlock_,
                  [](const T& r) { return CountedBlockSize(r.skillBlock_, r.skillCount_, 2); }),
      FFixed<T>(61, "Equipment", &T::Equipment),
      FInt<T>(71, "Hp", &T::Hp, kAlwaysSaved, 0),
      FInt<T>(72, "Sp", &T::Sp, kAlwaysSaved, 0),
      FFixed<T>(80, "BattleCommands", &T::BattleCommands),
      FInt<T>(81, "ConditionCount", &T::conditionCount_, 0),
      FDynamic<T>(
          82, "ConditionTurns", &T::conditionBlock_,
          [](const T& r) { return CountedBlockSize(r.conditionBlock_, r.conditionCount_, 2); }),
      FByte<T>(83, "CommandsCustomised", &T::CommandsCustomised, 0),
      FInt<T>(90, "ClassId", &T::ClassId, -1),
      FInt<T>(91, "Row", &T::Row, 0),
      FByte<T>(92, "TwoWeapons", &T::TwoWeapons, 0),
      FByte<T>(93, "FixedEquipment", &T::FixedEquipment, 0),
      FByte<T>(94, "AutoBattle", &T::AutoBattle, 0),
      FByte<T>(95, "StrongDefence", &T::StrongDefence, 0),
      FInt<T>(96, "BattlerAnimationId", &T::OwnBattlerAnimationId, 0),
  };
  return table;
}

void TKivgPlayerItem::Clear() {
  TKivgUnitItem::Clear();
  OwnName = kDatabaseName;
  OwnTitle = kDatabaseName;
  OwnCharSetName.clear();
  OwnCharSetIndex = 0;
  OwnCharSetTransparency = 0;
  OwnFaceName.clear();
  OwnFaceIndex = 0;
  MaxHpPlus = MaxSpPlus = AttackPlus = DefencePlus = SpiritPlus = AgilityPlus = 0;
  Skills.clear();
  SkillBackup.clear();
  Equipment.fill(0);
  OwnBattlerAnimationId = 0;
  CommandsCustomised = 0;
  BattleCommands.fill(kEmptyCommand);
  ClassChanged = 0;
  BattleItems.clear();
  ClearBattleView();
  Level = 1;
  Exp = 0;
  TwoWeapons = FixedEquipment = AutoBattle = StrongDefence = 0;

  // A hero the database no longer has (a save from an older database) keeps the plain
  // reset; asking it for its database values raises the hero message.
  TKivPlayerItem* hero = DbPlayer ? DbPlayer->Find(Id) : nullptr;
  if (!hero) return;
  // The level comes first, because the experience, the curves and the learning loop below all read
  // it.
  Level = HeldLevel(hero->InitialLevel);
  Exp = ExpForLevel(Level);
  Hp = Curve(pkMaxHp);
  Sp = Curve(pkMaxSp);
  TwoWeapons = hero->TwoWeapons;
  FixedEquipment = hero->FixedEquipment;
  AutoBattle = hero->AutoBattle;
  StrongDefence = hero->StrongDefence;
  // Entries at the starting level itself are included: a hero who starts at level 5 knows the
  // skills of levels 1 to 5.
  for (const auto& entry : Learning().Items) {
    const auto& learning = static_cast<const TKivPlayerLearningItem&>(*entry);
    if (learning.Level <= Level) LearnSkill(learning.SkillId);
  }

  std::array<uint16_t, kEquipmentSlots>& initial = hero->InitialEquipment;
  auto twoHanded = [](int32_t id) {
    const TKivItemItem* item = DbItem ? DbItem->Find(id) : nullptr;
    return item && item->IsTwoHanded();
  };
  // A second-hand item beside a two-handed one is dropped from the database's start
  // equipment, in memory only (the file keeps it).
  if (initial[esWeapon] != 0 && initial[esShield] != 0 &&
      (twoHanded(initial[esWeapon]) || twoHanded(initial[esShield])))
    initial[esShield] = 0;
  // TwoWeapons must be set by now, since CanEquip uses it to decide what the second hand takes. A
  // starting item the hero may not wear leaves its slot empty, and each worn item adds its
  // conditions.
  for (int32_t slot = 0; slot < kEquipmentSlots; ++slot) {
    Equipment[slot] = CanEquip(slot, initial[slot]) ? initial[slot] : 0;
    if (const TKivItemItem* item = ItemIn(slot)) AddWornConditions(*item);
  }
}

void TKivgPlayerItem::LoadFromStream(TStream& stream) {
  // An absent chunk keeps what the hero holds, as every other field does.
  WriteShorts(Skills, skillBlock_, skillCount_);
  WriteShorts(ConditionTurns, conditionBlock_, conditionCount_);
  TRecord::LoadFromStream(stream);
  Skills = ReadShorts(skillBlock_, skillCount_);
  ConditionTurns = ReadShorts(conditionBlock_, conditionCount_);
  // The blocks only carry data between the stream and the vectors. They are emptied again so that
  // the vectors remain the one place to read and change.
  skillBlock_.clear();
  conditionBlock_.clear();
}

void TKivgPlayerItem::SaveToStream(TStream& stream) {
  // Made fresh from the vectors right before writing, because the field table sees only the counts
  // and blocks.
  WriteShorts(Skills, skillBlock_, skillCount_);
  WriteShorts(ConditionTurns, conditionBlock_, conditionCount_);
  TRecord::SaveToStream(stream);
  skillBlock_.clear();
  conditionBlock_.clear();
}

// --- Database records

const TKivPlayerItem& TKivgPlayerItem::Hero() const {
  if (!DbPlayer) throw Exception(SHeroMissing);
  return DbPlayer->Get(Id);
}

const TKivParamRecord& TKivgPlayerItem::ClassOrHero() const {
  // Only a positive ClassId selects a class record; with -1 and 0 alike the hero's own curves and
  // ranks apply.
  if (ClassId > 0) {
    if (!DbJob) throw Exception(SJobMissing);
    return DbJob->Get(ClassId);
  }
  return Hero();
}

const TKivPlayerLearning& TKivgPlayerItem::Learning() const {
  // The same test as in ClassOrHero, so that skills and curves come from the same record.
  if (ClassId > 0) {
    if (!DbJob) throw Exception(SJobMissing);
    return DbJob->Get(ClassId).Skills;
  }
  return Hero().Skills;
}

int32_t TKivgPlayerItem::Curve(int32_t param) const {
  return ClassOrHero().GetParamCurve(param, Level);
}

const TKivItemItem* TKivgPlayerItem::ItemIn(int32_t slot) const {
  // Null means an empty slot or a slot number out of range, as EquipmentAt gives 0 for both. A
  // filled slot needs the item table and raises without it.
  const int32_t id = EquipmentAt(slot);
  if (id == 0) return nullptr;
  if (!DbItem) throw Exception(SItemMissing);
  return &DbItem->Get(id);
}

const TKivItemItem* TKivgPlayerItem::HandWeapon() const {
  // HandInUse is the slot of the hand that strikes. Any other slot, an empty hand or a shield
  // gives null, which the callers below treat as striking unarmed.
  if (HandInUse != esWeapon && HandInUse != esShield) return nullptr;
  const TKivItemItem* item = ItemIn(HandInUse);
  return item && item->IsWeapon() ? item : nullptr;
}

bool TKivgPlayerItem::MayUse(const TKivItemItem& item) const {
  // The item's class entries are counted one higher than class ids: class 3 asks for entry 4, and
  // a hero with class 0 asks for entry 1.
  return ClassOptionOn() ? item.UsableByJob(GetClassId() + 1) : item.UsableByHero(Id);
}

// Calls `f` for the item record of every filled slot.
template <class F>
static void ForEachEquipped(const TKivgPlayerItem& hero, F f) {
  // Reads the item table directly, so the table must be loaded whenever a slot is filled.
  for (int32_t slot = 0; slot < kEquipmentSlots; ++slot)
    if (hero.EquipmentAt(slot) != 0) f(slot, DbItem->Get(hero.EquipmentAt(slot)));
}

template <class F>
static bool AnyEquipped(const TKivgPlayerItem& hero, F test) {
  // The walk goes on over the remaining slots after a hit, but the test is no longer called.
  bool found = false;
  ForEachEquipped(hero, [&](int32_t, const TKivItemItem& item) { found = found || test(item); });
  return found;
}

// --- Battler slots

std::string TKivgPlayerItem::GetName() const {
  return OwnName != kDatabaseName ? OwnName : Hero().Name;
}

int32_t TKivgPlayerItem::GetMaxHp() const {
  // The lower limit keeps a large penalty from taking away the last point: a curve of 300 with a
  // bonus of -400 gives 1.
  return Limit(static_cast<int64_t>(Curve(pkMaxHp)) + MaxHpPlus, 1, kMaxParam);
}

int32_t TKivgPlayerItem::GetMaxSp() const {
  // Unlike HP, a maximum of 0 is allowed here.
  return Limit(static_cast<int64_t>(Curve(pkMaxSp)) + MaxSpPlus, 0, kMaxHeroSp);
}

// Curve + bonus + every equipped item's bonus, within 1 .. 999.
static int32_t BaseParam(const TKivgPlayerItem& hero, int32_t param, int32_t plus,
                         int32_t TKivItemItem::*bonus) {
  // Both hands count here, whichever is in use. The cut comes after the whole sum, so a penalty
  // can use up what lies above the limit: 950 + 100 - 80 gives 970, where cutting at each step
  // would give 919.
  int64_t sum = static_cast<int64_t>(hero.Curve(param)) + plus;
  ForEachEquipped(hero, [&](int32_t, const TKivItemItem& item) { sum += item.*bonus; });
  return Limit(sum, 1, kMaxHeroParam);
}

int32_t TKivgPlayerItem::GetBaseAttack() const {
  return BaseParam(*this, pkAttack, AttackPlus, &TKivItemItem::AttackBonus);
}
int32_t TKivgPlayerItem::GetBaseDefence() const {
  return BaseParam(*this, pkDefence, DefencePlus, &TKivItemItem::DefenseBonus);
}
int32_t TKivgPlayerItem::GetBaseSpirit() const {
  return BaseParam(*this, pkSpirit, SpiritPlus, &TKivItemItem::SpiritBonus);
}
int32_t TKivgPlayerItem::GetBaseAgility() const {
  return BaseParam(*this, pkAgility, AgilityPlus, &TKivItemItem::AgilityBonus);
}

int32_t TKivgPlayerItem::GetHandAgility() const {
  // Agility for a blow with the hand in use. Armour counts in full, but a weapon only when it is
  // in that hand: with weapons of +10 and +20, a blow with the first adds 10. GetBaseAgility would
  // add both.
  int64_t sum = static_cast<int64_t>(Curve(pkAgility)) + AgilityBuff + AgilityPlus;
  ForEachEquipped(*this, [&](int32_t slot, const TKivItemItem& item) {
    if (slot >= esArmour || (slot == esShield && item.Type == itArmorFirst))
      sum += item.AgilityBonus;
  });
  if (const TKivItemItem* weapon = HandWeapon()) sum += weapon->AgilityBonus;
  return Limit(sum, 1, kMaxHeroParam);
}

int32_t TKivgPlayerItem::AttributeRank(int32_t attributeId) const {
  // Equipment other than weapons raises the rank by one step if it has the attribute, however many
  // pieces do: rank 2 becomes 3 with one piece or with three. A rank of 4 stays 4.
  int32_t rank = ClassOrHero().GetAttributeRank(attributeId);
  if (AnyEquipped(*this, [&](const TKivItemItem& item) {
        return !item.IsWeapon() && item.HasAttribute(attributeId);
      }))
    ++rank;
  return std::clamp(rank, 0, 4);
}

int32_t TKivgPlayerItem::ConditionRank(int32_t conditionId) const {
  return ClassOrHero().GetConditionRank(conditionId);
}

bool TKivgPlayerItem::WeaponHasAttribute(int32_t attributeId) const {
  // Asks the weapons of both hands, whichever is in use; HandWeaponHasAttribute asks only the one
  // that strikes.
  for (int32_t slot : {esWeapon, esShield}) {
    const TKivItemItem* item = ItemIn(slot);
    if (item && item->IsWeapon() && item->HasAttribute(attributeId)) return true;
  }
  return false;
}

int32_t TKivgPlayerItem::WeaponConditionChance(int32_t conditionId) const {
  // The better weapon counts, not the sum: chances of 20 and 30 give 30.
  int32_t chance = 0;
  for (int32_t slot : {esWeapon, esShield}) {
    const TKivItemItem* item = ItemIn(slot);
    if (item && item->IsWeapon() && item->HasCondition(conditionId))
      chance = std::max(chance, item->ConditionChance);
  }
  return chance;
}

int32_t TKivgPlayerItem::ArmourConditionResistance(int32_t conditionId) const {
  // Only armour with ConditionReverse 0 resists; with 1 it puts the condition on its wearer
  // instead. The highest chance counts, so pieces of 40 and 60 give 60.
  int32_t chance = 0;
  ForEachEquipped(*this, [&](int32_t, const TKivItemItem& item) {
    if (item.IsArmor() && item.HasCondition(conditionId) && item.ConditionReverse == 0)
      chance = std::max(chance, item.ConditionChance);
  });
  return chance;
}

double TKivgPlayerItem::CriticalChance() const {
  const TKivPlayerItem& hero = Hero();
  // A rate of 0 or less would divide by nothing: such a hero never hits critically.
  double chance = hero.CanCritical && hero.CriticalRate > 0 ? 100.0 / hero.CriticalRate : 0.0;
  // The bonus is added in percent: a rate of 30 and a bonus of 10 make about 13.3. It also applies
  // to a hero whose own chance is 0.
  if (const TKivItemItem* weapon = HandWeapon()) chance += weapon->CriticalBonus;
  return chance;
}

int32_t TKivgPlayerItem::HitRate() const {
  const TKivItemItem* weapon = HandWeapon();
  // A weapon that stores -1 has no rate of its own and hits as often as a bare hand.
  if (!weapon || weapon->HitRate == kNoHitRate) return kUnarmedHitRate;
  return weapon->HitRate;
}

bool TKivgPlayerItem::HasFirstStrike() const {
  // First strike and attacking all come from a weapon in either hand. Attacking twice, ignoring
  // evasion and the SP cost depend on the hand in use, so HandInUse must be set before those are
  // asked.
  return AnyEquipped(*this,
                     [](const TKivItemItem& item) { return item.IsWeapon() && item.FirstStrike; });
}
bool TKivgPlayerItem::AttacksTwice() const {
  const TKivItemItem* weapon = HandWeapon();
  return weapon && weapon->AttackTwice;
}
bool TKivgPlayerItem::AttacksAll() const {
  return AnyEquipped(*this,
                     [](const TKivItemItem& item) { return item.IsWeapon() && item.AttackAll; });
}
bool TKivgPlayerItem::IgnoresEvasion() const {
  const TKivItemItem* weapon = HandWeapon();
  return weapon && weapon->IgnoreEvasion;
}
bool TKivgPlayerItem::PreventsCriticalHit() const {
  return AnyEquipped(
      *this, [](const TKivItemItem& item) { return item.IsArmor() && item.PreventCritical; });
}
bool TKivgPlayerItem::RaisesEvasion() const {
  return AnyEquipped(*this,
                     [](const TKivItemItem& item) { return item.IsArmor() && item.RaiseEvasion; });
}
bool TKivgPlayerItem::HalvesSpCost() const {
  return AnyEquipped(*this,
                     [](const TKivItemItem& item) { return item.IsArmor() && item.HalfSpCost; });
}
bool TKivgPlayerItem::NoTerrainDamage() const {
  return AnyEquipped(
      *this, [](const TKivItemItem& item) { return item.IsArmor() && item.NoTerrainDamage; });
}
int32_t TKivgPlayerItem::WeaponSpCost() const {
  const TKivItemItem* weapon = HandWeapon();
  return weapon ? weapon->SpCost : 0;
}

bool TKivgPlayerItem::CanUseItem(int32_t itemId) const {
  if (itemId == 0 || !DbItem) return false;
  const TKivItemItem& item = DbItem->Get(itemId);
  // Medicine skips the test of who may use the item. Anything else has to pass it and then the
  // party's own check as well.
  if (item.Type != itMedicine && !MayUse(item)) return false;
  return GamePartyInfo && GamePartyInfo->CanUseItem(itemId);
}

int32_t TKivgPlayerItem::GetClassId() const {
  // -1 means that the hero has no class setting of its own and follows the database. A 0 is handed
  // back as it is and does not fall back to the database.
  return ClassId == -1 ? Hero().ClassId : ClassId;
}

void TKivgPlayerItem::ApplyArmourConditions() {
  // The weapon slot is left out, as only armour can inflict conditions on its wearer. Unlike
  // AddWornConditions, this asks neither whether a battle is running nor whether the condition
  // persists.
  for (int32_t slot = esShield; slot < kEquipmentSlots; ++slot) {
    const TKivItemItem* item = ItemIn(slot);
    if (!item || !item->IsArmor() || item->ConditionReverse != 1) continue;
    const int32_t count = DbStatus ? DbStatus->Count() : 0;
    for (int32_t id = 1; id <= count; ++id)
      if (item->HasCondition(id)) AddCondition(id);
  }
  UpdateIdlePose();
}

bool TKivgPlayerItem::ArmourHoldsCondition(int32_t conditionId) const {
  // Outside a battle only persistent conditions are held by armour; during one, any condition the
  // armour inflicts is.
  const bool holds = InBattle() || DbStatus->Get(conditionId).Persistent == 1;
  if (!holds) return false;
  for (int32_t slot = esShield; slot < kEquipmentSlots; ++slot) {
    const TKivItemItem* item = ItemIn(slot);
    if (item && item->IsArmor() && item->ConditionReverse == 1 && item->HasCondition(conditionId))
      return true;
  }
  return false;
}

void TKivgPlayerItem::AddWornConditions(const TKivItemItem& item) {
  if (!item.IsArmor() || item.ConditionReverse != 1) return;
  const int32_t count = DbStatus ? DbStatus->Count() : 0;
  for (int32_t id = 1; id <= count; ++id)
    if (item.HasCondition(id) && (InBattle() || DbStatus->Get(id).Persistent == 1))
      AddCondition(id);
}

// --- Names and graphics

void TKivgPlayerItem::SetName(const std::string& name) {
  // A name equal to the database's is stored as the marker, so the hero goes on following the
  // database.
  OwnName = name == Hero().Name ? kDatabaseName : name;
}

std::string TKivgPlayerItem::GetTitle() const {
  return OwnTitle != kDatabaseName ? OwnTitle : Hero().Title;
}

void TKivgPlayerItem::SetTitle(const std::string& title) {
  OwnTitle = title == Hero().Title ? kDatabaseName : title;
}

std::string TKivgPlayerItem::GetCharSetName() const {
  // The hero's own sheet name decides for all three graphic getters, so name, index and
  // transparency come from the same source.
  return OwnCharSetName.empty() ? Hero().SheetName : OwnCharSetName;
}

int32_t TKivgPlayerItem::GetCharSetIndex() const {
  return OwnCharSetName.empty() ? Hero().SheetIndex : OwnCharSetIndex;
}

int32_t TKivgPlayerItem::GetCharSetTransparency() const {
  if (!OwnCharSetName.empty()) return OwnCharSetTransparency;
  return Hero().SheetTranslucent ? kTranslucent : 0;
}

void TKivgPlayerItem::SetCharSet(const std::string& name, int32_t index, bool transparent) {
  const TKivPlayerItem& hero = Hero();
  // Only a full match with the database returns the hero to its graphic. If one of the three
  // values differs, all three are stored, because the getters take them together.
  if (name == hero.SheetName && index == hero.SheetIndex &&
      transparent == (hero.SheetTranslucent != 0)) {
    OwnCharSetName.clear();
    OwnCharSetIndex = 0;
    OwnCharSetTransparency = 0;
    return;
  }
  OwnCharSetName = name;
  OwnCharSetIndex = index;
  OwnCharSetTransparency = transparent ? kTranslucent : 0;
}

std::string TKivgPlayerItem::GetFaceName() const {
  return OwnFaceName.empty() ? Hero().FaceName : OwnFaceName;
}

int32_t TKivgPlayerItem::GetFaceIndex() const {
  return OwnFaceName.empty() ? Hero().FaceIndex : OwnFaceIndex;
}

void TKivgPlayerItem::SetFace(const std::string& name, int32_t index) {
  const TKivPlayerItem& hero = Hero();
  // As with the walking graphic, name and index must both match before the hero follows the
  // database again.
  if (name == hero.FaceName && index == hero.FaceIndex) {
    OwnFaceName.clear();
    OwnFaceIndex = 0;
    return;
  }
  OwnFaceName = name;
  OwnFaceIndex = index;
}

int32_t TKivgPlayerItem::BattlerAnimationId() const {
  return OwnBattlerAnimationId != 0 ? OwnBattlerAnimationId : Hero().BattlerAnimationId;
}

// --- Level and experience

int64_t TKivgPlayerItem::ExpForLevelWide(int32_t level) const {
  // Level 1 and anything below need no experience, which lets LowerLevel aim past the bottom.
  if (level < 2) return 0;
  const TKivParamRecord& curve = ClassOrHero();
  // Products in 64 bits and sums in floating point; the need grows (or shrinks) steadily
  // with each step of the sum, so its largest value is at the first or the last step, and
  // no loop over the levels is needed.
  const int64_t steps = static_cast<int64_t>(level) - 1;
  // With ExpBase 30, ExpExtra 10 and ExpCorrection 5, level 4 takes 3 steps: 3 * 5 + (3 * 30 + 10
  // * 3 * 4 / 2) = 165.
  auto need = [&](int64_t k) {
    const double sum = static_cast<double>(curve.ExpExtra) * static_cast<double>(k) *
                       static_cast<double>(k + 1) / 2;
    return static_cast<double>(steps * curve.ExpCorrection) +
           (static_cast<double>(steps * curve.ExpBase) + sum);
  };
  const double last = need(steps);
  // Both ends are tested because a negative ExpExtra makes the first step the largest one.
  if (std::max(need(1), last) > kMaxExp) return kExpOutOfReach;
  // A strongly negative need is held at the smallest 32-bit number, so that ExpForLevel can narrow
  // it.
  return static_cast<int64_t>(std::max(last, static_cast<double>(INT32_MIN)));
}

int32_t TKivgPlayerItem::ExpForLevel(int32_t level) const {
  return static_cast<int32_t>(ExpForLevelWide(level));
}

int32_t TKivgPlayerItem::ExpForNextLevel() const {
  // Adding 1 to the largest 32-bit level would overflow.
  return ExpForLevel(Level == INT32_MAX ? Level : Level + 1);
}

int32_t TKivgPlayerItem::MaxReachableLevel() const {
  // Walks down from the hero's maximum level to the first one whose need fits under kMaxExp. This
  // relies on the out-of-reach value still comparing above kMaxExp after ExpForLevel has narrowed
  // it.
  for (int32_t level = HeldLevel(Hero().MaxLevel); level >= 1; --level)
    if (ExpForLevel(level) <= kMaxExp) return level;
  return 1;
}

int32_t TKivgPlayerItem::LearnLevels(int32_t from, int32_t to, bool levelOne, bool messages) {
  int32_t lines = 0;
  for (const auto& entry : Learning().Items) {
    const auto& learning = static_cast<const TKivPlayerLearningItem&>(*entry);
    // The starting level is excluded and the end included: going from 3 to 5 teaches the entries
    // of levels 4 and 5. The levelOne flag adds the entries of level 1, which a range starting at
    // 1 leaves out.
    const bool reached = from < learning.Level && learning.Level <= to;
    if (!reached && !(levelOne && learning.Level == 1)) continue;
    LearnSkill(learning.SkillId);
    if (messages) {
      Scenes().AddPoolMessage(DbSkill->Get(learning.SkillId).Name +
                              DbVocabulary->SkillLearnedMessage);
      ++lines;
    }
  }
  return lines;
}

void TKivgPlayerItem::GainExp(int32_t amount, bool showMessages) {
  // A negative amount is possible, since RaiseLevel passes the difference to a target. It lowers
  // the experience but not the level; going down is the work of LoseExp.
  Exp = Limit(static_cast<int64_t>(Exp) + amount, 0, kMaxExp);
  Level = HeldLevel(Level);
  const int32_t oldLevel = Level;
  // Stops the climb at the highest level the hero can reach, even though experience may go on
  // growing up to kMaxExp.
  const int32_t top = MaxReachableLevel();
  while (Level < top && Exp >= ExpForLevel(Level + 1)) ++Level;

  // A class change gets in here without a new level as well, because this is where the level-1
  // skills of the new class are taught.
  if (Level > oldLevel || ClassChanged) {
    int32_t lines = 0;
    // A class change that leaves the level where it was announces no new level, only
    // the skills it teaches.
    if (showMessages && Level > oldLevel) {
      Scenes().AddPoolMessage(GetName() + "  " + DbVocabulary->LevelWord + "\001" +
                              std::to_string(Level) + "\001" + DbVocabulary->LevelUpMessage);
      ++lines;
    }
    lines += LearnLevels(oldLevel, Level, ClassChanged && ClassId > 0, showMessages);
    // An empty line closes the block of messages, but only when something was announced.
    if (lines > 0) Scenes().AddPoolMessage("");
  }
  // HP and SP are cut to the maximum, not filled up: a new level alone heals nobody.
  Hp = std::min(Hp, GetMaxHp());
  Sp = std::min(Sp, GetMaxSp());
}

void TKivgPlayerItem::LoseExp(int32_t amount) {
  // Skills learned on the way up are kept. Only experience and level go down, and HP and SP follow
  // the smaller maximum.
  Exp = Limit(static_cast<int64_t>(Exp) - amount, 0, kMaxExp);
  Level = HeldLevel(Level);
  while (Level > 1 && Exp < ExpForLevel(Level)) --Level;
  Hp = std::min(Hp, GetMaxHp());
  Sp = std::min(Sp, GetMaxSp());
}

void TKivgPlayerItem::RaiseLevel(int32_t count, bool showMessages) {
  // Turns levels into experience and leaves the climb to GainExp. The amount is the gap to the
  // target's need, so a hero with 520 whose target level needs 700 gains 180 and ends exactly at
  // 700. A target out of reach ends at the experience cap.
  const int32_t target =
      Limit(static_cast<int64_t>(HeldLevel(Level)) + count, INT32_MIN, INT32_MAX);
  GainExp(Limit(ExpForLevelWide(target) - Exp, INT32_MIN, INT32_MAX), showMessages);
}

void TKivgPlayerItem::LowerLevel(int32_t count) {
  // Works like RaiseLevel in reverse: experience ends at the exact need of the target level. A
  // target below 1 needs 0, so a count that is too large simply ends at the bottom.
  const int32_t target =
      Limit(static_cast<int64_t>(HeldLevel(Level)) - count, INT32_MIN, INT32_MAX);
  LoseExp(Limit(Exp - ExpForLevelWide(target), INT32_MIN, INT32_MAX));
}

// --- Parameters

void TKivgPlayerItem::ChangeParamBonus(int32_t kind, int32_t amount) {
  int32_t* bonus = nullptr;
  switch (kind) {
    case pkMaxHp:
      bonus = &MaxHpPlus;
      break;
    case pkMaxSp:
      bonus = &MaxSpPlus;
      break;
    case pkAttack:
      bonus = &AttackPlus;
      break;
    case pkDefence:
      bonus = &DefencePlus;
      break;
    case pkSpirit:
      bonus = &SpiritPlus;
      break;
    case pkAgility:
      bonus = &AgilityPlus;
      break;
    default:
      return;
  }
  // The bonus has limits of its own, apart from those the getters put on the total: 9999 either
  // way for HP, 999 for the others. An amount beyond them is lost, not remembered.
  const int32_t limit = kind == pkMaxHp ? kMaxHpBonus : kMaxParamBonus;
  *bonus = Limit(static_cast<int64_t>(*bonus) + amount, -limit, limit);
  Hp = std::min(Hp, GetMaxHp());
  Sp = std::min(Sp, GetMaxSp());
}

void TKivgPlayerItem::LowerParamBonus(int32_t kind, int32_t amount) {
  // Negated in 64 bits, because the smallest 32-bit number has no positive counterpart.
  ChangeParamBonus(kind, Limit(-static_cast<int64_t>(amount), INT32_MIN, INT32_MAX));
}

int32_t TKivgPlayerItem::GetHandAttack() const {
  // Only the weapon in the hand in use counts, together with all armour. Conditions act on the sum
  // that already holds the buff and the equipment, and the final cut comes after them.
  int64_t sum = static_cast<int64_t>(Curve(pkAttack)) + AttackBuff + AttackPlus;
  ForEachEquipped(*this, [&](int32_t slot, const TKivItemItem& item) {
    if (slot >= esArmour || item.IsArmor()) sum += item.AttackBonus;
  });
  if (const TKivItemItem* weapon = HandWeapon()) sum += weapon->AttackBonus;
  const int32_t value = ApplyAttackConditions(Limit(sum, INT32_MIN, INT32_MAX));
  return std::clamp(value, 1, kMaxParam);
}

int32_t TKivgPlayerItem::ParamTotal() const {
  return Limit(static_cast<int64_t>(GetAttack()) + GetDefence() + GetSpirit() + GetAgility(),
               INT32_MIN, INT32_MAX);
}

// --- Skills

int32_t TKivgPlayerItem::SkillAt(int32_t index) const {
  if (index < 0 || index >= SkillCount()) return 0;
  return Skills[index];
}

void TKivgPlayerItem::LearnSkill(int32_t skillId) {
  // Larger ids would lose their upper bits in the 16-bit list, so they are refused.
  if (skillId < 1 || skillId > kMaxBlockId) return;
  // Inserting at the lower bound keeps a sorted list sorted, and a skill already found there is
  // not added again.
  const auto at = std::lower_bound(Skills.begin(), Skills.end(), skillId);
  if (at != Skills.end() && *at == skillId) return;
  Skills.insert(at, static_cast<uint16_t>(skillId));
}

void TKivgPlayerItem::ForgetSkill(int32_t skillId) {
  Skills.erase(std::remove(Skills.begin(), Skills.end(), skillId), Skills.end());
}

bool TKivgPlayerItem::HasSkill(int32_t skillId) const {
  return std::find(Skills.begin(), Skills.end(), skillId) != Skills.end();
}

// --- Equipment

int32_t TKivgPlayerItem::EquipmentAt(int32_t slot) const {
  if (slot < 0 || slot >= kEquipmentSlots) return 0;
  return Equipment[slot];
}

bool TKivgPlayerItem::CanEquip(int32_t slot, int32_t itemId) const {
  // A slot out of range is a programming error and fails the assertion; an item that does not fit
  // only gives false. Item 0 empties the slot and is accepted in each of them.
  Assert(slot >= 0 && slot < kEquipmentSlots, kAssertUnit, kCanEquipLine);
  if (itemId == 0) return true;
  // The table may have gaps, so an id is looked up rather than compared with its count; a
  // slot holds 16 bits.
  if (!DbItem || itemId < 0 || itemId > UINT16_MAX) return false;
  const TKivItemItem* item = DbItem->Find(itemId);
  if (!item || !MayUse(*item)) return false;
  // With two weapons the second hand takes weapons only, so a shield is refused there.
  if (slot == esShield && TwoWeapons) return item->Type == itWeapon;
  return item->Type == SlotItemType(slot);
}

bool TKivgPlayerItem::IsEquipped(int32_t itemId) const {
  return itemId != 0 && std::find(Equipment.begin(), Equipment.end(), itemId) != Equipment.end();
}

bool TKivgPlayerItem::HandsClash() const {
  const TKivItemItem* first = ItemIn(esWeapon);
  const TKivItemItem* second = ItemIn(esShield);
  // A two-handed item clashes only when the other hand is filled too, and it does not matter which
  // hand holds it.
  return first && second && (first->IsTwoHanded() || second->IsTwoHanded());
}

void TKivgPlayerItem::SwapEquipment(int32_t slot, int32_t itemId) {
  // The old record is fetched before the slot is overwritten, since its conditions are still
  // needed afterwards. The party gets the old item and gives up the new one; item 0 just empties
  // the slot.
  const TKivItemItem* old = ItemIn(slot);
  const int32_t oldId = EquipmentAt(slot);
  if (GamePartyInfo) {
    GamePartyInfo->GainItem(oldId, 1);
    GamePartyInfo->LoseItem(itemId, 1);
  }
  // The slot changes first, so that the old piece no longer holds its own conditions.
  Equipment[slot] = static_cast<uint16_t>(itemId);
  if (old && old->IsArmor() && old->ConditionReverse == 1) {
    const int32_t count = DbStatus ? DbStatus->Count() : 0;
    for (int32_t id = 1; id <= count; ++id)
      if (old->HasCondition(id)) RemoveCondition(id);
  }
  if (const TKivItemItem* item = ItemIn(slot)) AddWornConditions(*item);
}

void TKivgPlayerItem::Equip(int32_t slot, int32_t itemId) {
  if (slot < 0 || slot >= kEquipmentSlots || !CanEquip(slot, itemId) || itemId == EquipmentAt(slot))
    return;
  if (slot == esWeapon || slot == esShield) {
    // A cursed two-handed item in the other hand would have to be pushed out, so the change is
    // refused here, before the party's items are touched.
    const TKivItemItem* other = ItemIn(slot == esWeapon ? esShield : esWeapon);
    if (other && other->IsTwoHanded() && other->Cursed) return;
  }
  SwapEquipment(slot, itemId);
  // Tested after the swap, because the clash depends on the new item. A two-handed sword put in
  // one hand sends the shield of the other back to the party's items.
  if ((slot == esWeapon || slot == esShield) && HandsClash())
    SwapEquipment(slot == esWeapon ? esShield : esWeapon, 0);
}

void TKivgPlayerItem::SetEquipmentRaw(int32_t slot, int32_t itemId) {
  Assert(slot >= 0 && slot < kEquipmentSlots, kAssertUnit, kSetEquipmentLine);
  // Writes only the slot. Nothing goes to or comes from the party's items and no condition
  // changes, even when a clash empties the other hand.
  Equipment[slot] = static_cast<uint16_t>(std::clamp(itemId, 0, kMaxBlockId));
  if ((slot == esWeapon || slot == esShield) && HandsClash())
    Equipment[slot == esWeapon ? esShield : esWeapon] = 0;
}

// Calls `f` with the id of each kind of item in the party's items that the hero may wear in
// slot type `slotType`, in stock order, until `f` returns false.
template <class F>
static void ForEachEquippable(const TKivgPlayerItem& hero, int32_t slotType, F f) {
  if (slotType < esWeapon || slotType > esAccessory || !GamePartyInfo || !DbItem) return;
  // The same rule as in CanEquip: the second hand of a hero with two weapons is offered weapons.
  if (slotType == esShield && hero.TwoWeapons) slotType = esWeapon;
  for (int32_t i = 0; i < GamePartyInfo->ItemKindCount; ++i) {
    const TKivItemItem* item = DbItem->Find(GamePartyInfo->ItemIdAt(i));
    // The callback comes last in the chain, so it is called only for items that fit, and its false
    // ends the walk.
    if (item && item->Type == SlotItemType(slotType) && hero.MayUse(*item) && !f(item->Id)) return;
  }
}

int32_t TKivgPlayerItem::EquippableCount(int32_t slotType) const {
  int32_t count = 1;  // the empty choice
  ForEachEquippable(*this, slotType, [&](int32_t) { return ++count > 0; });
  return count;
}

int32_t TKivgPlayerItem::EquippableItem(int32_t slotType, int32_t n) const {
  // Counts n down over the fitting items, so 0 is the first. With three of them EquippableCount
  // gives 4: 0 to 2 are the items, and 3 runs past the end and gives 0, the empty choice.
  int32_t found = 0;
  if (n < 0) return found;
  ForEachEquippable(*this, slotType, [&](int32_t id) {
    if (n > 0) {
      --n;
      return true;
    }
    found = id;
    return false;
  });
  return found;
}

// --- The weapon in the hand in use

bool TKivgPlayerItem::HandWeaponHasAttribute(int32_t attributeId) const {
  const TKivItemItem* weapon = HandWeapon();
  return weapon && weapon->HasAttribute(attributeId);
}

int32_t TKivgPlayerItem::HandWeaponConditionChance(int32_t conditionId) const {
  const TKivItemItem* weapon = HandWeapon();
  return weapon && weapon->HasCondition(conditionId) ? weapon->ConditionChance : 0;
}

int32_t TKivgPlayerItem::WeaponAttackDamage(const TKivgUnitItem& target) const {
  // The attribute test is bound to the hand in use, so a weapon in the other hand adds neither its
  // attack nor its attributes to this blow.
  return AttackDamageFrom(
      GetHandAttack(), [this](int32_t id) { return HandWeaponHasAttribute(id); }, target);
}

int32_t TKivgPlayerItem::AttackAnimation() const {
  // The first hand goes before the second, and the second counts only for a hero with two weapons.
  // A shield alone therefore leaves the unarmed animation.
  if (const TKivItemItem* first = ItemIn(esWeapon)) return first->AnimationId;
  if (TwoWeapons)
    if (const TKivItemItem* second = ItemIn(esShield)) return second->AnimationId;
  return Hero().UnarmedAnimation;
}

int32_t TKivgPlayerItem::SecondAttackAnimation() const {
  // With the first hand empty AttackAnimation has already given the second weapon's animation, so
  // there is no further one to play.
  if (!TwoWeapons || EquipmentAt(esWeapon) == 0) return 0;
  const TKivItemItem* second = ItemIn(esShield);
  return second ? second->AnimationId : 0;
}

// --- Class and battle commands

void TKivgPlayerItem::ChangeClass(int32_t newClass, bool keepLevel1, int32_t skillMode,
                                  int32_t paramMode, bool showMessages) {
  // A class that does not exist raises before anything changes.
  const TKivJobItem* job = newClass > 0 ? &DbJob->Get(newClass) : nullptr;
  // Everything to be carried over is read before ClassId changes, because from then on the getters
  // use the new class's curves.
  const int32_t oldClass = ClassId;
  const int32_t oldLevel = HeldLevel(Level);
  SkillBackup = Skills;
  const int32_t oldHp = Hp;
  const int32_t oldSp = Sp;
  const std::array<int32_t, kParamCount> oldValues{GetMaxHp(),   GetMaxSp(),  GetAttack(),
                                                   GetDefence(), GetSpirit(), GetAgility()};

  ClassId = newClass;
  // Stays set until the end, so that GainExp, reached through RaiseLevel, knows it is working for
  // a class change.
  ClassChanged = oldClass != newClass;
  const TKivParamRecord& source = job ? static_cast<const TKivParamRecord&>(*job) : Hero();
  TwoWeapons = source.TwoWeapons;
  FixedEquipment = source.FixedEquipment;
  AutoBattle = source.AutoBattle;
  StrongDefence = source.StrongDefence;
  OwnBattlerAnimationId = source.BattlerAnimationId;
  BattleCommands = source.BattleCommands;
  // The commands were just taken from the new source, so BattleCommand has to read the hero's own
  // list from now on.
  CommandsCustomised = 1;

  // Naming the class that is already set keeps equipment and skills. A real change returns the
  // equipment to the party, one slot at a time, so that conditions inflicted by armour can go with
  // it.
  if (ClassChanged) {
    for (int32_t slot = 0; slot < kEquipmentSlots; ++slot)
      if (EquipmentAt(slot) != 0) SwapEquipment(slot, 0);
    Skills.clear();
  }
  // Enough for the highest level to reach 1, as kMaxLevel - (kMaxLevel - 1) = 1, and so for lower
  // ones as well. It also cuts HP and SP, which is why both are restored at the end.
  LowerLevel(kMaxLevel - 1);

  const bool learnNew = skillMode > 0 && ClassChanged;
  if (!keepLevel1) {
    // The climb back uses the new curve and teaches from the new learning list. At an old level of
    // 1 the count is 0, but the call still teaches the first skills of a new class.
    RaiseLevel(oldLevel - 1, showMessages && learnNew);
  } else if (learnNew) {
    // Without a class the hero's own list teaches its level-1 skills.
    if (LearnLevels(1, 1, true, showMessages) > 0) Scenes().AddPoolMessage("");
  }

  // Mode 0 puts the old list back and so drops what the climb taught. Mode 2 adds the old skills
  // to the new ones, and LearnSkill leaves out duplicates. Other modes keep the list as it stands.
  if (skillMode == 0) {
    Skills = SkillBackup;
  } else if (skillMode == 2) {
    for (uint16_t skill : SkillBackup) LearnSkill(skill);
  }

  auto values = [this] {
    return std::array<int32_t, kParamCount>{GetMaxHp(),   GetMaxSp(),  GetAttack(),
                                            GetDefence(), GetSpirit(), GetAgility()};
  };
  auto clearBonuses = [this] {
    MaxHpPlus = MaxSpPlus = AttackPlus = DefencePlus = SpiritPlus = AgilityPlus = 0;
  };
  switch (paramMode) {
    case 0:
    case 1: {
      const auto now = values();
      // The loop counter is both the index into the arrays and the parameter kind, so the order
      // inside values() must match the numbers of the pk constants.
      for (int32_t p = 0; p < kParamCount; ++p) {
        const int64_t wanted = paramMode == 0 ? oldValues[p] : oldValues[p] / 2;
        // Shifts the bonus by the gap between wanted and present value. When halving, 101 becomes
        // 50; with 80 at present the bonus goes down by 30.
        ChangeParamBonus(p, Limit(wanted - now[p], INT32_MIN, INT32_MAX));
      }
      break;
    }
    case 2: {
      // The new bonus takes the curve back to its level-1 value: with 20 at level 1 and 90 at the
      // present level it becomes -70, leaving 20. Old bonuses must be gone first, since
      // ChangeParamBonus adds.
      clearBonuses();
      const TKivParamRecord& curves = ClassOrHero();
      for (int32_t p = 0; p < kParamCount; ++p)
        ChangeParamBonus(p, curves.GetParamCurve(p, 1) - curves.GetParamCurve(p, HeldLevel(Level)));
      break;
    }
    case 3:
      clearBonuses();
      break;
    default:
      break;
  }

  // A class change never brings a dead hero back.
  Hp = oldHp <= 0 ? 0 : Limit(oldHp, 1, GetMaxHp());
  Sp = Limit(oldSp, 0, GetMaxSp());
  ClassChanged = 0;
}

void TKivgPlayerItem::ChangeBattleCommand(int32_t command, bool add) {
  if (!DbBattle || command > DbBattle->Commands.Count()) return;
  // Until the first change BattleCommand reads the database's list. It is copied before the edit,
  // so that the other commands are kept.
  if (!CommandsCustomised) {
    BattleCommands = Hero().BattleCommands;
    CommandsCustomised = 1;
  }
  if (add) {
    // A command already in the list is not added twice. Otherwise the first place below 1 takes it
    // and the next place becomes 0: adding 3 after 1 and 2 gives 1, 2, 3, 0. A list without a free
    // place stays unchanged.
    for (int32_t place = 0; place < kBattleCommandSlots; ++place) {
      if (BattleCommands[place] == command) return;
      if (BattleCommands[place] < 1) {
        BattleCommands[place] = command;
        BattleCommands[place + 1] = 0;
        return;
      }
    }
    return;
  }
  // Taking away command 0 means taking away all of them; a 0 is then left in the first place.
  if (command == 0) {
    std::fill(BattleCommands.begin(), BattleCommands.begin() + kBattleCommandSlots, kEmptyCommand);
    BattleCommands[0] = 0;
    return;
  }
  const auto end = BattleCommands.begin() + kBattleCommandSlots;
  const auto at = std::find(BattleCommands.begin(), end, command);
  if (at == end) return;
  // Closes the gap: taking 2 out of 1, 2, 3 moves the 3 to the second place, and the last place
  // becomes empty.
  std::copy(at + 1, end, at);
  BattleCommands[kBattleCommandSlots - 1] = kEmptyCommand;
}

int32_t TKivgPlayerItem::BattleCommand(int32_t index) const {
  if (index < 0 || index >= kBattleCommandSlots) return kEmptyCommand;
  return CommandsCustomised ? BattleCommands[index] : Hero().GetBattleCommand(index);
}

void TKivgPlayerItem::SetBattleCommand(int32_t index, int32_t command) {
  if (index >= 0 && index < kBattleCommandSlots) BattleCommands[index] = command;
}

int32_t TKivgPlayerItem::ConditionRateCount() const {
  return ClassOrHero().ConditionRankCount;
}

// --- Battle items

void TKivgPlayerItem::BuildBattleItems() {
  // A snapshot of the party's items and the hero's equipment, so it has to be built again after
  // either changes. A worn item that uses a skill counts one more on top of those in stock.
  BattleItems.clear();
  if (GamePartyInfo)
    for (int32_t i = 0; i < GamePartyInfo->ItemKindCount; ++i)
      AddBattleItem(GamePartyInfo->ItemIdAt(i), GamePartyInfo->ItemCountAt(i));
  ForEachEquipped(*this, [&](int32_t, const TKivItemItem& item) {
    if (item.UseSkill) AddBattleItem(item.Id, 1);
  });
}

void TKivgPlayerItem::AddBattleItem(int32_t itemId, int32_t count) {
  if (itemId == 0 || count <= 0) return;
  // The list is kept in id order, which the search needs. A repeated id adds to its entry instead
  // of making a second one: 98 in stock and 1 worn give 99, while 99 and 1 stay at 99.
  const auto at = std::lower_bound(BattleItems.begin(), BattleItems.end(), itemId,
                                   [](const TKivgBattleItem& e, int32_t id) { return e.Id < id; });
  if (at != BattleItems.end() && at->Id == itemId) {
    at->Count = Limit(static_cast<int64_t>(at->Count) + count, 0, kMaxBattleItemCount);
    return;
  }
  BattleItems.insert(at, TKivgBattleItem{itemId, std::min(count, kMaxBattleItemCount)});
}

int32_t TKivgPlayerItem::BattleItemId(int32_t index) const {
  return index >= 0 && index < BattleItemKinds() ? BattleItems[index].Id : 0;
}

int32_t TKivgPlayerItem::BattleItemCount(int32_t index) const {
  return index >= 0 && index < BattleItemKinds() ? BattleItems[index].Count : 0;
}

// --- Walking

void TKivgPlayerItem::ApplyConditionStepEffects() {
  if (!GamePartyInfo || !DbStatus) return;
  const int32_t steps = GamePartyInfo->StepCount;
  bool hurt = false;
  // The turn list and the condition table can differ in length, so the shorter one sets the end.
  // Condition id 1 sits at index 0, and a 0 there means that the hero does not have it.
  const int32_t count =
      std::min<int32_t>(DbStatus->Count(), static_cast<int32_t>(ConditionTurns.size()));
  for (int32_t id = 1; id <= count; ++id) {
    if (ConditionTurns[id - 1] == 0) continue;
    const TKivStatusItem& c = DbStatus->Get(id);
    // The interval is tested first, because a remainder by 0 is undefined. An interval of 3 acts
    // on steps 3, 6, 9 and so on, counted from the party's total and not from when the condition
    // began.
    if (c.HpStepInterval > 0 && steps % c.HpStepInterval == 0) {
      if (c.HpEffect == kStepTakes) {
        Damage(c.HpPerStep, false);
        hurt = true;
      } else if (c.HpEffect == kStepRestores) {
        Heal(c.HpPerStep);
      }
    }
    if (c.SpStepInterval > 0 && steps % c.SpStepInterval == 0) {
      if (c.SpEffect == kStepTakes) {
        LoseSp(c.SpPerStep);
        hurt = true;
      } else if (c.SpEffect == kStepRestores) {
        GainSp(c.SpPerStep);
      }
    }
  }
  // One flash for the whole step, however many conditions took HP or SP; restoring alone causes
  // none.
  if (hurt && GameScreen)
    GameScreen->Flash(kHurtFlashRed, kHurtFlashGreen, kHurtFlashBlue, kHurtFlashStrength,
                      kHurtFlashFrames, TKivgScreen::fmOnce);
}

// --- The catalog

TKivgPlayer::TKivgPlayer() : TTypedCatalog<TKivgPlayerItem>(SHeroMissing) {
  if (!GameHeroes) GameHeroes = this;
}

TKivgPlayer::~TKivgPlayer() {
  // A second catalog was never registered, so its end must not clear the pointer of the first.
  if (GameHeroes == this) GameHeroes = nullptr;
}

void TKivgPlayer::Reset() {
  Clear();
  ResetCount(DbPlayer ? DbPlayer->Count() : 0);
}

void TKivgPlayer::LoadFromStream(TStream& stream) {
  TTypedCatalog<TKivgPlayerItem>::LoadFromStream(stream);
  if (!DbPlayer) return;
  // A save may lack heroes that the database has. They are added in their starting state, while
  // heroes already loaded are only found and stay as they are.
  for (const auto& hero : DbPlayer->Items) FindOrAdd(hero->Id);
}

}  // namespace tessel
