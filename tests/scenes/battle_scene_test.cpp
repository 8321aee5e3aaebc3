/*
 * Exercises the battle scene from set-up through its gauges, escape attempts, frames and events. A
 * hero's gauge grows by a step that depends on its share of the battlers' agility; once full the
 * hero enters ReadyQueue, and choosing an action that needs a turn moves it to ActionQueue and
 * empties the gauge. The gauge tests on BattleGaugeWorld begin in bsGauges with empty gauges and
 * call single steps of that path. Further tests start a battle and run whole frames, with Ends
 * catching the exception that a finished battle raises.
 */
#include "scenes/battle/battle_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/hero.h"
#include "database/monster.h"
#include "database/troop.h"
#include "database/vocabulary.h"
#include "platform/random.h"
#include "scenes/battle/battle_windows.h"
#include "state/battle/hero_battle_view.h"
#include "state/script/battle_scripter.h"
#include "tests/scenes/battle_fixture.h"
#include "tools/gamekit/game_folder.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

using gamekit::battle::TParty;
using test::TBattleWorld;
namespace kb = gamekit::battle;

// Gives hero `id` agility `agility` at every level and the monster `id` agility
// `monsterAgility`.
void SetHeroAgility(int32_t id, int32_t agility) {
  gamekit::SetCurves(DbPlayer->Get(id), {200, 10, 20, 20, 20, agility}, {0, 0, 0, 0, 0, 0});
}

TEST(BattleGauges, AFrameAddsTheGaugeOverTheAgilityShareOfTheSum) {
  // Both divisions drop their remainder: 10000 div 51 is 196 and 300000 div 196 is 1530. The
  // agility counts one higher than it is, so a battler of agility 0 still gets a step. For the
  // last row 100 times the sum passes 32 bits and needs a wider product.
  const struct {
    int32_t sum, agility, step;
  } cases[] = {
      {100, 50, 1530},                     // 300000 div (10000 div 51)
      {100, 10, 330},                      // 300000 div (10000 div 11)
      {100, 40, 1234},                     // 300000 div (10000 div 41)
      {1, 0, 3000},                        // the lone battler of agility 0
      {0, 5, TKivBattleScene::kGaugeMax},  // no share at all: full at once
      // A sum near the 32-bit limit still divides: the step rounds down to 0.
      {std::numeric_limits<int32_t>::max(), 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TKivBattleScene::GaugeStep(c.sum, c.agility), c.step) << c.sum << " " << c.agility;
}

TEST(BattleGauges, GrowingStopsAtTheThirtyTwoBitLimit) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(TKivBattleScene::GrowGauge(1000, 1234), 2234);
  // The plain sum would overflow a signed 32-bit value, which is undefined in C++; the gauge is
  // held at the limit instead.
  EXPECT_EQ(TKivBattleScene::GrowGauge(kMax - 10, 1234), kMax);
  EXPECT_EQ(TKivBattleScene::GrowGauge(kMax, 1), kMax);
}

// Two heroes of agility 50 and 10 against one brute of agility 40.
class BattleGaugeWorld : public ::testing::Test {
 protected:
  BattleGaugeWorld()
      : world_(TParty::Strong, [](gamekit::TGameFolder&) {
          // 50 + 10 + 40 = 100 is the sum that the expected steps 1530, 330 and 1234 come from.
          SetHeroAgility(kb::hrFighter, 50);
          SetHeroAgility(kb::hrMage, 10);
          DbMonster->Get(kb::mnBrute).Agility = 40;
        }) {
    world_.StartBattle(kb::trBrute);
    // StartBattle leaves the scene at the party command, where gauges stand still, so the state is
    // moved on by hand; zeroed gauges make one step readable as the gauge's value.
    for (int32_t slot = 0; slot < 2; ++slot) world_.Member(slot).Gauge = 0;
    world_.Scene().BattleState = bsGauges;
  }
  TBattleWorld world_;
};

