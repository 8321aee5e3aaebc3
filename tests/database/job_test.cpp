/*
 * Checks class records, whose curves, ranks and battle commands are laid out like those of a hero,
 * by comparing saved bytes and reloading them. It also covers where the two differ: the reset
 * value of the seventh command and the chunks that a class does not know.
 */
#include "database/job.h"

#include <gtest/gtest.h>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::LoadHex;
using test::SavedHex;

std::string Repeat(const std::string& hex, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += hex + " ";
  return out;
}

TEST(Job, ResetRecordWritesOnlyItsBlocksAndReloadsByteExact) {
  TKivJobItem job(1);
  // The command block of a class keeps its spare seventh entry at 0.
  const std::string expected = "1F 89 24 " + Repeat("01 00", 99) + Repeat("00 00", 99) +
                               Repeat("01 00", 4 * 99) + "3F 01 00 48 00 4A 00 50 1C " +
                               Repeat("FF", 24) + "00 00 00 00 00";
  EXPECT_EQ(SavedHex(job), expected);
  TKivJobItem back(1);
  LoadHex(back, expected);
  EXPECT_EQ(SavedHex(back), expected);
}

TEST(Job, ChangedRecordRoundTrips) {
  TKivJobItem job(2);
  job.Name = "Knight";
  job.Kept2 = 'k';
  job.TwoWeapons = 1;
  job.BattlerAnimationId = 3;
  // Curve values take 2 bytes and 60000 is above 32767, so this fails if they are read back as
  // signed.
  job.SetParamCurve(5, 1, 60000);
  job.SetConditionRankCount(3);
  job.ConditionRanks[2] = 4;
  job.Skills.FindOrAdd(1)->Level = 12;
  job.BattleCommands[6] = 5;
  TKivJobItem back(2);
  LoadHex(back, SavedHex(job));
  EXPECT_EQ(SavedHex(back), SavedHex(job));
  EXPECT_EQ(back.Name, "Knight");
  EXPECT_EQ(back.TwoWeapons, 1);
  EXPECT_EQ(back.BattlerAnimationId, 3);
  EXPECT_EQ(back.GetParamCurve(5, 1), 60000);
  EXPECT_EQ(back.GetConditionRank(3), 4);
  EXPECT_EQ(back.Skills.ItemAt(0)->Level, 12);
  EXPECT_EQ(back.Skills.ItemAt(1), nullptr);
  // The seventh entry is kept but never read.
  EXPECT_EQ(back.BattleCommands[6], 5);
  EXPECT_EQ(back.GetBattleCommand(6), -1);
}

TEST(Job, HeroOnlyChunksAreUnknownToAClass) {
  TKivJobItem job(1);
  // 07 InitialLevel and 39 ClassId are hero chunks; the class skips them.
  LoadHex(job, "07 01 05 39 01 02 01 01 43 00");
  EXPECT_EQ(job.Name, "C");
  // Nine characters cover three bytes with their spaces: id 01, length 01 and 43 for "C".
  EXPECT_EQ(SavedHex(job).substr(0, 9), "01 01 43 ");
}

TEST(Job, CatalogGetRaisesTheClassMessage) {
  TKivJob jobs;
  EXPECT_EQ(jobs.Find(1), nullptr);
  try {
    jobs.Get(1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced a job class that does not exist.");
  }
}

}  // namespace
}  // namespace tessel
