/*
 * Runs the party over a loaded map one field frame at a time and checks walking, view scrolling,
 * floor damage, event starts, random encounters, the menu request and panning. A test may pass a
 * build function to TPartyWorld, and changes to the game's data belong there, because the game is
 * written and loaded right after it. Enter then places the party, and Walk, Press or Frame move
 * time on. Positions of the view are in steps, 256 to a tile. The looped tests build a new world
 * for each case, so nothing carries over between cases.
 */
#include <gtest/gtest.h>

#include "platform/random.h"
#include "state/battle/hero.h"
#include "state/map/character.h"
#include "tests/state/party_world.h"
#include "tools/gamekit/chip_catalog.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

using namespace gamekit;
using test::TPartyWorld;

// A 40 x 30 grass map (map 1) with a wall tile at (12, 10).
void WideMap(TGameFolder& game) {
  TKivMap& map = game.Map(1);
  map.Width = 40;
  map.Height = 30;
  // The layers have a size of their own, so both must grow before tiles are set up to (39, 29).
  map.LowerLayer.SetSize(40, 30);
  map.UpperLayer.SetSize(40, 30);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      map.LowerLayer.SetTile(x, y, LowerTile(lcGrass));
      map.UpperLayer.SetTile(x, y, kEmptyUpperTile);
    }
  // The wall comes after the fill, which would otherwise cover it with grass.
  map.LowerLayer.SetTile(12, 10, LowerTile(lcHouseWall));
}

TEST(PartyWalk, SpeedFourWalksATileInEightFramesAndTheViewFollows) {
  TPartyWorld world(WideMap);
  world.Enter(1, 15, 15);
  TKivgParty& party = world.Party();
  const int32_t scrollX = world.Map().ScrollX;
  EXPECT_EQ(scrollX, 256 * 15 - TKivgParty::kHomeOffsetX);
  // X changes on the first frame of the step already. StepProgress covers the rest: after 1 + 6
  // frames it is still above 0, and the eighth frame brings it to 0. Letting go of the direction
  // does not stop a step that has begun.
  world.Walk(kDirectionRight, 1);
  EXPECT_EQ(party.X, 16);
  world.Walk(kDirectionNone, 6);
  EXPECT_GT(party.StepProgress, 0);
  world.Frame();
  EXPECT_EQ(party.StepProgress, 0);
  EXPECT_EQ(world.Map().ScrollX, scrollX + 256);
  // While the view follows, the party's distance from the view's left edge stays equal to
  // ScreenOffsetX.
  EXPECT_EQ(256 * party.X - world.Map().ScrollX, party.ScreenOffsetX);
}

TEST(PartyWalk, TheLeadersSheetIsThePartysGraphic) {
  TPartyWorld world;
  world.Enter(1, 10, 7);
  EXPECT_EQ(world.Party().SpriteName, DbPlayer->Get(1).SheetName);
  EXPECT_EQ(world.Party().SpriteIndex, DbPlayer->Get(1).SheetIndex);
  GamePartyInfo->RemoveMember(1);
  world.Party().RefreshGraphic();
  EXPECT_EQ(world.Party().SpriteName, "");
}