TEST_F(BattleGaugeWorld, HeroGaugesGrowByTheirShareAndStopFullInTheReadyQueue) {
  TKivBattleScene& scene = world_.Scene();
  scene.AdvanceHeroGauges();
  EXPECT_EQ(world_.Member(0).Gauge, 1530);
  EXPECT_EQ(world_.Member(1).Gauge, 330);
  EXPECT_EQ(TKivBattleScene::GaugeStep(100, world_.Enemy(0).GetAgility()), 1234);

  // One short of full: the next step of 330 would overshoot and is cut to the maximum. The second
  // advance shows that a full gauge does not queue its hero again.
  world_.Member(1).Gauge = TKivBattleScene::kGaugeMax - 1;
  scene.AdvanceHeroGauges();
  scene.AdvanceHeroGauges();
  EXPECT_EQ(world_.Member(1).Gauge, TKivBattleScene::kGaugeMax);
  EXPECT_EQ(scene.ReadyQueue, (std::array<int32_t, 5>{1, -1, -1, -1, -1}));
}

TEST_F(BattleGaugeWorld, WaitModeHoldsTheGaugesWhileACommandIsChosen) {
  TKivBattleScene& scene = world_.Scene();
  // Wait mode makes a difference while a hero's command is open. At the party command the gauge
  // stands even with wait mode off.
  const struct {
    uint8_t waitMode, state;
    int32_t gauge;
  } cases[] = {
      {0, bsGauges, 1530},   {0, bsHeroCommand, 1530}, {1, bsGauges, 1530},
      {1, bsHeroCommand, 0}, {0, bsPartyCommand, 0},
  };
  for (const auto& c : cases) {
    GameSystem->GaugeWaitMode = c.waitMode;
    scene.BattleState = c.state;
    world_.Member(0).Gauge = 0;
    scene.AdvanceHeroGauges();
    EXPECT_EQ(world_.Member(0).Gauge, c.gauge) << int(c.waitMode) << " " << int(c.state);
  }
}

TEST_F(BattleGaugeWorld, TheReadyQueueTakesEachHeroOnceAndDropsThoseWhoCannotAct) {
  TKivBattleScene& scene = world_.Scene();
  // Heroes queue in the order they enter, and entering again changes nothing: 1 keeps its place in
  // front.
  scene.EnterReadyQueue(1);
  scene.EnterReadyQueue(0);
  scene.EnterReadyQueue(1);
  EXPECT_EQ(scene.ReadyQueue, (std::array<int32_t, 5>{1, 0, -1, -1, -1}));

  // A hole that the interpreter left is passed over, not taken for a hero.
  scene.ReadyQueue = {0, -1, 1, -1, -1};
  scene.DropUnableReady();
  EXPECT_EQ(scene.ReadyQueue, (std::array<int32_t, 5>{0, -1, 1, -1, -1}));
  world_.Member(1).Hp = 0;
  world_.Member(1).AddCondition(1);
  scene.DropUnableReady();
  EXPECT_EQ(scene.ReadyQueue, (std::array<int32_t, 5>{0, -1, -1, -1, -1}));
}

TEST_F(BattleGaugeWorld, AQueuedHeroLeavesTheReadyQueueWhenItsActionNeedsATurn) {
  TKivBattleScene& scene = world_.Scene();
  // Observing takes no turn in the akSkill row: hero 0 stays in the queue with a full gauge. The
  // akDecideLater row does queue although its Basic is baObserve, so Basic alone does not decide.
  const struct {
    uint8_t kind, basic, target;
    bool queued;
  } cases[] = {
      {akBasic, baAttack, atOneEnemy, true}, {akBasic, baDefend, atNone, true},
      {akBasic, baChangeRow, atNone, true},  {akSkill, baNothing, atOneHero, true},
      {akSkill, baObserve, atNone, false},   {akDecideLater, baObserve, atNone, true},
  };
  for (const auto& c : cases) {
    scene.ActionQueue.clear();
    scene.ReadyQueue = {1, 0, -1, -1, -1};
    TKivgPlayerItem& hero = world_.Member(0);
    hero.Gauge = TKivBattleScene::kGaugeMax;
    hero.ActState = 0;
    hero.Action->Kind = c.kind;
    hero.Action->Basic = c.basic;
    hero.Action->Target = c.target;
    const int32_t turns = GamePartyInfo->TurnCount;
    // Marked as done on purpose: the call has to clear the page flag and count a turn, even for a
    // row that queues nothing.
    GameBattleScripter->PageDone[0] = 1;
    scene.QueueHeroAction(0);
    EXPECT_EQ(GamePartyInfo->TurnCount, turns + 1);
    EXPECT_EQ(GameBattleScripter->PageDone[0], 0);
    EXPECT_EQ(scene.ActionQueue.size(), c.queued ? 1u : 0u) << int(c.kind) << int(c.basic);
    const std::array<int32_t, 5> ready =
        c.queued ? std::array<int32_t, 5>{1, -1, -1, -1, -1} : std::array{1, 0, -1, -1, -1};
    EXPECT_EQ(scene.ReadyQueue, ready);
    EXPECT_EQ(hero.Gauge, c.queued ? 0 : TKivBattleScene::kGaugeMax);
    EXPECT_EQ(hero.ActState, c.queued ? 1 : 0);
  }
}

