/*
 * Checks how an attribute record is saved and reloaded, how its rates are looked up by rank, and
 * what error the catalog raises for an id it does not hold. Records pass through hex text, so the
 * exact bytes are pinned along with the values.
 */
#include "database/attribute.h"

#include <gtest/gtest.h>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::LoadHex;
using test::SavedHex;

TEST(Attribute, ResetRecordWritesOnlyItsTypeAndReloadsByteExact) {
  TKivAttribItem attribute(1);
  EXPECT_EQ(SavedHex(attribute), "02 01 00 00");
  TKivAttribItem back(1);
  // Differs from the reset value, so the 300 below appears only if loading resets the record
  // first.
  back.RateA = 1;
  LoadHex(back, "02 01 00 00");
  EXPECT_EQ(back.RateA, 300);
  EXPECT_EQ(SavedHex(back), "02 01 00 00");
}

TEST(Attribute, ChangedRecordRoundTrips) {
  TKivAttribItem attribute(3);
  attribute.Name = "Fire";
  attribute.AttributeType = 1;
  attribute.RateA = 0;
  attribute.RateE = -100;
  TKivAttribItem back(3);
  LoadHex(back, SavedHex(attribute));
  EXPECT_EQ(SavedHex(back), SavedHex(attribute));
  EXPECT_EQ(back.Name, "Fire");
  EXPECT_EQ(back.AttributeType, 1);
  EXPECT_EQ(back.GetRate(0), 0);
  EXPECT_EQ(back.GetRate(4), -100);
}

TEST(Attribute, RateByRankIsZeroOutsideAToE) {
  TKivAttribItem attribute(1);
  // A type chunk of the wrong length and an unknown id are skipped.
  LoadHex(attribute, "02 02 01 01 10 01 07 00");
  EXPECT_EQ(attribute.AttributeType, 0);
  // Rank 4 reads 0 because that is RateE's reset value, while 5 and -1 read 0 for being out of
  // range.
  const struct {
    int32_t rank, rate;
  } cases[] = {{0, 300}, {1, 200}, {2, 100}, {3, 50}, {4, 0}, {5, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(attribute.GetRate(c.rank), c.rate) << c.rank;
}

TEST(Attribute, CatalogGetRaisesTheAttributeMessage) {
  TKivAttrib attributes;
  try {
    attributes.Get(1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced an attribute that does not exist.");
  }
}

}  // namespace
}  // namespace tessel
