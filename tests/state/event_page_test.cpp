// Map events choosing their page: the page conditions, what taking a page sets, the waits
// of the own movement, the move types, and the saved events.
#include <gtest/gtest.h>

#include <vector>

#include "database/database.h"
#include "platform/random.h"
#include "state/party_info.h"
#include "state/script/scripter.h"
#include "state/system.h"
#include "tests/state/map_fixture.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

// Adds a second map whose events the tests fill in before calling Enter, which sets up the running
// events in map_.Events. A test that changes a page after entering does so on the loaded event,
// through const_cast, and not on the page it built in map2_.
class EventPageTest : public test::MapWorldTest {
 protected:
  EventPageTest() : map2_(AddMap(2, 10, 10)) {
    gamekit::WritePicture(dir_.Folder(), "CharSet", gamekit::art::kVillagers);
  }

  // A page of event `event` (made when missing) with the script "Hello".
  TKivEventPageItem& Page(TKivEventItem& event, int32_t id) {
    // A new event already has page 1, so asking for id 1 returns that page and higher ids are
    // added.
    TKivEventPageItem& page = *event.Pages.FindOrAdd(id);
    // The script must hold more than its end line, or Start would refuse the event.
    gamekit::TScript().Message("Hello").Into(page);
    return page;
  }
  static void NeedSwitch(TKivEventPageItem& page, int32_t id) {
    // The flag is added to those already set, so other conditions of the page stay in force.
    page.Condition.Flags |= ecSwitchA;
    page.Condition.SwitchA = id;
  }
  void Refresh() { map_.Events.RefreshPages(); }

  TKivgSystem system_;
  TKivgPartyInfo info_;
  TKivMap& map2_;
};

// With switch 2 on and switch 1 off, page 2 fails between two pages that hold. Page 3 must still
// win, so a failing page does not end the search, and the highest id decides.
TEST_F(EventPageTest, HighestPageWhoseConditionsHoldIsTaken) {
  TKivEventItem& event = game_.AddEvent(map2_, 5, 3, "Pages");
  Page(event, 1);
  NeedSwitch(Page(event, 2), 1);
  NeedSwitch(Page(event, 3), 2);
  system_.SetSwitch(2, 1);
  Enter(2, 5, 5);
  TKivgEventItem& e = map_.Events.Get(1);
  EXPECT_EQ(e.ActivePageId(), 3) << "pages 1 and 3 hold";
  system_.SetSwitch(1, 1);
  system_.SetSwitch(2, 0);
  Refresh();
  EXPECT_EQ(e.ActivePageId(), 2);
  system_.SetSwitch(1, 0);
  Refresh();
  EXPECT_EQ(e.ActivePageId(), 1);
}

// The event first has a page that blocks and a start request that is pending. Losing the page has
// to undo both, while the sprite stays as it was.
TEST_F(EventPageTest, WithoutAPageTheEventReportsTriggerFiveAndNeverBlocks) {
  TKivEventItem& event = game_.AddEvent(map2_, 5, 3, "Gone");
  TKivEventPageItem& page = Page(event, 1);
  NeedSwitch(page, 1);
  page.Trigger = etAutostart;
  page.Layer = 1;
  page.SheetName = gamekit::art::kVillagers;
  system_.SetSwitch(1, 1);
  Enter(2, 5, 5);
  TKivgEventItem& e = map_.Events.Get(1);
  e.Start();
  ASSERT_TRUE(e.StartRequested);
  EXPECT_FALSE(e.Through);

  system_.SetSwitch(1, 0);
  Refresh();
  EXPECT_EQ(e.ActivePage, nullptr);
  EXPECT_EQ(e.GetTrigger(), kNoTrigger);
  EXPECT_TRUE(e.Through);
  EXPECT_FALSE(e.StartRequested);
  EXPECT_FALSE(e.ScriptRunning);
  EXPECT_EQ(e.SpriteName, page.SheetName) << "nothing else changes";
  // The party stands right below the event, so this step leads onto its tile and would be barred
  // if the event still blocked.
  party_.SetPosition(2, 5, 4);
  EXPECT_TRUE(party_.CanMoveTo(5, 4, 5, 3));
  Frame();
  EXPECT_FALSE(e.StartRequested) << "a page-less event does not autostart";
}

