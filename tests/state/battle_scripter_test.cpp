/*
 * Runs battle event pages and battle script commands through TKivgBattleScripter and checks what
 * they do to battlers, scene and script flow. TBattleScriptLink plays the scene: it answers from
 * plain fields and records what it is told. A script shows that it ran through CommandMark, which
 * appends a number to the shared list marks; the fixture empties that list around each test. Page
 * tests go through PageTriggered and then Update, while command tests use Run, which pushes a
 * script straight onto Frames.
 */
#include "state/script/battle_scripter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/condition.h"
#include "database/troop.h"
#include "state/script/command_table.h"
#include "tests/state/battle_world.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

using gamekit::TScript;

// A code no family claims: its line records p0.
constexpr int32_t kMarkCode = 99129;
// Global because the command table calls CommandMark with nothing but the command. The order of
// the numbers is the order in which the lines ran.
std::vector<int32_t> marks;

void CommandMark(const TKivgCommand& c) {
  marks.push_back(c.Param(0));
}

// A condition the tests give their own restriction.
constexpr int32_t kCondition = 2;

TScript& Mark(TScript& s, int32_t mark) {
  return s.Add(kMarkCode, {mark});
}

// The battle scene as the battle interpreter sees it: the pool, the one-line box, the
// pending flag and the battle's services, recorded.
class TBattleScriptLink : public test::TBattleLink {
 public:
  bool MessageWindowCreated() const override { return windowOpen; }
  int32_t PoolCount() const override { return static_cast<int32_t>(Pool.size()); }
  // Takes the oldest line, since AddPoolMessage adds at the other end. An empty pool gives an
  // empty string, as front() on an empty vector would be undefined.
  std::string TakePoolLine() override {
    if (Pool.empty()) return {};
    std::string line = Pool.front();
    Pool.erase(Pool.begin());
    return line;
  }
  void BeginBattleMessage() override { lines.clear(); }
  void MessageAddLine(const std::string& line) override {
    lines.push_back(line);
    windowOpen = true;
  }
  int32_t MessageLineCount() const override { return static_cast<int32_t>(lines.size()); }
  // Counts the request and leaves windowOpen as it is. A test that wants a waiting page to go on
  // must set windowOpen to false itself.
  void MessageStartClose() override { ++closes; }
  void SetEventCheckPending() override { pending = true; }
  void ClearEventCheckPending() override { pending = false; }
  // Answers from its own field, not from the inherited BattleFormation that SetFormation writes,
  // so a test has to set formation directly.
  int32_t Formation() const override { return formation; }
  bool EscapeEnabled() const override { return escapeEnabled; }
  void SetEscapeChance(int32_t percent) override { escapeChance = percent; }
  void ClearEnemiesMayAct() override { enemiesStopped = true; }
  void EscapeAction(TKivgUnitItem& battler) override { escaped.push_back(&battler); }
  void ChangeBackdrop(const std::string& name) override { backdrop = name; }
  int32_t LastTargetKind() const override { return targetKind; }
  int32_t LastTargetIndex() const override { return targetIndex; }
  int32_t LastCommandHeroId() const override { return commandHero; }
  void AbortBattle() override { aborted = true; }

  bool windowOpen = false;
  std::vector<std::string> lines;
  int32_t closes = 0;
  bool pending = false;
  int32_t formation = 0;
  bool escapeEnabled = true;
  int32_t escapeChance = 0;
  bool enemiesStopped = false;
  // Borrowed pointers to the battlers of the fixture, compared by identity: the tests check which
  // battler escaped, not one that looks the same.
  std::vector<TKivgUnitItem*> escaped;
  std::string backdrop;
  int32_t targetKind = 0;
  int32_t targetIndex = 0;
  int32_t commandHero = 0;
  bool aborted = false;
};

