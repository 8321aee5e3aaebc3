// The common events at run time: one item per database common event, autostart readiness,
// the parallel script's frame, and the saved items.
#include "state/script/common_event.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "database/common_event.h"
#include "database/database.h"
#include "database/map_unit.h"
#include "database/system.h"
#include "media/graphics/charset_graphic.h"
#include "media/graphics/chipset_graphic.h"
#include "state/map/party.h"
#include "state/script/scripter.h"
#include "state/system.h"
#include "tests/state/record_fixture.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

// Holds the game system, whose switches decide which events may run, and the run-time events under
// test. A test fills DbCommonEvent first and then calls ResetItems, which builds the items from
// it.
class CommonEventTest : public test::MinimalGameTest {
 protected:
  // Database common event `id` with `trigger` and a script of one message.
  TKivCommonEventItem& AddCommon(int32_t id, uint8_t trigger, bool withScript = true) {
    TKivCommonEventItem& event = *DbCommonEvent->FindOrAdd(id);
    event.Trigger = trigger;
    // Without this the event keeps just its end line, which counts as having no script.
    if (withScript) gamekit::TScript().Message("Hi").Into(event);
    return event;
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (const auto& item : events_.Items) ids.push_back(item->Id);
    return ids;
  }

  TKivgSystem system_;
  TKivgCommonEvent events_;
};

TEST_F(CommonEventTest, ItemsFollowTheDatabaseIdsGapsIncluded) {
  // Starts from an empty list, so the ids are exactly those added below.
  DbCommonEvent->Clear();
  AddCommon(1, etParallel);
  AddCommon(2, etParallel);
  AddCommon(5, etParallel);
  events_.ResetItems();
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 5}));
  // GetAt takes a position, not an id: with ids 1, 2 and 5, position 2 is event 5 and position 3
  // is past the end.
  EXPECT_EQ(events_.GetAt(2).Id, 5);
  EXPECT_EQ(GameCommonEvents, &events_);
  try {
    events_.GetAt(3);
    // Reached only if GetAt returned; the try block is used so that the message can be checked as
    // well.
    FAIL() << "no fourth item";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Event script referenced a common event that does not exist.");
  }
}

TEST_F(CommonEventTest, AutostartReadinessNeedsTheTriggerTheSwitchAndAScript) {
  struct TCase {
    uint8_t trigger;
    bool switchCondition;
    bool switchOn;
    bool withScript;
    bool ready;
  };
  // Without a switch condition the state of switch 4 does not matter, as the first row shows. The
  // other rows take away one requirement at a time: the switch, the script, then the trigger.
  const std::vector<TCase> cases = {
      {etAutostart, false, false, true, true}, {etAutostart, true, true, true, true},
      {etAutostart, true, false, true, false}, {etAutostart, false, false, false, false},
      {etParallel, false, false, true, false}, {kCommonEventCallOnly, false, false, true, false},
  };
  for (const TCase& c : cases) {
    DbCommonEvent->Clear();
    TKivCommonEventItem& event = AddCommon(1, c.trigger, c.withScript);
    event.SwitchCondition = c.switchCondition;
    event.SwitchId = 4;
    system_.SetSwitch(4, c.switchOn);
    events_.ResetItems();
    EXPECT_EQ(events_.GetAt(0).IsAutostartReady(), c.ready)
        << "trigger " << int{c.trigger} << ", condition " << c.switchCondition << ", switch "
        << c.switchOn << ", script " << c.withScript;
    // There is one event, so the search finds something exactly when that event is ready.
    EXPECT_EQ(events_.FirstAutostartReady() != nullptr, c.ready);
  }
}

TEST_F(CommonEventTest, FirstReadyAutostartIsTheLowestId) {
  DbCommonEvent->Clear();
  AddCommon(1, etParallel);
  AddCommon(2, etAutostart, false);  // its end line only: never starts
  AddCommon(3, etAutostart);
  AddCommon(4, etAutostart);
  events_.ResetItems();
  ASSERT_NE(events_.FirstAutostartReady(), nullptr);
  // Event 4 is just as ready but has the higher id.
  EXPECT_EQ(events_.FirstAutostartReady()->Id, 3);
}

