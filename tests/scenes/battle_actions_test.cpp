/*
 * Exercises how the battle scene resolves actions: attacks, queued actions, conditions, skills,
 * items and the hero's motion. A test gives a battler an action through the fixture's helpers,
 * calls one of the scene's methods directly or lets the queue run it, then reads HP, SP, poses and
 * flags back from the battlers. Where chance matters, a scripted generator hands out draws in the
 * order the scene asks for them and records the range of each request, so a change in that order
 * breaks the expectations. Hero actions followed from the queue to their result need a game link
 * and a run of battle frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "database/database.h"
#include "database/vocabulary.h"
#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "platform/headless/headless_backend.h"
#include "platform/random.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/battle/battle_windows.h"
#include "scenes/game_link.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/battle/hero_battle_view.h"
#include "tests/state/battle_world.h"
#include "tools/gamekit/game_folder.h"

namespace tessel {
namespace {

// With a maximum of 100, a loss reads as kHp minus the HP left, and a percentage of maximum HP is
// the same number of points.
constexpr int32_t kHp = 100;

// A battle of two heroes (100 HP, agility 10, front row) against two enemies of monster 1
// (100 HP, every parameter 10) on the headless display, with the battle scene in charge.
class BattleActionTest : public test::BattleWorld {
 protected:
  // Order matters here: the party stands before the scene's constructor runs, and monster 1 is in
  // the database before the troop that names it twice is set up.
  BattleActionTest() {
    DbVocabulary->MissText = "Miss";
    MakeParty(2);
    scene_ = std::make_unique<TKivBattleScene>();
    AddMonster(1, kHp);
    SetTroop({1, 1});
    enemies_.SetupTroop(1);
    for (int32_t slot = 0; slot < 2; ++slot) {
      Member(slot).Hp = kHp;
      Member(slot).Row = 0;
    }
  }

  // The hero's parameters: HP, SP, attack, defence, spirit, agility.
  static void SetHeroParams(int32_t id, const std::array<int32_t, 6>& params) {
    // Takes a database id, counted from 1, while Member takes a party slot, counted from 0: hero 1
    // stands in slot 0. Tests that need a certain current HP or SP set it themselves afterwards.
    gamekit::SetCurves(DbPlayer->Get(id), params, {0, 0, 0, 0, 0, 0});
  }
  // Gives the battler a basic action, a skill or an item on a target.
  static void Basic(TKivgUnitItem& b, uint8_t basic, uint8_t target = atNone, int32_t index = 0) {
    Aim(b, akBasic, target, index);
    b.Action->Basic = basic;
  }
  static void Skill(TKivgUnitItem& b, int32_t skillId, uint8_t target, int32_t index = 0) {
    Aim(b, akSkill, target, index);
    b.Action->ActionId = skillId;
  }
  static void Item(TKivgUnitItem& b, int32_t itemId, uint8_t target, int32_t index = 0) {
    Aim(b, akItem, target, index);
    b.Action->ActionItemId = itemId;
  }
  // Sets just the kind and the aim. The command, skill or item id left by an earlier action stays
  // in place until Basic, Skill or Item overwrites its own field.
  static void Aim(TKivgUnitItem& b, uint8_t kind, uint8_t target, int32_t index) {
    b.Action->Kind = kind;
    b.Action->Target = target;
    b.Action->TargetIndex = index;
  }
  // Enemy 0 attacks hero 0 with a plain attack.
  void EnemyAttacksHero() {
    // Goes straight to ResolveAttack, past the queue and the checks of ExecuteAction, so the first
    // scripted draw is the attack's own. It also overwrites the enemy's previous action, which is
    // why the double attack test cannot use it.
    Basic(Enemy(0), baAttack, atOneHero, 0);
    scene_->ResolveAttack(Enemy(0), Member(0));
  }
  // A condition that stops its holder from acting.
  TKivStatusItem& AddStopCondition(int32_t id) {
    TKivStatusItem& c = AddCondition(id, 50);
    c.Restriction = 1;
    // Tests that need the holder to stay stopped lower this to 0 through the returned reference.
    c.RecoveryRate = 100;
    return c;
  }
  // A skill of fixed power `power` on HP, always hitting, without spread.
  TKivSkillItem& AddPowerSkill(int32_t id, int32_t power, uint8_t scope) {
    TKivSkillItem& skill = AddSkill(id);
    skill.Type = 0;
    skill.Scope = scope;
    skill.BasePower = power;
    // With both influences and the variance at 0 the effect equals the power, so a power of 30
    // takes a target from 100 to 70 whatever the battlers' parameters are.
    skill.AttackInfluence = 0;
    skill.SpiritInfluence = 0;
    skill.Variance = 0;
    skill.HitRate = 100;
    skill.AffectHp = 1;
    skill.AnimationId = 1;
    skill.SpCost = 0;
    // The reference points at the database entry, so a test can still change cost, hit rate or
    // effects after the skill has been given to a battler.
    return skill;
  }

  // Runs battle frames until the hero rests again and no battle animation plays; the
  // frames it took, or -1 after a generous limit.
  int32_t RunUntilRest(const TKivgPlayerItem& hero) {
    constexpr int32_t kLimit = 600;
    for (int32_t frame = 0; frame < kLimit; ++frame) {
      // Tested before the update, so a hero already at rest gives 0. Callers that expect more than
      // 0 thereby also check that the action had really started.
      if (hero.ActState == 0 && !GameHeroes->AnimationRunning && !enemies_.AnimationRunning)
        return frame;
      scene_->UpdateFrame();
      scene_->WaitFrame();
    }
    // Negative, so that both forms of check used by the callers, above 0 and at least 0, fail on a
    // battle that never comes to rest.
    return -1;
  }

  THeadlessBackend backend_;
  TVellumDraw draw_;
  TMultiInput input_;
  std::unique_ptr<TKivBattleScene> scene_;
};

// --- Attacks

struct TMissCase {
  const char* name;
  int32_t enemyAgility;
  int32_t heroAgility;
  int32_t heroRow;
  bool heroStopped;
  int32_t missHundredths;  // the miss chance in hundredths of a percent
};

// A draw below the miss chance misses. Hit rate 90 leaves 1000 hundredths, so 999 misses and 1000
// hits. A target of agility 100 against 50 raises that to 1500, the back row adds another 2500 to
// make 4000, and a target that cannot act is hit even by a draw of 0.
TEST_F(BattleActionTest, MissChanceFollowsHitRateAgilityRowAndAbilityToAct) {
  const TMissCase cases[] = {
      {"hit rate 90", 10, 10, 0, false, 1000},
      {"target twice as fast", 50, 100, 0, false, 1500},
      {"back row in the normal formation", 50, 100, 1, false, 4000},
      {"target that cannot act", 50, 100, 1, true, 0},
  };
  AddStopCondition(2);
  for (const TMissCase& c : cases) {
    SCOPED_TRACE(c.name);
    DbMonster->Get(1).Agility = c.enemyAgility;
    SetHeroParams(1, {kHp, 0, 80, 1, 10, c.heroAgility});
    Member(0).Row = c.heroRow;
    // The condition is not taken off again, so the case that uses it has to stay last in the
    // table.
    if (c.heroStopped) Member(0).AddCondition(2);
    // One below the chance misses; the chance itself hits.
    if (c.missHundredths > 0) {
      // Lives in its own block, so that this script has ended before the next one takes over the
      // generator. A chance of 0 has no draw below it and skips the block.
      TScriptedRandom draws({c.missHundredths - 1});
      Member(0).Hp = kHp;
      EnemyAttacksHero();
      EXPECT_EQ(Member(0).Hp, kHp);
      EXPECT_EQ(draws.Ranges().front(), 10000);
    }
    // The draws serve the hit, the critical roll, the spread, the damage's own hit roll and the
    // cure by damage, in that order.
    TScriptedRandom draws({c.missHundredths, 9999, 0, 0, 9});
    Member(0).Hp = kHp;
    EnemyAttacksHero();
    EXPECT_LT(Member(0).Hp, kHp);
  }
}

TEST_F(BattleActionTest, AttackOnATargetThatMakesAttacksMissShowsTheMissWord) {
  // With this flag on the target the attack is decided before the generator is asked, so the
  // script can stay empty.
  AddCondition(2, 50).FlagA = 1;
  Member(0).AddCondition(2);
  TScriptedRandom draws;
  EnemyAttacksHero();
  EXPECT_EQ(Member(0).Hp, kHp);
  EXPECT_EQ(Member(0).PopupTimer, 223);
  EXPECT_TRUE(draws.Ranges().empty()) << "no roll at all";
}

// One blow of 10 points under different boosts. The expected range of the spread draw shows the
// boosted damage before the spread is applied.
struct TBlowCase {
  const char* name;
  bool critical;
  bool charged;
  int32_t spreadDraw;
  int32_t expectedSpreadRange;
  int32_t expectedLoss;
};

TEST_F(BattleActionTest, CriticalTriplesAndChargeDoublesBeforeTheSpread) {
  // Attack 20 against defence 1: a plain blow of 10.
  DbMonster->Get(1).Attack = 20;
  // The critical roll is drawn in each case, with or without CanCritical; a draw of 0 turns into a
  // critical only when that flag is set. The spread draw is therefore third throughout.
  DbMonster->Get(1).CriticalRate = 1;
  SetHeroParams(1, {kHp, 0, 80, 1, 10, 10});
  const TBlowCase cases[] = {
      // 30: spread 12 either side halved, Random(13).
      {"critical", true, false, 6, 13, 30},
      {"charged", false, true, 4, 9, 20},
      {"critical and charged: only tripled", true, true, 0, 13, 24},
      {"plain", false, false, 4, 5, 12},
  };
  // Four tenths of the damage plus one is the range, and half of the four tenths is taken off the
  // draw. Charged: 20 gives 8, Random(9), and a draw of 4 leaves 20. Plain: 10 gives 4, Random(5),
  // and a draw of 4 leaves 10 - 2 + 4 = 12. With both boosts the base is 30, not 60, and a draw of
  // 0 leaves 30 - 6 = 24.
  for (const TBlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    DbMonster->Get(1).CanCritical = c.critical ? 1 : 0;
    Enemy(0).Charged = c.charged ? 1 : 0;
    Member(0).Hp = kHp;
    // Hit, critical roll, spread, the damage's own roll, no cure by damage.
    TScriptedRandom draws({9999, 0, c.spreadDraw, 0, 9});
    EnemyAttacksHero();
    EXPECT_EQ(kHp - Member(0).Hp, c.expectedLoss);
    // Stops the test before the index below could reach past the recorded draws.
    ASSERT_GE(draws.Ranges().size(), 3u);
    EXPECT_EQ(draws.Ranges()[2], c.expectedSpreadRange);
    // A blow that lands uses up the charge, so the loop sets it anew for each case.
    EXPECT_EQ(Enemy(0).Charged, 0);
  }
}

TEST_F(BattleActionTest, ChargeIsKeptWhenTheAttackMisses) {
  Enemy(0).Charged = 1;
  {
    // A draw of 0 lies below the miss chance, so the attack ends at its first roll and the charge
    // waits for the next blow.
    TScriptedRandom miss({0});
    EnemyAttacksHero();
  }
  EXPECT_EQ(Member(0).Hp, kHp);
  EXPECT_EQ(Enemy(0).Charged, 1);
}

struct TSpreadCase {
  int32_t attack;
  int32_t draw;
  int32_t expectedLoss;
  bool spread;
};

TEST_F(BattleActionTest, SpreadIsFourTenthsOfTheDamageAndNoneForNoDamage) {
  SetHeroParams(1, {kHp, 0, 80, 1, 10, 10});
  // Against defence 1 the blow is half the attack. Attack 20 gives 10, which draws 0 and 4 turn
  // into 8 and 12. Attack 2 gives 1, whose spread is still one point wide: draws 0 and 1 leave 1
  // and 2. Attack 1 gives 0 and makes no spread draw.
  const TSpreadCase cases[] = {
      {20, 0, 8, true}, {20, 4, 12, true}, {2, 0, 1, true}, {2, 1, 2, true}, {1, 0, 0, false},
  };
  for (const TSpreadCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "attack " << c.attack << ", draw " << c.draw);
    DbMonster->Get(1).Attack = c.attack;
    Member(0).Hp = kHp;
    TScriptedRandom draws({9999, 9999, c.draw, 0, 9});
    EnemyAttacksHero();
    EXPECT_EQ(kHp - Member(0).Hp, c.expectedLoss);
    // Without a spread the third draw is the damage's own hit roll.
    EXPECT_EQ(draws.Ranges()[2] == 100, !c.spread);
  }
}

TEST_F(BattleActionTest, DoubleAttackStrikesTwice) {
  DbMonster->Get(1).Attack = 20;
  SetHeroParams(1, {kHp, 0, 80, 1, 10, 10});
  Basic(Enemy(0), baDoubleAttack, atOneHero, 0);
  // Two full rounds of the five draws, one for each strike. A spread draw of 2 is the middle of
  // Random(5), so each strike takes exactly 10.
  TScriptedRandom draws({9999, 9999, 2, 0, 9, 9999, 9999, 2, 0, 9});
  scene_->AttackTarget(Enemy(0), Member(0));
  EXPECT_EQ(Member(0).Hp, kHp - 20);
}

TEST_F(BattleActionTest, SelfDestructHitsEveryLivingHeroAndLeaves) {
  // Hero 1 has fallen, so the script holds the draws of a single victim. There is no hit or
  // critical roll: the spread comes first, and 25 - 5 + 7 gives 27.
  DbMonster->Get(1).Attack = 30;
  Member(1).AddCondition(kDeathCondition);
  // 30 - 10 div 2 = 25, spread by 10 either side halved: Random(11).
  TScriptedRandom draws({7, 0, 9});
  scene_->SelfDestruct(Enemy(0));
  EXPECT_EQ(kHp - Member(0).Hp, 27);
  EXPECT_EQ(draws.Ranges().front(), 11);
  EXPECT_EQ(Enemy(0).Present, 0);
  EXPECT_EQ(Enemy(0).EscapeFade, TKivgMonsterItem::kEscapeFadeFrames);
}

TEST_F(BattleActionTest, TransformedEnemyBecomesTheOtherMonster) {
  AddMonster(2, 40).Name = "Slime";
  Enemy(0).Action->TransformTo = 2;
  scene_->TransformAction(Enemy(0));
  EXPECT_EQ(Enemy(0).MonsterId, 2);
  EXPECT_EQ(Enemy(0).Hp, 40);
}

// --- The queue and its checks

struct TDropCase {
  // The spoil function gives the hero an action and then, where needed, takes away what the action
  // depends on.
  const char* name;
  std::function<void(TKivgPlayerItem&)> spoil;
};

TEST_F(BattleActionTest, DroppedHeroActionLeavesTheQueue) {
  TKivSkillItem& skill = AddPowerSkill(5, 10, 0);
  // The hero's SP is put to 0 before each case, so the skill cannot be paid. Item 3 exists in the
  // database but is never given to the party.
  skill.SpCost = 50;
  AddItem(3, itMedicine);
  AddStopCondition(2).RecoveryRate = 0;
  const TDropCase cases[] = {
      {"a skill it cannot pay", [](TKivgPlayerItem& h) { Skill(h, 5, atOneEnemy); }},
      {"an item the party no longer has", [](TKivgPlayerItem& h) { Item(h, 3, atOneHero); }},
      {"a hero slot beyond the party",
       [](TKivgPlayerItem& h) { Basic(h, baAttack, atOneHero, 2); }},
      {"a hero disabled since",
       [](TKivgPlayerItem& h) {
         Basic(h, baAttack, atOneEnemy);
         h.AddCondition(2);
       }},
      {"a hero who left the party",
       [this](TKivgPlayerItem& h) {
         Basic(h, baAttack, atOneEnemy);
         party_.RemoveMember(h.Id);
       }},
  };
  for (const TDropCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Looked up by id and not by slot, because the last case removes this hero from the party.
    TKivgPlayerItem& hero = Hero(1);
    if (!party_.IsMember(1)) party_.AddMember(1);
    hero.RemoveCondition(2);
    hero.Sp = 0;
    hero.ActState = 1;
    c.spoil(hero);
    scene_->EventCheckPending = 0;
    // The enemy waits behind the hero to show that one call handles one entry: the spoiled action
    // is dropped and the enemy's is left for the next call.
    scene_->ActionQueue = {&hero, &Enemy(0)};
    scene_->ExecuteNextAction();
    EXPECT_EQ(scene_->ActionQueue, (std::deque<TKivgUnitItem*>{&Enemy(0)}));
    EXPECT_EQ(hero.ActState, 0);
    EXPECT_EQ(scene_->EventCheckPending, 1);
    EXPECT_EQ(Enemy(0).Hp, kHp) << "nothing was done";
  }
}

TEST_F(BattleActionTest, EnemySkillOnAnAllyItWouldNotAffectIsPassedOver) {
  AddCondition(2, 50);
  TKivSkillItem& cure = AddPowerSkill(6, 0, 2);
  cure.AffectHp = 0;
  cure.SpCost = 3;
  cure.SetConditionCount(2);
  // Flags count from 0 and condition ids from 1, so entry 1 is condition 2 and the count must be
  // at least 2.
  cure.ConditionFlags[1] = 1;
  Skill(Enemy(0), 6, atOneEnemy, 1);
  // True means the action is finished with, not that it did anything. Enemy 1 lacks the condition,
  // so the SP stay at 10; once it has the condition, the same action runs and pays 3.
  EXPECT_TRUE(scene_->ExecuteAction(Enemy(0)));
  EXPECT_EQ(Enemy(0).Sp, 10) << "nothing paid";

  Enemy(1).AddCondition(2);
  EXPECT_TRUE(scene_->ExecuteAction(Enemy(0)));
  EXPECT_EQ(Enemy(0).Sp, 7);
  EXPECT_FALSE(Enemy(1).HasCondition(2));
}

TEST_F(BattleActionTest, ActionWaitsWhileAnAnimationPlaysOrAnotherBattlerActs) {
  TKivgPlayerItem& hero = Member(0);
  Basic(hero, baDefend);
  GameHeroes->AnimationRunning = 1;
  // False means the action is to be tried again later. A running animation, an acting enemy and an
  // acting hero are set up one at a time, so each is shown to hold the action back by itself.
  EXPECT_FALSE(scene_->ExecuteAction(hero));
  GameHeroes->AnimationRunning = 0;
  Enemy(1).ActState = 2;
  EXPECT_FALSE(scene_->ExecuteAction(hero));
  Enemy(1).ActState = 0;
  Member(1).ActState = 2;
  EXPECT_FALSE(scene_->ExecuteAction(hero));
  EXPECT_FALSE(scene_->ExecuteAction(Enemy(0)));
  // A hero still marked acting but disabled is put to rest; the action runs next time.
  AddStopCondition(2).RecoveryRate = 0;
  Member(1).AddCondition(2);
  // This call clears the disabled hero's acting state but still answers false; the waiting action
  // goes through on the following call.
  EXPECT_FALSE(scene_->ExecuteAction(hero));
  EXPECT_EQ(Member(1).ActState, 0);
  EXPECT_TRUE(scene_->ExecuteAction(hero));
  EXPECT_EQ(hero.Pose, hpDefend);
}

TEST_F(BattleActionTest, FirstStrikeDropsEnemyActionsUntilSomebodyActs) {
  scene_->FirstStrike = 1;
  Basic(Enemy(0), baChargeUp);
  // The enemy's turn counts as done although nothing was charged. The hero's action then clears
  // the first strike.
  EXPECT_TRUE(scene_->ExecuteAction(Enemy(0)));
  EXPECT_EQ(Enemy(0).Charged, 0);

  TKivgPlayerItem& hero = Member(0);
  hero.ActState = 1;
  Basic(hero, baDefend);
  EXPECT_TRUE(scene_->ExecuteAction(hero));
  EXPECT_EQ(hero.Pose, hpDefend);
  EXPECT_EQ(scene_->FirstStrike, 0);
}

TEST_F(BattleActionTest, ActionSwitchesAreSetWhenTheActionRuns) {
  TKivgPlayerItem& hero = Member(0);
  // Switch 2 is turned on beforehand so that its being off afterwards is the work of the action.
  GameSystem->SetSwitch(2, 1);
  hero.ActState = 1;
  Basic(hero, baNothing);
  hero.Action->SwitchOnId = 1;
  hero.Action->SwitchOffId = 2;
  EXPECT_TRUE(scene_->ExecuteAction(hero));
  EXPECT_EQ(GameSystem->GetSwitch(1), 1);
  EXPECT_EQ(GameSystem->GetSwitch(2), 0);
  EXPECT_EQ(hero.Pose, hpNothing) << "the do-nothing of an unknown command";
}

TEST_F(BattleActionTest, SurroundedEnemyCannotFleeAndAFailedHeroEscapeDoesNothing) {
  scene_->Formation = fmSurround;
  Basic(Enemy(0), baEscape);
  // The escape is rewritten into doing nothing inside the action itself. That is why the enemy
  // still stays when the formation is back to normal and the same action runs again.
  scene_->ExecuteBasicAction(Enemy(0));
  EXPECT_EQ(Enemy(0).Action->Basic, baNothing);
  EXPECT_EQ(Enemy(0).Present, 1);

  scene_->Formation = fmNormal;
  scene_->ExecuteBasicAction(Enemy(0));
  EXPECT_EQ(Enemy(0).Present, 1) << "do nothing now";
  Enemy(1).Action->Basic = baEscape;
  scene_->ExecuteBasicAction(Enemy(1));
  EXPECT_EQ(Enemy(1).Present, 0);
  // Fleeing starts the death fade, while self-destruction in the test above starts the escape
  // fade.
  EXPECT_EQ(Enemy(1).DeathFade, TKivgMonsterItem::kDeathFadeFrames);

  scene_->EscapeChance = 0;
  Basic(Member(0), baEscape);
  TScriptedRandom draws({50});
  scene_->ExecuteBasicAction(Member(0));
  EXPECT_EQ(Member(0).Action->Basic, baNothing);
  EXPECT_EQ(Member(0).Pose, hpRest);
}

TEST_F(BattleActionTest, HeroAttackIsStruckByItsBattleView) {
  // The view calls the scene back through the game's link.
  TKivGameLink link;
  // Declared after the link, so it is destroyed first and the link outlives its use.
  TKivgSceneLinkGuard guard(link);
  AddStopCondition(2);
  Enemy(0).AddCondition(2);  // never misses
  TKivgPlayerItem& hero = Member(0);
  hero.ActState = 1;
  Basic(hero, baAttack, atOneEnemy, 0);
  scene_->ActionQueue = {&hero};
  scene_->ExecuteNextAction();
  EXPECT_TRUE(scene_->ActionQueue.empty());
  // The queue only starts the action: state 1 is queued, 2 is acting. The blow falls during the
  // frames run below. Its size is left to the generator, so the test asks for some loss and not an
  // exact one.
  EXPECT_EQ(hero.ActState, 2);
  EXPECT_EQ(hero.Pose, hpStepForward);
  EXPECT_GT(RunUntilRest(hero), 0);
  EXPECT_LT(Enemy(0).Hp, kHp);
  EXPECT_EQ(Enemy(1).Hp, kHp);
}

TEST_F(BattleActionTest, HeroSkillIsCastByItsBattleViewAndPaysItsSp) {
  TKivGameLink link;
  TKivgSceneLinkGuard guard(link);
  // Hit rate 100 and no variance make the result independent of the generator: 30 off the second
  // enemy, and 20 - 4 = 16 SP left.
  AddPowerSkill(5, 30, 0).SpCost = 4;
  SetHeroParams(1, {kHp, 20, 80, 10, 10, 10});
  TKivgPlayerItem& hero = Member(0);
  hero.Sp = 20;
  hero.ActState = 1;
  Skill(hero, 5, atOneEnemy, 1);
  scene_->ActionQueue = {&hero};
  scene_->ExecuteNextAction();
  EXPECT_EQ(hero.ActingKind, 1);
  EXPECT_GT(RunUntilRest(hero), 0);
  EXPECT_EQ(Enemy(1).Hp, kHp - 30);
  EXPECT_EQ(hero.Sp, 16);
}

// --- Conditions

struct TTickCase {
  int32_t draw;  // -1: no recovery roll is made
  int32_t expectedTurns;
  int32_t expectedHp;
  int32_t expectedSp;
};

// Each tick takes 10 + 2 HP and gives 5 SP, so HP runs 88, 76, 64. No recovery is rolled in the
// first two ticks. In the third a draw of 50 is not below the rate of 50 and the condition stays;
// in the fourth 49 ends it, and that tick changes neither HP nor SP.
TEST_F(BattleActionTest, ConditionTicksTakeHpGiveSpAndRecoverAfterTheirTurns) {
  // Poison: 10 % of max HP plus 2 a turn, 5 SP back, a 50 % recovery after two turns.
  TKivStatusItem& poison = AddCondition(2, 50);
  poison.HpEffect = 0;
  poison.HpPerTurnRate = 10;
  poison.HpPerTurn = 2;
  poison.SpEffect = 1;
  poison.SpPerTurn = 5;
  poison.MinTurns = 2;
  poison.RecoveryRate = 50;
  SetHeroParams(1, {kHp, 50, 80, 10, 10, 10});
  TKivgPlayerItem& hero = Member(0);
  hero.Sp = 0;
  hero.AddCondition(2);
  const TTickCase turns[] = {
      {-1, 2, 88, 5},
      {-1, 3, 76, 10},
      {50, 4, 64, 15},
      {49, 0, 64, 15},
  };
  for (const TTickCase& t : turns) {
    SCOPED_TRACE(testing::Message() << "to turn " << t.expectedTurns);
    TScriptedRandom draws;
    if (t.draw >= 0) draws.Push(t.draw);
    scene_->AdvanceConditions(hero);
    EXPECT_EQ(draws.Ranges().size(), t.draw >= 0 ? 1u : 0u);
    EXPECT_EQ(hero.GetConditionTurns(2), t.expectedTurns);
    EXPECT_EQ(hero.Hp, t.expectedHp);
    EXPECT_EQ(hero.Sp, t.expectedSp);
  }
}

TEST_F(BattleActionTest, ConditionTicksNeverKill) {
  TKivStatusItem& poison = AddCondition(2, 50);
  poison.HpEffect = 0;
  // Five times the hero's HP, yet the tick stops at 1.
  poison.HpPerTurn = 500;
  Member(0).AddCondition(2);
  scene_->AdvanceConditions(Member(0));
  EXPECT_EQ(Member(0).Hp, 1);
}

// --- Skills

TEST_F(BattleActionTest, EnemySkillOnAReflectingHeroHitsTheCaster) {
  // The skill turns round on its caster alone; the other enemy is untouched, unlike with a skill
  // on the whole party.
  AddPowerSkill(5, 30, 0);
  AddCondition(2, 50).ReflectSkills = 1;
  Member(0).AddCondition(2);
  Skill(Enemy(0), 5, atOneHero, 0);
  scene_->PerformSkill(Enemy(0));
  EXPECT_EQ(Member(0).Hp, kHp);
  EXPECT_EQ(Enemy(0).Hp, kHp - 30);
  EXPECT_EQ(Enemy(1).Hp, kHp);
  EXPECT_EQ(scene_->ReflectCaster, &Enemy(0));
}

TEST_F(BattleActionTest, EnemySkillOnAllHeroesIsReflectedOntoEveryEnemyByAnyReflector) {
  AddPowerSkill(5, 30, 1);
  AddCondition(2, 50).ReflectSkills = 1;
  // One reflecting hero is enough to shield both, and each enemy then takes the full 30.
  Member(1).AddCondition(2);
  Skill(Enemy(0), 5, atAllHeroes);
  scene_->PerformSkill(Enemy(0));
  EXPECT_EQ(Member(0).Hp, kHp);
  EXPECT_EQ(Member(1).Hp, kHp);
  EXPECT_EQ(Enemy(0).Hp, kHp - 30);
  EXPECT_EQ(Enemy(1).Hp, kHp - 30);
}

TEST_F(BattleActionTest, HeroSkillOnAReflectingEnemyIsSentBackToTheHero) {
  AddPowerSkill(5, 30, 0);
  AddCondition(2, 50).ReflectSkills = 1;
  Enemy(1).AddCondition(2);
  TKivgPlayerItem& hero = Member(1);
  Skill(hero, 5, atOneEnemy, 1);
  // The battle view's order of calls: start the animation, ask for the reflected one, then apply
  // the effects. The middle call redirects the skill once and answers false when asked again.
  scene_->StartSkillAnimation(hero);
  EXPECT_TRUE(scene_->StartReflectedSkillAnimation(hero));
  EXPECT_EQ(GameHeroes->AnimationTarget, 1) << "played on the caster's party slot";
  EXPECT_FALSE(scene_->StartReflectedSkillAnimation(hero)) << "once per animation";
  scene_->ApplySkillEffects(hero);
  EXPECT_EQ(hero.Hp, kHp - 30);
  EXPECT_EQ(Enemy(1).Hp, kHp);
}

TEST_F(BattleActionTest, HeroSkillWithoutReflectorHitsItsTarget) {
  AddPowerSkill(5, 30, 0);
  TKivgPlayerItem& hero = Member(0);
  Skill(hero, 5, atOneEnemy, 1);
  scene_->StartSkillAnimation(hero);
  EXPECT_FALSE(scene_->StartReflectedSkillAnimation(hero));
  scene_->ApplySkillEffects(hero);
  EXPECT_EQ(Enemy(1).Hp, kHp - 30);
}

TEST_F(BattleActionTest, MissedHpEffectSkipsTheParameterEffects) {
  TKivSkillItem& skill = AddPowerSkill(5, 10, 0);
  skill.AffectAttack = 1;
  skill.HitRate = 50;
  // ApplySkillToUnit is handed its target, so the action needs no more than the skill id.
  Enemy(0).Action->ActionId = 5;
  {
    // The HP roll fails; the attack roll would hit but is never made.
    TScriptedRandom draws({50, 0});
    scene_->ApplySkillToUnit(Enemy(0), Member(0));
    // A draw of 50 is not below the hit rate of 50. The unused 0 shows that the attack effect was
    // never rolled.
    EXPECT_EQ(draws.Left(), 1u);
  }
  EXPECT_EQ(Member(0).Hp, kHp);
  EXPECT_EQ(Member(0).AttackBuff, 0);
  EXPECT_EQ(Member(0).PopupTimer, 223) << "the miss word";

  // Without an HP effect each parameter rolls on its own.
  skill.AffectHp = 0;
  TScriptedRandom draws({0});
  scene_->ApplySkillToUnit(Enemy(0), Member(0));
  EXPECT_EQ(Member(0).AttackBuff, -10);
}

// Skills roll the other way round from plain attacks: a low draw hits, and the scale is whole
// percent. The target's doubled agility raises the miss chance to 15, as it does for an attack.
TEST_F(BattleActionTest, AttackLikeSkillRollsItsHitAgainstTheTargetsAgility) {
  TKivSkillItem& skill = AddPowerSkill(5, 10, 0);
  skill.HitKind = 3;
  skill.HitRate = 90;
  DbMonster->Get(1).Agility = 50;
  SetHeroParams(1, {kHp, 0, 80, 10, 10, 100});
  Enemy(0).Action->ActionId = 5;
  // Miss chance 10 scaled by the agility ratio to 15: hit below 85.
  {
    TScriptedRandom draws({85});
    scene_->ApplySkillToUnit(Enemy(0), Member(0));
  }
  EXPECT_EQ(Member(0).Hp, kHp);
  TScriptedRandom draws({84});
  scene_->ApplySkillToUnit(Enemy(0), Member(0));
  EXPECT_EQ(Member(0).Hp, kHp - 10);
}

struct TReviveCase {
  const char* name;
  bool hpEffect;
  int32_t power;
  int32_t expectedHp;
};

TEST_F(BattleActionTest, DeathCuringSkillRevivesWithItsEffect) {
  const TReviveCase cases[] = {
      {"with an HP effect: the effect", true, 30, 30},
      {"without: that percentage of max HP", false, 40, 40},
  };
  for (const TReviveCase& c : cases) {
    SCOPED_TRACE(c.name);
    TKivSkillItem& skill = AddPowerSkill(6, c.power, 3);
    skill.AffectHp = c.hpEffect ? 1 : 0;
    skill.SetConditionCount(1);
    skill.ConditionFlags[0] = 1;
    TKivgPlayerItem& dead = Member(1);
    // HP are filled first, so the check for 0 below proves that the death condition itself empties
    // them. The power then counts as 30 points with an HP effect, or as 40 % of 100 without one.
    dead.Hp = kHp;
    dead.AddCondition(kDeathCondition);
    ASSERT_EQ(dead.Hp, 0);
    Member(0).Action->ActionId = 6;
    scene_->ApplySkillToUnit(Member(0), dead);
    EXPECT_EQ(dead.Hp, c.expectedHp);
    EXPECT_FALSE(dead.HasCondition(kDeathCondition));
  }
}

// BeginSkillAction is the step that pays: 10 - 4 leaves 6. The free cast through an item is
// covered by the next test.
TEST_F(BattleActionTest, EnemySkillCostsSpUnlessAnItemCastsIt) {
  TKivSkillItem& skill = AddPowerSkill(5, 10, 0);
  skill.SpCost = 4;
  Enemy(0).Sp = 10;
  Skill(Enemy(0), 5, atOneHero, 0);
  scene_->BeginSkillAction(Enemy(0));
  EXPECT_EQ(Enemy(0).Sp, 6);
  EXPECT_EQ(Member(0).Hp, kHp - 10);
}

// --- Items

TEST_F(BattleActionTest, ItemThatCastsASkillCostsTheHeroNoSp) {
  TKivGameLink link;
  TKivgSceneLinkGuard guard(link);
  TKivSkillItem& skill = AddPowerSkill(5, 10, 0);
  skill.SpCost = 5;
  TKivItemItem& rod = AddItem(3, itSpecial);
  rod.SkillId = 5;
  SetHeroParams(1, {kHp, 20, 80, 10, 10, 10});
  // Cast at once, or named first and cast during the battle view's motion.
  for (const uint8_t named : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "skill message " << int{named});
    rod.SkillMessage = named;
    // Given anew in each round, so the second does not depend on whether the first used the rod
    // up.
    party_.GainItem(3, 1);
    Enemy(0).Hp = kHp;
    TKivgPlayerItem& hero = Member(0);
    hero.Sp = 20;
    hero.ActState = 1;
    Item(hero, 3, atOneEnemy, 0);
    scene_->ActionQueue = {&hero};
    scene_->ExecuteNextAction();
    EXPECT_EQ(hero.Action->ActionId, 5);
    // Zero frames are allowed here, since a skill cast at once may already be over when the queue
    // returns.
    EXPECT_GE(RunUntilRest(hero), 0);
    EXPECT_EQ(Enemy(0).Hp, kHp - 10);
    EXPECT_EQ(hero.Sp, 20);
  }
}

TEST_F(BattleActionTest, KnockedOutOnlyItemDoesNothingToTheLivingButIsUsedUp) {
  TKivItemItem& feather = AddItem(4, itMedicine);
  feather.DeadOnly = 1;
  feather.HpRecovery = 50;
  feather.Uses = 1;
  feather.SetConditionCount(1);
  feather.ConditionFlags[0] = 1;
  party_.GainItem(4, 2);
  TKivgPlayerItem& hero = Member(0);
  hero.Hp = 40;
  Item(hero, 4, atOneHero, 1);
  Member(1).Hp = 30;
  // One of the two items is spent although the living target keeps its 30 HP. The second call
  // reuses the same action on the fallen hero, who gets up with the 50 points of the recovery.
  scene_->ItemAction(hero);
  EXPECT_EQ(Member(1).Hp, 30);
  EXPECT_EQ(party_.ItemCount(4), 1);

  // On the fallen it revives with the recovery.
  Member(1).AddCondition(kDeathCondition);
  scene_->ItemAction(hero);
  EXPECT_EQ(Member(1).Hp, 50);
  EXPECT_EQ(party_.ItemCount(4), 0);
}

TEST_F(BattleActionTest, RecoveryItemRestoresHpAndSpAndCuresItsConditions) {
  AddCondition(2, 50);
  TKivItemItem& potion = AddItem(4, itMedicine);
  potion.HpRecoveryRate = 10;
  potion.HpRecovery = 5;
  potion.SpRecovery = 3;
  potion.SetConditionCount(2);
  potion.ConditionFlags[1] = 1;
  // Flags that would refuse the hero do not apply to medicine.
  potion.HeroFlagCount = 2;
  potion.HeroFlags = {0, 0};
  party_.GainItem(4, 1);
  SetHeroParams(1, {kHp, 20, 80, 10, 10, 10});
  TKivgPlayerItem& hero = Member(0);
  hero.Hp = 50;
  hero.Sp = 0;
  hero.AddCondition(2);
  hero.Action->ActionItemId = 4;
  scene_->ApplyItemToHero(hero, hero);
  // 10 % of 100 plus 5 makes 15 on top of 50.
  EXPECT_EQ(hero.Hp, 65);
  EXPECT_EQ(hero.Sp, 3);
  EXPECT_FALSE(hero.HasCondition(2));
}

// --- The hero's motion

TEST_F(BattleActionTest, HeroStepsTowardItsTargetEnemy) {
  TKivgPlayerItem& hero = Member(0);
  hero.HomeX = 250;
  hero.HomeY = 120;
  Enemy(0).X = 80;
  Enemy(0).Y = 100;
  TKivItemItem& sword = AddItem(7, itWeapon);
  // The motion follows the equipped weapon's setting, here entry 1, which is the one read for hero
  // 1. The reference stays in use below to switch the kind of motion.
  TKivCBADataItem& setting = *sword.BattlerSettings.FindOrAdd(1);
  setting.MotionKind = mkToTarget;
  setting.ShowAfterimages = 1;
  hero.SetEquipmentRaw(esWeapon, 7);
  hero.Facing = 1;
  Aim(hero, akBasic, atOneEnemy, 0);
  hero.ActingKind = 0;
  scene_->PrepareHeroMotion(hero);
  EXPECT_EQ(hero.Pose, hpStepForward);
  EXPECT_EQ(hero.MoveKind, mkToTarget);
  EXPECT_EQ(hero.Afterimages, 1);
  EXPECT_EQ(hero.Facing, 0) << "the enemy is to the left";
  // Half the sheet's width beyond the enemy's position, on the hero's side, and level with the
  // enemy. The trail of afterimages begins at the hero's home.
  EXPECT_EQ(hero.StepX, 80 + Enemy(0).Sheet.Width() / 2);
  EXPECT_EQ(hero.StepY, 100);
  EXPECT_EQ(hero.TrailX[0], 250);

  // A step forward is 24 pixels toward the enemies; moving to the target needs one enemy.
  setting.MotionKind = mkStepForward;
  scene_->PrepareHeroMotion(hero);
  // From home at 250 the step goes left to 250 - 24 = 226, and the height stays at 120.
  EXPECT_EQ(hero.StepX, 226);
  EXPECT_EQ(hero.StepY, 120);
  setting.MotionKind = mkToTarget;
  hero.Action->Target = atAllEnemies;
  scene_->PrepareHeroMotion(hero);
  EXPECT_EQ(hero.MoveKind, mkStay);
}

}  // namespace
}  // namespace tessel
