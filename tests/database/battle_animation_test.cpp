/*
 * Pins the stream form of a battle animation with its frames, cells and timings, and the way a
 * table of animations loads over existing content. The record tests save to hex, load that hex
 * into a second object and compare the two saved forms, so a field lost on either side shows up.
 * The table tests build streams with TableHex and read the outcome through Names. What a table
 * held before a load is part of the input there.
 */
#include "database/battle_animation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::Hex;
using test::LoadHex;
using test::SavedHex;

// Timings (none), scope, position and the 20 reset frames, each an empty cell list and
// its terminator.
std::string ResetAnimationHex() {
  // The chunk length 65 is 101 bytes: the count 14 (20 frames) plus 20 frames of 5 bytes. A change
  // to the frame count or to what a frame writes has to change this length too.
  std::string hex = "06 01 00 09 01 00 0A 01 02 0C 65 14 ";
  char frame[16];
  for (int id = 1; id <= 20; ++id) {
    std::snprintf(frame, sizeof frame, "%02X 01 01 00 00 ", id);
    hex += frame;
  }
  return hex + "00";
}

TEST(BattleAnimation, ResetRecordsWriteOnlyTheirBlocksAndReloadByteExact) {
  TKivAnimationItem animation(1);
  EXPECT_EQ(animation.FrameCount(), 20);
  EXPECT_EQ(animation.Frames.ItemAt(19)->Cells.Count(), 0);
  EXPECT_EQ(animation.Timings.Count(), 0);
  EXPECT_EQ(animation.Scope, 0);
  EXPECT_EQ(animation.Position, 2);
  EXPECT_EQ(SavedHex(animation), ResetAnimationHex());
  TKivAnimationItem back(1);
  LoadHex(back, ResetAnimationHex());
  EXPECT_EQ(SavedHex(back), ResetAnimationHex());

  TKivAnimationCellItem cell(1);
  EXPECT_EQ(SavedHex(cell), "00");
  TKivAnimationTimingItem timing(1);
  // Chunk 02 holds a nested record of 8 bytes: a 5-byte string under id 01 and its own 00. Chunk
  // 03 is written with value 0, and the last 00 ends the timing.
  EXPECT_EQ(SavedHex(timing), "02 08 01 05 28 4F 46 46 29 00 03 01 00 00");
}

TEST(BattleAnimation, ChangedRecordRoundTrips) {
  TKivAnimationItem animation(2);
  animation.Name = "Slash";
  animation.PictureName = "slash";
  animation.LargeCells = 1;
  animation.Position = 0;
  animation.Frames.ResetCount(7);
  TKivAnimationCellItem& cell = *animation.Frames.Get(3).Cells.FindOrAdd(2);
  cell.Visible = 0;
  cell.X = -40;
  cell.Transparency = 30;
  TKivAnimationTimingItem& timing = *animation.Timings.FindOrAdd(1);
  timing.Frame = 5;
  timing.FlashScope = afScreen;
  timing.FlashStrength = 0;
  timing.Sound.FileName = "Hit";
  timing.Shake = 2;
  TKivAnimationItem back(2);
  LoadHex(back, SavedHex(animation));
  EXPECT_EQ(SavedHex(back), SavedHex(animation));
  EXPECT_EQ(back.FrameCount(), 7);
  EXPECT_EQ(back.LargeCells, 1);
  EXPECT_EQ(back.Position, 0);
  const TKivAnimationCellItem& cellBack = *back.Frames.Get(3).Cells.Find(2);
  EXPECT_EQ(cellBack.Visible, 0);
  EXPECT_EQ(cellBack.X, -40);
  EXPECT_EQ(cellBack.Transparency, 30);
  // Zoom was never assigned, and a cell writes nothing at its reset values, so this 100 comes from
  // the reset state and not from the stream.
  EXPECT_EQ(cellBack.Zoom, 100);
  const TKivAnimationTimingItem& timingBack = *back.Timings.ItemAt(0);
  EXPECT_EQ(timingBack.Frame, 5);
  EXPECT_EQ(timingBack.FlashScope, afScreen);
  EXPECT_EQ(timingBack.FlashStrength, 0);
  EXPECT_EQ(timingBack.FlashRed, 31);
  EXPECT_EQ(timingBack.Sound.FileName, "Hit");
  EXPECT_EQ(timingBack.Shake, 2);
}

