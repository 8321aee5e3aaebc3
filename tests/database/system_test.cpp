/*
 * Checks the system record with its nested music and sound records, the start party, the menu
 * commands and the test party. Most cases load handwritten chunks or save one object and load the
 * bytes into another. Saving is not neutral for TKivSystem: it raises SaveCount, so byte
 * comparisons have to allow for the counter. Counted lists are stored as a count plus a block of
 * 16-bit entries, and the two may disagree in a damaged record.
 */
#include "database/system.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::Hex;
using test::LoadHex;
using test::SavedHex;

TEST(Music, ResetIsTheNameAloneAndAMissingNameReadsOff) {
  TKivMusic m;
  EXPECT_EQ(SavedHex(m), "01 05 28 4F 46 46 29 00");
  m.FileName = "Battle1";
  // Holds only a volume of 0x50 = 80. The name chunk is absent, so the name returns to "(OFF)" and
  // "Battle1" does not survive.
  LoadHex(m, "03 01 50 00");
  EXPECT_EQ(m.FileName, "(OFF)");
  EXPECT_EQ(m.Volume, 80);
  EXPECT_EQ(m.Tempo, 100);
  EXPECT_EQ(m.Balance, 50);
}

TEST(Music, EmptyNameIsWrittenAndReadBackEmpty) {
  TKivMusic m;
  // An empty name differs from the default, so it has to be written: left out, it would come back
  // as "(OFF)".
  m.FileName.clear();
  TKivMusic back;
  LoadHex(back, SavedHex(m));
  EXPECT_EQ(back.FileName, "");
}

TEST(Sound, HasNoChunkTwo) {
  TKivSound s;
  // "02 01 09" is stepped over by its length and does not come back on saving; "05 01 0A" sets the
  // balance to 10.
  LoadHex(s, "01 01 41 02 01 09 05 01 0A 00");
  EXPECT_EQ(s.FileName, "A");
  EXPECT_EQ(s.Balance, 10);
  EXPECT_EQ(SavedHex(s), "01 01 41 05 01 0A 00");
}

TEST(Music, AssignAndSameAsCoverEveryField) {
  TKivMusic a;
  a.FileName = "Town";
  a.FadeIn = 500;
  a.Volume = 70;
  a.Tempo = 90;
  a.Balance = 20;
  TKivMusic b;
  b.Assign(a);
  EXPECT_TRUE(b.SameAs(a));
  TKivSound ignored;
  // Assigning a record of the other kind leaves the music as it was.
  b.Assign(ignored);
  EXPECT_TRUE(b.SameAs(a));
  // Each entry alters a single field of a fresh copy, so a field that SameAs left out would show
  // up. "town" differs from "Town" in case alone, so names are compared exactly.
  const std::function<void(TKivMusic&)> changes[] = {
      [](TKivMusic& m) { m.FileName = "town"; }, [](TKivMusic& m) { m.FadeIn = 0; },
      [](TKivMusic& m) { m.Volume = 0; }, [](TKivMusic& m) { m.Tempo = 0; },
      [](TKivMusic& m) { m.Balance = 0; }};
  for (const auto& change : changes) {
    TKivMusic c;
    c.Assign(a);
    change(c);
    EXPECT_FALSE(c.SameAs(a));
  }
  TKivSound s, t;
  t.FileName = "Cursor1";
  s.Assign(t);
  EXPECT_TRUE(s.SameAs(t));
  t.Tempo = 50;
  EXPECT_FALSE(s.SameAs(t));
}

TEST(System, ResetRecordReloadsByteExactButForItsSaveCounter) {
  TKivSystem a;
  const std::vector<uint8_t> first = test::Saved(a);
  EXPECT_EQ(a.SaveCount, 1);
  TKivSystem b;
  test::LoadBytes(b, first);
  EXPECT_EQ(b.SaveCount, 1);
  // Saving raises the counter before writing it. From 0 it becomes 1 again, which makes the bytes
  // equal to the first save.
  b.SaveCount = 0;
  EXPECT_EQ(test::Saved(b), first);
  // Nothing at its default is written: only the blocks, the always-written music and
  // sound names, the fixed blocks and the raised counter.
  TKivSystem c;
  // Here the counter stays at the loaded 1 and is saved as 2. Both take one byte, so the size is
  // the same though the content differs.
  test::LoadBytes(c, first);
  EXPECT_EQ(test::Saved(c).size(), first.size());
  EXPECT_EQ(c.SaveCount, 2);
}

