/*
 * Checks how enemies choose actions, how a troop is built from its database entry, and how
 * formations, transformation, fades and animations change what the enemies do and show. A test
 * fills in monsters, party and troop first, because SetupTroop reads them, and alters single
 * enemies only afterwards, since setup gives them their starting values. Where chance matters, a
 * TScriptedRandom hands out its numbers in order and Ranges() lists the limits asked for, so a
 * test can prove both the result and which draws were made.
 */
#include "state/battle/enemy.h"

#include <gtest/gtest.h>

#include <climits>
#include <deque>

#include "platform/random.h"
#include "tests/state/battle_world.h"

namespace tessel {
namespace {

using test::BoardIndex;

class EnemyTest : public test::BattleWorld {
 protected:
  // Troop 1 of `count` enemies of monster 1, set up for battle.
  TKivgMonsterItem& SetUpEnemies(int32_t count = 1) {
    // The troop entry must be written before setup builds enemies from it, and monster 1 must
    // already exist to supply HP and SP.
    SetTroop(std::vector<int32_t>(count, 1));
    enemies_.SetupTroop(1);
    return Enemy(0);
  }
};

// The best rating weighs 10 and the others lose one per point below it: 50 gives 10, 45 gives 5,
// 40 gives 0 and drops out. The draw is therefore from 15, with 0 to 9 for the first action and 10
// to 14 for the second.
TEST_F(EnemyTest, BestActionsWeighTenAndFiveAndOneNineBelowNothing) {
  TKivMonsterItem& monster = AddMonster(1);
  AddAction(monster, baDefend, 50);
  AddAction(monster, baObserve, 45);
  AddAction(monster, baChargeUp, 40);
  MakeParty(1);
  TKivgMonsterItem& enemy = SetUpEnemies();

  struct Case {
    int32_t draw;
    uint8_t chosen;
  };
  for (const Case& c :
       {Case{0, baDefend}, Case{9, baDefend}, Case{10, baObserve}, Case{14, baObserve}}) {
    TScriptedRandom random({c.draw});
    enemy.ChooseAction();
    EXPECT_EQ(enemy.Action->Kind, akBasic) << c.draw;
    EXPECT_EQ(enemy.Action->Basic, c.chosen) << c.draw;
    EXPECT_EQ(random.Ranges(), std::deque<int32_t>{15}) << c.draw;
  }
}

// Switch 3 is off, and the HP condition ends at 50 percent while the enemy is at full HP. With
// nothing left to weigh, no number may be drawn.
TEST_F(EnemyTest, ActionsWhoseConditionFailsNeitherWeighNorSetTheBest) {
  TKivMonsterItem& monster = AddMonster(1);
  TKivMonsterActItem& bySwitch = AddAction(monster, baDefend, 90);
  bySwitch.ConditionType = 1;
  bySwitch.ConditionSwitch = 3;
  TKivMonsterActItem& byTurn = AddAction(monster, baObserve, 90);
  byTurn.ConditionType = 2;
  byTurn.ConditionB = 3;
  TKivMonsterActItem& byHp = AddAction(monster, baChargeUp, 90);
  byHp.ConditionType = 4;
  byHp.ConditionB = 50;
  MakeParty(1);
  TKivgMonsterItem& enemy = SetUpEnemies();
  {
    TScriptedRandom random;
    enemy.ChooseAction();
    EXPECT_EQ(enemy.Action->Kind, akNone);
    EXPECT_TRUE(random.Ranges().empty());
  }
  // Beside them an action that holds is the only one drawn, at the full weight of 10.
  AddAction(monster, baNothing, 20);
  // If the failed actions still set the best rating to 90, this one would weigh 20 - 90 + 10 = -60
  // and drop out. The best is 20 instead, so it weighs 10.
  TScriptedRandom random({9});
  enemy.ChooseAction();
  EXPECT_EQ(enemy.Action->Basic, baNothing);
  EXPECT_EQ(random.Ranges(), std::deque<int32_t>{10});
}

// A maximum SP of 0 would make the percentage a division by zero. It reads as 0 instead, which
// lies within the range 0 to 0.
TEST_F(EnemyTest, PercentConditionsOfAMonsterWithoutSpReadZero) {
  TKivMonsterItem& monster = AddMonster(1, 100, 0);
  TKivMonsterActItem& action = AddAction(monster, baDefend, 50);
  action.ConditionType = 5;
  action.ConditionA = 0;
  action.ConditionB = 0;
  MakeParty(1);
  TKivgMonsterItem& enemy = SetUpEnemies();
  TScriptedRandom random({0});
  enemy.ChooseAction();
  EXPECT_EQ(enemy.Action->Basic, baDefend);
}

// The first action would come to -50 - 5 + 10 = -45. That must count as nothing, not be
// subtracted, so the range stays 10 and draw 9 reaches the second action.
TEST_F(EnemyTest, NegativeRatingsNeverWeigh) {
  TKivMonsterItem& monster = AddMonster(1);
  AddAction(monster, baDefend, -50);
  AddAction(monster, baObserve, 5);
  MakeParty(1);
  TKivgMonsterItem& enemy = SetUpEnemies();
  TScriptedRandom random({9});
  enemy.ChooseAction();
  EXPECT_EQ(enemy.Action->Basic, baObserve);
  EXPECT_EQ(random.Ranges(), std::deque<int32_t>{10});
}

// Charging skips the weighing, so both draws have range 3, the party size. The first finds hero 0
// dead and is repeated; the second finds hero 2.
TEST_F(EnemyTest, ChargedEnemyAttacksALivingHeroWhateverItsActions) {
  AddAction(AddMonster(1), baDefend, 50);
  MakeParty(3);
  Member(0).Hp = 0;
  TKivgMonsterItem& enemy = SetUpEnemies();
  enemy.Charged = 1;
  TScriptedRandom random({0, 2});
  enemy.ChooseAction();
  EXPECT_EQ(enemy.Action->Kind, akBasic);
  EXPECT_EQ(enemy.Action->Basic, baAttack);
  EXPECT_EQ(enemy.Action->Target, atOneHero);
  EXPECT_EQ(enemy.Action->TargetIndex, 2);
  EXPECT_EQ(random.Ranges(), (std::deque<int32_t>{3, 3}));
}

// Drawing until a living hero turns up would not end with the whole party dead, so the choice has
// to give up. Both ways to an attack are tried, the weighed list and the charge.
TEST_F(EnemyTest, AttackWithNoHeroAliveIsNoAction) {
  AddAction(AddMonster(1), baAttack, 50);
  MakeParty(2);
  Member(0).Hp = 0;
  Member(1).Hp = 0;
  TKivgMonsterItem& enemy = SetUpEnemies();
  for (uint8_t charged : {0, 1}) {
    enemy.Charged = charged;
    TScriptedRandom random({0});
    enemy.ChooseAction();
    EXPECT_EQ(enemy.Action->Kind, akNone) << int(charged);
    EXPECT_EQ(enemy.Action->Target, atNone) << int(charged);
  }
}

TEST_F(EnemyTest, ChosenActionTakesItsTargetAndSwitches) {
  TKivMonsterItem& monster = AddMonster(1);
  TKivMonsterActItem& destruct = AddAction(monster, baSelfDestruct, 50);
  destruct.SwitchOn = 1;
  destruct.SwitchOnId = 4;
  destruct.SwitchOffId = 5;  // without its flag the switch stays
  MakeParty(1);
  TKivgMonsterItem& enemy = SetUpEnemies();
  TScriptedRandom random({0});
  enemy.ChooseAction();
  EXPECT_EQ(enemy.Action->Basic, baSelfDestruct);
  EXPECT_EQ(enemy.Action->Target, atAllHeroes);
  // An id is passed on only with its flag: the 5 in SwitchOffId arrives as 0.
  EXPECT_EQ(enemy.Action->SwitchOnId, 4);
  EXPECT_EQ(enemy.Action->SwitchOffId, 0);
}

TEST_F(EnemyTest, HealingOneAllyTriesTroopIndicesUntilOneWouldBeHelped) {
  TKivSkillItem& heal = *DbSkill->FindOrAdd(1);
  heal.Scope = ssOneAlly;
  heal.AffectHp = 1;
  heal.SpCost = 0;
  AddAction(AddMonster(1), 0, 50, akSkill).SkillId = 1;
  MakeParty(1);
  SetUpEnemies(2);
  Enemy(0).Hp = 0;  // a dead enemy gains nothing from a heal
  // The first number picks the action from its weight of 10, the next two are troop indices out of
  // 2. Index 0 is dead and refused; index 1 is accepted although it is at full HP.
  TScriptedRandom random({0, 0, 1});
  Enemy(1).ChooseAction();
  EXPECT_EQ(Enemy(1).Action->Kind, akSkill);
  EXPECT_EQ(Enemy(1).Action->ActionId, 1);
  EXPECT_EQ(Enemy(1).Action->Target, atOneEnemy);
  EXPECT_EQ(Enemy(1).Action->TargetIndex, 1);
  EXPECT_EQ(random.Ranges(), (std::deque<int32_t>{10, 2, 2}));
}

TEST_F(EnemyTest, LaterMembersOfARandomTroopAppearNineTimesInFifteen) {
  AddMonster(1);
  TKivMonGroupItem& troop = SetTroop({1, 1, 1, 1});
  troop.RandomShow = 1;
  troop.Members.ItemAt(0)->Hidden = 1;
  MakeParty(1);
  // Each enemy draws the phase of its bob when made and again when set up; the hidden
  // first member and the first one shown draw nothing more.
  TScriptedRandom random({0, 0, 0, 0, 0, 0, 8, 0, 0, 9});
  // Enemies are made and set up one after another, so the ranges run 64, 64 for members 0 and 1,
  // then 64, 64, 15 for members 2 and 3. Draws 0 to 8 of the 15 show a member, hence 8 shows and 9
  // does not.
  enemies_.SetupTroop(1);
  EXPECT_EQ(random.Ranges(), (std::deque<int32_t>{64, 64, 64, 64, 64, 64, 15, 64, 64, 15}));
  EXPECT_FALSE(Enemy(0).Present);
  EXPECT_TRUE(Enemy(1).Present);
  EXPECT_TRUE(Enemy(2).Present);
  EXPECT_FALSE(Enemy(3).Present);
}

// Formation 4 needs automatic placement and two shown enemies, or it becomes 2. Formation 3 needs
// automatic placement and more than one hero, or it becomes 1; hidden enemies do not matter to it.
TEST_F(EnemyTest, ImpossibleSurroundAndPincerBecomeOtherFormations) {
  AddMonster(1);
  struct Case {
    int32_t formation;
    bool autoPlacement;
    int32_t partySize;
    bool secondHidden;
    int32_t expected;
  };
  for (const Case& c :
       {Case{4, true, 2, true, 2}, Case{4, true, 2, false, 4}, Case{4, false, 2, false, 2},
        Case{3, true, 1, false, 1}, Case{3, true, 2, true, 3}, Case{3, false, 2, false, 1}}) {
    MakeParty(c.partySize);
    DbBattle->AutoPlacement = c.autoPlacement;
    SetTroop({1, 1}).Members.ItemAt(1)->Hidden = c.secondHidden;
    // Setup writes its correction back into this field, so each pass has to set it again.
    link_.BattleFormation = c.formation;
    enemies_.SetupTroop(1);
    EXPECT_EQ(link_.BattleFormation, c.expected) << c.formation << " " << c.partySize;
  }
}

// Formation 0 starts at half a gauge, or at none with firstStrike. Formations 1 and 3 start empty,
// 2 and 4 full, and in 4 firstStrike changes nothing.
TEST_F(EnemyTest, StartGaugesFollowTheFormation) {
  AddMonster(1);
  // This, two heroes and two shown enemies keep setup from replacing formations 3 and 4.
  DbBattle->AutoPlacement = 1;
  MakeParty(2);
  struct Case {
    int32_t formation;
    bool firstStrike;
    int32_t gauge;
  };
  for (const Case& c : {Case{0, false, kGaugeFull / 2}, Case{0, true, 0}, Case{1, false, 0},
                        Case{2, false, kGaugeFull}, Case{3, false, 0}, Case{4, false, kGaugeFull},
                        Case{4, true, kGaugeFull}}) {
    SetTroop({1, 1, 1}).Members.ItemAt(2)->Hidden = 1;
    link_.BattleFormation = c.formation;
    link_.firstStrike = c.firstStrike;
    enemies_.SetupTroop(1);
    EXPECT_EQ(Enemy(0).Gauge, c.gauge) << c.formation << " " << c.firstStrike;
    EXPECT_EQ(Enemy(1).Gauge, c.gauge) << c.formation << " " << c.firstStrike;
    EXPECT_EQ(Enemy(2).Gauge, 0) << "hidden, " << c.formation;
  }
}

// Formation 2 mirrors X across the screen, 320 - 100 = 220, and Y stays between 20, half the
// picture's height, and 210. The last case needs X limited to -65536 before mirroring, as 320 -
// INT32_MIN would overflow.
TEST_F(EnemyTest, MembersStandAtTheirPlaceMirroredFromBehindAndWithinTheScreen) {
  AddMonsterPicture("box", 30, 40);
  AddMonster(1).PictureName = "box";
  MakeParty(1);
  struct Case {
    int32_t formation;
    int32_t x, y;
    int32_t expectedX, expectedY;
  };
  for (const Case& c :
       {Case{0, 100, 120, 100, 120}, Case{2, 100, 120, 220, 120}, Case{0, 100, 5, 100, 20},
        Case{0, 100, 300, 100, 210}, Case{2, INT32_MIN, INT32_MIN, 320 + 65536, 20}}) {
    TKivMonGroupMonsterItem& member = *SetTroop({1}).Members.ItemAt(0);
    member.X = c.x;
    member.Y = c.y;
    link_.BattleFormation = c.formation;
    enemies_.SetupTroop(1);
    EXPECT_EQ(Enemy(0).X, c.expectedX) << c.formation << " " << c.y;
    EXPECT_EQ(Enemy(0).Y, c.expectedY) << c.formation << " " << c.y;
  }
}

TEST_F(EnemyTest, EnemiesFaceTheParty) {
  AddMonster(1);
  MakeParty(1);
  SetUpEnemies(2);
  // Positions are set after setup and the formation goes straight into link_, so setup corrects
  // neither.
  Enemy(0).X = 100;
  Enemy(1).X = 250;
  Member(0).X = 200;
  link_.BattleFormation = 0;
  enemies_.UpdateFacing();
  EXPECT_EQ(Enemy(0).Facing, 0);
  EXPECT_EQ(Enemy(1).Facing, 1);
  link_.BattleFormation = 2;
  enemies_.UpdateFacing();
  EXPECT_EQ(Enemy(0).Facing, 0);
  EXPECT_EQ(Enemy(1).Facing, 1);
  link_.BattleFormation = 4;
  enemies_.UpdateFacing();
  EXPECT_EQ(Enemy(0).Facing, 1);
  EXPECT_EQ(Enemy(1).Facing, 0);
}

// SP becomes the larger of the current value and the new maximum: 40 against 20 stays, against 60
// it rises. HP is cut but not raised: 80 becomes 50 under monster 2 and stays 80 under monster 3.
TEST_F(EnemyTest, TransformKeepsTheLargerSpAndCutsHp) {
  AddMonster(1, 100, 100);
  AddMonster(2, 50, 20);
  AddMonster(3, 200, 60);
  MakeParty(1);
  TKivgMonsterItem& enemy = SetUpEnemies();
  struct Case {
    int32_t into;
    int32_t sp;
    int32_t hp;
  };
  for (const Case& c : {Case{2, 40, 50}, Case{3, 60, 80}}) {
    enemy.MonsterId = 1;
    enemy.Hp = 80;
    enemy.Sp = 40;
    enemy.Transform(c.into);
    EXPECT_EQ(enemy.MonsterId, c.into);
    EXPECT_EQ(enemy.Sp, c.sp) << c.into;
    EXPECT_EQ(enemy.Hp, c.hp) << c.into;
    EXPECT_EQ(enemy.FlashStrength, 31);
    EXPECT_EQ(enemy.FlashFrames, 20);
  }
  // An unknown id must fail before it is stored, so the enemy keeps the 3 of the last case.
  EXPECT_THROW(enemy.Transform(9), Exception);
  EXPECT_EQ(enemy.MonsterId, 3);
}

TEST_F(EnemyTest, EscapingEnemyDrawsLargerAndFainterAndSortsLast) {
  AddMonsterPicture("box", 30, 40);
  AddMonster(1).PictureName = "box";
  MakeParty(1);
  TKivgMonsterItem& enemy = SetUpEnemies();
  enemy.X = 100;
  enemy.Y = 100;
  TVellumBoard board;
  const auto draw = [&] {
    test::FillUntouched(board, 320, 240);
    enemy.DrawBattler(board);
  };
  draw();
  EXPECT_EQ(BoardIndex(board, 100, 100), 5);
  EXPECT_EQ(board.ScanLine(100)[120], test::kUntouched);
  // The key is the lower edge of the picture: Y 100 plus half of its height of 40.
  EXPECT_EQ(enemy.DrawOrderKey(), 120);

  enemy.Present = 0;
  enemy.StartEscapeFade();
  EXPECT_EQ(enemy.DrawOrderKey(), 1120);
  // This is half of the 20 frame fade. The 30 pixel wide picture now reaches about 22 pixels to
  // each side instead of 15, so it covers column 120.
  for (int32_t frame = 0; frame < 10; ++frame) enemy.UpdateBattleFrame();
  draw();
  EXPECT_EQ(BoardIndex(board, 100, 100), -1) << "blended at half opacity";
  EXPECT_NE(board.ScanLine(100)[120], test::kUntouched) << "one and a half times as wide";
  EXPECT_TRUE(enemy.IsVisible());

  for (int32_t frame = 0; frame < 10; ++frame) enemy.UpdateBattleFrame();
  EXPECT_FALSE(enemy.IsVisible());
  EXPECT_EQ(enemy.DrawOrderKey(), 120);
}

TEST_F(EnemyTest, BlinkingHidesTheEnemyAndADeadOneShowsOnlyWhileFading) {
  AddMonsterPicture("box", 30, 40);
  AddMonster(1).PictureName = "box";
  MakeParty(1);
  TKivgMonsterItem& enemy = SetUpEnemies();
  enemy.X = 100;
  enemy.Y = 100;
  TVellumBoard board;
  const auto drawn = [&] {
    test::FillUntouched(board, 320, 240);
    enemy.DrawBattler(board);
    return board.ScanLine(100)[100] != test::kUntouched;
  };
  struct Case {
    int32_t blink;
    bool shown;
  };
  // The enemy shows while the counter's last digit is 0 to 4 and is hidden from 5 to 9, so 14 is
  // drawn and 17 is not.
  for (const Case& c : {Case{0, true}, Case{4, true}, Case{5, false}, Case{9, false},
                        Case{14, true}, Case{17, false}}) {
    enemy.SetBlink(c.blink);
    EXPECT_EQ(drawn(), c.shown) << c.blink;
  }
  enemy.SetBlink(0);
  enemy.Hp = 0;
  EXPECT_FALSE(drawn());
  enemy.StartDeathFade();
  EXPECT_TRUE(drawn());
  EXPECT_TRUE(enemy.IsVisible());
  for (int32_t frame = 0; frame < TKivgMonsterItem::kDeathFadeFrames; ++frame)
    enemy.UpdateBattleFrame();
  EXPECT_FALSE(drawn());
  EXPECT_FALSE(enemy.IsVisible());
}

TEST_F(EnemyTest, TroopFiguresAndLookups) {
  EXPECT_EQ(enemies_.AverageAgility(), 1) << "no enemies";
  AddMonster(1).Agility = 10;
  AddMonster(2).Agility = 21;
  MakeParty(1);
  SetTroop({1, 2}).Members.ItemAt(1)->Hidden = 1;
  enemies_.SetupTroop(1);
  // (10 + 21) / 2 is 15.5, cut to 15.
  EXPECT_EQ(enemies_.AverageAgility(), 15) << "hidden members count";
  EXPECT_EQ(enemies_.AliveCount(), 1);
  try {
    enemies_.GetAt(2);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), SMonsterMissing);
  }
}

