/*
 * Checks the switch and variable name catalogs: their stream form, a round trip of names, and the
 * errors for missing numbers. Find returns null for a missing number where Get throws.
 */
#include "database/switch_variable.h"

#include <gtest/gtest.h>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::LoadHex;
using test::SavedHex;

TEST(SwitchVariable, ResetNamesAreLeftOutAndNamesRoundTrip) {
  TKivSwitch switches;
  switches.ResetCount(1);
  EXPECT_EQ(SavedHex(switches), "01 01 00");
  switches.Get(1).Name = "Door open";
  TKivSwitch back;
  LoadHex(back, SavedHex(switches));
  EXPECT_EQ(back.Get(1).Name, "Door open");

  TKivVariable variables;
  // Two entries: number 3 with the one-byte name "X" (0x58), then number 7 with no chunks. Numbers
  // may have gaps and are kept when saving.
  LoadHex(variables, "02 03 01 01 58 00 07 00");
  ASSERT_EQ(variables.Count(), 2);
  EXPECT_EQ(variables.Get(3).Name, "X");
  EXPECT_EQ(variables.Get(7).Name, "");
  EXPECT_EQ(SavedHex(variables), "02 03 01 01 58 00 07 00");
}

TEST(SwitchVariable, GetOfAMissingNumberRaisesItsMessage) {
  TKivSwitch switches;
  TKivVariable variables;
  switches.ResetCount(3);
  variables.ResetCount(3);
  EXPECT_EQ(switches.Find(4), nullptr);
  try {
    switches.Get(4);
    // FAIL() leaves the test at once, so the variable check below runs only if this Get threw.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced a switch that does not exist.");
  }
  try {
    variables.Get(0);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced a variable that does not exist.");
  }
}

}  // namespace
}  // namespace tessel