TEST(PartyWalk, DamageFloorsHurtNotBelowOneAndSoundOnlyWhenTheyHurtIfAskedTo) {
  // From 3 HP, damage 2 leaves 1, and damage 5 also stops at 1 instead of reaching -2. Damage -4
  // heals to 7 and counts as not hurt, so with the flag set it is silent. Damage 0 sounds only
  // with the flag off.
  struct Case {
    int32_t Damage;
    uint8_t OnlyWhenHurt;
    int32_t HpAfter;  // from 3 of the hero's maximum
    bool Sound;
  } cases[] = {
      {2, 1, 1, true}, {5, 0, 1, true}, {0, 1, 3, false}, {0, 0, 3, true}, {-4, 1, 7, false}};
  for (const Case& c : cases) {
    TPartyWorld world([&](TGameFolder& game) {
      WideMap(game);
      TKivGroundItem& grass = DbGround->Get(dtGrass);
      grass.Damage = c.Damage;
      grass.SoundOnDamageOnly = c.OnlyWhenHurt;
      grass.StepSound.FileName = "Step";
    });
    // TAudioLog only records the path of a sound, so the file needs no playable content.
    world.Folder.Write("Sound/Step.wav", "RIFF");
    world.Enter(1, 15, 15);
    TKivgPlayerItem& hero = *GamePartyInfo->MemberAt(0);
    // Full recovery comes first, then the fixed 3 HP that the table counts from.
    hero.FullRecovery();
    hero.Hp = 3;
    world.Walk(kDirectionRight, 1);
    EXPECT_EQ(hero.Hp, c.HpAfter) << c.Damage << " " << int(c.OnlyWhenHurt);
    EXPECT_EQ(world.Audio.Sounds.size(), c.Sound ? 1u : 0u) << c.Damage;
  }
}

TEST(PartyWalk, AStartRequestOrAForcedRouteHoldsThePartyStill) {
  TPartyWorld world([](TGameFolder& game) {
    WideMap(game);
    TScript().Message("Hi").Into(*game.AddEvent(game.Map(1), 3, 3, "Guide").Pages.ItemAt(0));
  });
  world.Enter(1, 15, 15);
  world.ActivatePages();
  TKivgEventItem& guide = *world.Map().Events.ItemAt(0);
  guide.Start();
  world.Walk(kDirectionRight, 1);
  EXPECT_EQ(world.Party().X, 15);
  // Frames here update characters but run no event script, so the request is cleared by hand to
  // let the party go.
  guide.StartRequested = 0;
  world.Walk(kDirectionRight, 1);
  EXPECT_EQ(world.Party().X, 16);
}

TEST(PartyWalk, StepOntoATouchEventBelowThePartyStartsIt) {
  TPartyWorld world([](TGameFolder& game) {
    WideMap(game);
    TKivEventPageItem& page = *game.AddEvent(game.Map(1), 16, 15, "Trap").Pages.ItemAt(0);
    page.Trigger = etPartyTouch;
    page.Layer = 0;
    TScript().Message("Click").Into(page);
  });
  world.Enter(1, 15, 15);
  world.ActivatePages();
  // ActivatePages sets only the page and Through, so the page's layer has to be given to the
  // running event here.
  world.Map().Events.ItemAt(0)->Layer = 0;
  // The step takes eight frames, and the touch event must wait for its end: seven frames start
  // nothing, the next one does.
  world.Walk(kDirectionRight, 7);
  EXPECT_EQ(world.Map().Events.ItemAt(0)->StartRequested, 0);
  world.Frame();
  EXPECT_EQ(world.Map().Events.ItemAt(0)->StartRequested, 1);
  EXPECT_FALSE(world.Map().Events.ItemAt(0)->StartedByDecisionKey);
}

TEST(PartyWalk, AJumpMovesTheViewByTheTilesJumpedAndLandsItOnATile) {
  TPartyWorld world(WideMap);
  world.Enter(1, 15, 15);
  const int32_t scrollX = world.Map().ScrollX;
  const int32_t scrollY = world.Map().ScrollY;
  // From (15, 15) this is two tiles right and one down, 512 and 256 steps. Neither divides evenly
  // by 11 frames, so the view must still end exactly on the tile.
  world.Party().Jump(17, 16);
  world.Walk(kDirectionNone, 10);
  EXPECT_EQ(world.Party().Jumping, 1);
  world.Frame();  // speed 4 jumps in 11 frames
  EXPECT_EQ(world.Party().Jumping, 0);
  EXPECT_EQ(world.Map().ScrollX, scrollX + 2 * 256);
  EXPECT_EQ(world.Map().ScrollY, scrollY + 256);
}