TEST_F(BattleGaugeWorld, ReadyEntriesOutsideTheQueueReadEmptyAndTakeNothing) {
  TKivBattleScene& scene = world_.Scene();
  // Index 4 is the last of five slots. Writes at 5 and -1 are ignored and reads there give -1, the
  // same as an empty slot.
  scene.SetReadyEntry(4, 2);
  scene.SetReadyEntry(5, 3);
  scene.SetReadyEntry(-1, 3);
  EXPECT_EQ(scene.GetReadyEntry(4), 2);
  EXPECT_EQ(scene.GetReadyEntry(5), -1);
  EXPECT_EQ(scene.GetReadyEntry(-1), -1);
}

TEST_F(BattleGaugeWorld, NothingLeavesTheEscapingState) {
  TKivBattleScene& scene = world_.Scene();
  scene.SetState(bsHeroCommand);
  EXPECT_EQ(scene.BattleState, bsHeroCommand);
  // SetState still works before this call. Afterwards it has no effect, so nothing that runs
  // during the escape can bring the commands or gauges back through it.
  scene.BeginEscape();
  EXPECT_EQ(scene.BattleState, bsEscaping);
  scene.SetState(bsGauges);
  EXPECT_EQ(scene.BattleState, bsEscaping);
  EXPECT_EQ(world_.Member(0).Pose, hpRunAway);
  EXPECT_EQ(world_.Sounds().back(), "escape");
}

TEST(BattleStart, EscapeChanceComparesTheAverageAgilities) {
  TBattleWorld world(TParty::Weak);
  // The chance is 150 minus the enemies' average agility in percent of the party's, held within 0
  // and 100. For 40 against 80 that is 150 - 200, so 0. In the 200 against 101 row rounding
  // matters: 51 in place of 50 would give 99.
  const struct {
    int32_t party, enemy, chance;
  } cases[] = {
      {40, 40, 50},     // equal: 150 - 100
      {40, 80, 0},      // twice the party's
      {40, 20, 100},    // half: 150 - 50, held at 100
      {200, 101, 100},  // 50.5 goes to the even 50
      {0, 30, 0},       // a party of agility 0 counts as 1
  };
  for (const auto& c : cases) {
    SetHeroAgility(kb::hrFighter, c.party);
    DbMonster->Get(kb::mnBrute).Agility = c.enemy;
    world.StartBattle(kb::trBrute);
    EXPECT_EQ(world.Scene().EscapeChance, c.chance) << c.party << " " << c.enemy;
  }
}

TEST(BattleStart, AFailedEscapeShowsItsMessageAndRaisesTheChanceByTen) {
  TBattleWorld world(TParty::Weak);
  world.StartBattle(kb::trBrute);
  TKivBattleScene& scene = world.Scene();
  scene.EscapeChance = 95;
  std::vector<std::string> shown;
  // TryEscape runs frames of its own while the message is up, so the text is caught from the frame
  // callback; comparing with the last entry keeps a standing line from being noted twice.
  world.Backend().OnFrame = [&] {
    if (scene.MessageBox->IsCreated() &&
        (shown.empty() || shown.back() != scene.MessageBox->Lines[0]))
      shown.push_back(scene.MessageBox->Lines[0]);
  };
  {
    // A draw of 95 just misses a chance of 95. The raise to 105 is not cut at 100.
    TScriptedRandom draws({95});
    EXPECT_FALSE(scene.TryEscape());
  }
  EXPECT_EQ(shown, std::vector<std::string>{DbVocabulary->EscapeFailedMessage});
  EXPECT_EQ(scene.EscapeChance, 105);
  {
    // Past 100 every roll succeeds.
    TScriptedRandom draws({99});
    EXPECT_TRUE(scene.TryEscape());
  }
  EXPECT_EQ(scene.BattleState, bsEscaping);
  EXPECT_EQ(world.Member(0).Action->Kind, akNone);
}

