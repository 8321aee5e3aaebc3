// The battler base: HP and SP limits, battle changes, halving and doubling, attribute
// rates, conditions with priorities, the damage and skill formulas, skill usability,
// turns, the popup and the flash.
#include "state/battle/unit.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "database/database.h"
#include "platform/exception.h"
#include "platform/random.h"
#include "tests/state/battle_fixture.h"

namespace tessel {
namespace {

// A battler whose slots answer what the test sets.
class TTestUnit : public TKivgUnitItem {
 public:
  // The base is built before the fields below take their defaults, so HP and SP are filled in this
  // body, where MaxHp is already 200 and MaxSp 50.
  explicit TTestUnit(bool hero = false) : TKivgUnitItem(1), hero_(hero) {
    Hp = MaxHp;
    Sp = MaxSp;
  }
  std::string GetName() const override { return "Unit"; }
  int32_t GetMaxHp() const override { return MaxHp; }
  int32_t GetMaxSp() const override { return MaxSp; }
  int32_t GetBaseAttack() const override { return Attack; }
  int32_t GetBaseDefence() const override { return Defence; }
  int32_t GetBaseSpirit() const override { return Spirit; }
  int32_t GetBaseAgility() const override { return Agility; }
  int32_t GetHandAgility() const override { return Agility; }
  // An id other than 1 answers Rank2, so even a missing attribute has a rank here and refusing it
  // is up to the base.
  int32_t AttributeRank(int32_t id) const override { return id == 1 ? Rank1 : Rank2; }
  int32_t ConditionRank(int32_t) const override { return 2; }
  bool WeaponHasAttribute(int32_t id) const override { return id == 1 ? Weapon1 : Weapon2; }
  double CriticalChance() const override { return 0; }
  int32_t HitRate() const override { return 90; }
  bool HalvesSpCost() const override { return HalfSp; }
  bool IsSameKind(const TKivgUnitItem& other) const override { return other.IsHero() == hero_; }
  bool IsHero() const override { return hero_; }
  bool IsEnemy() const override { return !hero_; }
  void ChooseAction() override { ++Choices; }

  int32_t MaxHp = 200, MaxSp = 50, Attack = 100, Defence = 60, Spirit = 40, Agility = 30;
  int32_t Rank1 = 2, Rank2 = 2;
  bool Weapon1 = false, Weapon2 = false, HalfSp = false;
  int32_t Choices = 0;