TEST(PartyWalk, OnALoopingMapTheViewFollowsAcrossTheEdge) {
  TPartyWorld world([](TGameFolder& game) {
    WideMap(game);
    game.Map(1).SetScrollType(stLoopHorizontal);
  });
  world.Enter(1, 0, 15);
  // At x 0 the view's left edge lies before the map, so the position is wrapped by the map's width
  // of 40 tiles. The step left then lowers it by 256 with no jump.
  EXPECT_EQ(world.Map().ScrollX, 256 * 40 - TKivgParty::kHomeOffsetX);
  world.Walk(kDirectionLeft, 8);
  EXPECT_EQ(world.Party().X, 39);
  EXPECT_EQ(world.Map().ScrollX, 256 * 39 - TKivgParty::kHomeOffsetX);
}

TEST(PartyWalk, CtrlWalksThroughWallsOnlyInTestPlay) {
  for (bool testPlay : {false, true}) {
    TPartyWorld world(WideMap);
    world.Scenes.TestPlay = testPlay;
    world.Enter(1, 11, 10);
    world.Input().Press = InputBit(kInputCtrl);
    // The tile at x 12 is the wall. Walk leaves Press alone, so the key is still held during the
    // frame, and Through must not stay set afterwards.
    world.Walk(kDirectionRight, 1);
    EXPECT_EQ(world.Party().X, testPlay ? 12 : 11) << testPlay;
    EXPECT_EQ(world.Party().Through, 0);
  }
}

// Map 1 with encounter steps `rate` and troop 1.
TPartyWorld::TBuild Encounters(int32_t rate) {
  // The rate is captured by value, because the function runs after this call has returned.
  return [rate](TGameFolder& game) {
    WideMap(game);
    TKivMapTreeItem& node = game.Node(1);
    node.EncounterSteps = rate;
    node.Encounters.FindOrAdd(1)->TroopId = 1;
  };
}

TEST(PartyEncounter, ChanceGrowsWithTheStepsAgainstRateTwentyFive) {
  // R 25 on ordinary ground: a step adds 100; the chance is 100 * (m / 25) / 100 and a
  // draw below 65536 times it starts a battle.
  struct Case {
    int32_t TotalBefore;
    int32_t Starts;  // the largest draw that starts one
  } cases[] = {
      {0, 163},       // 100 < 500: m 1/16, 163.84
      {399, 163},     // 499
      {400, 327},     // 500: m 1/8
      {900, 655},     // 1000: m 1/4
      {1400, 1310},   // 1500: m 1/2
      {2400, 5242},   // 2500: m 2
      {3400, 10485},  // 3500: m 4
      {3900, 20971},  // 4000: m 8
      {4400, 41943},  // 4500: m 16
  };
  for (const Case& c : cases) {
    // Each case tries both sides of the limit. With 400 before the step the total is 500, m is 1/8
    // and the limit is 65536 * 0.005 = 327.68, so draw 327 starts a battle and 328 does not.
    for (int32_t draw : {c.Starts, c.Starts + 1}) {
      TPartyWorld world(Encounters(25));
      world.Enter(1, 15, 15);
      world.Party().EncounterTotal = c.TotalBefore;
      TScriptedRandom random({draw});
      // One frame is enough, since the encounter check comes as the step begins.
      world.Walk(kDirectionRight, 1);
      const bool started = draw == c.Starts;
      EXPECT_EQ(world.Party().EncounterPending, started) << c.TotalBefore << " " << draw;
      // A battle that is due empties the total; otherwise the step's 100 stays in it.
      EXPECT_EQ(world.Party().EncounterTotal, started ? 0 : c.TotalBefore + 100);
      EXPECT_EQ(random.Ranges().front(), 65536);
    }
  }
}

