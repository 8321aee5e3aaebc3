#include "database/common_event.h"

#include <gtest/gtest.h>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::Hex;
using test::LoadHex;
using test::SavedHex;

// Trigger 5 (call only), the reset script size 4 and its four bytes: one end line.
constexpr const char* kResetCommonEvent = "0B 01 05 15 01 04 16 04 00 00 00 00 00";

TEST(CommonEvent, ResetRecordWritesTriggerAndEndLineAndReloadsByteExact) {
  TKivCommonEventItem event(1);
  EXPECT_EQ(SavedHex(event), kResetCommonEvent);
  TKivCommonEventItem back(1);
  back.Trigger = 3;
  LoadHex(back, kResetCommonEvent);
  EXPECT_EQ(SavedHex(back), kResetCommonEvent);
}

TEST(CommonEvent, WithoutChunksItIsCalledOnlyAndHasAnEmptyScript) {
  TKivCommonEventItem event(1);
  LoadHex(event, "00");
  EXPECT_EQ(event.Trigger, kCommonEventCallOnly);
  EXPECT_EQ(event.SwitchCondition, 0);
  EXPECT_EQ(event.SwitchId, 1);
  ASSERT_EQ(event.Script.Count(), 1);
  EXPECT_EQ(event.Script.GetLine(0)->Code, 0);
}

TEST(CommonEvent, ChangedRecordRoundTrips) {
  TKivCommonEventItem event(4);
  event.Name = "Clock";
  event.Trigger = 4;
  event.SwitchCondition = 1;
  event.SwitchId = 12;
  event.Script.Clear();
  event.Script.Add({.Code = 10110, .Indent = 0, .Text = "Hi", .Params = {-1}});
  event.Script.Add({});
  TKivCommonEventItem back(4);
  LoadHex(back, SavedHex(event));
  EXPECT_EQ(SavedHex(back), SavedHex(event));
  EXPECT_EQ(back.Name, "Clock");
  EXPECT_EQ(back.Trigger, 4);
  EXPECT_EQ(back.SwitchCondition, 1);
  EXPECT_EQ(back.SwitchId, 12);
  EXPECT_EQ(back.Script.Lines, event.Script.Lines);
  EXPECT_EQ(back.PackedSize, 16);
}

TEST(CommonEvent, DamagedScriptSizesStayInsideTheBytes) {
  TKivCommonEventItem event(1);
  // A size of 1000 over a script of 4 bytes, and a trigger chunk of 2 bytes: the script is
  // what the bytes hold and the trigger keeps its reset value.
  LoadHex(event, "0B 02 03 03 15 02 87 68 16 04 00 00 00 00 00");
  EXPECT_EQ(event.Trigger, kCommonEventCallOnly);
  EXPECT_EQ(event.Script.Count(), 1);
  EXPECT_EQ(SavedHex(event), kResetCommonEvent);
  // An operand count beyond the packed bytes is a read error, not an allocation.
  TKivCommonEventItem bad(1);
  EXPECT_THROW(LoadHex(bad, "15 01 08 16 08 00 00 00 8F FF FF FF 7F 00"), EReadError);
}

TEST(CommonEvent, CatalogGetAndGetAtRaiseTheCommonEventMessage) {
  TKivCommonEvent events;
  events.ResetCount(2);
  EXPECT_EQ(events.GetAt(1).Id, 2);
  for (auto lookup :
       {+[](TKivCommonEvent& e) { e.Get(3); }, +[](TKivCommonEvent& e) { e.GetAt(2); }}) {
    try {
      lookup(events);
      FAIL();
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Event script referenced a common event that does not exist.");
    }
  }
}

}  // namespace
}  // namespace tessel