TEST(System, ResetHasHeroOneAndOneMenuRowOfCodeZero) {
  TKivSystem s;
  s.MenuCommands = {7, 7};
  s.Clear();
  EXPECT_EQ(s.StartPartyCount, 1);
  EXPECT_EQ(s.GetStartMember(0), 1);
  EXPECT_EQ(s.MenuCommandCount, 1);
  // Two zero bytes make one 16-bit entry.
  EXPECT_EQ(s.MenuCommands, (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(s.GetMenuCommand(0), 0);
  EXPECT_EQ(s.TitleMusic.FileName, "(OFF)");
  EXPECT_EQ(s.ItemUseSound.FileName, "(OFF)");
  EXPECT_EQ(s.Value82, 1);
  EXPECT_EQ(s.TestParty.Count(), 0);
}

TEST(System, CountedEntriesStayInsideTheCountAndTheLoadedBlock) {
  const struct {
    const char* bytes;
    int32_t index;
    int32_t member;
  } cases[] = {
      {"00", 0, 1},                                   // reset: hero 1
      {"00", 1, 0},                                   //
      {"15 01 03 16 06 02 00 05 00 07 00 00", 2, 7},  // three members
      {"15 01 03 16 06 02 00 05 00 07 00 00", 3, 0},  // at the count
      {"15 01 03 16 06 02 00 05 00 07 00 00", -1, 0},
      {"15 01 03 16 02 02 00 00", 1, 0},     // the count promises more than the block
      {"15 01 03 16 03 02 00 09 00", 1, 0},  // half an entry
      {"15 01 00 00", 0, 0},                 // count 0 over the reset block
      {"15 05 8F FF FF FF 7F 00", 0, 0},     // a negative count
  };
  // In the three-member rows the six bytes are the entries 2, 5 and 7, so index 2 gives 7. Numbers
  // carry seven bits per byte: 8F FF FF FF 7F fills 32 bits with ones, which is -1, and a count of
  // -1 admits no index.
  for (const auto& c : cases) {
    TKivSystem s;
    LoadHex(s, c.bytes);
    EXPECT_EQ(s.GetStartMember(c.index), c.member) << c.bytes << " @" << c.index;
  }
  TKivSystem s;
  LoadHex(s, "1A 01 02 1B 04 01 00 08 00 00");
  EXPECT_EQ(s.GetMenuCommand(1), mcmWaitToggle);
  EXPECT_EQ(s.GetMenuCommand(-1), 0);
  EXPECT_EQ(s.GetMenuCommand(2), 0);
}

TEST(System, ADamagedCountSavesOnlyTheEntriesTheBlockHolds) {
  // count 0x40000000 (its byte size would not fit 32 bits) over a one-entry block
  TKivSystem s;
  // 84 80 80 80 00 is 4 shifted left by 28, or 0x40000000. Twice that is 0x80000000, one more than
  // a signed 32-bit size can hold.
  LoadHex(s, "15 05 84 80 80 80 00 16 02 03 00 00");
  EXPECT_EQ(s.GetStartMember(0), 3);
  EXPECT_EQ(s.GetStartMember(1), 0);
  const std::vector<uint8_t> saved = test::Saved(s);
  EXPECT_NE(test::ToHex(saved).find("16 02 03 00"), std::string::npos);
  TKivSystem back;
  test::LoadBytes(back, saved);
  // The count itself is saved unchanged; only the block is limited to the bytes held.
  EXPECT_EQ(back.StartPartyCount, 0x40000000);
  EXPECT_EQ(back.StartParty, (std::vector<uint8_t>{3, 0}));
}

TEST(System, FixedBlocksOfTheWrongLengthAreSkipped) {
  TKivSystem s;
  // "99 01" is a two-byte id, 25 * 128 + 1 = 3201, which is unknown and skipped with its one byte.
  // The final "48 01 01" shows that reading is still in step.
  LoadHex(s, "3D 02 05 05  3E 01 05  52 02 00 00  99 01 01 07  48 01 01  00");
  EXPECT_EQ(s.TeleportEraseTransition, 0);
  EXPECT_EQ(s.TeleportShowTransition, 5);
  EXPECT_EQ(s.Value82, 1);
  EXPECT_EQ(s.FontFlag, 1);
}

TEST(System, NestedReferencesAndTestPartyRoundTrip) {
  TKivSystem s;
  s.BattleMusic.FileName = "Battle1";
  s.BattleMusic.Tempo = 110;
  s.BuzzerSound.FileName = "Buzzer1";
  s.TestBackdrop = "Grass";
  s.MirrorAnimations = 1;
  TKivTestPlayerItem* m = s.TestParty.FindOrAdd(1);
  m->HeroId = 3;
  m->Level = 12;
  m->Equipment = {5, 7, 0, 0, 9};
  s.StartPartyCount = 2;
  // Low byte first: heroes 3 and 4.
  s.StartParty = {3, 0, 4, 0};
  TKivSystem back;
  test::LoadBytes(back, test::Saved(s));
  EXPECT_TRUE(back.BattleMusic.SameAs(s.BattleMusic));
  EXPECT_TRUE(back.BuzzerSound.SameAs(s.BuzzerSound));
  EXPECT_EQ(back.TestBackdrop, "Grass");
  EXPECT_EQ(back.MirrorAnimations, 1);
  EXPECT_EQ(back.GetStartMember(1), 4);
  // ItemAt takes a position from 0, while FindOrAdd above takes a number.
  ASSERT_NE(back.TestParty.ItemAt(0), nullptr);
  EXPECT_EQ(back.TestParty.ItemAt(1), nullptr);
  EXPECT_EQ(back.TestParty.ItemAt(0)->Equipment, m->Equipment);
  EXPECT_EQ(back.TestParty.ItemAt(0)->Level, 12);
}

TEST(TestPlayer, SlotsKeepTheLow16BitsAndOnlyFiveExist) {
  TKivTestPlayerItem p(1);
  // slot 0 holds 5 + 7 * 65536, slot 1 holds 7, slot 4 holds 9
  LoadHex(p, "0B 03 9C 80 05 0C 01 07 0F 01 09 00");
  const int32_t expected[] = {5, 7, 0, 0, 9};
  for (int32_t slot = 0; slot < 5; ++slot) EXPECT_EQ(p.GetEquipment(slot), expected[slot]);
  EXPECT_EQ(p.GetEquipment(5), 0);
  EXPECT_EQ(p.GetEquipment(-1), 0);
  EXPECT_EQ(p.HeroId, 1);
  EXPECT_EQ(p.Level, 1);
}

}  // namespace
}  // namespace tessel
