/*
 * Tests a move route in its two forms, the list of commands and the packed bytes that the record
 * stores. SetPacked unpacks bytes into commands and PackCommands goes the other way. What follows
 * a code depends on the code alone, with no length, so a command cut short cannot be skipped and
 * must raise.
 */
#include "database/move_route.h"

#include <gtest/gtest.h>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::Hex;
using test::LoadHex;
using test::SavedHex;
using test::ToHex;

TEST(MoveRoute, ResetRouteIsTheBlockAloneAndReloadsByteExact) {
  TKivMoveRoute r;
  EXPECT_EQ(SavedHex(r), "0C 00 00");
  TKivMoveRoute back;
  LoadHex(back, SavedHex(r));
  EXPECT_EQ(back.Count(), 0);
  EXPECT_EQ(back.Repeat, 1);
  EXPECT_EQ(SavedHex(back), "0C 00 00");
}

TEST(MoveRoute, UnpacksEachCommandShape) {
  const struct {
    const char* bytes;
    TKivMoveRouteItem command;
  } cases[] = {
      {"01", {.Code = 1}},
      {"20 05", {.Code = 32, .Value = 5}},
      {"21 81 00", {.Code = 33, .Value = 128}},
      {"22 00 00", {.Code = 34}},
      {"22 02 41 42 07", {.Code = 34, .SheetName = "AB", .SheetIndex = 7}},
      {"23 01 53 50 64 32",
       {.Code = 35, .SoundName = "S", .SoundVolume = 80, .SoundTempo = 100, .SoundBalance = 50}},
      {"81 00", {.Code = 128}},  // unknown codes carry nothing
  };
  for (const auto& c : cases) {
    TKivMoveRoute r;
    r.SetPacked(Hex(c.bytes));
    // The assertion must stop the test here, since GetCommand returns null outside the list and is
    // dereferenced next.
    ASSERT_EQ(r.Count(), 1) << c.bytes;
    EXPECT_EQ(*r.GetCommand(0), c.command) << c.bytes;
    EXPECT_EQ(ToHex(PackMoveCommands(r.Commands)), c.bytes);
  }
}

TEST(MoveRoute, PacksSwitchThenStep) {
  TKivMoveRoute r;
  r.Add({.Code = mcSwitchOn, .Value = 5});
  r.Add({.Code = 1});
  r.PackCommands();
  EXPECT_EQ(ToHex(r.Packed), "20 05 01");
  EXPECT_EQ(r.PackedSize, 3);
}

TEST(MoveRoute, PackedBytesEndingInsideACommandRaiseAndKeepTheEarlierOnes) {
  const struct {
    const char* bytes;
    int32_t kept;
  } cases[] = {{"22 00", 0}, {"01 22 00", 1}, {"01 23 7F", 1}, {"01 02 20", 2}};
  for (const auto& c : cases) {
    TKivMoveRoute r;
    EXPECT_THROW(r.SetPacked(Hex(c.bytes)), EReadError) << c.bytes;
    EXPECT_EQ(r.Count(), c.kept) << c.bytes;
  }
}

TEST(MoveRoute, RecordRoundTripsCommandsAndFlags) {
  TKivMoveRoute r;
  r.Repeat = 0;
  r.Skippable = 1;
  r.Add({.Code = mcChangeGraphic, .SheetName = "\x83\x5C", .SheetIndex = 3});
  r.Add({.Code = 42});
  TKivMoveRoute back;
  // Nothing called PackCommands here, so saving has to pack the commands itself.
  LoadHex(back, SavedHex(r));
  EXPECT_EQ(back.Commands, r.Commands);
  EXPECT_EQ(back.Repeat, 0);
  EXPECT_EQ(back.Skippable, 1);
  EXPECT_EQ(SavedHex(back), SavedHex(r));
}

TEST(MoveRoute, UnpacksTheBlockHeldWhateverTheSizeChunkSays) {
  // PackedSize 9 but a two-byte block; then an undeclared chunk and a skippable flag of
  // the wrong length.
  TKivMoveRoute r;
  LoadHex(r, "0B 01 09 0C 02 01 02 63 01 FF 16 02 01 01 00");
  ASSERT_EQ(r.Count(), 2);
  EXPECT_EQ(r.GetCommand(1)->Code, 2);
  // The chunk has two bytes where the flag takes one, so the flag stays at its reset value.
  EXPECT_EQ(r.Skippable, 0);
  EXPECT_EQ(r.GetCommand(2), nullptr);
  EXPECT_EQ(r.GetCommand(-1), nullptr);
}

TEST(MoveRoute, SameCommandsComparesCodesOnly) {
  TKivMoveRoute a, b, c;
  a.Add({.Code = mcSwitchOn, .Value = 3});
  b.Add({.Code = mcSwitchOn, .Value = 9});
  c.Add({.Code = mcSwitchOff, .Value = 3});
  EXPECT_TRUE(a.SameCommands(b));
  EXPECT_FALSE(a.SameCommands(c));
  // The first codes still match, but the lists now differ in length.
  b.Add({.Code = 1});
  EXPECT_FALSE(a.SameCommands(b));
}

}  // namespace
}  // namespace tessel
