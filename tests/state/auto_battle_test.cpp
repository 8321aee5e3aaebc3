/*
 * Checks how a hero left to itself picks its battle action: each option is rated by its expected
 * effect plus a small random draw, and the best rating wins. The tests fill the in-memory battle,
 * script the draws through TScriptedRandom, then either call the rating functions directly or call
 * ChooseAction and read the hero's Action. Skills draw before the attack does, so the scripted
 * numbers must follow that order and leave out the dead enemies.
 */
#include "state/battle/auto_battle.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/random.h"
#include "tests/state/battle_world.h"

namespace tessel {
namespace {

// Heroes strike for 50 (attack 80 from the front row against defence 0); enemies have
// 100 HP unless a test says otherwise.
class AutoBattleTest : public test::BattleWorld {
 protected:
  void SetUp() override {
    AddMonster(1).Defense = 0;
    MakeParty(2);
  }
  // The HP maximum must be in the database before SetupTroop, because the enemies get their HP
  // from the monster record there.
  void SetUpEnemies(int32_t count, int32_t hp = 100) {
    DbMonster->Get(1).MaxHp = hp;
    SetTroop(std::vector<int32_t>(count, 1));
    enemies_.SetupTroop(1);
  }
  // Skill `id` of a fixed effect of `power` (no spread, no cost) on `scope`.
  static TKivSkillItem& AddSkill(int32_t id, uint8_t scope, int32_t power) {
    TKivSkillItem& skill = *DbSkill->FindOrAdd(id);
    skill.Scope = scope;
    skill.AffectHp = 1;
    skill.BasePower = power;
    skill.AttackInfluence = 0;
    skill.SpiritInfluence = 0;
    skill.Variance = 0;
    skill.SpCost = 0;
    return skill;
  }
};

TEST_F(AutoBattleTest, HeroWithoutSkillsAttacksTheEnemyRatedBest) {
  SetUpEnemies(3);
  Enemy(0).Hp = 0;
  // With both draws at 0, enemy 1 rates 1.875 as the first one living, so the finishing blow here
  // has to beat that bonus.
  Enemy(2).Hp = 50;  // the attack would finish it
  TScriptedRandom random({0, 0});
  Member(0).ChooseAction();
  const TKivgUnitActItem& action = *Member(0).Action;
  EXPECT_EQ(action.Kind, akBasic);
  EXPECT_EQ(action.Basic, baAttack);
  EXPECT_EQ(action.Target, atOneEnemy);
  EXPECT_EQ(action.TargetIndex, 2);
  EXPECT_EQ(random.Ranges(), (std::deque<int32_t>{100, 100})) << "a dead enemy draws nothing";
}

TEST_F(AutoBattleTest, SkillRatedAsWellAsTheAttackLosesToIt) {
  SetUpEnemies(1);
  AddSkill(1, ssOneEnemy, 75);
  Member(0).LearnSkill(1);
  // Attack: (0.5 × 1.5 + 0.5) × 1.5 = 1.875; skill: 0.75 × 1.5 + 0.5 = 1.625 plus its draw.
  struct Case {
    int32_t skillDraw;
    uint8_t kind;
  };
  // The draw counts in hundredths: 25 lifts the skill to 1.875, level with the attack, which wins
  // the tie; 26 makes it 1.885 and the skill is chosen.
  for (const Case& c : {Case{25, akBasic}, Case{26, akSkill}}) {
    TScriptedRandom random({c.skillDraw, 0});
    Member(0).ChooseAction();
    EXPECT_EQ(Member(0).Action->Kind, c.kind) << c.skillDraw;
    EXPECT_EQ(Member(0).Action->Target, atOneEnemy) << c.skillDraw;
    EXPECT_EQ(Member(0).Action->TargetIndex, 0) << c.skillDraw;
  }
  EXPECT_EQ(Member(0).Action->ActionId, 1);
}

TEST_F(AutoBattleTest, KillingAttackRatesTwoAndAQuarterAndMoreOnTheFirstLivingEnemy) {
  SetUpEnemies(3, 40);
  {
    // A strike of 50 kills at 40 HP and counts 1.5, times the attack's 1.5 gives 2.25. The first
    // living enemy gets (1.5 × 1.5 + 0.5) × 1.5 = 4.125, and the draw 37 adds 0.37 after the
    // factors.
    TScriptedRandom random({0, 0, 37});
    EXPECT_DOUBLE_EQ(RateAttackOn(Member(0), Enemy(0)), 4.125);
    EXPECT_DOUBLE_EQ(RateAttackOn(Member(0), Enemy(1)), 2.25);
    EXPECT_DOUBLE_EQ(RateAttackOn(Member(0), Enemy(2)), 2.25 + 0.37);
  }
  Enemy(0).Hp = 0;
  // One draw serves both calls, since a dead target rates 0 without drawing. The first-enemy bonus
  // moves on to enemy 1.
  TScriptedRandom random({0});
  EXPECT_EQ(RateAttackOn(Member(0), Enemy(0)), 0);
  EXPECT_DOUBLE_EQ(RateAttackOn(Member(0), Enemy(1)), 4.125);
  EXPECT_EQ(random.Left(), 0u);
}

TEST_F(AutoBattleTest, HealingSkillsRateTheShareRestoredAndRevivalOnePlusPower) {
  SetUpEnemies(1);
  AddSkill(1, ssOneAlly, 30);
  TKivSkillItem& revive = AddSkill(2, ssOneAlly, 250);
  revive.SetConditionCount(1);
  revive.ConditionFlags[0] = 1;
  DbMonster->Get(1).Defense = 120;  // the attack takes 12 HP
  Member(1).Hp = 0;
  EXPECT_DOUBLE_EQ(RateSkillOn(Member(0), 2, Member(1)), 1.25);
  EXPECT_EQ(RateSkillOn(Member(0), 1, Member(1)), 0) << "a heal does nothing for the dead";
  Member(0).Hp = 80;
  EXPECT_DOUBLE_EQ(RateSkillOn(Member(0), 1, Member(0)), 0.2) << "only the 20 HP missing count";

  // The revival is the best use of the turn, on the dead hero's slot.
  Member(0).LearnSkill(1);
  Member(0).LearnSkill(2);
  // The attack reaches only (0.12 × 1.5 + 0.5) × 1.5 = 1.02 and the heal 0.2, so with draws of 0
  // the revival's 1.25 wins.
  TScriptedRandom random({0, 0, 0});
  Member(0).ChooseAction();
  EXPECT_EQ(Member(0).Action->Kind, akSkill);
  EXPECT_EQ(Member(0).Action->ActionId, 2);
  EXPECT_EQ(Member(0).Action->Target, atOneHero);
  EXPECT_EQ(Member(0).Action->TargetIndex, 1);
}

TEST_F(AutoBattleTest, SkillCostCountsAgainstItsRating) {
  SetUpEnemies(2);
  gamekit::SetCurves(DbPlayer->Get(1), {100, 40, 80, 10, 10, 10}, {0, 0, 0, 0, 0, 0});
  TKivSkillItem& blast = AddSkill(1, ssOneEnemy, 60);
  blast.SpCost = 20;
  // 0.6 less 20 / 40 × 0.25 on the second enemy; on the first also × 1.5 + 0.5.
  EXPECT_DOUBLE_EQ(RateSkillOn(Member(0), 1, Enemy(1)), 0.475);
  EXPECT_DOUBLE_EQ(RateSkillOn(Member(0), 1, Enemy(0)), 0.475 * 1.5 + 0.5);
}

TEST_F(AutoBattleTest, SkillTargetIsTheOneFoundWhileRating) {
  AddMonster(2, 1000).Defense = 0;
  SetTroop({1, 2, 1});
  enemies_.SetupTroop(1);
  AddSkill(1, ssOneEnemy, 90);
  Enemy(0).Hp = 0;
  Enemy(2).Hp = 90;  // the skill would finish it
  // Enemy 1 is the first one living, but with 1000 HP the skill rates just 0.09 × 1.5 + 0.5 =
  // 0.635 on it.
  Member(0).LearnSkill(1);
  TScriptedRandom random({0, 0, 0});
  Member(0).ChooseAction();
  EXPECT_EQ(Member(0).Action->Kind, akSkill);
  EXPECT_EQ(Member(0).Action->Target, atOneEnemy);
  EXPECT_EQ(Member(0).Action->TargetIndex, 2);
  EXPECT_EQ(random.Ranges(), (std::deque<int32_t>{100, 100, 100}))
      << "the skill's draw and one per living enemy for the attack, none for the target";
}

TEST_F(AutoBattleTest, HeroThatCannotActChoosesNothingAndUnusableSkillsRateZero) {
  SetUpEnemies(1);
  AddSkill(1, ssOneEnemy, 90).SpCost = 5;
  EXPECT_EQ(RateSkill(Member(0), 1), 0) << "no SP to pay";
  Member(0).AddCondition(kDeathCondition);
  Member(0).ChooseAction();
  EXPECT_EQ(Member(0).Action->Kind, akNone);
}

}  // namespace
}  // namespace tessel