TEST(BattleStart, AFirstStrikeAlwaysEscapes) {
  TBattleWorld world(TParty::Weak);
  world.StartBattle(kb::trBrute);
  TKivBattleScene& scene = world.Scene();
  // With a chance of 0 and a draw of 99 a roll could not succeed, so the flag alone carries the
  // escape.
  scene.EscapeChance = 0;
  scene.FirstStrike = 1;
  TScriptedRandom draws({99});
  EXPECT_TRUE(scene.TryEscape());
}

TEST(BattleStart, FormationsDecideTheFirstStrikeItsMessageAndThePartyEscape) {
  TBattleWorld world(TParty::Weak);
  TKivBattleScene& scene = world.Scene();
  std::vector<std::string> shown;
  world.Backend().OnFrame = [&] {
    if (scene.MessageBox->IsCreated() &&
        (shown.empty() || shown.back() != scene.MessageBox->Lines[0]))
      shown.push_back(scene.MessageBox->Lines[0]);
  };
  // `firstStrike` goes in and the last three come out. Back attack and pincer cancel a first
  // strike that was given; initiative and surround bring the message and the party's escape
  // without setting the flag.
  const struct {
    int32_t formation;
    bool firstStrike;
    bool kept, message, escape;
  } cases[] = {
      {fmNormal, false, false, false, false},   {fmNormal, true, true, true, true},
      {fmInitiative, false, false, true, true}, {fmBackAttack, true, false, false, false},
      {fmSurround, false, false, true, true},   {fmPincer, true, false, false, false},
  };
  for (const auto& c : cases) {
    shown.clear();
    // Fields are set one by one because StartBattle would reset FirstStrike to 0; a zero
    // BattleStarted makes Update set the battle up again.
    scene.FirstStrike = c.firstStrike;
    scene.TroopId = kb::trSlimes;
    scene.Formation = c.formation;
    scene.BattleStarted = 0;
    scene.Update();
    EXPECT_EQ(scene.FirstStrike != 0, c.kept) << c.formation;
    EXPECT_EQ(shown, c.message ? std::vector<std::string>{DbVocabulary->FirstStrikeMessage}
                               : std::vector<std::string>{})
        << c.formation;
    EXPECT_EQ(scene.CanPartyEscape(), c.escape) << c.formation;
  }
  // Escape needs the battle to allow it and no turn to have passed.
  scene.EscapeEnabled = 0;
  EXPECT_FALSE(scene.CanPartyEscape());
  scene.EscapeEnabled = 1;
  GamePartyInfo->IncTurnCount();
  EXPECT_FALSE(scene.CanPartyEscape());
}

TEST(BattleStart, TheSetUpPlacesBothSidesAndClearsTheTurnCounters) {
  TBattleWorld world(TParty::Strong);
  GamePartyInfo->IncTurnCount();
  world.StartBattle(kb::trSlimes);
  TKivBattleScene& scene = world.Scene();
  EXPECT_TRUE(scene.Started());
  EXPECT_EQ(GameEnemies->Count(), 2);
  EXPECT_EQ(world.Enemy(0).GetName(), "Slime");
  EXPECT_EQ(GamePartyInfo->TurnCount, 0);
  EXPECT_EQ(scene.BackdropSheet.Width(), 320);
  EXPECT_EQ(scene.LastTargetIndex, -1);
  EXPECT_EQ(scene.EnemiesMayAct, 1);
}

TEST(BattleStart, AMissingBackdropLeavesTheBattleOnBlack) {
  TBattleWorld world(TParty::Strong);
  TKivBattleScene& scene = world.Scene();
  scene.BackdropName = "Nowhere";
  scene.LoadBackdrop();
  EXPECT_EQ(scene.BackdropSheet.Width(), 0);
}

TEST(BattleFrames, ATimerRunningInBattleAbortsItWhenItsSecondsRunOut) {
  TBattleWorld world(TParty::Strong);
  world.StartBattle(kb::trSlimes);
  // One second is stored as 119 frames, as the next test reads it, and 0 whole seconds are reached
  // at 59, which takes 60 updates.
  GamePartyInfo->SetTimer(0, 1);
  GamePartyInfo->StartTimer(0, true, true);
  int32_t frames = 0;
  const bool ended = TBattleWorld::Ends([&] {
    for (; frames < 200; ++frames) world.Scene().UpdateFrame();
  });
  EXPECT_TRUE(ended);
  // The update that raises the exception never reaches ++frames, hence the added one.
  EXPECT_EQ(frames + 1, 60);
  EXPECT_EQ(GameSystem->SceneCode, scnField);
  EXPECT_EQ(GamePartyInfo->BattleCount, 1);
  EXPECT_EQ(GamePartyInfo->VictoryCount + GamePartyInfo->EscapeCount + GamePartyInfo->DefeatCount,
            0);
}

