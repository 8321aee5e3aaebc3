// Parallel map event pages: the page's script runs in the event's own interpreter each
// frame, and a page change under the script leaves nothing dangling.
#include <gtest/gtest.h>

#include "state/map/map.h"
#include "state/script/command_table.h"
#include "state/script/scripter.h"
#include "state/system.h"
#include "tests/state/map_fixture.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

constexpr int32_t kKeyVariable = 5;
constexpr int32_t kPageSwitch = 3;

// A test command that works as a switch command does: switch p0 off, then the pages selected
// again. It then reads its own frame and line, as a handler may until it returns.
constexpr int32_t kSwitchOffCode = 99130;
void CommandSwitchOff(const TKivgCommand& c) {
  const int32_t lines = c.Frame.Lines.Count();
  GameSystem->SetSwitch(c.Param(0), 0);
  GameMap->Events.RefreshPages();
  EXPECT_EQ(c.Frame.Lines.Count(), lines);
  EXPECT_EQ(c.Line.Code, kSwitchOffCode);
}
void RegisterSwitchOff() {
  static const bool registered = [] {
    TKivgCommandTable::Instance().Register(kSwitchOffCode, CommandSwitchOff);
    return true;
  }();
  (void)registered;
}

class EventParallelTest : public test::MapWorldTest {
 protected:
  EventParallelTest() : map2_(AddMap(2, 10, 10)), event_(game_.AddEvent(map2_, 5, 3, "Busy")) {}

  // A parallel page `id` of the event; `needsKey` makes it hold only while the key
  // variable is not 0.
  TKivEventPageItem& ParallelPage(int32_t id, const gamekit::TScript& script, bool needsKey) {
    TKivEventPageItem& page = *event_.Pages.FindOrAdd(id);
    page.Trigger = etParallel;
    script.Into(page);
    if (needsKey) {
      page.Condition.Flags = ecVariable;
      page.Condition.VariableId = kKeyVariable;
      page.Condition.VariableValue = 0;
      page.Condition.CompareOp = coNotEqual;
    }
    return page;
  }
  // Its interpreter waits for a key into the key variable; no key is pressed, so the next
  // line it tries stores 0 there and selects the pages again.
  static void WaitForKey(TKivgEventItem& e) {
    e.Scripter->WaitingForKeyInput = 1;
    e.Scripter->KeyInputVariable = kKeyVariable;
  }

  TKivgSystem system_;
  TKivMap& map2_;
  TKivEventItem& event_;
};

TEST_F(EventParallelTest, ParallelPageRunsItsScriptInItsOwnInterpreter) {
  ParallelPage(1, gamekit::TScript().Add(gamekit::cmEraseEvent), false);
  Enter(2, 5, 5);
  TKivgEventItem& e = map_.Events.Get(1);
  ASSERT_FALSE(e.Scripter->IsRunning());
  Frame();
  EXPECT_FALSE(e.Active) << "the script erased its event";
  EXPECT_FALSE(e.StartRequested) << "the main interpreter is not asked";
}

TEST_F(EventParallelTest, ScriptLosingItsOwnPageKeepsItsPlaceAndRestartsWithThePage) {
  ParallelPage(1, gamekit::TScript().Comment("a").Comment("b"), true);
  system_.SetVariable(kKeyVariable, 1);
  Enter(2, 5, 5);
  TKivgEventItem& e = map_.Events.Get(1);
  Frame();
  ASSERT_TRUE(e.Scripter->IsRunning());
  WaitForKey(e);
  Frame();
  EXPECT_EQ(e.ActivePage, nullptr);
  EXPECT_TRUE(e.Scripter->IsRunning()) << "a page-less event keeps its script";
  Frame();  // nothing without a page

  system_.SetVariable(kKeyVariable, 1);
  map_.Events.RefreshPages();
  EXPECT_EQ(e.ActivePageId(), 1);
  EXPECT_FALSE(e.Scripter->IsRunning()) << "the page taken again starts afresh";
}

