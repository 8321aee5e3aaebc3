/*
 * Calls the battle scene's damage, drain, restore, stat and condition operations directly and
 * checks both the returned success flag and the HP, SP, buffs and conditions left behind. The
 * fixture builds one hero and one enemy anew for each test. Where the outcome of a roll matters, a
 * scripted random source supplies the draws in call order. The sound test alone starts a whole
 * battle, because it needs the recording audio of that world.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "database/database.h"
#include "platform/random.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/battle/battle_windows.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/battle/hero_battle_view.h"
#include "tests/scenes/battle_fixture.h"
#include "tests/state/battle_world.h"
#include "tools/gamekit/game_folder.h"

namespace tessel {
namespace {

constexpr int32_t kHp = 100;
// A chance in percent. A roll succeeds when its draw is below the chance, so draws from 0 to 99
// all pass 100 and such a call needs no scripted draw.
constexpr int32_t kSure = 100;

// The effect operations need no frames: a hero and an enemy of 100 HP each, and the scene
// for its message box.
class BattleEffectsTest : public test::BattleWorld {
 protected:
  BattleEffectsTest() {
    MakeParty(1);
    scene_ = std::make_unique<TKivBattleScene>();
    AddMonster(1, kHp, 50);
    SetTroop({1});
    enemies_.SetupTroop(1);
    Hero().Hp = kHp;
  }
  TKivgPlayerItem& Hero() { return Member(0); }
  void Defend(TKivgUnitItem& battler) {
    battler.Action->Kind = akBasic;
    battler.Action->Basic = baDefend;
  }

  std::unique_ptr<TKivBattleScene> scene_;
};

// One guard state and the loss it leaves of 40 points: 40 in the open, 40 / 2 = 20 when defending,
// 40 / 4 = 10 with strong defence.
struct TDefendCase {
  const char* name;
  bool defending;
  bool strong;
  int32_t expectedLoss;
};

TEST_F(BattleEffectsTest, DefendingHalvesDamageAndDrainsAndStrongDefenceQuartersThem) {
  const TDefendCase cases[] = {
      {"open", false, false, 40},
      {"defending", true, false, 20},
      {"strong defence", true, true, 10},
  };
  for (const TDefendCase& c : cases) {
    SCOPED_TRACE(c.name);
    Hero().Action->Clear();
    if (c.defending) Defend(Hero());
    Hero().StrongDefence = c.strong ? 1 : 0;

    Hero().Hp = kHp;
    EXPECT_TRUE(scene_->DealDamage(Hero(), 40, kSure, 0, 128));
    EXPECT_EQ(kHp - Hero().Hp, c.expectedLoss);
    EXPECT_EQ(Hero().Pose, hpDamage);

    Hero().Hp = kHp;
    // Starting at 50 of 100 leaves the enemy room for the gain. It receives what the hero really
    // lost, not the 40 asked for: 70 when the hero defends.
    Enemy(0).Hp = 50;
    EXPECT_TRUE(scene_->DrainHp(Enemy(0), Hero(), kSure, 40));
    EXPECT_EQ(kHp - Hero().Hp, c.expectedLoss);
    EXPECT_EQ(Enemy(0).Hp, 50 + c.expectedLoss);
  }
}

TEST_F(BattleEffectsTest, NegativeDamageHealsOnce) {
  Hero().Hp = 50;
  EXPECT_TRUE(scene_->DealDamage(Hero(), -30, kSure, 0, 128));
  EXPECT_EQ(Hero().Hp, 80);
}

TEST_F(BattleEffectsTest, DamageIsCappedAndAFallenEnemyFadesOut) {
  DbMonster->Get(1).MaxHp = 20000;
  Enemy(0).Hp = 20000;
  EXPECT_TRUE(scene_->DealDamage(Enemy(0), 50000, kSure, 0, 128));
  EXPECT_EQ(Enemy(0).Hp, 20000 - 9999);
  EXPECT_EQ(Enemy(0).BlinkTimer, 20);
  EXPECT_EQ(Enemy(0).DeathFade, 0);
  // A single hit takes at most 9999, so 20000 goes to 10001, then 2, then 0. After the first hit
  // the enemy only blinks; at 0 it also fades.
  EXPECT_TRUE(scene_->DealDamage(Enemy(0), 9999, kSure, 0, 128));
  EXPECT_TRUE(scene_->DealDamage(Enemy(0), 9999, kSure, 0, 128));
  EXPECT_EQ(Enemy(0).Hp, 0);
  EXPECT_TRUE(Enemy(0).HasCondition(kDeathCondition));
  EXPECT_EQ(Enemy(0).DeathFade, TKivgMonsterItem::kDeathFadeFrames);
}

TEST_F(BattleEffectsTest, FailedRollChangesNothing) {
  TScriptedRandom draws({70, 70, 70, 70});
  EXPECT_FALSE(scene_->DealDamage(Hero(), 40, 70, 0, 128));
  EXPECT_FALSE(scene_->RaiseStat(Hero(), 2, 70, 10));
  EXPECT_FALSE(scene_->DrainSp(Hero(), Enemy(0), 70, 10));
  EXPECT_FALSE(scene_->WeakenAttribute(Enemy(0), 1, 70));
  EXPECT_EQ(Hero().Hp, kHp);
  EXPECT_EQ(Hero().AttackBuff, 0);
  EXPECT_EQ(Enemy(0).Sp, 50);
}

TEST_F(BattleEffectsTest, HitCuresConditionsByDamageInTenths) {
  // The cure takes two steps after the hit roll: a draw in tenths against the fourth argument of
  // DealDamage, then the condition's own recovery rate, set to 100 here so that the tenths decide.
  AddCondition(2, 50).DamageRecoveryRate = 100;
  Hero().AddCondition(2);
  {
    // Three tenths: a draw of 3 keeps it.
    TScriptedRandom draws({0, 3});
    scene_->DealDamage(Hero(), 10, kSure, 3, 128);
  }
  EXPECT_TRUE(Hero().HasCondition(2));
  TScriptedRandom draws({0, 2, 99});
  scene_->DealDamage(Hero(), 10, kSure, 3, 128);
  EXPECT_FALSE(Hero().HasCondition(2));
}

TEST_F(BattleEffectsTest, RestoreAndStatChangesReportWhetherAnythingChanged) {
  Hero().Hp = 0;
  EXPECT_FALSE(scene_->RestoreHp(Hero(), 10, kSure)) << "the dead";
  Hero().Hp = 90;
  EXPECT_FALSE(scene_->RestoreHp(Hero(), 0, kSure));
  EXPECT_TRUE(scene_->RestoreHp(Hero(), 20000, kSure));
  EXPECT_EQ(Hero().Hp, kHp);

  // SP counts as raised even when it is full; a battle change at its limit does not.
  EXPECT_EQ(Hero().GetMaxSp(), 0);
  EXPECT_TRUE(scene_->RaiseStat(Hero(), 1, kSure, 5));
  // Stat 2 is attack and 3 defence. A raise is held at the base value, so 5000 lands there and a
  // further 5 finds no room; the lowering below stops at half the base.
  EXPECT_TRUE(scene_->RaiseStat(Hero(), 3, kSure, 5000));
  EXPECT_EQ(Hero().DefenceBuff, Hero().GetBaseDefence());
  EXPECT_FALSE(scene_->RaiseStat(Hero(), 3, kSure, 5));
  EXPECT_FALSE(scene_->LowerStat(Hero(), 1, kSure, 5)) << "no SP to lose";
  EXPECT_TRUE(scene_->LowerStat(Hero(), 2, kSure, 5000));
  EXPECT_EQ(Hero().AttackBuff, -(Hero().GetBaseAttack() / 2));
}

TEST_F(BattleEffectsTest, DrainsTakeNoMoreThanTheTargetHas) {
  Enemy(0).Sp = 7;
  Hero().Sp = 0;
  // The fixture's hero has a maximum SP of 0, so without these curves there would be no room for
  // drained SP.
  gamekit::SetCurves(DbPlayer->Get(1), {kHp, 50, 80, 10, 10, 10}, {0, 0, 0, 0, 0, 0});
  EXPECT_TRUE(scene_->DrainSp(Hero(), Enemy(0), kSure, 20));
  EXPECT_EQ(Enemy(0).Sp, 0);
  EXPECT_EQ(Hero().Sp, 7);
  EXPECT_FALSE(scene_->DrainSp(Hero(), Enemy(0), kSure, 20));

  Enemy(0).Hp = 15;
  Hero().Hp = 50;
  EXPECT_TRUE(scene_->DrainHp(Hero(), Enemy(0), kSure, 40));
  EXPECT_EQ(Enemy(0).Hp, 0);
  EXPECT_EQ(Hero().Hp, 65);
  EXPECT_EQ(Enemy(0).DeathFade, TKivgMonsterItem::kDeathFadeFrames);
}

// Rank counts from 0 for A to 4 for E. The draw is set against the chance after the rank's rate is
// applied, such as 80 * 50 / 100 = 40 for C.
struct TInflictCase {
  const char* name;
  int32_t rank;
  int32_t draw;
  bool inflicted;
};

TEST_F(BattleEffectsTest, InflictionChanceFollowsTheResistanceRank) {
  TKivStatusItem& sleep = AddCondition(2, 50);
  sleep.RateA = 100;
  sleep.RateC = 50;
  sleep.RateE = 0;
  TKivMonsterItem& monster = DbMonster->Get(1);
  monster.SetConditionRankCount(2);
  // Chance 80: rank A keeps 80, rank C halves it to 40, rank E blocks it.
  const TInflictCase cases[] = {
      {"rank A", 0, 79, true},
      {"rank C below", 2, 39, true},
      {"rank C above", 2, 40, false},
      {"rank E", 4, 0, false},
  };
  for (const TInflictCase& c : cases) {
    SCOPED_TRACE(c.name);
    monster.ConditionRanks[1] = static_cast<uint8_t>(c.rank);
    // A held condition counts as a hit without a roll, so one left from the row before would turn
    // a miss into a hit.
    Enemy(0).RemoveCondition(2);
    TScriptedRandom draws({c.draw});
    EXPECT_EQ(scene_->InflictCondition(Enemy(0), 2, 80), c.inflicted);
    EXPECT_EQ(Enemy(0).HasCondition(2), c.inflicted);
  }
  // Held already: a hit without a roll.
  TScriptedRandom draws;
  Enemy(0).AddCondition(2);
  EXPECT_TRUE(scene_->InflictCondition(Enemy(0), 2, 0));
  EXPECT_TRUE(draws.Ranges().empty());
}

TEST_F(BattleEffectsTest, DeadlyConditionKnocksOut) {
  TScriptedRandom draws({0});
  EXPECT_TRUE(scene_->InflictCondition(Enemy(0), kDeathCondition, 100));
  EXPECT_EQ(Enemy(0).Hp, 0);
  EXPECT_EQ(Enemy(0).DeathFade, TKivgMonsterItem::kDeathFadeFrames);
}

TEST_F(BattleEffectsTest, ExtremeValuesFromDataStayInRange) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  Hero().Hp = 50;
  // Damage of the lowest 32-bit value is a heal whose size, 2147483648, does not fit in 32 bits;
  // it has to end at the maximum HP and not wrap into a loss.
  EXPECT_TRUE(scene_->DealDamage(Hero(), kMin, kSure, kMax, 128));
  EXPECT_EQ(Hero().Hp, kHp);
  EXPECT_FALSE(scene_->DrainHp(Enemy(0), Hero(), kSure, kMin));
  EXPECT_TRUE(scene_->InflictCondition(Enemy(0), kDeathCondition, kMax));

  TKivStatusItem& odd = AddCondition(2, 50);
  odd.HpEffect = 1;
  odd.HpPerTurnRate = kMax;
  odd.HpPerTurn = kMax;
  odd.SpEffect = 0;
  odd.SpPerTurnRate = kMin;
  odd.SpPerTurn = kMin;
  odd.MinTurns = kMax;
  Hero().AddCondition(2);
  Hero().SetConditionTurns(2, 65535);
  scene_->AdvanceConditions(Hero());
  EXPECT_EQ(Hero().GetConditionTurns(2), 65535) << "the counter stays at its limit";
  EXPECT_EQ(Hero().Hp, kHp);

  TKivItemItem& potion = AddItem(4, itMedicine);
  potion.HpRecoveryRate = kMax;
  potion.HpRecovery = kMax;
  potion.SpRecoveryRate = kMin;
  potion.SpRecovery = 1;
  // ApplyItemToHero takes only the user and the target; which item is meant comes from the user's
  // action.
  Hero().Action->ActionItemId = 4;
  Hero().Hp = 1;
  scene_->ApplyItemToHero(Hero(), Hero());
  EXPECT_EQ(Hero().Hp, kHp);
}

TEST_F(BattleEffectsTest, EffectsClearTheMessageLinesBelowTheFirstFreeOne) {
  TKivBattleMessageWindow& box = *scene_->MessageBox;
  box.OpenLines();
  for (int32_t line = 0; line < 4; ++line) box.SetLine(line, "line " + std::to_string(line));
  scene_->FirstFreeLine = 1;
  scene_->Evade(Hero());
  EXPECT_EQ(box.Lines[0], "line 0");
  EXPECT_EQ(box.Lines[1], "");
  EXPECT_EQ(box.Lines[3], "");
}

// The sounds of the effects, in the battle game whose system sounds have files of their
// roles' names.
TEST(BattleEffectSoundsTest, EffectsSoundAsTheyLand) {
  test::TBattleWorld world;
  world.StartBattle(gamekit::battle::trSlimes);
  TKivBattleScene& scene = world.Scene();
  world.Sounds().clear();
  TScriptedRandom draws({0, 9, 0, 9, 0});
  scene.DealDamage(world.Enemy(0), 1, kSure, 0, 128);
  scene.DealDamage(world.Member(0), 1, kSure, 0, 128);
  scene.Evade(world.Member(0));
  // A killing blow sounds twice, first the hit and then the defeat, so five calls give six sounds.
  scene.DealDamage(world.Enemy(0), 9999, kSure, 0, 128);
  scene.EscapeAction(world.Enemy(1));
  EXPECT_EQ(world.Sounds(), (std::vector<std::string>{"enemydamage", "actordamage", "evasion",
                                                      "enemydamage", "enemydefeat", "escape"}));
}

}  // namespace
}  // namespace tessel