TEST(BattleFrames, ATimerOutsideBattleDoesNotEndIt) {
  TBattleWorld world(TParty::Strong);
  world.StartBattle(kb::trSlimes);
  GamePartyInfo->SetTimer(0, 1);
  GamePartyInfo->StartTimer(0, true, false);
  EXPECT_FALSE(TBattleWorld::Ends([&] {
    for (int32_t frame = 0; frame < 100; ++frame) world.Scene().UpdateFrame();
  }));
  EXPECT_EQ(GamePartyInfo->Timer1Frames, 119);
}

TEST(BattleFrames, AHeldCancelKeepsATimedWaitRunningUntilItIsReleased) {
  TBattleWorld world(TParty::Strong);
  world.StartBattle(kb::trSlimes);
  const int32_t start = world.Backend().Frame();
  world.Backend().HoldKeys(start, start + 40, {TKey::Escape});
  std::vector<bool> held;
  world.Backend().OnFrame = [&] { held.push_back(world.Scene().CancelHeld != 0); };
  // The wait alone would be over after 10 frames at the latest; holding cancel stretches it to the
  // release at 40. CancelHeld goes up during the wait and is cleared before the return.
  world.Scene().WaitFrames(5, 10);
  EXPECT_GE(world.Backend().Frame() - start, 40);
  EXPECT_FALSE(held.front());
  EXPECT_TRUE(held.back());
  EXPECT_EQ(world.Scene().CancelHeld, 0);
}

TEST(BattleFrames, AHeldDecisionShortensATimedWaitAfterItsLeastFrames) {
  TBattleWorld world(TParty::Strong);
  world.StartBattle(kb::trSlimes);
  const int32_t start = world.Backend().Frame();
  world.Backend().HoldKeys(start, start + 100, {TKey::Enter});
  // With the key down from the start, the wait of 60 is left as soon as its least of 5 has passed,
  // on the sixth frame.
  world.Scene().WaitFrames(5, 60);
  EXPECT_EQ(world.Backend().Frame() - start, 6);
}

// The slimes' pages: two at turn 0 that turn on a switch each, and one that ends the game
// once switch kGameOverSwitch is on.
constexpr int32_t kFirstSwitch = 4, kSecondSwitch = 5, kGameOverSwitch = 7;
void AddTurnPages(gamekit::TGameFolder&) {
  TKivMonGroupItem& slimes = DbMonGroup->Get(kb::trSlimes);
  slimes.EventPages.ResetCount(3);
  for (int32_t id : {1, 2}) {
    TKivBattleEventPageItem& page = slimes.EventPages.Get(id);
    page.Trigger.Flags = btTurn;
    gamekit::TScript().Switch(id == 1 ? kFirstSwitch : kSecondSwitch, true).Into(page);
  }
  TKivBattleEventPageItem& over = slimes.EventPages.Get(3);
  over.Trigger.Flags = btSwitchA;
  over.Trigger.SwitchA = kGameOverSwitch;
  gamekit::TScript().Add(gamekit::cmGameOver).Into(over);
}