TEST_F(EventParallelTest, ScriptChangingItsOwnPageStopsAndTheNewPageRunsNext) {
  ParallelPage(1, gamekit::TScript().Add(gamekit::cmEraseEvent), false);
  ParallelPage(2, gamekit::TScript().Comment("waits"), true);
  system_.SetVariable(kKeyVariable, 1);
  Enter(2, 5, 5);
  TKivgEventItem& e = map_.Events.Get(1);
  ASSERT_EQ(e.ActivePageId(), 2);
  Frame();
  WaitForKey(e);
  Frame();
  EXPECT_EQ(e.ActivePageId(), 1);
  EXPECT_FALSE(e.Scripter->IsRunning());
  EXPECT_TRUE(e.Active);
  Frame();
  EXPECT_FALSE(e.Active) << "page 1's script ran";
}

TEST_F(EventParallelTest, ScriptSwitchingOffItsOwnPageFinishesItsCommandFirst) {
  RegisterSwitchOff();
  TKivEventPageItem& own = ParallelPage(
      1, gamekit::TScript().Add(kSwitchOffCode, {kPageSwitch}).Comment("after"), false);
  own.Condition.Flags = ecSwitchA;
  own.Condition.SwitchA = kPageSwitch;
  system_.SetSwitch(kPageSwitch, 1);
  Enter(2, 5, 5);
  TKivgEventItem& e = map_.Events.Get(1);
  Frame();
  EXPECT_EQ(e.ActivePage, nullptr);
  EXPECT_TRUE(e.Scripter->IsRunning()) << "without a page the script keeps its place";
  Frame();
  system_.SetSwitch(kPageSwitch, 1);
  map_.Events.RefreshPages();
  EXPECT_FALSE(e.Scripter->IsRunning()) << "the page taken again starts afresh";
}

TEST_F(EventParallelTest, ScriptSwitchingToAnotherPageStopsAfterItsCommand) {
  RegisterSwitchOff();
  ParallelPage(1, gamekit::TScript().Add(gamekit::cmEraseEvent), false);
  TKivEventPageItem& second = ParallelPage(
      2, gamekit::TScript().Add(kSwitchOffCode, {kPageSwitch}).Add(gamekit::cmEraseEvent), false);
  second.Condition.Flags = ecSwitchA;
  second.Condition.SwitchA = kPageSwitch;
  system_.SetSwitch(kPageSwitch, 1);
  Enter(2, 5, 5);
  TKivgEventItem& e = map_.Events.Get(1);
  ASSERT_EQ(e.ActivePageId(), 2);
  Frame();
  EXPECT_EQ(e.ActivePageId(), 1);
  EXPECT_TRUE(e.Active) << "page 2's erase line never ran";
  EXPECT_FALSE(e.Scripter->IsRunning());
  Frame();
  EXPECT_FALSE(e.Active) << "page 1's script ran";
}

// A test command that works as a transfer does: the map is entered again, which rebuilds
// its events, the one running this command among them. The frame and the line stay
// readable until the command returns.
constexpr int32_t kTransferCode = 99131;
void CommandTransfer(const TKivgCommand& c) {
  GameMap->EnterMap(true);
  EXPECT_EQ(c.Line.Code, kTransferCode);
  EXPECT_EQ(c.Frame.EventId, 1);
}

TEST_F(EventParallelTest, EventsRebuiltUnderTheirOwnScriptLeaveNothingDangling) {
  static const bool registered = [] {
    TKivgCommandTable::Instance().Register(kTransferCode, CommandTransfer);
    return true;
  }();
  (void)registered;
  ParallelPage(1, gamekit::TScript().Add(kTransferCode).Comment("after"), false);
  Enter(2, 5, 5);
  // The old event's scripter outlives the rebuild, so the new event's cannot share its
  // address; the events themselves may (the allocator can hand the freed block back).
  const TKivgRegularScripter* before = map_.Events.Get(1).Scripter.get();
  Frame();  // event 1 goes in the middle of its own script's command
  TKivgEventItem& after = map_.Events.Get(1);
  EXPECT_NE(after.Scripter.get(), before) << "event 1 is rebuilt";
  EXPECT_FALSE(after.Scripter->IsRunning()) << "the new event starts on its next frame";
}

}  // namespace
}  // namespace tessel