class BattleScripterTest : public test::BattleWorld {
 protected:
  BattleScripterTest() {
    // The command table is one instance shared by all fixtures, while this constructor runs for
    // each test. The static initializer registers the code only the first time.
    static const bool registered = [] {
      TKivgCommandTable::Instance().Register(kMarkCode, CommandMark);
      return true;
    }();
    (void)registered;
    marks.clear();
    AddMonster(1, 100);
    // SetTroop replaces only the members, so pages already in troop 1 are cleared here; otherwise
    // they could trigger beside those a test adds.
    SetTroop({1, 1}).EventPages.Clear();
    MakeParty(2);
    enemies_.SetupTroop(1);
  }
  ~BattleScripterTest() override { marks.clear(); }

  // Page `id` of troop 1 with trigger `flags` and a script that marks `id`.
  static TKivBattleEventTrigger& AddPage(int32_t id, uint16_t flags) {
    // A second call with the same id reworks the same page. Only Flags is set anew in its trigger,
    // so the caller fills in the values those flags ask for through the returned reference.
    TKivBattleEventPageItem& page = *DbMonGroup->Get(1).EventPages.FindOrAdd(id);
    page.Trigger.Flags = flags;
    TScript script;
    Mark(script, id);
    script.Into(page);
    return page.Trigger;
  }
  // Runs `script` as a page until it ends or waits (at most `frames` frames).
  void Run(const TScript& script, int32_t frames = 1) {
    scripter_.Frames.Push(script.List(), 0, false);
    // With the default of one frame, a script without waits has to finish in a single Update. A
    // script that is held back stays on Frames after the loop.
    for (int32_t i = 0; i < frames && scripter_.IsRunning(); ++i) scripter_.Update();
  }
  // The page that PageTriggered pushes, run to its end: its mark, or 0 for none.
  int32_t Triggered(int32_t mode, TKivgUnitItem* actor = nullptr) {
    marks.clear();
    if (!scripter_.PageTriggered(1, mode, actor)) return 0;
    scripter_.Update();
    // Tells three outcomes apart: 0 when no page was pushed, -1 when one was pushed but left no
    // mark within this single Update, and otherwise the id of the page that ran.
    return marks.empty() ? -1 : marks.back();
  }

  TKivgBattleScripter scripter_;
  TBattleScriptLink scriptLink_;
  // Declared after scriptLink_, so it is destroyed before the link it refers to. The base class
  // has already installed its own link by then, and this one takes over for the test.
  TKivgSceneLinkGuard scriptGuard_{scriptLink_};
};

// The party turn counts before an action and at the start of a turn, but not after an action. Hero
// HP counts after an action and at the start of a turn, in the latter case only when an acting
// battler is passed.
TEST_F(BattleScripterTest, ModesAskForTheirOwnConditions) {
  struct TCase {
    uint16_t Flags;
    int32_t Mode;
    bool Actor;
    bool Runs;
  };
  // Party turn (0, 0) at turn 0; hero 1's HP between 0 and 100 %.
  const TCase cases[] = {
      {btTurn, bmBeforeAction, false, true}, {btTurn, bmAfterAction, false, false},
      {btTurn, bmTurnStart, false, true},    {btHeroHp, bmTurnStart, false, false},
      {btHeroHp, bmAfterAction, true, true}, {btHeroHp, bmBeforeAction, true, false},
      {btHeroHp, bmTurnStart, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.Flags << " mode " << c.Mode);
    TKivBattleEventTrigger& trigger = AddPage(1, c.Flags);
    trigger.HeroIdHp = 1;
    trigger.HeroHpMax = 100;
    // The cases share page 1. Without this, a page that ran in one case would be marked done and
    // could not run in the next.
    scripter_.ClearPageFlags();
    EXPECT_EQ(Triggered(c.Mode, c.Actor ? &Member(0) : nullptr), c.Runs ? 1 : 0);
  }
}