// Opacity falls from 255 to 0 as transparency rises from 0 to 100, with the fraction cut: 50 gives
// 127.5, hence 127, and 99 gives 2.55, hence 2. Input outside that range gives the nearer end,
// even INT_MIN and INT_MAX, where an unclamped product would overflow.
TEST(BattleAnimation, CellOpacityFollowsTransparencyWithinTheByteRange) {
  const struct {
    int32_t transparency, opacity;
  } cases[] = {{0, 255}, {50, 127}, {99, 2},        {100, 0},
               {101, 0}, {-5, 255}, {INT_MIN, 255}, {INT_MAX, 0}};
  for (const auto& c : cases) {
    TKivAnimationCellItem cell(1);
    cell.Transparency = c.transparency;
    EXPECT_EQ(cell.Opacity(), c.opacity) << c.transparency;
  }
}

TEST(BattleAnimation, DamagedChunksAreSkippedByTheirLength) {
  TKivAnimationItem animation(1);
  // Scope and position of 2 bytes, an unknown id 4, then the name.
  LoadHex(animation, "09 02 01 01 0A 02 00 00 04 01 07 01 01 5A 00");
  EXPECT_EQ(animation.Scope, 0);
  EXPECT_EQ(animation.Position, 2);
  EXPECT_EQ(animation.Name, "Z");
}

// A table stream of the given animations, each with a one-letter name.
std::string TableHex(const std::vector<std::pair<int, char>>& items) {
  char buffer[32];
  // Count and ids are printed as one byte, which matches the stream's variable-length integers
  // only up to 127.
  std::snprintf(buffer, sizeof buffer, "%02X ", static_cast<int>(items.size()));
  std::string hex = buffer;
  for (const auto& [id, name] : items) {
    std::snprintf(buffer, sizeof buffer, "%02X 01 01 %02X 00 ", id, name);
    hex += buffer;
  }
  return hex;
}

std::string Names(const TKivAnimation& table) {
  std::string out;
  for (const auto& item : table.Items)
    out += std::to_string(item->Id) + static_cast<const TKivAnimationItem&>(*item).Name + " ";
  return out;
}

// The surplus is the count before the load minus the count in the stream. With 2, 5, 9 against one
// streamed item, 9 and 5 go, 2 keeps its name o, and the new 1 sorts in front of it.
TEST(BattleAnimation, TableLoadRemovesSurplusFromTheEndAndParsesEveryItem) {
  const struct {
    std::vector<int> before;
    std::vector<std::pair<int, char>> stream;
    const char* after;
  } cases[] = {
      // Five animations, a stream of three: 5 and 4 go, 1 to 3 are read again.
      {{1, 2, 3, 4, 5}, {{1, 'a'}, {2, 'b'}, {3, 'c'}}, "1a 2b 3c "},
      // Ids that are not 1 .. Count: removal still ends.
      {{2, 5, 9}, {{1, 'a'}}, "1a 2o "},
      {{4, 6}, {}, ""},
      // Items the stream does not list but that are not surplus keep their state.
      {{1, 2, 3}, {{3, 'c'}, {7, 'g'}, {1, 'a'}}, "1a 2o 3c 7g "},
  };
  for (const auto& c : cases) {
    TKivAnimation table;
    for (int id : c.before) table.FindOrAdd(id)->Name = 'o';
    LoadHex(table, TableHex(c.stream));
    EXPECT_EQ(Names(table), c.after) << TableHex(c.stream);
  }
}

TEST(BattleAnimation, TableLoadOfAnUnchangedItemReadsItsNewBytes) {
  TKivAnimation table;
  LoadHex(table, TableHex({{1, 'a'}}));
  LoadHex(table, TableHex({{1, 'b'}}));
  EXPECT_EQ(table.Get(1).Name, "b");
}

TEST(BattleAnimation, TableLoadFailureEmptiesTheTable) {
  const char* cases[] = {
      "02 01 00",           // the second item is missing
      "8F FF FF FF 7F",     // a count the bytes cannot hold
      "01 01 01 05 41 00",  // a name longer than the bytes left
  };
  for (const char* bytes : cases) {
    TKivAnimation table;
    // Three items beforehand give the final count of 0 its meaning: a failed load drops the old
    // content too.
    table.ResetCount(3);
    TMemoryStream s(Hex(bytes));
    EXPECT_THROW(table.LoadFromStream(s), EReadError) << bytes;
    EXPECT_EQ(table.Count(), 0) << bytes;
  }
}

TEST(BattleAnimation, CatalogGetAndGetAtRaiseTheAnimationMessage) {
  TKivAnimation table;
  table.ResetCount(2);
  EXPECT_EQ(table.GetAt(1).Id, 2);
  // The plus turns both lambdas into plain function pointers; otherwise their types differ and the
  // braced list does not compile. Id 3 and index 2 are each one past the end.
  for (auto lookup : {+[](TKivAnimation& t) { t.Get(3); }, +[](TKivAnimation& t) { t.GetAt(2); }}) {
    try {
      lookup(table);
      FAIL();
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Event script referenced a battle animation that does not exist.");
    }
  }
}

}  // namespace
}  // namespace tessel