TEST(PartyEncounter, NothingCountsAtRateZeroOrWithCtrlInTestPlay) {
  {
    // The block ends this world before the next is built, as both would use the same globals, such
    // as GameMap.
    TPartyWorld world(Encounters(0));
    world.Enter(1, 15, 15);
    world.Walk(kDirectionRight, 8);
    EXPECT_EQ(world.Party().EncounterTotal, 0);
  }
  TPartyWorld world(Encounters(25));
  world.Scenes.TestPlay = true;
  world.Enter(1, 15, 15);
  world.Input().Press = InputBit(kInputCtrl);
  world.Walk(kDirectionRight, 8);
  EXPECT_EQ(world.Party().EncounterTotal, 0);
}

TEST(PartyEncounter, DueBattleStartsOnTheNextFrameWithTheAreasTroopsInsideOnly) {
  // Troop 2 is met in the area (5, 5)-(8, 8) of map 1 only; the map has troop 1.
  auto build = [](TGameFolder& game) {
    Encounters(25)(game);
    // Two records, so that troop 2 exists.
    DbMonGroup->ResetCount(2);
    game.AddArea(2, "Area", 1, TKivAreaRect{5, 5, 8, 8}).Encounters.FindOrAdd(1)->TroopId = 2;
  };
  // The area's right and bottom edges lie outside it: (7, 7) has both entries, while (8, 7) and
  // (7, 8) have only the map's own.
  struct Case {
    int32_t X, Y;
    int32_t Entries;
  } cases[] = {{5, 5, 2}, {7, 7, 2}, {8, 7, 1}, {7, 8, 1}, {4, 5, 1}};
  for (const Case& c : cases) {
    TPartyWorld world(build);
    world.Enter(1, c.X, c.Y);
    world.Party().EncounterPending = 1;
    // The first draw picks the last entry, so the troop id equals the number of entries: draw 1 of
    // 2 gives troop 2, draw 0 of 1 gives troop 1.
    TScriptedRandom random({c.Entries - 1, 5});
    world.Frame();
    ASSERT_EQ(world.Scenes.Battles.size(), 1u);
    const TKivgBattleSetup& setup = world.Scenes.Battles[0];
    EXPECT_EQ(random.Ranges().front(), c.Entries) << c.X << "," << c.Y;
    EXPECT_EQ(setup.TroopId, c.Entries) << c.X << "," << c.Y;
    EXPECT_EQ(setup.TerrainId, dtGrass);
    EXPECT_TRUE(setup.EscapeEnabled);
    EXPECT_FALSE(setup.FirstStrike);  // the second draw, 5 of 32, is not 0
    EXPECT_EQ(world.Party().EncounterPending, 0);
  }
}

// Events in a row to the right of the party at (5, 5): a decision-key event behind
// `counters` counter tiles, and a touch event behind one counter.
TPartyWorld::TBuild CounterRow(int32_t counters, int32_t trigger) {
  return [=](TGameFolder& game) {
    TKivMap& map = game.Map(1);
    // With three counters they stand at x 6, 7 and 8 and the event at x 9.
    for (int32_t i = 0; i < counters; ++i) map.UpperLayer.SetTile(6 + i, 5, UpperTile(ucCounter));
    TKivEventItem& event = game.AddEvent(map, 6 + counters, 5, "Clerk");
    TKivEventPageItem& page = *event.Pages.ItemAt(0);
    page.Trigger = static_cast<uint8_t>(trigger);
    page.Layer = 1;
    TScript().Message("Welcome").Into(page);
  };
}

