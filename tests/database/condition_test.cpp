/*
 * Checks the saved form of condition records and the reset values that depend on the record id. Id
 * 1 is death and has its own defaults, while the other ids tested share one common set. The tests
 * pass records through SavedHex and LoadHex, then look at single fields, because equal bytes alone
 * would not reveal a field that both saving and loading leave out.
 */
#include "database/condition.h"

#include <gtest/gtest.h>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::LoadHex;
using test::SavedHex;

// Chunks 02 and 05 are written even at their reset values, as record 2 shows. Colour and priority
// appear for death because 5 and 100 differ from the common 6 and 50; 64 is hex for 100.
TEST(Condition, ResetRecordsWriteOnlyTheirBlocksAndReloadByteExact) {
  const struct {
    int32_t id;
    const char* saved;
  } cases[] = {
      // Death: persistent, colour 5, priority 100, cannot act.
      {1, "02 01 01 03 01 05 04 01 64 05 01 01 00"},
      {2, "02 01 00 05 01 00 00"},
  };
  for (const auto& c : cases) {
    TKivStatusItem condition(c.id);
    EXPECT_EQ(SavedHex(condition), c.saved) << c.id;
    TKivStatusItem back(c.id);
    LoadHex(back, c.saved);
    EXPECT_EQ(SavedHex(back), c.saved) << c.id;
  }
}

TEST(Condition, DeathAndOtherConditionsResetDifferently) {
  const struct {
    int32_t id;
    uint8_t persistent;
    int32_t color, priority;
    uint8_t restriction;
  } cases[] = {{1, 1, 5, 100, 1}, {2, 0, 6, 50, 0}, {9, 0, 6, 50, 0}};
  // Loading an empty record must pick the defaults by id, so death gets priority 100 and record 9
  // gets 50 from the same single byte.
  for (const auto& c : cases) {
    TKivStatusItem condition(c.id);
    LoadHex(condition, "00");
    EXPECT_EQ(condition.Persistent, c.persistent) << c.id;
    EXPECT_EQ(condition.Color, c.color) << c.id;
    EXPECT_EQ(condition.Priority, c.priority) << c.id;
    EXPECT_EQ(condition.Restriction, c.restriction) << c.id;
    EXPECT_EQ(condition.PoseIndex, 6) << c.id;
    EXPECT_EQ(condition.HitRateLimit, 100) << c.id;
  }
}

TEST(Condition, ChangedRecordRoundTrips) {
  TKivStatusItem condition(3);
  condition.Name = "Poison";
  condition.Persistent = 1;
  condition.Restriction = 3;
  condition.RateC = 0;
  condition.AffectsSpirit = 1;
  condition.SkillLimitSpiritValue = 5;
  condition.Message3 = "again";
  condition.SpPerStep = -2;
  TKivStatusItem back(3);
  LoadHex(back, SavedHex(condition));
  EXPECT_EQ(SavedHex(back), SavedHex(condition));
  EXPECT_EQ(back.Name, "Poison");
  EXPECT_EQ(back.Persistent, 1);
  EXPECT_EQ(back.Restriction, 3);
  EXPECT_EQ(back.RateC, 0);
  EXPECT_EQ(back.AffectsSpirit, 1);
  EXPECT_EQ(back.SkillLimitSpiritValue, 5);
  EXPECT_EQ(back.Message3, "again");
  EXPECT_EQ(back.SpPerStep, -2);
}

TEST(Condition, DeathLoadsWithoutItsThirdAndFourthMessages) {
  // Messages 1 to 5: "a" to "e".
  const std::string messages = "33 01 61 34 01 62 35 01 63 36 01 64 37 01 65 00";
  // The same bytes go into both records, so a difference between them can come from the id alone.
  TKivStatusItem death(1), other(2);
  LoadHex(death, messages);
  LoadHex(other, messages);
  EXPECT_EQ(death.Message2, "b");
  EXPECT_EQ(death.Message3, "");
  EXPECT_EQ(death.Message4, "");
  EXPECT_EQ(death.Message5, "e");
  EXPECT_EQ(other.Message3, "c");
  EXPECT_EQ(other.Message4, "d");
}

TEST(Condition, DamagedChunksAreSkippedByTheirLength) {
  TKivStatusItem condition(1);
  // Persistent and restriction of 2 bytes keep death's reset values; unknown id 99.
  LoadHex(condition, "02 02 00 00 05 02 00 00 63 01 01 04 01 0A 00");
  EXPECT_EQ(condition.Persistent, 1);
  EXPECT_EQ(condition.Restriction, 1);
  // Priority stands last in the bytes, so reading 0A as 10 proves that the reader was still in
  // step after the odd chunks.
  EXPECT_EQ(condition.Priority, 10);
}

TEST(Condition, CatalogGetRaisesTheConditionMessage) {
  TKivStatus conditions;
  try {
    conditions.Get(1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced a condition that does not exist.");
  }
}

}  // namespace
}  // namespace tessel