TEST(BattleEvents, TurnStartPagesRunOneAfterAnotherOncePerClearingOfTheirFlags) {
  TBattleWorld world(TParty::Strong, AddTurnPages);
  // The set-up's turn start ran both turn-0 pages.
  world.StartBattle(kb::trSlimes);
  EXPECT_EQ(GameSystem->GetSwitch(kFirstSwitch), 1);
  EXPECT_EQ(GameSystem->GetSwitch(kSecondSwitch), 1);
  TKivBattleScene& scene = world.Scene();
  GameSystem->SetSwitch(kFirstSwitch, 0);
  scene.RunBattleEvents(nullptr, bmTurnStart);
  EXPECT_EQ(GameSystem->GetSwitch(kFirstSwitch), 0);  // done until the flags are cleared
  GameBattleScripter->ClearPageFlags();
  scene.RunBattleEvents(nullptr, bmTurnStart);
  EXPECT_EQ(GameSystem->GetSwitch(kFirstSwitch), 1);

  // After an action the pages wait while a message is up.
  GameBattleScripter->ClearPageFlags();
  GameSystem->SetSwitch(kGameOverSwitch, 1);
  // Page 3 now meets its condition, but an open message box holds it back; closing the box lets
  // the same call end the game.
  scene.MessageBox->OpenLines();
  scene.RunBattleEvents(nullptr, bmAfterAction);
  EXPECT_EQ(GameSystem->SceneCode, scnBattle);
  scene.MessageBox->Close();
  // A page that ends the game unwinds the battle.
  EXPECT_TRUE(TBattleWorld::Ends([&] { scene.RunBattleEvents(nullptr, bmAfterAction); }));
  EXPECT_EQ(GameSystem->SceneCode, scnGameOver);
}

TEST(BattleEvents, ABattleWithNoPartyLeftEndsAsAnEscape) {
  TBattleWorld world(TParty::Strong);
  world.StartBattle(kb::trSlimes);
  while (GamePartyInfo->MemberCount > 0) GamePartyInfo->RemoveMember(GamePartyInfo->MemberIdAt(0));
  // An empty party is neither a defeat nor a victory; it leaves the battle with the exception and
  // counts as an escape.
  EXPECT_TRUE(TBattleWorld::Ends([&] { world.Scene().CheckBattleEnd(); }));
  EXPECT_EQ(GamePartyInfo->EscapeCount, 1);
}

TEST(BattleEvents, TheEndTestMarksADefeatOrAVictoryWithItsCountdown) {
  TBattleWorld world(TParty::Strong);
  world.StartBattle(kb::trSlimes);
  TKivBattleScene& scene = world.Scene();
  scene.CheckBattleEnd();
  EXPECT_FALSE(scene.DefeatPending || scene.VictoryPending);
  for (int32_t i = 0; i < 2; ++i) world.Enemy(i).Hp = 0;
  // CheckBattleEnd only marks the outcome and starts the countdown; no exception comes from it
  // here. The later call shows that a defeat is still marked with a victory already pending.
  scene.CheckBattleEnd();
  EXPECT_TRUE(scene.VictoryPending);
  EXPECT_EQ(scene.EndCountdown, TKivBattleScene::kEndCountdownFrames);
  for (int32_t slot = 0; slot < 2; ++slot) {
    world.Member(slot).Hp = 0;
    world.Member(slot).AddCondition(1);
  }
  scene.CheckBattleEnd();
  EXPECT_TRUE(scene.DefeatPending);
}

TEST(BattleFrames, F9InTestPlayRunsTheDebugSceneUntilItLeavesBackToTheBattle) {
  TBattleWorld world(TParty::Strong, {}, {kWordTestPlay, "HideTitle", "Window"});
  world.StartBattle(kb::trSlimes);
  TKivBattleScene& scene = world.Scene();
  world.Backend().PressKey(TKey::F9);
  // The debug scene's frames: F9 is let go, then cancel leaves it.
  int32_t frames = 0;
  // The debug scene runs its own frames inside the single UpdateFrame below, so the callback is
  // where the test can release F9 and press cancel.
  world.Backend().OnFrame = [&] {
    ++frames;
    if (frames == 3) world.Backend().ReleaseKey(TKey::F9);
    if (frames == 10) world.Backend().TapKey(TKey::Escape);
    if (frames > 200) throw std::runtime_error("the debug scene did not leave");
  };
  scene.UpdateFrame();
  EXPECT_GE(frames, 10);
  EXPECT_EQ(GameSystem->SceneCode, scnBattle);
  EXPECT_TRUE(scene.Started());
  world.Backend().OnFrame = nullptr;
}

TEST(BattleFrames, F9OutsideTestPlayIsNoKeyOfTheBattle) {
  TBattleWorld world(TParty::Strong);
  world.StartBattle(kb::trSlimes);
  world.Backend().PressKey(TKey::F9);
  const int32_t start = world.Backend().Frame();
  world.Scene().UpdateFrame();
  // An unmoved backend frame shows that no nested scene ran, since that would have waited for
  // frames of its own.
  EXPECT_EQ(world.Backend().Frame(), start);
  EXPECT_EQ(GameSystem->SceneCode, scnBattle);
}

}  // namespace
}  // namespace tessel