TEST(PartyTriggers, DecisionReachesAcrossThreeCountersAndTouchOneTile) {
  struct Case {
    int32_t Counters;
    int32_t Trigger;
    bool Starts;
  } cases[] = {{0, etDecisionKey, true},
               {3, etDecisionKey, true},
               {4, etDecisionKey, false},
               {1, etPartyTouch, false},
               {0, etPartyTouch, true}};
  for (const Case& c : cases) {
    TPartyWorld world(CounterRow(c.Counters, c.Trigger));
    world.Enter(1, 5, 5);
    world.ActivatePages();
    // Turned by hand, because a held direction could also move the party off its tile.
    world.Party().Direction = world.Party().Facing = drRight;
    world.Press(kInputDecision);
    const TKivgEventItem& event = *world.Map().Events.ItemAt(0);
    EXPECT_EQ(event.StartRequested, c.Starts) << c.Counters << " " << c.Trigger;
    // A touch event directly ahead that the key starts is marked as started by the key too.
    EXPECT_EQ(event.StartedByDecisionKey, c.Starts);
  }
}

TEST(PartyMenu, CancelAsksForTheMenuUnlessAMessageOrScriptRuns) {
  for (int32_t blocker = 0; blocker < 3; ++blocker) {
    TPartyWorld world;
    world.Enter(1, 10, 7);
    world.Scenes.MessageOpen = blocker == 1;
    // The query is global, so it is taken away again before the next round.
    if (blocker == 2) SetMainScriptRunningQuery([] { return true; });
    world.Press(kInputCancel);
    world.Frame();
    SetMainScriptRunningQuery(nullptr);
    EXPECT_EQ(GameSystem->SceneCode, blocker == 0 ? scnMenu : scnField) << blocker;
    // A refused request must be dropped as well, not kept until the message or script ends.
    EXPECT_EQ(world.Party().MenuRequested, 0);
  }
}

TEST(PartyPan, ThreeTilesRightAtSpeedFourTake24FramesAndStopAtTheEdge) {
  TPartyWorld world(WideMap);
  world.Enter(1, 15, 15);
  TKivgParty& party = world.Party();
  const int32_t scrollX = world.Map().ScrollX;
  // Three tiles are 768 steps, and at 32 steps a frame they take 24 frames.
  party.PanScreen(1, 3, 4);
  EXPECT_EQ(party.PanFramesLeft(), 24);
  world.Walk(kDirectionNone, 23);
  EXPECT_EQ(party.PanFramesLeft(), 1);
  world.Frame();
  EXPECT_EQ(party.PanFramesLeft(), 0);
  EXPECT_EQ(world.Map().ScrollX, scrollX + 3 * 256);
  // The view moves right and the party's offset shrinks by the same amount, as the party stays on
  // its tile.
  EXPECT_EQ(party.ScreenOffsetX, TKivgParty::kHomeOffsetX - 3 * 256);

  // Near the right edge the view cannot move on, so neither does the pan.
  party.ResetPan(6);
  // Forty frames are more than the 24 the pan took, so the view is home again before the transfer.
  world.Walk(kDirectionNone, 40);
  world.Enter(1, 38, 15);
  const int32_t maxScroll = 256 * 40 - kViewWidthSteps;
  EXPECT_EQ(world.Map().ScrollX, maxScroll);
  party.PanScreen(1, 2, 4);
  world.Walk(kDirectionNone, 40);
  EXPECT_EQ(world.Map().ScrollX, maxScroll);
  EXPECT_EQ(party.ScreenOffsetX, TKivgParty::kHomeOffsetX);
  // None of the 512 / 32 = 16 frames is used up, since the offset does not move while the view is
  // stopped.
  EXPECT_EQ(party.PanFramesLeft(), 16);
}

TEST(PartyPan, SavedPanSpeedBelowOneStepsByOne) {
  TPartyWorld world(WideMap);
  world.Enter(1, 15, 15);
  world.Party().TargetOffsetX = TKivgParty::kHomeOffsetX - 3;
  world.Party().PanSpeed = -5;
  EXPECT_EQ(world.Party().PanFramesLeft(), 3);
  // The speed of -5 counts as 1, so a way of 3 steps has 3 frames left and this frame takes one
  // step.
  world.Frame();
  EXPECT_EQ(world.Party().ScreenOffsetX, TKivgParty::kHomeOffsetX - 1);
}

}  // namespace
}  // namespace tessel
