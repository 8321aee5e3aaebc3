// The hero catalog of a save over arbitrary bytes: any input gives heroes or an error
// (EReadError for the stream, the database's message for a record it lacks), never a
// crash, an out-of-bounds read, an overflow or a hang. Every getter, experience and
// equipment operation is then asked of each loaded hero, against a small database with
// two-handed, cursed, worn and skill-casting equipment and curves near the limits.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "database/database.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/system.h"

namespace {

using namespace tessel;

// Loads a hero catalog from the input and puts each hero through a round of getters, a round of
// changes, the getters again and a save. The database is fixed and built once, so ids in the input
// meet known records, many with values at the ends of their range. Here each table is sized before
// its records are filled, and the ids used stay within those sizes. A catalog that fails to load
// ends the run before any hero is touched.
void BuildDatabase() {
  DbPlayer->ResetCount(3);
  DbJob->ResetCount(2);
  DbItem->ResetCount(6);
  DbSkill->ResetCount(3);
  DbStatus->ResetCount(4);
  DbAttrib->ResetCount(2);
  DbAttrib->Get(2).AttributeType = 1;
  DbStatus->Get(2).Persistent = 1;
  DbStatus->Get(2).HpStepInterval = 1;
  DbStatus->Get(2).HpPerStep = INT32_MAX;
  DbStatus->Get(3).AffectsAttack = 1;
  DbStatus->Get(3).ParamChangeMode = 1;
  DbStatus->Get(4).Restriction = 2;

  TKivItemItem& axe = DbItem->Get(1);
  axe.Type = itWeapon;
  axe.TwoHanded = 1;
  axe.Cursed = 1;
  // Adding anything positive to this overflows int32_t, so a hero wearing the axe tests that sums
  // are widened or limited. Item 2 does the same at the negative end.
  axe.AttackBonus = INT32_MAX;
  axe.SetAttributeCount(2);
  // One flag for each of the two attributes. The four condition flags of the mail match the four
  // conditions in the same way.
  axe.AttributeFlags = {1, 1};
  DbItem->Get(2).Type = itArmorFirst;
  DbItem->Get(2).AgilityBonus = INT32_MIN;
  TKivItemItem& mail = DbItem->Get(3);
  mail.Type = itArmorFirst + 1;
  mail.ConditionReverse = 1;
  mail.SetConditionCount(4);
  mail.ConditionFlags = {1, 1, 1, 1};
  TKivItemItem& ring = DbItem->Get(4);
  ring.Type = itArmorLast;
  ring.UseSkill = 1;
  ring.HalfSpCost = 1;
  DbItem->Get(5).Type = itMedicine;
  DbItem->Get(6).Type = itWeapon;

  TKivPlayerItem& extreme = DbPlayer->Get(2);
  extreme.ExpBase = INT32_MAX;
  extreme.ExpExtra = INT32_MIN;
  extreme.ExpCorrection = INT32_MAX;
  extreme.CriticalRate = 0;
  // The starting level is above the maximum on the next line, so limiting a level between the two
  // meets a reversed range.
  extreme.InitialLevel = 500;
  extreme.MaxLevel = INT32_MIN;
  extreme.TwoWeapons = 1;
  // Item ids by slot: the two-handed axe together with a second weapon, then the mail, an empty
  // slot and the ring.
  extreme.InitialEquipment = {1, 6, 3, 0, 4};
  for (int32_t level = 1; level <= kMaxLevel; ++level)
    for (int32_t p = 0; p < kParamCount; ++p) extreme.SetParamCurve(p, level, 0xFFFF);
  TKivJobItem& job = DbJob->Get(1);
  job.ExpBase = -1000;
  job.ExpExtra = 0;
  // The first two entries teach skills 1 and 2 at levels 1 and 2. The third pairs the lowest
  // possible level with skill 70000, far past the three that exist.
  for (int32_t i = 0; i < 3; ++i) {
    TKivPlayerLearningItem& entry = *job.Skills.Append();
    entry.Level = i == 2 ? INT32_MIN : i + 1;
    entry.SkillId = i == 2 ? 70000 : i + 1;
  }
  TKivPlayerLearningItem& entry = *DbPlayer->Get(1).Skills.Append();
  entry.Level = 2;
  entry.SkillId = 9;  // no such skill
}

// The database member is constructed before the constructor body runs, which BuildDatabase needs
// because it works through the global tables.
struct TWorld {
  TWorld() {
    BuildDatabase();
    system = std::make_unique<TKivgSystem>();
    party = std::make_unique<TKivgPartyInfo>();
  }
  TKivDataBase database;
  std::unique_ptr<TKivgSystem> system;
  std::unique_ptr<TKivgPartyInfo> party;
};

// Wrapping calls separately lets one refused value pass without stopping the calls after it.
template <class F>
void Try(F f) {
  try {
    f();
  } catch (const Exception&) {
  }
}

// Used as ids, levels, amounts and indexes alike. Besides both ends of int32_t, the run from 0 to
// 7 crosses the edge of every table here, the largest having six items.
const int32_t kProbes[] = {INT32_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 99, 100, 65536, INT32_MAX};

// Runs before and after Operate, so the getters see each hero both as loaded and as changed.
void Probe(TKivgPlayerItem& hero, TKivgPlayerItem& other) {
  Try([&] {
    (void)hero.GetName();
    (void)hero.GetTitle();
    (void)hero.GetCharSetName();
    (void)hero.GetCharSetIndex();
    (void)hero.GetCharSetTransparency();
    (void)hero.GetFaceName();
    (void)hero.GetFaceIndex();
    (void)hero.BattlerAnimationId();
    (void)hero.GetClassId();
  });
  Try([&] {
    (void)hero.GetMaxHp();
    (void)hero.GetMaxSp();
    (void)hero.GetAttack();
    (void)hero.GetDefence();
    (void)hero.GetSpirit();
    (void)hero.GetAgility();
    (void)hero.GetHandAgility();
    (void)hero.GetHandAttack();
    (void)hero.ParamTotal();
    (void)hero.CriticalChance();
    (void)hero.HitRate();
    (void)hero.HasFirstStrike();
    (void)hero.AttacksTwice();
    (void)hero.AttacksAll();
    (void)hero.IgnoresEvasion();
    (void)hero.PreventsCriticalHit();
    (void)hero.RaisesEvasion();
    (void)hero.HalvesSpCost();
    (void)hero.NoTerrainDamage();
    (void)hero.WeaponSpCost();
    (void)hero.AttackAnimation();
    (void)hero.SecondAttackAnimation();
    (void)hero.HpColor();
    (void)hero.SpColor();
    (void)hero.StrongestCondition();
    (void)hero.ConditionName();
    (void)hero.ConditionHitLimit();
    (void)hero.ActsNormally();
    (void)hero.IsDisabled();
    (void)hero.ConditionRateCount();
    (void)hero.MaxReachableLevel();
    (void)hero.ExpForNextLevel();
    hero.BuildConditionList();
  });
  for (int32_t p : kProbes) {
    Try([&] {
      (void)hero.AttributeRank(p);
      (void)hero.ConditionRank(p);
      (void)hero.EffectiveAttributeRank(p);
      (void)hero.WeaponHasAttribute(p);
      (void)hero.WeaponConditionChance(p);
      (void)hero.ArmourConditionResistance(p);
      (void)hero.HandWeaponHasAttribute(p);
      (void)hero.HandWeaponConditionChance(p);
      (void)hero.GetConditionTurns(p);
      (void)hero.SkillAt(p);
      (void)hero.EquipmentAt(p);
      (void)hero.BattleCommand(p);
      (void)hero.BattleItemId(p);
      (void)hero.ExpForLevel(p);
      (void)hero.IsTurn(p, p);
    });
    // Separate Try calls, so an id refused as a skill is still asked about as an item.
    Try([&] { (void)hero.CanUseSkill(p); });
    Try([&] { (void)hero.CanUseItem(p); });
    Try([&] { (void)hero.SkillEffect(p, other); });
  }
  Try([&] { (void)hero.AttackDamage(other); });
  Try([&] { (void)hero.WeaponAttackDamage(other); });
}

// The hero is not restored between values, so each one acts on the state the earlier ones left,
// and reordering the calls changes what is tested.
void Operate(TKivgPlayerItem& hero) {
  for (int32_t p : kProbes) {
    Try([&] { hero.GainExp(p, true); });
    Try([&] { hero.LoseExp(p); });
    Try([&] { hero.RaiseLevel(p, true); });
    Try([&] { hero.LowerLevel(p); });
    // The remainder keeps the sign of p, so the index can fall outside on the low side: -1 gives
    // -1, 6 gives 6 and 7 gives 0.
    Try([&] { hero.ChangeParamBonus(p % 7, p); });
    Try([&] { hero.ChangeBuff(p % 7, p); });
    Try([&] { hero.Heal(p); });
    // Compared with 0 and not 1 because -1 % 2 is -1, which must still count as odd.
    Try([&] { hero.Damage(p, p % 2 != 0); });
    Try([&] { hero.GainSp(p); });
    Try([&] { hero.AddCondition(p); });
    Try([&] { hero.RemoveCondition(p); });
    Try([&] { hero.LearnSkill(p); });
    Try([&] { hero.ChangeBattleCommand(p, p % 2 == 0); });
    Try([&] { hero.AddBattleItem(p, p); });
    // Starts one below the first slot and ends one past the last, so both edges are asked for.
    for (int32_t slot = -1; slot <= kEquipmentSlots; ++slot) {
      Try([&] { (void)hero.CanEquip(slot, p); });
      Try([&] { hero.Equip(slot, p); });
      Try([&] { (void)hero.EquippableCount(slot); });
      Try([&] { (void)hero.EquippableItem(slot, p); });
    }
    // With p = 7 this asks slot 2 to hold item 7, one past the last item, and -1 gives slot -1.
    Try([&] { hero.SetEquipmentRaw(p % 5, p); });
  }
  Try([&] { hero.BuildBattleItems(); });
  Try([&] { hero.ApplyConditionStepEffects(); });
  Try([&] { hero.FullRecovery(); });
  // Sixteen changes of class, covering both job records as well as 0 and -1, which name none. Mode
  // 3, for example, passes 1, 0 and 3.
  for (int32_t mode = 0; mode < 4; ++mode)
    for (int32_t newClass : {1, 0, -1, 2})
      Try([&] { hero.ChangeClass(newClass, mode % 2, mode % 3, mode, true); });
  for (int32_t slot = 0; slot < kEquipmentSlots; ++slot) Try([&] { hero.Unequip(slot); });
  Try([&] { hero.EndBattle(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TWorld world;
  TKivgPlayer heroes;
  // The catalog lives only for this call, so each way out sets the global back to null.
  GameHeroes = &heroes;
  // The scene comes from the size, leaving every byte for the record: 9 bytes play in battle, 10
  // in the field.
  world.system->SceneCode = size % 3 == 0 ? scnBattle : scnField;
  world.party->Clear();
  // The party is shared by all inputs, so it is emptied and stocked again to give each the same
  // supply of equipment.
  for (int32_t id = 1; id <= 6; ++id) world.party->GainItem(id, 50);
  TMemoryStream stream(data, size);
  try {
    heroes.LoadFromStream(stream);
  } catch (const Exception&) {
    GameHeroes = nullptr;
    return 0;
  }
  for (const auto& item : heroes.Items) {
    auto& hero = static_cast<TKivgPlayerItem&>(*item);
    // Reached only when the catalog holds at least one hero, since an empty one skips the loop.
    TKivgPlayerItem& other = heroes.GetAt(0);
    Probe(hero, other);
    Operate(hero);
    Probe(hero, other);
    TMemoryStream saved;
    // Outside Try: whatever state the changes left the hero in, saving must not raise. The bytes
    // are thrown away.
    hero.SaveToStream(saved);
  }
  GameHeroes = nullptr;
  return 0;
}