 private:
  bool hero_;
};

// Sizes the attribute and condition tables first, since the tests reach records by id. Ids past 2
// and 5 then serve as missing ones.
class Battler : public test::BattleGameTest {
 protected:
  Battler() {
    // Attribute 1 physical, 2 magical; conditions 2 .. 5 besides death.
    DbAttrib->ResetCount(2);
    DbAttrib->Get(2).AttributeType = 1;
    DbStatus->ResetCount(5);
  }
};

// Heal and Damage return the change really made, not the amount asked for: 150 + 100 stops at 200
// and reports 50. A hit without lethal stops at 1 HP, so 500 off 200 reports 199.
TEST_F(Battler, HealAndDamageKeepHpInRangeAndShowThePopup) {
  TTestUnit unit;
  unit.Hp = 150;
  EXPECT_EQ(unit.Heal(100), 50);
  EXPECT_EQ(unit.Hp, 200);
  // A heal starts the timer at 131 and a hit at 127. Popups are drawn below 128, so the number of
  // a heal appears later than that of a hit.
  EXPECT_EQ(unit.PopupTimer, 131);

  EXPECT_EQ(unit.Damage(500, false), 199);  // without lethal the last HP stays
  EXPECT_EQ(unit.Hp, 1);
  EXPECT_EQ(unit.PopupTimer, 127);
  EXPECT_FALSE(unit.HasCondition(kDeathCondition));

  EXPECT_EQ(unit.Damage(5, true), 1);
  EXPECT_EQ(unit.Hp, 0);
  EXPECT_TRUE(unit.HasCondition(kDeathCondition));
  EXPECT_EQ(unit.HpColor(), 5);

  // The dead gain and lose nothing.
  unit.PopupTimer = 0;
  EXPECT_EQ(unit.Heal(50), 0);
  EXPECT_EQ(unit.Damage(50, true), 0);
  EXPECT_EQ(unit.DamageNonLethal(50), 0);
  EXPECT_EQ(unit.Hp, 0);
  EXPECT_EQ(unit.PopupTimer, 0);

  unit.SetPopupText("Miss");
  EXPECT_EQ(unit.PopupTimer, 223);
}

// The amounts sit at the ends of the 32-bit range, where a plain sum or negation would overflow,
// which is undefined for signed integers. 100 HP plus INT32_MAX must still gain exactly 100.
TEST_F(Battler, DamageNearTheIntegerLimitsDoesNotWrap) {
  TTestUnit unit;
  unit.Hp = 100;
  EXPECT_EQ(unit.Heal(INT32_MAX), 100);
  EXPECT_EQ(unit.Hp, 200);
  EXPECT_EQ(unit.Damage(INT32_MIN, false), 0);  // a negative hit never lifts HP past the maximum
  EXPECT_EQ(unit.Hp, 200);
  EXPECT_EQ(unit.DamageNonLethal(INT32_MAX), 199);
  EXPECT_EQ(unit.Hp, 1);
  EXPECT_EQ(unit.DamageNonLethal(-50), 0);
  EXPECT_EQ(unit.GainSp(INT32_MAX), 0);
  EXPECT_EQ(unit.LoseSp(INT32_MAX), 50);
  EXPECT_EQ(unit.GainSp(INT32_MIN), 0);
  EXPECT_EQ(unit.HpColor(), 4);
  EXPECT_EQ(unit.SpColor(), 4);
}

// A change is kept between minus half the base and plus the whole base, and the call returns the
// distance really moved. With base 100 the range is -50 .. 100, so lowering from 100 by 1000 moves
// 150, and a further drop moves 0.
TEST_F(Battler, BattleChangesStayWithinMinusHalfAndTheBase) {
  TTestUnit unit;  // base attack 100
  EXPECT_EQ(unit.ChangeBuff(bkAttack, 500), 100);
  EXPECT_EQ(unit.AttackBuff, 100);
  EXPECT_EQ(unit.GetAttack(), 200);
  EXPECT_EQ(unit.LowerBuff(bkAttack, 1000), 150);
  EXPECT_EQ(unit.AttackBuff, -50);
  EXPECT_EQ(unit.ChangeBuff(bkAttack, INT32_MIN), 0);
  EXPECT_EQ(unit.ChangeBuff(1, 10), 0);
  EXPECT_EQ(unit.ChangeBuff(6, 10), 0);
  unit.Agility = 7;  // -(7 div 2) = -3
  EXPECT_EQ(unit.LowerBuff(bkAgility, 10), 3);
  EXPECT_EQ(unit.GetAgility(), 4);
}

// Attack weighs both conditions, so halving and doubling cancel out, while spirit stops at the
// first held condition that affects it. With base 40, condition 3 alone gives 80; once condition 2
// is held as well the result is 20.
TEST_F(Battler, HalvingAndDoublingCombineForAttackAndTakeTheFirstForSpirit) {
  TKivStatusItem& halve = DbStatus->Get(2);
  halve.AffectsAttack = halve.AffectsSpirit = 1;
  halve.ParamChangeMode = 0;
  TKivStatusItem& twice = DbStatus->Get(3);
  twice.AffectsAttack = twice.AffectsSpirit = 1;
  twice.ParamChangeMode = 1;

  TTestUnit unit;
  unit.SetConditionTurns(3, 1);
  EXPECT_EQ(unit.GetAttack(), 200);
  EXPECT_EQ(unit.GetSpirit(), 80);
  unit.SetConditionTurns(2, 1);
  EXPECT_EQ(unit.GetAttack(), 100);  // both: unchanged
  EXPECT_EQ(unit.GetSpirit(), 20);   // the lower id, halving, decides
  unit.SetConditionTurns(3, 0);
  unit.Attack = 1;
  EXPECT_EQ(unit.GetAttack(), 1);  // halving keeps at least 1

  unit.SetConditionTurns(2, 0);
  unit.SetConditionTurns(3, 1);
  // The base is limited to 9999 before the doubling. The order shows in the result: 2 x 9999 =
  // 19998, where limiting last would give 9999.
  unit.Attack = 20000;
  EXPECT_EQ(unit.GetAttack(), 19998);  // 9999 doubled, not limited again
}

// A gap of 10 in priority drives a condition out and a gap of 9 does not: when 4 arrives with 60,
// condition 2 at 50 goes and condition 3 at 51 stays.
TEST_F(Battler, ConditionsTenBelowTheStrongestGo) {
  AddCondition(2, 50);
  AddCondition(3, 51);
  AddCondition(4, 60);
  TTestUnit unit;
  unit.AddCondition(2);
  unit.AddCondition(3);
  unit.AddCondition(4);
  EXPECT_FALSE(unit.HasCondition(2));
  EXPECT_TRUE(unit.HasCondition(3));
  EXPECT_TRUE(unit.HasCondition(4));

  // One added 10 below a held one goes at once.
  unit.AddCondition(2);
  EXPECT_FALSE(unit.HasCondition(2));
  EXPECT_EQ(unit.StrongestCondition(), 4);

  // Equal priorities: the higher id is the strongest.
  AddCondition(5, 60);
  unit.AddCondition(5);
  EXPECT_EQ(unit.StrongestCondition(), 5);
  unit.BuildConditionList();
  // The list runs from the strongest down, with the higher id first on equal priority, and unused
  // places are 0.
  EXPECT_EQ(unit.ConditionList, (std::array<int32_t, 5>{5, 4, 3, 0, 0}));
  EXPECT_EQ(unit.ConditionColor(), DbStatus->Get(5).Color);

  // Ids outside the table are neither read nor stored.
  unit.AddCondition(6);
  unit.SetConditionTurns(0, 3);
  EXPECT_EQ(unit.GetConditionTurns(6), 0);
  EXPECT_EQ(unit.GetConditionTurns(-1), 0);
}

// The unit is an enemy, as hero defaults to false. Gaining berserk makes it choose anew and drops
// Charged; losing it clears the action. Death also clears the battle changes and the gauge, and
// leaving death gives 1 HP, so HP and conditions agree again.
TEST_F(Battler, DeathInBattleStopsTheBattler) {
  EnterScene(scnBattle);
  DbStatus->Get(2).Restriction = 2;  // berserk
  TTestUnit unit;
  unit.AttackBuff = 10;
  unit.Charged = 1;
  unit.Gauge = 1000;
  unit.AddCondition(2);
  EXPECT_EQ(unit.Choices, 1);  // an enemy chooses anew
  EXPECT_EQ(unit.Charged, 0);
  EXPECT_EQ(unit.Pose, upCondition);
  EXPECT_TRUE(unit.IsBerserk());

  // The kind is set by hand because ChooseAction only counts here and stores no action; without
  // this, akNone afterwards would prove nothing.
  unit.Action->Kind = akBasic;
  unit.RemoveCondition(2);
  EXPECT_EQ(unit.Action->Kind, akNone);

  unit.Action->Kind = akBasic;
  unit.AddCondition(kDeathCondition);
  EXPECT_EQ(unit.Hp, 0);
  EXPECT_EQ(unit.Pose, upDead);
  EXPECT_EQ(unit.Action->Kind, akNone);
  EXPECT_EQ(unit.AttackBuff, 0);
  EXPECT_EQ(unit.Gauge, 0);
  EXPECT_FALSE(unit.CanAct());
  EXPECT_TRUE(unit.IsDisabled());

  unit.RemoveCondition(kDeathCondition);
  EXPECT_EQ(unit.Hp, 1);
}

// Both conditions have priority 50, so neither drives the other out and their effects are read
// together. The hit limit is the lowest one held, 40 out of 40 and 70, and 100 with none.
TEST_F(Battler, RestrictionsAndFlagsComeFromHeldConditions) {
  TKivStatusItem& sleep = AddCondition(2, 50);
  sleep.Restriction = 1;
  sleep.RecoveryRate = 30;
  sleep.HitRateLimit = 40;
  sleep.FlagA = 1;
  TKivStatusItem& confusion = AddCondition(3, 50);
  confusion.Restriction = 3;
  confusion.HitRateLimit = 70;
  confusion.FlagC = 1;

  TTestUnit unit;
  EXPECT_TRUE(unit.ActsNormally());
  EXPECT_EQ(unit.ConditionHitLimit(), 100);
  EXPECT_EQ(unit.ConditionName(), DbVocabulary->NormalStatus);
  unit.AddCondition(2);
  unit.AddCondition(3);
  EXPECT_FALSE(unit.CanAct());
  EXPECT_FALSE(unit.IsDisabled());  // it recovers by itself
  EXPECT_TRUE(unit.IsConfused());
  EXPECT_FALSE(unit.IsBerserk());
  EXPECT_EQ(unit.ConditionHitLimit(), 40);
  EXPECT_TRUE(unit.HasConditionFlagA());
  EXPECT_FALSE(unit.HasConditionFlagB());
  EXPECT_TRUE(unit.HasConditionFlagC());
}

// A condition outlasts the battle when it is Persistent and has no RecoveryRate: 2 stays, 3 goes
// for its rate of 10, and 4 goes because it lacks the flag.
TEST_F(Battler, EndBattleKeepsOnlyLastingConditions) {
  DbStatus->Get(2).Persistent = 1;  // lasts
  DbStatus->Get(3).Persistent = 1;
  DbStatus->Get(3).RecoveryRate = 10;  // lasts, but recovers
  TTestUnit unit;
  for (int32_t id = 2; id <= 4; ++id) unit.AddCondition(id);
  unit.DefenceBuff = 5;
  unit.SetAttributeShift(1, -1);
  unit.Charged = 1;
  unit.ActState = 2;
  unit.Action->Kind = akSkill;
  unit.EndBattle();
  EXPECT_TRUE(unit.HasCondition(2));
  EXPECT_FALSE(unit.HasCondition(3));
  EXPECT_FALSE(unit.HasCondition(4));
  EXPECT_EQ(unit.DefenceBuff, 0);
  EXPECT_EQ(unit.GetAttributeShift(1), 0);
  EXPECT_EQ(unit.Charged, 0);
  EXPECT_EQ(unit.ActState, 0);
  EXPECT_EQ(unit.Action->Kind, akNone);
}

// The shift stays in -1 .. 1 and the resulting rank in 0 .. 4. From rank 1 one drop gives 0, two
// raises lead back through 1 to 2, and a third is refused although rank 3 exists.
TEST_F(Battler, AttributeShiftsMoveOneStepEachWay) {
  TTestUnit unit;
  unit.Rank1 = 0;  // rank A cannot fall
  EXPECT_FALSE(unit.LowerAttributeResistance(1));
  unit.Rank1 = 1;
  EXPECT_TRUE(unit.LowerAttributeResistance(1));
  EXPECT_FALSE(unit.LowerAttributeResistance(1));
  EXPECT_EQ(unit.EffectiveAttributeRank(1), 0);
  EXPECT_TRUE(unit.RaiseAttributeResistance(1));
  EXPECT_TRUE(unit.RaiseAttributeResistance(1));
  EXPECT_FALSE(unit.RaiseAttributeResistance(1));  // a second raise in a row
  EXPECT_EQ(unit.EffectiveAttributeRank(1), 2);
  unit.Rank2 = 4;  // rank E cannot rise
  EXPECT_FALSE(unit.RaiseAttributeResistance(2));
  // Rank2 is 4 and would leave room for a drop, so this refusal comes from the table holding only
  // 2 attributes.
  EXPECT_FALSE(unit.LowerAttributeResistance(3));  // no such attribute
  EXPECT_EQ(unit.GetAttributeShift(3), 0);
}

// The first figure fits 170 div 2 less 40 div 4 = 75. The hero in the front row gains a quarter,
// 75 x 125 div 100 = 93, which the enemy does not get.
TEST_F(Battler, AttackDamageFollowsRowsFormationsAndRates) {
  TTestUnit enemy;
  enemy.Attack = 170;
  TTestUnit target;
  target.Defence = 40;
  EXPECT_EQ(enemy.AttackDamage(target), 75);

  TTestUnit hero(true);
  hero.Attack = 170;
  EXPECT_EQ(hero.AttackDamage(target), 93);  // front row

  // Rates 150 (physical) and 50 (magical) both apply.
  DbAttrib->Get(1).RateC = 150;
  DbAttrib->Get(2).RateC = 50;
  hero.Weapon1 = hero.Weapon2 = true;
  // 93 x 150 div 100 = 139, then 139 x 50 div 100 = 69.
  EXPECT_EQ(hero.AttackDamage(target), 69);
  // A negative rate takes the smaller one, truncating: 93 x -50 div 100.
  DbAttrib->Get(2).RateC = -50;
  EXPECT_EQ(hero.AttackDamage(target), -46);
  hero.Weapon1 = false;
  EXPECT_EQ(hero.AttackDamage(target), -46);
  hero.Weapon2 = false;

  struct Case {
    int32_t formation, attackerRow, targetRow, expected;
  };
  TTestUnit heroTarget(true);
  heroTarget.Defence = 40;
  // Before rows the damage is 75. A front attacker raises it to 93, a back target cuts it to 75 x
  // 75 div 100 = 56, and both give 93 x 75 div 100 = 69. The formation decides which row number
  // counts as front: under 0 it is row 0, under 2 it is row 1.
  for (const Case& c : {Case{0, 0, 0, 93}, Case{0, 1, 1, 56}, Case{1, 0, 1, 69}, Case{2, 0, 0, 56},
                        Case{2, 1, 1, 93}, Case{3, 1, 0, 69}, Case{4, 0, 1, 75}}) {
    scenes_.BattleFormation = c.formation;
    hero.Row = c.attackerRow;
    heroTarget.Row = c.targetRow;
    EXPECT_EQ(hero.AttackDamage(heroTarget), c.expected) << "formation " << c.formation;
  }
}

// The figures fit 50 + 100 x 10 div 20 + 80 x 5 div 40 = 110 for the user. The target takes off 60
// x 10 div 40 = 15 and 40 x 5 div 80 = 2, which leaves 93.
TEST_F(Battler, SkillEffectSubtractsDefenceAndSpreads) {
  TKivSkillItem& skill = AddSkill(1);
  skill.BasePower = 50;
  skill.AttackInfluence = 10;
  skill.SpiritInfluence = 5;
  skill.Variance = 0;
  TTestUnit user;
  user.Spirit = 80;
  TTestUnit target;
  EXPECT_EQ(user.SkillEffect(1, target), 93);

  skill.Variance = 3;  // h = 27: 93 - 13 .. 93 + 14
  // The two draws are the ends of a range of 28: 93 - 13 + 0 = 80 and 93 - 13 + 27 = 107. The
  // width h comes from 93 x 3 div 10 = 27.
  TScriptedRandom draws({0, 27});
  EXPECT_EQ(user.SkillEffect(1, target), 80);
  EXPECT_EQ(user.SkillEffect(1, target), 107);
  EXPECT_EQ(draws.Ranges(), (std::deque<int32_t>{28, 28}));

  // Aimed at allies, or ignoring defence, nothing is subtracted.
  skill.Variance = 0;
  skill.Scope = ssOneAlly;
  EXPECT_EQ(user.SkillEffect(1, target), 110);
  skill.Scope = ssOneEnemy;
  skill.IgnoreDefense = 1;
  EXPECT_EQ(user.SkillEffect(1, target), 110);

  EXPECT_THROW(user.SkillEffect(9, target), Exception);
}

TEST_F(Battler, SkillUseNeedsSpAnUnsealedSkillAndTheScene) {
  TKivSkillItem& skill = AddSkill(1);
  skill.SpCost = 5;
  skill.AttackInfluence = 4;
  TTestUnit unit;
  unit.HalfSp = true;
  unit.Sp = 2;
  EXPECT_FALSE(unit.CanUseSkill(1));  // outside menu and battle
  EnterScene(scnBattle);
  EXPECT_FALSE(unit.CanUseSkill(1));
  unit.Sp = 3;  // 5 halved is 3
  EXPECT_TRUE(unit.CanUseSkill(1));
  EXPECT_FALSE(unit.CanUseSkill(0));

  TKivStatusItem& seal = AddCondition(2, 50);
  seal.SkillLimitAttack = 1;
  seal.SkillLimitAttackValue = 4;
  unit.AddCondition(2);
  // The seal blocks a skill whose AttackInfluence reaches the limit: 4 is sealed at 4 and free at
  // 5.
  EXPECT_FALSE(unit.CanUseSkill(1));
  seal.SkillLimitAttackValue = 5;
  EXPECT_TRUE(unit.CanUseSkill(1));

  // A percent cost halves downward.
  skill.SpCostByPercent = 1;
  skill.SpCostPercent = 10;  // 5 of 50, halved 2
  unit.Sp = 2;
  EXPECT_TRUE(unit.CanUseSkill(1));

  // In the menu only skills for allies that do something lasting.
  EnterScene(scnMenu);
  EXPECT_FALSE(unit.CanUseSkill(1));
  skill.Scope = ssOneAlly;
  EXPECT_FALSE(unit.CanUseSkill(1));
  skill.AffectHp = 1;
  EXPECT_TRUE(unit.CanUseSkill(1));
}

// AttributeFlags counts from 0, so entry 0 is attribute 1, the physical one. The enemy passes with
// Weapon1 false.
TEST_F(Battler, HeroesNeedTheWeaponOfAPhysicalSkill) {
  EnterScene(scnBattle);
  TKivSkillItem& skill = AddSkill(1);
  skill.SetAttributeCount(1);
  skill.AttributeFlags[0] = 1;
  TTestUnit hero(true);
  EXPECT_FALSE(hero.CanUseSkill(1));
  hero.Weapon1 = true;
  EXPECT_TRUE(hero.CanUseSkill(1));
  TTestUnit enemy;
  EXPECT_TRUE(enemy.CanUseSkill(1));
}

TEST_F(Battler, SkillAffectsWhatItWouldChange) {
  TKivSkillItem& skill = AddSkill(1);
  skill.Scope = ssOneAlly;
  TTestUnit unit;
  EXPECT_FALSE(unit.SkillAffects(1));
  skill.AffectSp = 1;
  // SP is already at its full 50, so the answer depends on what the skill affects, not on whether
  // there is room to gain.
  EXPECT_TRUE(unit.SkillAffects(1));
  skill.AffectSp = 0;
  skill.SetConditionCount(2);
  skill.ConditionFlags[1] = 1;  // condition 2
  EXPECT_FALSE(unit.SkillAffects(1));
  unit.AddCondition(2);
  EXPECT_TRUE(unit.SkillAffects(1));
  // Condition 2 is still held, yet curing it no longer counts at 0 HP; entry 0, the death
  // condition, has to be flagged.
  unit.Hp = 0;  // the dead: only a revival
  EXPECT_FALSE(unit.SkillAffects(1));
  skill.ConditionFlags[0] = 1;
  EXPECT_TRUE(unit.SkillAffects(1));
  skill.Scope = ssOneEnemy;
  EXPECT_FALSE(unit.SkillAffects(1));
  skill.Type = stSwitch;
  EXPECT_TRUE(unit.SkillAffects(1));
}

// Interval 0 means the first turn alone, and interval 2 from turn 3 gives 3, 5 and 7. With
// INT32_MIN as the first turn, TurnCount - first does not fit in 32 bits, so that case guards
// against overflow.
TEST_F(Battler, IsTurnCountsFromTheFirstTurnByTheInterval) {
  TTestUnit unit;
  auto turns = [&](int32_t interval, int32_t first) {
    std::string held;
    for (unit.TurnCount = 0; unit.TurnCount <= 8; ++unit.TurnCount)
      held += unit.IsTurn(interval, first) ? '1' : '.';
    return held;
  };
  EXPECT_EQ(turns(0, 3), "...1.....");
  EXPECT_EQ(turns(2, 3), "...1.1.1.");
  EXPECT_EQ(turns(-1, INT32_MIN), "111111111");
}

TEST_F(Battler, FlashFadesAndShakeSettles) {
  TTestUnit unit;
  unit.Flash(31, 0, 0, 20, 4);
  unit.UpdateFlash();
  // Each update takes an equal share: 20 over 4 frames is 5, so 15 is left after one and 0 after
  // four.
  EXPECT_DOUBLE_EQ(unit.FlashStrength, 15);
  for (int i = 0; i < 3; ++i) unit.UpdateFlash();
  EXPECT_DOUBLE_EQ(unit.FlashStrength, 0);

  unit.StartShake(3, 4, 30);
  int32_t widest = 0;
  for (int i = 0; i < 30; ++i) {
    unit.UpdateFlash();
    widest = std::max(widest, std::abs(unit.ShakeOffset));
  }
  EXPECT_GT(widest, 0);
  EXPECT_LE(widest, 7);
  unit.UpdateFlash();
  EXPECT_EQ(unit.ShakeOffset, 0);

  unit.StartShake(INT32_MAX, INT32_MAX, 2);
  unit.UpdateFlash();  // no overflow

  EXPECT_EQ(unit.MirrorFacing(true), 0);
  DbSystem->MirrorAnimations = 1;
  unit.Facing = 1;
  EXPECT_EQ(unit.MirrorFacing(true), 1);
  EXPECT_EQ(unit.MirrorFacing(false), 0);
}

TEST_F(Battler, PopupDrawsWhileItsTimerIsBelow128) {
  system_.LoadGraphics();
  TTestUnit unit;
  unit.X = 100;
  unit.Y = 100;
  // The unit is already at 200 of 200 HP; the popup starts even though nothing is gained.
  unit.Heal(12);
  TVellumBoard board;
  board.SetSize(320, 240);
  // The board is cleared on each call, as pixels from an earlier popup would make a later check
  // answer true.
  auto drawn = [&] {
    board.Clear();
    unit.DrawPopup(board, 0, 0);
    for (int32_t y = 0; y < 240; ++y)
      for (int32_t x = 0; x < 320; ++x)
        if (board.ScanLine(y)[x] != 0) return true;
    return false;
  };
  EXPECT_FALSE(drawn());  // 131: one frame late
  unit.PopupTimer -= 4;
  EXPECT_TRUE(drawn());
  unit.PopupTimer = 0;
  EXPECT_FALSE(drawn());
}

}  // namespace
}  // namespace tessel
