/*
 * Checks map events against their database records: which page is active, what is saved, when a
 * start is accepted and how they move unattended, and then how the map scrolls and is entered. The
 * fixture's Event helper makes the first page active, while map_.Events.Get leaves the page as the
 * map chose it, so the choice between the two matters in each test. The script query and
 * GameScreen are shared by the whole program; a test that sets one clears it before it returns.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/random.h"
#include "state/screen.h"
#include "state/script/scripter.h"
#include "tests/state/map_fixture.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

class MapEventTest : public test::MapWorldTest {
 protected:
  // Events 1 (with a script) and 2 (its end line only, its page waiting for switch 1) on a
  // 10 x 10 map, the party at 5, 5.
  MapEventTest() {
    TKivMap& map = AddMap(2, 10, 10);
    TKivEventItem& talker = game_.AddEvent(map, 5, 3, "Talker");
    gamekit::TScript().Message("Hello").Into(*talker.Pages.ItemAt(0));
    TKivEventCondition& muteCondition =
        game_.AddEvent(map, 2, 2, "Mute").Pages.ItemAt(0)->Condition;
    // Event 2 has no active page after Enter. Tests that need one call Event(2), which sets the
    // page without asking this condition.
    muteCondition.Flags = ecSwitchA;
    muteCondition.SwitchA = 1;
    Enter(2, 5, 5);
  }
};

// The query is handed over as a plain function without arguments, so its answer has to live
// outside the tests that change it.
bool g_scriptRunning = false;
bool ScriptRunningForTest() {
  return g_scriptRunning;
}

TEST_F(MapEventTest, EventKnowsItsRecordAndPage) {
  TKivgEventItem& talker = map_.Events.Get(1);
  // Compares pointers: the event refers to the loaded map's own record, not to an equal copy.
  EXPECT_EQ(talker.DatabaseEvent, MapUnit->Events.Find(1));
  EXPECT_EQ(talker.ActivePageId(), 1);
  EXPECT_EQ(talker.GetTrigger(), etDecisionKey);
  TKivgEventItem& mute = map_.Events.Get(2);
  // Page ids count from 1, which leaves 0 for no page.
  EXPECT_EQ(mute.ActivePageId(), 0);
  EXPECT_EQ(mute.GetTrigger(), kNoTrigger);
}

TEST_F(MapEventTest, EventSavesTheCharacterChunksAndItsOwn) {
  TKivgEventItem& talker = map_.Events.Get(1);
  talker.StartRequested = 1;
  talker.RouteStep = 3;
  talker.X = 7;
  const std::vector<uint8_t> bytes = test::SavedBytes(talker);
  // The own chunks, the idle interpreter as chunk 108 last.
  const std::vector<uint8_t> scripter = test::SavedBytes(*talker.Scripter);
  std::vector<uint8_t> own = {101, 1, 1, 102, 1, 3, 108, static_cast<uint8_t>(scripter.size())};
  own.insert(own.end(), scripter.begin(), scripter.end());
  own.push_back(0);
  ASSERT_GT(bytes.size(), own.size());
  // Compares only the tail, since the shared character chunks come first. The assertion before it
  // keeps the start of that range inside bytes.
  EXPECT_TRUE(std::equal(own.begin(), own.end(), bytes.end() - static_cast<ptrdiff_t>(own.size())));

  // Built from the id alone, which has to be enough to find the same database record.
  TKivgEventItem loaded(1);
  test::LoadBytes(loaded, bytes);
  EXPECT_EQ(loaded.X, 7);
  EXPECT_EQ(loaded.RouteStep, 3);
  EXPECT_EQ(loaded.DatabaseEvent, talker.DatabaseEvent);
  EXPECT_EQ(test::SavedBytes(loaded), bytes);
}

TEST_F(MapEventTest, StartRequestTurnsTheSpriteTowardTheParty) {
  TKivgEventItem& talker = Event(1);
  talker.Direction = drLeft;
  talker.Facing = drLeft;
  talker.Start();
  EXPECT_TRUE(talker.StartRequested);
  EXPECT_TRUE(talker.ScriptRunning);
  // The party stands two tiles below, so the sprite turns down, while Direction keeps the event's
  // heading.
  EXPECT_EQ(talker.Facing, drDown);
  EXPECT_EQ(talker.Direction, drLeft);

  TKivgEventItem& mute = Event(2);
  mute.Start();  // its script is the end line alone
  EXPECT_FALSE(mute.StartRequested);
  mute.Active = 0;
  map_.Events.Get(2).Start();
  EXPECT_FALSE(mute.StartRequested);
}

TEST_F(MapEventTest, StartKeepsTheFacingOfFixedAndAutostartEvents) {
  TKivgEventItem& talker = Event(1);
  // Faces away from the party below, so a turn by Start would show.
  talker.Facing = drUp;
  talker.DirectionFixed = 1;
  talker.Start();
  EXPECT_EQ(talker.Facing, drUp);
}

TEST_F(MapEventTest, EventWithoutAPageIsNeitherUpdatedNorDrawn) {
  TKivgEventItem& mute = map_.Events.Get(2);
  mute.ForceMoveRoute(test::Route({drRight}), 8, false, false);
  Frame();
  EXPECT_EQ(mute.X, 2);
  TVellumBoard board;
  board.SetSize(320, 240);
  mute.Draw(board);  // nothing, and no sheet is asked for
  // Called for its effect: once a page is active, the route forced earlier is still pending and
  // runs.
  Event(2);
  Frame();
  EXPECT_EQ(mute.X, 3);
}

TEST_F(MapEventTest, TouchTriggersFindThePartyOnTheTileOrAhead) {
  TKivgEventItem& talker = Event(1);
  // The active page is reached through a pointer to const, so the cast is needed to change its
  // trigger for this test.
  const_cast<TKivEventPageItem*>(talker.ActivePage)->Trigger = etEventTouch;
  talker.Layer = 1;
  talker.Direction = drDown;
  talker.SetPosition(2, 5, 4);
  EXPECT_TRUE(talker.CheckTouchAhead());
  EXPECT_TRUE(talker.StartRequested);

  // Cleared so that the earlier touch cannot pass for a new one.
  talker.StartRequested = 0;
  talker.SetPosition(2, 5, 5);
  EXPECT_FALSE(talker.CheckTouchSameTile()) << "layer 1 touches ahead only";
  talker.Layer = 0;
  SetMainScriptRunningQuery(&ScriptRunningForTest);
  g_scriptRunning = true;
  EXPECT_FALSE(talker.CheckTouchSameTile()) << "not while a script runs";
  g_scriptRunning = false;
  EXPECT_TRUE(talker.CheckTouchSameTile());
  SetMainScriptRunningQuery(nullptr);
}

TEST_F(MapEventTest, WhileAScriptRunsAnIdleCharacterStopsCountingItsWait) {
  TKivgEventItem& mute = Event(2);
  SetMainScriptRunningQuery(&ScriptRunningForTest);
  g_scriptRunning = true;
  for (int32_t i = 0; i < 5; ++i) Frame();
  // The counter stops at 1 while the script runs; the five frames after it then bring it to 1 + 5
  // = 6.
  EXPECT_EQ(mute.WaitCounter, 1);
  g_scriptRunning = false;
  for (int32_t i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(mute.WaitCounter, 6);
  SetMainScriptRunningQuery(nullptr);
}

TEST_F(MapEventTest, RandomWalkerTurnsAndStepsByItsDraws) {
  TKivgEventItem& mute = Event(2);
  auto& page = const_cast<TKivEventPageItem&>(*mute.ActivePage);
  page.MoveType = 1;
  mute.Direction = drUp;
  mute.WaitCounter = 0;
  mute.WaitLimit = 0;
  TScriptedRandom draws({2, 0});  // turn right, then the wait draw
  mute.UpdateMovement();
  EXPECT_EQ(mute.Direction, drRight);
  EXPECT_EQ(mute.X, 3);
  EXPECT_EQ(mute.WaitLimit, 3 * RouteWait(mute.Frequency) / 5);
  // The recorded ranges fix the order of the draws: a choice among 10 for the move, then one among
  // 4 for the wait, where 0 gives three fifths of RouteWait.
  EXPECT_EQ(draws.Ranges(), (std::deque<int32_t>{10, 4}));
}

TEST_F(MapEventTest, UpDownWalkerTurnsAroundWhenBlockedLongEnough) {
  TKivgEventItem& mute = Event(2);
  auto& page = const_cast<TKivEventPageItem&>(*mute.ActivePage);
  page.MoveType = 2;
  mute.SetPosition(2, 2, 0);
  mute.Direction = drUp;  // off the map above
  mute.WaitLimit = 0;
  // Waiting this long is enough to give up on the blocked way; the turn and the step down happen
  // in the same update.
  mute.WaitCounter = RouteWait(mute.Frequency) + 20;
  mute.UpdateMovement();
  EXPECT_EQ(mute.Direction, drDown);
  EXPECT_EQ(mute.Y, 1);
}

TEST_F(MapEventTest, ScrollPassesTheWholeAmountOnAtAClamp) {
  TKivgScreen screen;
  GameScreen = &screen;
  AddMap(3, 25, 15);
  Enter(3, 24, 7);
  // 25 columns less the 20 on screen leave 5 to scroll.
  ASSERT_EQ(map_.ScrollX, 5 * 256);
  map_.ScrollX = 1200;
  const int32_t pan = screen.WeatherPanX;
  // Only 80 units remain up to 1280, yet the weather pans by the full 256. Adding 5120 before the
  // remainder keeps it from going negative: a pan of 0 becomes 4864. At the end of the map the
  // next call returns false and pans nothing.
  EXPECT_TRUE(map_.ScrollRight(256));
  EXPECT_EQ(map_.ScrollX, 1280);
  EXPECT_EQ(screen.WeatherPanX, (pan - 256 + 5120) % 5120);
  EXPECT_FALSE(map_.ScrollRight(256));
  EXPECT_EQ(screen.WeatherPanX, (pan - 256 + 5120) % 5120);
  GameScreen = nullptr;
}

// A party that remembers what entering a map asked of it.
class TOffsetParty : public test::TTestParty {
 public:
  int32_t ViewOffsetX() const override { return offsetX; }
  int32_t ViewOffsetY() const override { return offsetY; }
  void ResetViewOffsets() override { offsetX = kPartyViewOffsetX, offsetY = kPartyViewOffsetY; }
  void RefreshGraphic() override { ++refreshes; }
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t refreshes = 0;
};

TEST_F(MapEventTest, EnteringFromASaveKeepsThePansOffsetsAndTheGraphic) {
  AddMap(3, 40, 30);
  // Map 3 was added after the fixture's Enter, and EnterMap is called directly below, so the game
  // must be written here.
  game_.Write();
  TOffsetParty party;  // takes the party's place while it lives
  party.SetPosition(3, 20, 10);
  party.offsetX = 256 * 3;
  party.offsetY = 256 * 2;
  // The offsets set above survive: 20 - 3 = 17 columns and 10 - 2 = 8 rows. The later call without
  // the second argument resets them and refreshes the graphic.
  map_.EnterMap(true, true);
  EXPECT_EQ(party.refreshes, 0);
  EXPECT_EQ(map_.ScrollX, 256 * 17);
  EXPECT_EQ(map_.ScrollY, 256 * 8);
  map_.EnterMap(true);
  EXPECT_EQ(party.refreshes, 1);
  EXPECT_EQ(map_.ScrollX, 256 * 20 - kPartyViewOffsetX);
  SetMapCharacter(mkParty, &party_);
}

}  // namespace
}  // namespace tessel