TEST_F(EnemyTest, BattlerAnswersComeFromTheMonster) {
  TKivMonsterItem& monster = AddMonster(1, 120, 30);
  monster.Exp = 7;
  monster.Gold = 8;
  monster.DropItem = 3;
  monster.DropChance = 25;
  MakeParty(1);
  TKivgMonsterItem& enemy = SetUpEnemies();
  EXPECT_EQ(enemy.Hp, 120);
  EXPECT_EQ(enemy.Sp, 30);
  EXPECT_EQ(enemy.ExpReward(), 7);
  EXPECT_EQ(enemy.GoldReward(), 8);
  EXPECT_EQ(enemy.DropItem(), 3);
  EXPECT_EQ(enemy.DropChance(), 25);
  EXPECT_TRUE(enemy.IsSameKind(enemy));
  EXPECT_FALSE(enemy.IsSameKind(Member(0)));

  struct Case {
    uint8_t canCritical;
    int32_t rate;
    double chance;
  };
  // The rate means one in so many: 100 / 20 = 5 percent. Zero and negative rates must give 0,
  // since dividing by them yields no usable chance.
  for (const Case& c : {Case{1, 20, 5.0}, Case{0, 20, 0}, Case{1, 0, 0}, Case{1, -4, 0}}) {
    monster.CanCritical = c.canCritical;
    monster.CriticalRate = c.rate;
    EXPECT_DOUBLE_EQ(enemy.CriticalChance(), c.chance) << c.rate;
  }
  EXPECT_EQ(enemy.HitRate(), 90);
  monster.OftenMiss = 1;
  EXPECT_EQ(enemy.HitRate(), 70);
}

