/*
 * Checks the commands that change variables, switches, timers, gold, items and the party, by
 * running very short scripts and then reading the game state. The fixture builds a small game, and
 * TValueScenes stands in for the scenes, counting calls and holding the ready queue. Line wraps
 * one command in a script and Run drives it to its end, so checks follow a finished command.
 * Switch 1 and event 1 act as a probe for page reselection: a test sets the switch directly, then
 * looks whether a command moves the event to page 2.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "database/database.h"
#include "database/map_event.h"
#include "media/sound/tonalis.h"
#include "platform/random.h"
#include "state/battle/enemy.h"
#include "state/script/scripter.h"
#include "tests/state/script_world.h"

namespace tessel::test {
namespace {

using gamekit::TScript;

// The scenes of the field and the battle these commands reach: the game-over check and
// the battle's ready queue and status window.
class TValueScenes : public TScriptScenes {
 public:
  void CheckGameOver() override { ++GameOverChecks; }
  // at() throws on an index outside the five slots, so a command that walks past the queue fails
  // instead of reading stray memory.
  int32_t ReadyQueueAt(int32_t index) const override { return Queue.at(index); }
  void SetReadyQueueAt(int32_t index, int32_t partyIndex) override { Queue.at(index) = partyIndex; }
  void ReopenPartyStatus() override { ++StatusReopens; }

  int32_t GameOverChecks = 0;
  int32_t StatusReopens = 0;
  // Values are positions in the party, not hero ids; -1 marks an empty slot.
  std::array<int32_t, 5> Queue{-1, -1, -1, -1, -1};
};

// A script world whose scenes answer for the field's and battle's parts too. Heroes 1 to 5
// exist; items 1 and 2 are a weapon and a potion; event 1 at (2, 2) shows page 2 while
// switch 1 is on.
class ValueCommands : public ::testing::Test {
 protected:
  ValueCommands()
      : world_([](gamekit::TGameFolder& game) {
          for (int32_t id = 2; id <= 5; ++id) {
            TKivPlayerItem& hero = *DbPlayer->FindOrAdd(id);
            hero.SheetName = DbPlayer->Get(1).SheetName;
            // The index equals the hero's id, so a test can tell from the party's sprite whose
            // graphic it took.
            hero.SheetIndex = id;
          }
          DbItem->FindOrAdd(1)->Type = itWeapon;
          DbItem->FindOrAdd(2)->Type = itMedicine;
          TKivEventItem& event = game.AddEvent(game.Map(1), 2, 2, "Watcher");
          TKivEventPageItem& page = *event.Pages.FindOrAdd(2);
          page.Condition.Flags |= ecSwitchA;
          page.Condition.SwitchA = 1;
        }),
        link_(scenes_) {}

  // Runs `script` on the main interpreter until it ends.
  void Run(const TScript& script) {
    world_.Run(script);
    world_.ExecuteUntilIdle();
    // ASSERT leaves only this helper; the calling test still goes on to its own checks.
    ASSERT_FALSE(world_.Scripter.IsRunning());
  }
  void Line(int32_t code, std::vector<int32_t> params) {
    Run(TScript().Add(code, std::move(params)));
  }
  // Variable 1 := the operand of kind `kind` with p5, p6.
  void SetFromOperand(int32_t kind, int32_t p5, int32_t p6) {
    // The first operand picks a single target, the second is its id and the fourth, 0, assigns.
    // The third is a range's end and does not matter for one target.
    Line(gamekit::cmVariables, {0, 1, 0, 0, kind, p5, p6});
  }
  int32_t Var(int32_t id) const { return GameSystem->GetVariable(id); }
  int32_t WatcherPage() { return world_.World.Map().Events.Get(1).ActivePageId(); }
  std::vector<int32_t> Members() const {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i)
      ids.push_back(GamePartyInfo->MemberIdAt(i));
    return ids;
  }

  // Members are built in this order and destroyed in reverse, so link_ gets a finished scenes_ and
  // is gone before the scenes and the world are.
  TScriptWorld world_;
  TValueScenes scenes_;
  TKivgSceneLinkGuard link_;
};

TEST_F(ValueCommands, OperandsReadEveryPartOfTheGame) {
  GameSystem->SetVariable(20, 7);
  // Variable 21 holds the id of variable 20, so the indirect kind 2 goes from 21 to 20 and reads
  // 7.
  GameSystem->SetVariable(21, 20);
  GamePartyInfo->GainItem(1, 3);
  GamePartyInfo->Gold = 456;
  GamePartyInfo->SetTimer(0, 12);
  GamePartyInfo->SetTimer(1, 34);
  GamePartyInfo->BattleCount = 4;
  GamePartyInfo->VictoryCount = 5;
  GamePartyInfo->DefeatCount = 6;
  GamePartyInfo->EscapeCount = 7;
  GameSystem->TimesSaved = 3;
  TKivgPlayerItem& hero = GameHeroes->Get(1);
  // Equips the weapon without taking it from the bag: the held count stays 3 while the equipped
  // count becomes 1.
  hero.SetEquipmentRaw(esWeapon, 1);
  hero.Exp = 120;
  hero.Hp = 9;
  hero.Sp = 2;
  world_.World.Party().Facing = drLeft;
  TKivgMonster enemies;
  // The enemy has id 1, but operand kind 8 counts from 0, so {8, 0, 0} reads this one.
  TKivgMonsterItem& enemy = *enemies.FindOrAdd(1);
  enemy.Hp = 33;
  enemy.Sp = 44;

  struct TCase {
    int32_t Kind, P5, P6, Expected;
  };
  // Built after the setup above, so the hero's attack and other derived values already include the
  // weapon. Rows such as {7, 10, 0, 0} and {9, 5, 5, 0} pin that a selector with no source gives
  // 0.
  const TCase cases[] = {
      {0, -12, 0, -12},
      {1, 20, 0, 7},
      {2, 21, 0, 7},
      {4, 1, 0, 3},
      {4, 1, 1, 1},  // the equipped one
      {4, 1, 2, 0},
      {5, 1, 0, hero.GetLevel()},
      {5, 1, 1, 120},
      {5, 1, 2, 9},
      {5, 1, 3, 2},
      {5, 1, 4, hero.GetMaxHp()},
      {5, 1, 5, hero.GetMaxSp()},
      {5, 1, 6, hero.GetAttack()},
      {5, 1, 7, hero.GetDefence()},
      {5, 1, 8, hero.GetSpirit()},
      {5, 1, 9, hero.GetAgility()},
      {5, 1, 10, 1},
      {5, 1, 11, 0},
      {5, 1, 15, 0},
      {6, 10001, 0, 1},
      {6, 10001, 1, 5},
      {6, 10001, 2, 5},
      {6, 10001, 3, 4},
      {6, 10001, 4, world_.World.Party().ScreenX()},
      {6, 10001, 5, world_.World.Party().ScreenY()},
      {6, 10001, 6, 0},
      {7, 0, 0, 456},
      {7, 1, 0, 12},
      {7, 2, 0, 1},
      {7, 3, 0, 3},
      {7, 4, 0, 4},
      {7, 5, 0, 5},
      {7, 6, 0, 6},
      {7, 7, 0, 7},
      {7, 8, 0, TonalisGetMidiTick()},
      {7, 9, 0, 34},
      {7, 10, 0, 0},
      {8, 0, 0, 33},
      {8, 0, 1, 44},
      {8, 0, 8, 0},
      {8, 1, 0, 0},  // no second enemy
      {9, 5, 5, 0},
  };
  for (const TCase& c : cases) {
    // No row expects -1, so a command that wrote nothing cannot pass for one that read 0.
    GameSystem->SetVariable(1, -1);
    SetFromOperand(c.Kind, c.P5, c.P6);
    EXPECT_EQ(Var(1), c.Expected) << "kind " << c.Kind << " p5 " << c.P5 << " p6 " << c.P6;
  }
}

TEST_F(ValueCommands, FacingReadsAsAKeypadDigit) {
  // Indexed by facing: up, right, down and left, then the diagonals clockwise from upper right.
  // Facing 8 lies past the last direction and reads as 0.
  const int32_t digits[] = {8, 6, 2, 4, 9, 3, 1, 7, 0};
  for (int32_t facing = 0; facing <= 8; ++facing) {
    world_.World.Party().Facing = static_cast<uint8_t>(facing);
    SetFromOperand(6, 10001, 3);
    EXPECT_EQ(Var(1), digits[facing]) << facing;
  }
}

TEST_F(ValueCommands, ArithmeticIsWideClampedAndSafeFromZero) {
  struct TCase {
    int32_t Start, Operation, Operand, Expected;
  };
  // Operations 0 to 5 are set, add, subtract, multiply, divide and remainder. 5000000 * 5000000 is
  // 25 * 10^12, so the result needs more than 32 bits before it is clamped to 9999999; INT32_MIN /
  // -1 overflows 32 bits in the same way. Division truncates toward zero: -7 / 2 is -3 with
  // remainder -1.
  const TCase cases[] = {
      {7, 4, 0, 7},  // divide by 0 divides by 1
      {7, 5, 0, 0},
      {9999999, 1, 1, 9999999},
      {-9999999, 2, 1, -9999999},
      {5000000, 3, 5000000, 9999999},
      {-5000000, 3, 5000000, -9999999},
      {-7, 4, 2, -3},
      {-7, 5, 2, -1},
      {7, 5, -2, 1},
      {INT32_MIN, 4, -1, 9999999},  // from a damaged save
      {3, 0, 12, 12},
      {3, 6, 12, 3},  // no such operation
  };
  for (const TCase& c : cases) {
    GameSystem->SetVariable(5, c.Start);
    Run(TScript().Variable(5, c.Operation, c.Operand));
    EXPECT_EQ(Var(5), c.Expected) << c.Start << " op " << c.Operation << " " << c.Operand;
  }
}

TEST_F(ValueCommands, RandomOperandDrawsAnewForEachTargetInEitherOrder) {
  TScriptedRandom draws({0, 7, 3});
  // Targets 1 to 3 get a random value between 10 and 3, given high end first. The span is 10 - 3 +
  // 1 = 8, and draws 0, 7 and 3 are added to the low end: 3, 10 and 6.
  Line(gamekit::cmVariables, {1, 1, 3, 0, 3, 10, 3});
  EXPECT_EQ(Var(1), 3);
  EXPECT_EQ(Var(2), 10);
  EXPECT_EQ(Var(3), 6);
  EXPECT_EQ(draws.Ranges(), (std::deque<int32_t>{8, 8, 8}));

  // The widest span saturates instead of overflowing.
  draws.Push(5);
  // The full span has 2^32 values, so the range asked for is cut to INT32_MAX. The draw gives
  // INT32_MIN + 5, which is then clamped to -9999999.
  Line(gamekit::cmVariables, {0, 4, 0, 0, 3, INT32_MIN, INT32_MAX});
  EXPECT_EQ(draws.Ranges().back(), INT32_MAX);
  EXPECT_EQ(Var(4), -9999999);
}

TEST_F(ValueCommands, SwitchTargetsAndRangesThenPagesReselected) {
  Line(gamekit::cmSwitches, {0, 3, 0, 0});
  EXPECT_EQ(GameSystem->GetSwitch(3), 1);
  Line(gamekit::cmSwitches, {0, 3, 0, 2});
  EXPECT_EQ(GameSystem->GetSwitch(3), 0);
  // Target mode 2 takes the switch id from a variable: variable 9 holds 4, so switch 4 is turned
  // on.
  GameSystem->SetVariable(9, 4);
  Line(gamekit::cmSwitches, {2, 9, 0, 0});
  EXPECT_EQ(GameSystem->GetSwitch(4), 1);
  Line(gamekit::cmSwitches, {0, 4, 0, 3});  // no such operation
  EXPECT_EQ(GameSystem->GetSwitch(4), 1);

  // 5 to 3 changes nothing, yet the pages follow the switch set behind their back.
  GameSystem->SetSwitch(1, 1);
  // Setting the switch directly does not reselect pages. Without this check, page 2 after the
  // command would prove nothing.
  EXPECT_NE(WatcherPage(), 2);
  Line(gamekit::cmSwitches, {1, 5, 3, 0});
  EXPECT_EQ(GameSystem->GetSwitch(5), 0);
  EXPECT_EQ(WatcherPage(), 2);

  // A range of 2^31 ids stops at the last id there is.
  Line(gamekit::cmSwitches, {1, INT32_MIN, INT32_MAX, 0});
  EXPECT_EQ(GameSystem->SwitchCount, kMaxSwitchId);
  EXPECT_EQ(GameSystem->GetSwitch(1), 1);
  EXPECT_EQ(GameSystem->GetSwitch(kMaxSwitchId), 1);
  // Adds 2 to variables from 1 up. The last one starts at 0, so a value of 2 shows that it was
  // reached, and reached once.
  Line(gamekit::cmVariables, {1, 1, INT32_MAX, 1, 0, 2, 0});
  EXPECT_EQ(Var(kMaxVariableId), 2);
  EXPECT_EQ(GameSystem->VariableCount, kMaxVariableId);
}

TEST_F(ValueCommands, TimersSetStartAndStop) {
  GameSystem->SetVariable(2, 10);
  Line(gamekit::cmTimer, {0, 1, 2});
  // The frame count is seconds * 60 + 59: 10 * 60 + 59 = 659. With no timer operand in the line,
  // the first timer is meant.
  EXPECT_EQ(GamePartyInfo->Timer1Frames, 659);
  Line(gamekit::cmTimer, {0, 2, 50});  // no such source: nothing set
  EXPECT_EQ(GamePartyInfo->Timer1Frames, 659);
  Line(gamekit::cmTimer, {0, 0, 6000, 0, 0, 1});
  // 6000 seconds is cut to 5999, that is 99:59, and 5999 * 60 + 59 = 359999.
  EXPECT_EQ(GamePartyInfo->Timer2Frames, 359999);
  // The last operand picks the timer; 7 reaches the second timer just as 1 does. Zero seconds
  // still leaves 59 frames.
  Line(gamekit::cmTimer, {0, 0, 0, 0, 0, 7});
  EXPECT_EQ(GamePartyInfo->Timer2Frames, 59);

  // The fourth and fifth operands are the visible and in-battle flags, here 1 and 0.
  Line(gamekit::cmTimer, {1, 0, 0, 1, 0, 1});
  EXPECT_EQ(GamePartyInfo->Timer2Running, 1);
  EXPECT_EQ(GamePartyInfo->Timer2Visible, 1);
  EXPECT_EQ(GamePartyInfo->Timer2InBattle, 0);
  EXPECT_EQ(GamePartyInfo->Timer1Running, 0);
  Line(gamekit::cmTimer, {2, 0, 0, 0, 0, 1});
  EXPECT_EQ(GamePartyInfo->Timer2Running, 0);
  // Stopping keeps the remaining frames.
  EXPECT_EQ(GamePartyInfo->Timer2Frames, 59);
}

TEST_F(ValueCommands, GoldAndItemsByModeOnlyItemsReselectPages) {
  GameSystem->SetVariable(3, 70);
  Line(gamekit::cmGold, {0, 1, 3});
  EXPECT_EQ(GamePartyInfo->Gold, 70);
  Line(gamekit::cmGold, {0, 2, 3});  // no such mode: amount 0
  EXPECT_EQ(GamePartyInfo->Gold, 70);
  // Taking 100 from 70 stops at 0 instead of going negative.
  Line(gamekit::cmGold, {1, 0, 100});
  EXPECT_EQ(GamePartyInfo->Gold, 0);
  // Set directly, so the event's page is stale while the gold commands run; the item command below
  // is what refreshes it.
  GameSystem->SetSwitch(1, 1);
  Run(TScript().Gold(999999).Gold(5));
  EXPECT_EQ(GamePartyInfo->Gold, 999999);
  EXPECT_NE(WatcherPage(), 2);  // gold is no page condition

  GameSystem->SetVariable(4, 2);
  Line(gamekit::cmItems, {0, 1, 4, 1, 3});  // item in v4, count in v3
  EXPECT_EQ(GamePartyInfo->ItemCount(2), 70);
  EXPECT_EQ(WatcherPage(), 2);
  Run(TScript().Item(2, 50));
  // 70 + 50 is capped at 99.
  EXPECT_EQ(GamePartyInfo->ItemCount(2), 99);
  Run(TScript().Item(2, -100));
  // Taking more than is held removes the item's entry altogether, so no kind with a count of 0
  // remains.
  EXPECT_EQ(GamePartyInfo->ItemKindCount, 0);
}

TEST_F(ValueCommands, PartyMembersJoinOnlyWhenTheyCan) {
  Run(TScript().JoinParty(2).JoinParty(3).JoinParty(2).JoinParty(4).JoinParty(5));
  EXPECT_EQ(Members(), (std::vector<int32_t>{1, 2, 3, 4}));  // no duplicate, no fifth
  // Frees a place, so the joins below are refused because of the hero they name and not because
  // the party is full.
  Line(gamekit::cmPartyMember, {1, 0, 3});
  GameSystem->SetVariable(6, 0);
  Line(gamekit::cmPartyMember, {0, 1, 6});   // hero 0
  Line(gamekit::cmPartyMember, {0, 0, 99});  // no such hero
  Line(gamekit::cmPartyMember, {0, 2, 5});   // no such mode: hero 0
  EXPECT_EQ(Members(), (std::vector<int32_t>{1, 2, 4}));
  // Five joins and four single lines make nine: the check runs even when a command changes nobody.
  // The status window is left alone outside battle.
  EXPECT_EQ(scenes_.GameOverChecks, 9);
  EXPECT_EQ(scenes_.StatusReopens, 0);
}

TEST_F(ValueCommands, RemovingTheLeaderGivesThePartyTheNextGraphicAndEmptiesTheRoster) {
  Run(TScript().JoinParty(2));
  Line(gamekit::cmPartyMember, {1, 0, 1});
  // Hero 2 now leads, and its sheet index equals its id.
  EXPECT_EQ(world_.World.Party().SpriteIndex, 2);

  GameSystem->SetSwitch(1, 1);
  scenes_.GameOverChecks = 0;
  Line(gamekit::cmPartyMember, {1, 0, 2});
  EXPECT_TRUE(Members().empty());
  EXPECT_EQ(WatcherPage(), 2);
  // The field's check runs; with nobody left it ends no game.
  EXPECT_EQ(scenes_.GameOverChecks, 1);
  EXPECT_EQ(GameSystem->SceneCode, scnField);
}

TEST_F(ValueCommands, InBattleTheReadyQueueFollowsTheParty) {
  Run(TScript().JoinParty(2).JoinParty(3).JoinParty(4));
  // Set after the joins, so they count as field commands and reopen no status window.
  GameSystem->SceneCode = scnBattle;
  scenes_.GameOverChecks = 0;
  struct TCase {
    std::array<int32_t, 5> Before;
    int32_t Leaving;
    std::array<int32_t, 5> After;
  };
  // Removing a member drops its index from the queue, lowers the higher ones by one and closes
  // gaps. Hero 3 is at index 2 in the first row: 0 stays, 2 goes to hero 2's successor only by
  // shifting, since the entry 3 becomes 2.
  const TCase cases[] = {
      {{0, 2, 3, -1, -1}, 3, {0, 2, -1, -1, -1}},
      // Entries past the rebuilt ones are emptied, not left naming old indices.
      {{-1, 0, 1, 2, 3}, 1, {0, 1, 2, -1, -1}},
      {{3, -1, 1, -1, -1}, 4, {2, -1, -1, -1, -1}},
  };
  for (const TCase& c : cases) {
    scenes_.Queue = c.Before;
    Line(gamekit::cmPartyMember, {1, 0, c.Leaving});
    EXPECT_EQ(scenes_.Queue, c.After) << "hero " << c.Leaving;
    // The hero rejoins at the end, so the order shifts between rows: it is 1, 2, 4, 3 after the
    // first and 2, 4, 3, 1 after the second. In the third row hero 4 is therefore at index 1, and
    // entry 3 becomes 2.
    Line(gamekit::cmPartyMember, {0, 0, c.Leaving});
  }
  // Three rows with a removal and a join each.
  EXPECT_EQ(scenes_.StatusReopens, 6);

  // A command that changes nothing reopens the window too; a join keeps the queue.
  scenes_.Queue = {2, 0, -1, -1, -1};
  // Hero 1 is already a member and hero 5 is not one, so neither line changes the party.
  Line(gamekit::cmPartyMember, {0, 0, 1});
  Line(gamekit::cmPartyMember, {1, 0, 5});
  EXPECT_EQ(scenes_.Queue, (std::array<int32_t, 5>{2, 0, -1, -1, -1}));
  EXPECT_EQ(scenes_.StatusReopens, 8);
  EXPECT_EQ(scenes_.GameOverChecks, 0);

  // A hero joining in battle is placed with the others.
  Line(gamekit::cmPartyMember, {1, 0, 4});
  TKivgPlayerItem& joining = GameHeroes->Get(4);
  // A marker position that the placement would not produce, so any change shows that the join set
  // both coordinates.
  joining.X = joining.Y = -1000;
  Line(gamekit::cmPartyMember, {0, 0, 4});
  EXPECT_NE(joining.X, -1000);
  EXPECT_NE(joining.Y, -1000);
}

}  // namespace
}  // namespace tessel::test
