// Parallel map event pages: the page's script runs in the event's own interpreter each
// frame, and a page change under the script leaves nothing dangling.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "state/scene_link.h"
#include "state/script/scripter.h"
#include "state/system.h"
#include "tests/state/map_fixture.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

constexpr int32_t kKeyVariable = 5;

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

// A scene link that runs `Transfer` once, the first time the interpreter asks about the
// message window: the way a transfer rebuilds the map's events under a running script.
class TTransferLink : public TKivgSceneLink {
 public:
  bool MessageWindowCreated() const override {
    if (Transfer) std::exchange(Transfer, nullptr)();
    return false;
  }
  mutable std::function<void()> Transfer;
};

TEST_F(EventParallelTest, EventsRebuiltUnderTheirOwnScriptLeaveNothingDangling) {
  ParallelPage(1, gamekit::TScript().Comment("a").Comment("b"), false);
  Enter(2, 5, 5);
  TTransferLink link;
  TKivgSceneLinkGuard guard(link);
  Frame();
  TKivgEventItem* before = &map_.Events.Get(1);
  ASSERT_TRUE(before->Scripter->IsRunning());
  before->Scripter->WaitingForMessage = 1;
  link.Transfer = [this] { map_.EnterMap(true); };
  Frame();  // event 1 goes in the middle of its own script's frame
  EXPECT_FALSE(link.Transfer);
  TKivgEventItem& after = map_.Events.Get(1);
  EXPECT_FALSE(after.Scripter->IsRunning()) << "the new event starts on its next frame";
  Frame();
  EXPECT_TRUE(after.Scripter->IsRunning());
}

}  // namespace
}  // namespace tessel