TEST_F(EnemyTest, AttackWithoutAnimationSoundsOnceAndLastsTwentyFrames) {
  AddResource("Sound", "hit.wav");
  DbSystem->EnemyAttackSound.FileName = "hit";
  AddMonster(1);
  MakeParty(1);
  SetUpEnemies();
  // Animation id 0 stands for none; a fixed wait replaces it, still running after 19 updates and
  // over at the 20th.
  enemies_.ShowBattleAnimation(0, 0, 0);
  for (int32_t frame = 0; frame < 19; ++frame) enemies_.UpdateBattle();
  EXPECT_TRUE(enemies_.AnimationRunning);
  enemies_.UpdateBattle();
  EXPECT_FALSE(enemies_.AnimationRunning);
  ASSERT_EQ(audio_.sounds.size(), 1u);
  EXPECT_NE(audio_.sounds[0].find("hit"), std::string::npos);
}

TEST_F(EnemyTest, AnimationFlashesAndShakesItsTargets) {
  TKivAnimationItem& animation = DbAnimation->Get(1);
  TKivAnimationTimingItem& timing = *animation.Timings.Append();
  timing.Frame = 1;
  timing.FlashScope = afTarget;
  timing.FlashRed = 31;
  timing.FlashStrength = 30;
  timing.Shake = 1;
  AddMonster(1);
  MakeParty(1);
  SetUpEnemies(2);
  struct Case {
    int32_t target;
    bool first, second;
  };
  for (const Case& c : {Case{1, false, true}, Case{TKivgMonster::kAllEnemies, true, true}}) {
    for (int32_t i = 0; i < 2; ++i) {
      Enemy(i).Flash(0, 0, 0, 0, 0);
      Enemy(i).ShakeFrames = 0;
    }
    enemies_.ShowBattleAnimation(1, 0, c.target);
    enemies_.UpdateBattle();
    EXPECT_EQ(Enemy(0).FlashStrength > 0, c.first) << c.target;
    EXPECT_EQ(Enemy(1).FlashStrength > 0, c.second) << c.target;
    EXPECT_EQ(Enemy(1).FlashRed, 31) << c.target;
    EXPECT_EQ(Enemy(1).ShakeFrames, 30) << c.target;
    int32_t frames = 1;
    // The count begins at 1 for the update made above. Each animation frame lasts two updates,
    // hence twice FrameCount.
    while (enemies_.AnimationRunning) {
      enemies_.UpdateBattle();
      ++frames;
    }
    EXPECT_EQ(frames, 2 * animation.FrameCount()) << c.target;
  }
  // Over the whole screen only the timings' sounds play, for as long as they last.
  enemies_.ShowBattleAnimation(1, 0, TKivgMonster::kWholeScreen);
  // The one timing sits on frame 1, which is two updates long, so the second update already ends
  // the run.
  enemies_.UpdateBattle();
  EXPECT_TRUE(enemies_.AnimationRunning);
  enemies_.UpdateBattle();
  EXPECT_FALSE(enemies_.AnimationRunning);
}

}  // namespace
}  // namespace tessel