// Some values are derived rather than copied: Translucent 1 becomes Transparency 3, animation type
// 4 fixes the direction, and frequency 5 gives a wait of 16 frames.
TEST_F(EventPageTest, TakingAPageTakesItsLookAndMovement) {
  TKivEventItem& event = game_.AddEvent(map2_, 5, 3, "Look");
  TKivEventPageItem& page = Page(event, 1);
  page.SheetName = gamekit::art::kVillagers;
  page.SheetIndex = 6;
  page.Direction = drLeft;
  page.Pattern = 2;
  page.Translucent = 1;
  page.MoveFrequency = 5;
  page.Layer = 2;
  page.NoOverlap = 1;
  page.AnimationType = 4;
  page.MoveSpeed = 6;
  Enter(2, 5, 5);
  const TKivgEventItem& e = map_.Events.Get(1);
  EXPECT_EQ(e.SpriteName, gamekit::art::kVillagers);
  EXPECT_EQ(e.SpriteIndex, 6);
  EXPECT_EQ(e.Direction, drLeft);
  EXPECT_EQ(e.Facing, drLeft);
  EXPECT_EQ(e.AnimFrame, 2);
  EXPECT_EQ(e.Transparency, 3);
  EXPECT_EQ(e.Frequency, 5);
  EXPECT_EQ(e.Layer, 2);
  EXPECT_EQ(e.NoOverlap, 1);
  EXPECT_EQ(e.AnimationType, 4);
  EXPECT_TRUE(e.DirectionFixed);
  EXPECT_EQ(e.Speed, 6);
  EXPECT_EQ(e.WaitLimit, 16);
  EXPECT_FALSE(e.Through);
}

// The values set by hand differ from what the page would give. Since the same page is found again,
// nothing is taken from it, and even the pending start request survives.
TEST_F(EventPageTest, SelectingTheSamePageAgainChangesNothing) {
  TKivEventItem& event = game_.AddEvent(map2_, 5, 3, "Same");
  TKivEventPageItem& page = Page(event, 1);
  page.MoveType = 6;
  page.MoveRoute.Commands = {{drRight}, {drLeft}};
  Enter(2, 5, 5);
  TKivgEventItem& e = map_.Events.Get(1);
  e.Direction = e.Facing = drUp;
  e.SpriteName = "Other";
  e.RouteStep = 1;
  e.WaitLimit = 99;
  e.Start();
  Refresh();
  EXPECT_EQ(e.Direction, drUp);
  EXPECT_EQ(e.SpriteName, "Other");
  EXPECT_EQ(e.RouteStep, 1);
  EXPECT_EQ(e.WaitLimit, 99);
  EXPECT_TRUE(e.StartRequested);
}

// What counts is whether the old and the new page agree, not what the event is doing. Direction
// and pattern match, so the event keeps facing up; the routes differ in a parameter but not in
// their codes, so the step stays at 1.
TEST_F(EventPageTest, AnotherPageKeepsDirectionAndRouteStepWhereTheyAgree) {
  TKivEventItem& event = game_.AddEvent(map2_, 5, 3, "Agree");
  TKivEventPageItem& first = Page(event, 1);
  TKivEventPageItem& second = Page(event, 2);
  NeedSwitch(second, 1);
  for (TKivEventPageItem* page : {&first, &second}) {
    page->Direction = drRight;
    page->MoveType = 6;
  }
  first.MoveRoute.Commands = {{drRight}, {drLeft}};
  second.MoveRoute.Commands = {{drRight, 5}, {drLeft}};  // same codes
  Enter(2, 5, 5);
  TKivgEventItem& e = map_.Events.Get(1);
  e.Direction = e.Facing = drUp;
  e.RouteStep = 1;
  system_.SetSwitch(1, 1);
  Refresh();
  ASSERT_EQ(e.ActivePageId(), 2);
  EXPECT_EQ(e.Direction, drUp) << "direction and pattern agree";
  EXPECT_EQ(e.RouteStep, 1) << "same route codes";

  auto& loadedSecond = const_cast<TKivEventPageItem&>(*e.ActivePage);
  loadedSecond.Pattern = 2;
  loadedSecond.MoveRoute.Commands = {{drDown}};
  // Page 2 is already active and would not be taken again, so the switch goes off and on to pass
  // through page 1. Pattern and route now differ between the pages, which resets direction and
  // step.
  system_.SetSwitch(1, 0);
  Refresh();
  system_.SetSwitch(1, 1);
  Refresh();
  EXPECT_EQ(e.Direction, drRight);
  EXPECT_EQ(e.RouteStep, 0);
}