TEST_F(BattleScripterTest, PagesRunInIdOrderOncePerClearing) {
  system_.SetSwitch(3, 1);
  AddPage(1, 0);  // no trigger: never runs
  AddPage(2, btSwitchA).SwitchA = 3;
  AddPage(3, btSwitchA).SwitchA = 3;
  AddPage(101, btSwitchA).SwitchA = 3;  // past the done flags: never runs
  // One call pushes at most one page, the lowest id that holds and is not done, so pages 2 and 3
  // need two calls and the third finds nothing.
  EXPECT_EQ(Triggered(bmTurnStart), 2);
  EXPECT_EQ(Triggered(bmTurnStart), 3);
  EXPECT_EQ(Triggered(bmTurnStart), 0);
  EXPECT_TRUE(scripter_.IsPageDone(2));
  scripter_.ClearPageFlags();
  EXPECT_FALSE(scripter_.IsPageDone(2));
  EXPECT_EQ(Triggered(bmTurnStart), 2);
  // Page 2 has just run again, so the next page would be 3 if Clear did not drop the done flags as
  // well.
  scripter_.Clear();
  EXPECT_EQ(Triggered(bmTurnStart), 2);
}

TEST_F(BattleScripterTest, ConditionsHoldOnlyWithTheirValues) {
  TKivgPlayerItem& hero = Member(0);
  hero.LastCommand = 4;
  Enemy(0).Hp = 30;
  party_.IncTurnCount();
  party_.IncTurnCount();  // turn 2
  system_.SetVariable(5, 7);
  struct TCase {
    const char* Name;
    uint16_t Flags;
    void (*Set)(TKivBattleEventTrigger&);
    bool Holds;
  };
  // A turn condition holds at TurnB plus multiples of TurnA: turn 2 fits 0 + 1 × 2. With TurnA 0
  // only turn TurnB itself fits, so 3 fails. HP limits are percentages and include the upper end,
  // as 30 HP of 100 against a maximum of 30 shows. An enemy index outside the troop makes the
  // condition false and raises nothing.
  const TCase cases[] = {
      {"variable 7 >= 7", btVariable,
       [](TKivBattleEventTrigger& t) { t.VariableId = 5, t.VariableValue = 7; }, true},
      {"variable 7 >= 8", btVariable,
       [](TKivBattleEventTrigger& t) { t.VariableId = 5, t.VariableValue = 8; }, false},
      {"turn 2 of every 2 from 0", btTurn,
       [](TKivBattleEventTrigger& t) { t.TurnA = 2, t.TurnB = 0; }, true},
      {"turn 3 exactly", btTurn, [](TKivBattleEventTrigger& t) { t.TurnA = 0, t.TurnB = 3; },
       false},
      {"enemy 0 at 30 %", btEnemyHp,
       [](TKivBattleEventTrigger& t) { t.EnemyIndex = 0, t.EnemyHpMin = 20, t.EnemyHpMax = 30; },
       true},
      {"enemy 1 at 100 %", btEnemyHp,
       [](TKivBattleEventTrigger& t) { t.EnemyIndex = 1, t.EnemyHpMin = 20, t.EnemyHpMax = 30; },
       false},
      {"enemy 7 missing", btEnemyHp,
       [](TKivBattleEventTrigger& t) { t.EnemyIndex = 7, t.EnemyHpMax = 100; }, false},
      {"hero 1 chose 4", btHeroCommand,
       [](TKivBattleEventTrigger& t) { t.HeroIdCommand = 1, t.CommandId = 4; }, true},
      {"hero 2 chose 4", btHeroCommand,
       [](TKivBattleEventTrigger& t) { t.HeroIdCommand = 2, t.CommandId = 4; }, false},
      {"hero 1's own turn 0", btHeroTurn, [](TKivBattleEventTrigger& t) { t.HeroIdTurn = 1; },
       true},
      {"hero 2's turn, hero 1 acts", btHeroTurn,
       [](TKivBattleEventTrigger& t) { t.HeroIdTurn = 2; }, false},
      {"enemy turn, a hero acts", btEnemyTurn,
       [](TKivBattleEventTrigger& t) { t.EnemyIndexTurn = 0; }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TKivBattleEventTrigger trigger;
    trigger.Flags = c.Flags;
    c.Set(trigger);
    EXPECT_EQ(BattleTriggerHolds(trigger, &hero), c.Holds);
  }
}

TEST_F(BattleScripterTest, APageWaitingOnAMessageStaysPendingAndResumes) {
  AddPage(1, btTurn);
  ASSERT_TRUE(scripter_.PageTriggered(1, bmTurnStart, nullptr));
  EXPECT_TRUE(scriptLink_.pending);
  // The empty line is taken and skipped, and the next one opens the window. That ends the update,
  // so "next" stays in the pool and the page has not run yet.
  scriptLink_.Pool = {"", "Slime appears!", "next"};
  scripter_.Update();
  EXPECT_EQ(scriptLink_.lines, std::vector<std::string>{"Slime appears!"});
  EXPECT_EQ(scriptLink_.Pool, std::vector<std::string>{"next"});
  // With the pool empty, the open window is the only thing left that can hold the page back.
  scriptLink_.Pool.clear();
  scripter_.Update();  // the window is open: the page waits, still pending
  EXPECT_TRUE(scriptLink_.pending);
  EXPECT_TRUE(marks.empty());
  scriptLink_.windowOpen = false;
  scripter_.Update();
  EXPECT_EQ(marks, std::vector<int32_t>{1});
  EXPECT_FALSE(scriptLink_.pending);
  EXPECT_FALSE(scripter_.IsRunning());
}

TEST_F(BattleScripterTest, APageWaitingFramesStaysPending) {
  TScript script;
  Mark(script, 1);
  scripter_.Frames.Push(script.List(), 0, false);
  scripter_.FramesToWait = 2;
  // Set by hand because pushing onto Frames directly bypasses PageTriggered, which sets the flag
  // for a real page. Two updates use up the wait; the third runs the line and clears the flag.
  scriptLink_.pending = true;
  scripter_.Update();
  scripter_.Update();
  EXPECT_TRUE(scriptLink_.pending);
  EXPECT_TRUE(marks.empty());
  scripter_.Update();
  EXPECT_EQ(marks, std::vector<int32_t>{1});
  EXPECT_FALSE(scriptLink_.pending);
}

TEST_F(BattleScripterTest, NoLineRunsOnceEveryEnemyIsGone) {
  Enemy(0).Hp = 0;
  Enemy(1).Hp = 0;
  TScript script;
  Mark(script, 1);
  Run(script);
  EXPECT_TRUE(marks.empty());
  // The script is held, not dropped: its frame stays in place although the line was not executed.
  EXPECT_TRUE(scripter_.IsRunning());
}

TEST_F(BattleScripterTest, EnemyHpRecoversLosesAndKills) {
  struct TCase {
    const char* Name;
    int32_t HpBefore;
    std::vector<int32_t> Params;
    int32_t HpAfter;
    bool Dies;
  };
  system_.SetVariable(4, 25);
  // The parameters are enemy index, way (0 recovers, 1 loses), kind of amount (0 fixed, 1
  // variable, 2 percent), amount, and whether the loss may kill. Percentages count from the
  // current HP: 10 % of 50 takes 5 and leaves 45, not 40 as from the maximum of 100. Half of 1 HP
  // still takes that last point, unless the loss may not kill.
  const TCase cases[] = {
      {"recover 30", 50, {0, 0, 0, 30, 0}, 80, false},
      {"lose variable 4", 50, {0, 1, 1, 4, 0}, 25, false},
      {"lose 50 % of 1 HP kills", 1, {0, 1, 2, 50, 1}, 0, true},
      {"lose 50 % of 1 HP, not lethal", 1, {0, 1, 2, 50, 0}, 1, false},
      {"lose 10 % of 50", 50, {0, 1, 2, 10, 1}, 45, false},
      {"way 2 does nothing", 50, {0, 2, 0, 30, 1}, 50, false},
      {"index 9: nobody", 50, {9, 1, 0, 30, 1}, 50, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TKivgMonsterItem& enemy = Enemy(0);
    enemy.Hp = c.HpBefore;
    enemy.DeathFade = 0;
    TScript script;
    script.Add(gamekit::cmEnemyHp, c.Params);
    Run(script);
    EXPECT_EQ(enemy.Hp, c.HpAfter);
    EXPECT_EQ(enemy.DeathFade, c.Dies ? TKivgMonsterItem::kDeathFadeFrames : 0);
    // All cases use the same enemy, so condition 1, which a killed battler carries, has to go
    // before the next case gives it HP again.
    enemy.RemoveCondition(1);
  }
}

TEST_F(BattleScripterTest, EnemySpConditionAndAppearance) {
  TKivgMonsterItem& enemy = Enemy(1);
  enemy.Sp = 5;
  enemy.Present = 0;
  AddCondition(kCondition, 50);
  TScript script;
  // Enemy 1 is still hidden while this and the next two lines run, so they also show that SP and
  // conditions change on an enemy not present. 5 + 3 - 1 = 7 stays below the maximum of 10, so no
  // limit affects the sum.
  script.Add(gamekit::cmEnemySp, {1, 0, 0, 3});
  script.Add(gamekit::cmEnemySp, {1, 1, 0, 1});
  script.Add(gamekit::cmEnemyCondition, {1, 0, kCondition});
  script.Add(gamekit::cmEnemyAppear, {1});
  Run(script);
  EXPECT_EQ(enemy.Sp, 7);
  EXPECT_TRUE(enemy.HasCondition(kCondition));
  EXPECT_EQ(enemy.Present, 1);
  TScript remove;
  remove.Add(gamekit::cmEnemyCondition, {1, 1, kCondition});
  Run(remove);
  EXPECT_FALSE(enemy.HasCondition(kCondition));
}

TEST_F(BattleScripterTest, ForceEscapeFollowsFormationAndSide) {
  TKivStatusItem& stone = AddCondition(kCondition, 50);
  stone.Restriction = 1;  // cannot act, never recovers
  stone.RecoveryRate = 0;
  Member(1).AddCondition(kCondition);
  struct TCase {
    const char* Name;
    bool Enabled;
    int32_t Formation;
    std::vector<int32_t> Params;
    std::vector<TKivgUnitItem*> Escaped;
  };
  // The parameters are side (0 party, 1 all enemies, 2 one enemy), enemy index, and whether the
  // formation may block the escape. Formation 4 stops the party only with that last flag set,
  // while formation 3 stops a single enemy even with the flag at 0.
  const TCase cases[] = {
      {"party, the stone hero stays", true, 0, {0, 0, 1}, {&Member(0)}},
      {"party in a pincer, blockable", true, 4, {0, 0, 1}, {}},
      {"party in a pincer", true, 4, {0, 0, 0}, {&Member(0)}},
      {"escape not allowed", false, 0, {0, 0, 0}, {}},
      {"all enemies", true, 0, {1, 0, 0}, {&Enemy(0), &Enemy(1)}},
      {"all enemies surrounded, blockable", true, 3, {1, 0, 1}, {}},
      {"enemy 1", true, 0, {2, 1, 0}, {&Enemy(1)}},
      {"enemy 1 surrounded", true, 3, {2, 1, 0}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    scriptLink_.escapeEnabled = c.Enabled;
    scriptLink_.formation = c.Formation;
    scriptLink_.escapeChance = 0;
    scriptLink_.escaped.clear();
    TScript script;
    script.Add(gamekit::cmForceEscape, c.Params);
    Run(script);
    EXPECT_EQ(scriptLink_.escaped, c.Escaped);
    // The chance goes to 100 only when somebody really escapes; a refused escape must leave it
    // untouched.
    EXPECT_EQ(scriptLink_.escapeChance, c.Escaped.empty() ? 0 : 100);
  }
  // The loop does not reset this flag, so the check speaks for the table as a whole and not for
  // its last case.
  EXPECT_TRUE(scriptLink_.enemiesStopped);
}

TEST_F(BattleScripterTest, CommandRepeatNamesAHeroById) {
  TScript script;
  // Ids start at 1, so 0 and -1 name nobody. If 0 were read as a party slot, hero 1 would end up
  // with command 7 and count 3.
  script.Add(gamekit::cmCommandRepeat, {0, 7, 3});
  script.Add(gamekit::cmCommandRepeat, {-1, 7, 3});
  script.Add(gamekit::cmCommandRepeat, {3, 7, 3});  // two heroes only
  script.Add(gamekit::cmCommandRepeat, {2, 5, 4});
  Run(script);
  EXPECT_EQ(Hero(1).RepeatCommand, 0);
  EXPECT_EQ(Hero(1).RepeatCount, 1);
  EXPECT_EQ(Hero(2).RepeatCommand, 5);
  EXPECT_EQ(Hero(2).RepeatCount, 4);
}

TEST_F(BattleScripterTest, AnimationOnAHeroOutsideThePartyShowsNothing) {
  TScript script;
  script.Add(gamekit::cmBattleAnimation, {1, 5, 1, 1, 0});
  Run(script);
  EXPECT_FALSE(heroes_.AnimationRunning);
  // No wait is started either, so the script does not pause for an animation that is not shown.
  EXPECT_EQ(scripter_.FramesToWait, 0);
}

TEST_F(BattleScripterTest, BattleBranchKindsAndElse) {
  system_.SetSwitch(2, 1);
  system_.SetVariable(3, 10);
  Hero(2).LastCommand = 6;
  // Kind 3 with index 1 makes enemy 1 the last target, which the two "targeted" cases below read.
  scriptLink_.targetKind = 3;
  scriptLink_.targetIndex = 1;
  scriptLink_.commandHero = 2;
  TKivStatusItem& sleep = AddCondition(kCondition, 50);
  sleep.Restriction = 1;
  Enemy(1).AddCondition(kCondition);
  struct TCase {
    const char* Name;
    std::vector<int32_t> Condition;
    bool Holds;
  };
  // The first number is the kind of condition. For a variable, the last number is the operator,
  // where 1 is >= and 4 is <. An unknown operator or kind counts as false and leads to the else
  // branch, not to an error.
  const TCase cases[] = {
      {"switch 2 ON", {0, 2, 0}, true},
      {"switch 2 OFF", {0, 2, 1}, false},
      {"variable 3 >= 10", {1, 3, 0, 10, 1}, true},
      {"variable 3 < 10", {1, 3, 0, 10, 4}, false},
      {"variable, operator 9", {1, 3, 0, 10, 9}, false},
      {"hero 1 acts", {2, 1}, true},
      {"hero 9 missing", {2, 9}, false},
      {"enemy 0 acts", {3, 0}, true},
      {"enemy 1 asleep", {3, 1}, false},
      {"enemy 1 targeted", {4, 1}, true},
      {"enemy 0 not targeted", {4, 0}, false},
      {"hero 2 chose 6", {5, 2, 6}, true},
      {"hero 1 did not choose", {5, 1, 6}, false},
      {"kind 6", {6}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    marks.clear();
    TScript script;
    script.BattleIf(
        c.Condition, [](TScript& s) { Mark(s, 1); }, [](TScript& s) { Mark(s, 2); });
    Mark(script, 3);
    Run(script);
    // Exactly one branch must leave its mark, and the 3 shows that the script goes on behind the
    // branch either way.
    EXPECT_EQ(marks, (std::vector<int32_t>{c.Holds ? 1 : 2, 3}));
  }
}

TEST_F(BattleScripterTest, BackdropAndEndBattleGoToTheScene) {
  TScript script;
  script.Add(gamekit::cmBackdrop, {}, "cave");
  script.Add(gamekit::cmEndBattle);
  Run(script);
  EXPECT_EQ(scriptLink_.backdrop, "cave");
  EXPECT_TRUE(scriptLink_.aborted);
}

}  // namespace
}  // namespace tessel