TEST_F(CommonEventTest, ParallelScriptStartsOnlyWhileItsSwitchIsOnAndKeepsItsPlace) {
  DbCommonEvent->Clear();
  TKivCommonEventItem& parallel = AddCommon(1, etParallel);
  gamekit::TScript().Message("One").Message("Two").Message("Three").Into(parallel);
  parallel.SwitchCondition = 1;
  parallel.SwitchId = 2;
  AddCommon(2, etAutostart);
  events_.ResetItems();
  TKivgCommonEventItem& item = events_.GetAt(0);

  events_.UpdateParallel();
  EXPECT_FALSE(item.Scripter->IsRunning()) << "switch 2 is off";
  EXPECT_FALSE(events_.GetAt(1).Scripter->IsRunning()) << "autostart runs on the main one";

  system_.SetSwitch(2, 1);
  events_.UpdateParallel();
  ASSERT_TRUE(item.Scripter->IsRunning());
  TKivgScriptData& frame = *item.Scripter->Frames.Top();
  // The script belongs to no map event, hence id 0.
  EXPECT_EQ(frame.EventId, 0);
  EXPECT_EQ(frame.Lines.Count(), parallel.Script.Count());

  // Stopped mid-script by its switch, it keeps its place and goes on from there.
  frame.LineIndex = 2;
  system_.SetSwitch(2, 0);
  for (int32_t i = 0; i < 3; ++i) events_.UpdateParallel();
  // The same frame at the same line shows that the updates neither ran the script on nor dropped
  // and restarted it.
  EXPECT_EQ(item.Scripter->Frames.Top(), &frame);
  EXPECT_EQ(frame.LineIndex, 2);
}

TEST_F(CommonEventTest, SavedItemsComeBackOnlyWithTheSameDatabase) {
  DbCommonEvent->Clear();
  AddCommon(1, etParallel);
  AddCommon(2, etParallel);
  // The interpreters themselves come back only on the map file they were saved on.
  TKivMap unit(0, std::make_unique<TKivChipSetGraphic>(), std::make_unique<TKivCharSetGraphic>());
  // The global points at a local object, so it has to be cleared before this test returns.
  MapUnit = &unit;
  TKivgParty party;
  // Both stamps match the current map and database, which lets the first load below restore the
  // interpreters.
  party.MapStamp = unit.SaveCounter;
  party.DatabaseStamp = DbSystem->SaveCount;
  events_.ResetItems();
  events_.GetAt(1).Scripter->Start(0, DbCommonEvent->Get(2).Script);
  // Moves event 2 off its first line, so the saved bytes hold an interpreter in mid-script.
  events_.GetAt(1).Scripter->Frames.Top()->LineIndex = 1;
  const std::vector<uint8_t> bytes = test::SavedBytes(events_);

  // The database has since lost event 1 and gained event 3.
  DbCommonEvent->Clear();
  AddCommon(2, etParallel);
  AddCommon(3, etParallel);
  test::LoadBytes(events_, bytes);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3}));
  // Event 2 was at position 1 when saved and is at 0 now, so its frame was matched by id, not by
  // position.
  EXPECT_EQ(events_.GetAt(0).Scripter->Frames.Count(), 1);
  EXPECT_FALSE(events_.GetAt(1).Scripter->IsRunning()) << "made idle";

  // The bytes stay the same and only the stamp differs. The first load left event 2 running, so
  // this load also has to stop it.
  party.DatabaseStamp = DbSystem->SaveCount + 1;
  test::LoadBytes(events_, bytes);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3}));
  EXPECT_FALSE(events_.GetAt(0).Scripter->IsRunning()) << "another database: idle";
  MapUnit = nullptr;
}

}  // namespace
}  // namespace tessel