// An operator outside the known ones counts as holding, whatever the variable is: 9 with -100 and
// -1 with 0 both take the page.
TEST_F(EventPageTest, VariableConditionComparesByItsOperator) {
  struct TCase {
    int32_t op;
    int32_t value;
    bool holds;
  };
  // The page asks for variable 1 against 5.
  const std::vector<TCase> cases = {
      {coEqual, 5, true},
      {coEqual, 4, false},
      {coGreaterOrEqual, 5, true},
      {coGreaterOrEqual, 4, false},
      {coLessOrEqual, 5, true},
      {coLessOrEqual, 6, false},
      {coGreater, 6, true},
      {coGreater, 5, false},
      {coLess, 4, true},
      {coLess, 5, false},
      {coNotEqual, 4, true},
      {coNotEqual, 5, false},
      {9, -100, true},
      {-1, 0, true},
  };
  TKivEventItem& event = game_.AddEvent(map2_, 5, 3, "Counter");
  TKivEventPageItem& page = Page(event, 1);
  page.Condition.Flags = ecVariable;
  page.Condition.VariableId = 1;
  page.Condition.VariableValue = 5;
  Enter(2, 5, 5);
  for (const TCase& c : cases) {
    // The map has been entered already, so the operator is changed on the loaded page, the one
    // Refresh reads.
    const_cast<TKivEventPageItem&>(*map_.Events.Get(1).DatabaseEvent->Pages.ItemAt(0))
        .Condition.CompareOp = c.op;
    system_.SetVariable(1, c.value);
    Refresh();
    EXPECT_EQ(map_.Events.Get(1).ActivePageId() == 1, c.holds)
        << "operator " << c.op << ", value " << c.value;
  }
}

// Each step makes a higher page hold while the lower ones go on holding, so the active id climbs
// from 0 to 2, 3, 4 and 5. Page 1 waits for a switch that stays off, and both timers start at 11,
// one second above their limit of 10.
TEST_F(EventPageTest, ItemHeroAndTimerConditions) {
  DbItem->FindOrAdd(3);
  DbPlayer->FindOrAdd(2);
  TKivEventItem& event = game_.AddEvent(map2_, 5, 3, "Conditions");
  NeedSwitch(Page(event, 1), 1);
  TKivEventPageItem& item = Page(event, 2);
  item.Condition.Flags = ecItem;
  item.Condition.ItemId = 3;
  TKivEventPageItem& hero = Page(event, 3);
  hero.Condition.Flags = ecHero;
  hero.Condition.HeroId = 2;
  TKivEventPageItem& timer1 = Page(event, 4);
  timer1.Condition.Flags = ecTimer1;
  timer1.Condition.Timer1Seconds = 10;
  TKivEventPageItem& timer2 = Page(event, 5);
  timer2.Condition.Flags = ecTimer2;
  timer2.Condition.Timer2Seconds = 10;
  info_.SetTimer(0, 11);
  info_.SetTimer(1, 11);
  Enter(2, 5, 5);
  TKivgEventItem& e = map_.Events.Get(1);
  EXPECT_EQ(e.ActivePageId(), 0);

  info_.GainItem(3, 1);
  Refresh();
  EXPECT_EQ(e.ActivePageId(), 2);
  info_.AddMember(2);
  Refresh();
  EXPECT_EQ(e.ActivePageId(), 3);
  info_.SetTimer(0, 10);
  Refresh();
  EXPECT_EQ(e.ActivePageId(), 4) << "10 seconds hold while the timer shows 10 or less";
  info_.SetTimer(1, 0);
  Refresh();
  EXPECT_EQ(e.ActivePageId(), 5);
}

// Refresh is not called here: UpdateTimers itself must have the pages selected again. From 10 to 8
// seconds takes 2 * 60 = 120 frames, and the limit of 1000 ends the loop if the page is not taken.
TEST_F(EventPageTest, RunningTimerSelectsThePagesAgainEachSecond) {
  TKivEventItem& event = game_.AddEvent(map2_, 5, 3, "Countdown");
  Page(event, 1);
  TKivEventPageItem& late = Page(event, 2);
  late.Condition.Flags = ecTimer1;
  late.Condition.Timer1Seconds = 8;
  info_.SetTimer(0, 10);
  info_.StartTimer(0, true, false);
  Enter(2, 5, 5);
  TKivgEventItem& e = map_.Events.Get(1);
  int32_t frames = 0;
  while (e.ActivePageId() != 2 && frames < 1000) {
    info_.UpdateTimers();
    ++frames;
  }
  EXPECT_EQ(frames, 2 * 60) << "the first frame that shows 8 seconds";
}

// The wait halves with each step of the frequency, from 256 at 1 to 4 at 7, and is 0 at 8; values
// outside 1 to 8 are brought to the nearer end. At frequency 3 the wait is 64, but move type 6
// halves it to 32, and a random walker gets 38 for draw 0 and 76 for draw 3.
TEST_F(EventPageTest, WaitLimitFollowsTheFrequencyAndTheMoveType) {
  struct TCase {
    int32_t frequency;
    uint8_t moveType;
    int32_t draw;  // Random(4) for a random walker
    int32_t waitLimit;
  };
  const std::vector<TCase> cases = {
      {1, 0, 0, 256}, {2, 0, 0, 128},  {3, 0, 0, 64}, {4, 0, 0, 32},
      {5, 0, 0, 16},  {6, 0, 0, 8},    {7, 0, 0, 4},  {8, 0, 0, 0},
      {0, 0, 0, 256}, {-7, 0, 0, 256}, {9, 0, 0, 0},  {1000, 2, 0, 0},
      {3, 1, 0, 38},  {3, 1, 3, 76},   {3, 6, 0, 32}, {8, 1, 3, 0},
  };
  TKivEventItem& event = game_.AddEvent(map2_, 5, 3, "Walker");
  TKivEventPageItem& page = Page(event, 1);
  NeedSwitch(page, 1);
  Enter(2, 5, 5);
  TKivgEventItem& e = map_.Events.Get(1);
  auto& runtimePage = const_cast<TKivEventPageItem&>(*e.DatabaseEvent->Pages.ItemAt(0));
  for (const TCase& c : cases) {
    runtimePage.MoveFrequency = c.frequency;
    runtimePage.MoveType = c.moveType;
    // The page has to be given up and taken again, because the wait is worked out only when a page
    // is taken. The scripted draw is made ready in between, for the second Refresh.
    system_.SetSwitch(1, 0);
    Refresh();
    TScriptedRandom draws({c.draw});
    system_.SetSwitch(1, 1);
    Refresh();
    EXPECT_EQ(e.WaitLimit, c.waitLimit)
        << "frequency " << c.frequency << ", move type " << int{c.moveType};
  }
}

// The page is used as AddEvent made it, with nothing but its end line. Neither a direct start nor
// autostart may accept it, and the event does not turn to the party either.
TEST_F(EventPageTest, PageOfItsEndLineOnlyNeitherStartsNorTurns) {
  TKivEventItem& event = game_.AddEvent(map2_, 5, 3, "Empty");
  TKivEventPageItem& page = *event.Pages.ItemAt(0);
  page.Direction = drLeft;
  Enter(2, 5, 5);
  TKivgEventItem& e = map_.Events.Get(1);
  e.Start();
  EXPECT_FALSE(e.StartRequested);
  EXPECT_EQ(e.Facing, drLeft);
  const_cast<TKivEventPageItem&>(*e.ActivePage).Trigger = etAutostart;
  Frame();
  EXPECT_FALSE(e.StartRequested);
  EXPECT_FALSE(e.ScriptRunning);
}

// Types 4 and 5 draw first: 5 turns the event toward or away from the party, 1 lets it go on in
// its direction. Type 2 and 3 walkers first turn a direction off their axis onto it.
TEST_F(EventPageTest, OwnMovementTowardAndAwayFromThePartyAndSideways) {
  struct TCase {
    uint8_t moveType;
    uint8_t direction;
    int32_t draw;
    int32_t x, y;
  };
  // The event stands at (5, 3), the party at (5, 5).
  const std::vector<TCase> cases = {
      {3, drUp, 0, 6, 3},    // left and right: up becomes right
      {3, drLeft, 0, 4, 3},  //
      {2, drLeft, 0, 5, 4},  // up and down: left becomes down
      {4, drLeft, 5, 5, 4},  // toward the party
      {5, drLeft, 5, 5, 2},  // away from it
      {4, drLeft, 1, 4, 3},  // draw 1 keeps the direction
  };
  TKivEventItem& event = game_.AddEvent(map2_, 5, 3, "Mover");
  Page(event, 1).MoveType = 3;
  Enter(2, 5, 5);
  TKivgEventItem& e = map_.Events.Get(1);
  auto& page = const_cast<TKivEventPageItem&>(*e.ActivePage);
  for (const TCase& c : cases) {
    page.MoveType = c.moveType;
    e.SetPosition(2, 5, 3);
    e.StepProgress = 0;
    e.Direction = c.direction;
    // A full wait counter makes the next step due at once, and the zero StepProgress means no step
    // is still under way.
    e.WaitCounter = e.WaitLimit;
    TScriptedRandom draws({c.draw, 0});
    e.UpdateMovement();
    EXPECT_EQ(e.X, c.x) << "move type " << int{c.moveType};
    EXPECT_EQ(e.Y, c.y) << "move type " << int{c.moveType};
  }
}

TEST_F(EventPageTest, SavedEventsComeBackOnlyToTheMapFileTheyWereSavedWith) {
  TKivEventItem& event = game_.AddEvent(map2_, 5, 3, "Saved");
  Page(event, 1);
  game_.AddEvent(map2_, 1, 1, "Second");
  Enter(2, 5, 5);
  TKivgEventItem& e = map_.Events.Get(1);
  e.X = 7;
  e.StartRequested = 1;
  e.RouteStep = 4;
  e.StartedByDecisionKey = 1;
  e.Scripter->Start(1, e.ActivePage->Script);
  const std::vector<uint8_t> bytes = test::SavedBytes(map_.Events);

  // Another map file: the events stay as entering set them up.
  party_.MapStamp = MapUnit->SaveCounter + 1;
  // The stamp differs from the map's SaveCounter, so the bytes are ignored and the 7 is the value
  // set by hand above.
  test::LoadBytes(map_.Events, bytes);
  EXPECT_EQ(map_.Events.Get(1).X, 7) << "the catalog kept its items";

  party_.MapStamp = MapUnit->SaveCounter;
  // Entering again sets the events up anew, so the values checked below can come only from the
  // saved bytes.
  Enter(2, 5, 5, false);
  test::LoadBytes(map_.Events, bytes);
  const TKivgEventItem& loaded = map_.Events.Get(1);
  EXPECT_EQ(loaded.X, 7);
  EXPECT_EQ(loaded.StartRequested, 1);
  EXPECT_EQ(loaded.RouteStep, 4);
  EXPECT_EQ(loaded.StartedByDecisionKey, 1);
  EXPECT_TRUE(loaded.Scripter->IsRunning());
  EXPECT_EQ(loaded.ActivePageId(), 1);
}

// The map decides which events exist. Event 1 is erased from the running list and event 7 was
// never on the map, so of the three saved events just number 2 comes back.
TEST_F(EventPageTest, SavedEventTheMapLacksIsDroppedAndAMissingOneKeepsItsSetUp) {
  game_.AddEvent(map2_, 5, 3, "First");
  game_.AddEvent(map2_, 1, 1, "Second");
  Enter(2, 5, 5);
  map_.Events.Get(1).X = 8;
  map_.Events.Get(2).X = 9;
  map_.Events.FindOrAdd(7);  // an event no map has
  std::vector<uint8_t> bytes = test::SavedBytes(map_.Events);
  party_.MapStamp = MapUnit->SaveCounter;

  Enter(2, 5, 5, false);
  map_.Events.Items.erase(map_.Events.Items.begin());  // the map without event 1
  test::LoadBytes(map_.Events, bytes);
  ASSERT_EQ(map_.Events.Count(), 1);
  EXPECT_EQ(map_.Events.ItemAt(0)->Id, 2);
  EXPECT_EQ(map_.Events.ItemAt(0)->X, 9);

  // Now the save holds event 2 alone. Event 1 must keep the X of 5 it got on entering, while event
  // 2 takes the saved 6.
  Enter(2, 5, 5, false);
  TMemoryStream one;
  TTypedCatalog<TKivgEventItem> saved;
  saved.FindOrAdd(2)->X = 6;
  saved.SaveToStream(one);
  test::LoadBytes(map_.Events, one.Bytes());
  EXPECT_EQ(map_.Events.Get(1).X, 5) << "not in the save: as set up";
  EXPECT_EQ(map_.Events.Get(2).X, 6);
  // Get looks up an id and GetAt an index; with two events, index 2 is one past the end.
  EXPECT_THROW(map_.Events.Get(7), Exception);
  EXPECT_THROW(map_.Events.GetAt(2), Exception);
}

}  // namespace
}  // namespace tessel
