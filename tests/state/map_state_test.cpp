/*
 * Exercises the runtime map state against small maps built in memory: where the view may scroll,
 * how coordinates wrap, what blocks a step, which overrides replace the map's own values and what
 * the saved record holds. A test prepares a map, then calls Enter, which puts the party on it and
 * fills both map_ and the tile layers behind MapUnit; the checks read those. Changes to a map's
 * stored settings therefore come before Enter, and changes to live events or tiles after it.
 * Scroll positions count 256 units per tile, and the view is 20 by 15 tiles.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "database/messages.h"
#include "platform/exception.h"
#include "state/panorama.h"
#include "tests/state/map_fixture.h"

namespace tessel {
namespace {

using test::kFloor;
using test::kNoUpper;
using test::kWall;

class MapStateTest : public test::MapWorldTest {};

TEST_F(MapStateTest, ScrollClampsOrWrapsByMapShape) {
  struct Case {
    int32_t width;
    uint8_t scrollType;
    int32_t request;
    int32_t expected;
  };
  // The largest scroll is (width - 20) x 256: 5120 for width 40, and -2048 for width 12. The check
  // against 0 has to win over the check against that maximum, which is why -1 on the narrow map
  // gives 0 while 0 itself gives -2048. On the looping map 30 tiles are 7680 units, so -256
  // becomes 7424 and 256 x 31 becomes 256.
  const Case cases[] = {
      {20, stNone, 0, 0},     // a map the size of the view cannot scroll
      {20, stNone, 512, 0},   //
      {20, stNone, -512, 0},  //
      {30, stLoopHorizontal, -256, 256 * 29},
      {30, stLoopHorizontal, -256 * 30 - 256, 256 * 29},  // far below: still one answer
      {30, stLoopHorizontal, 256 * 31, 256},
      {12, stNone, -1, 0},           // narrower than the view: against the right edge
      {12, stNone, 0, -2048},        //
      {12, stNone, 4000, -2048},     //
      {40, stNone, 6000, 256 * 20},  // clamped at the right end
  };
  int32_t id = 2;
  for (const Case& c : cases) AddMap(id++, c.width, 15, c.scrollType);
  // Ids restart at 2 so that this loop meets the maps in the order the first loop added them; both
  // loops must step the id once per case.
  id = 2;
  for (const Case& c : cases) {
    Enter(id, 0, 0, id == 2);
    map_.SetScrollX(c.request);
    EXPECT_EQ(map_.ScrollX, c.expected) << "width " << c.width << " request " << c.request;
    ++id;
  }
}

TEST_F(MapStateTest, VerticalScrollOfAMapTheViewsSizeIsZero) {
  AddMap(2, 20, 15);
  Enter(2, 10, 7);
  EXPECT_EQ(map_.ScrollX, 0);
  EXPECT_EQ(map_.ScrollY, 0);
  // With no room on either axis a scroll request reports false, meaning that the view did not
  // move.
  EXPECT_FALSE(map_.ScrollDown(256));
  EXPECT_FALSE(map_.ScrollRight(256));
}

TEST_F(MapStateTest, WrapOnlyOnLoopingAxes) {
  AddMap(2, 30, 20, stLoopHorizontal);
  Enter(2, 0, 0);
  EXPECT_EQ(map_.WrapX(-1), 29);
  // Several turns below zero must still land inside the map: -30001 is 1000 full turns and one
  // more column, hence 29. The largest int gives 7.
  EXPECT_EQ(map_.WrapX(-30 * 1000 - 1), 29);
  EXPECT_EQ(map_.WrapX(2147483647), 2147483647 % 30);
  EXPECT_EQ(map_.WrapY(-1), -1);
  // A column off a looping axis is valid because it wraps, here to 25. Rows do not loop on this
  // map, so -1 and 20 are both outside.
  EXPECT_TRUE(map_.IsValidPos(-5, 0));
  EXPECT_FALSE(map_.IsValidPos(0, -1));
  EXPECT_FALSE(map_.IsValidPos(0, 20));
}

TEST_F(MapStateTest, EnteringPlacesTheViewOnThePartyAndMakesTheEvents) {
  TKivMap& map = AddMap(2, 40, 30);
  game_.AddEvent(map, 3, 4, "A");
  game_.AddEvent(map, 5, 6, "B");
  Enter(2, 20, 20);
  EXPECT_EQ(map_.ScrollX, 256 * 20 - kPartyViewOffsetX);
  EXPECT_EQ(map_.ScrollY, 256 * 20 - kPartyViewOffsetY);
  ASSERT_EQ(map_.Events.Count(), 2);
  // GetAt takes a position counted from 0, Get takes an event id. The ids here are 1 and 2, so
  // Get(3) has nothing to return and raises.
  EXPECT_EQ(map_.Events.GetAt(1).X, 5);
  EXPECT_EQ(map_.Events.GetAt(1).Y, 6);
  EXPECT_EQ(map_.Events.GetAt(1).MapId, 2);
  EXPECT_EQ(map_.ChipSet, &Tileset());
  EXPECT_THROW(map_.Events.Get(3), Exception);
}

TEST_F(MapStateTest, EnteringMapZeroRaisesTheMissingMapMessage) {
  // A normal entry comes first, so that the map id of 0 is the one thing wrong when EnterMap is
  // called again.
  Enter(1, 10, 7);
  party_.MapId = 0;
  try {
    map_.EnterMap(true);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), SMapMissing);
  }
}

TEST_F(MapStateTest, TileSwapsChainAndLeaveOtherIdsAlone) {
  Enter(1, 10, 7);
  map_.ReplaceTile(0, 3, 7);
  // A swap rewrites the entries whose current value matches, not just the entry of that number.
  // Entry 3 already holds 7, so it moves on to 9 together with entry 7.
  map_.ReplaceTile(0, 7, 9);
  EXPECT_EQ(map_.LowerSubst[3], 9);
  EXPECT_EQ(map_.LowerSubst[7], 9);
  EXPECT_EQ(map_.LowerSubst[8], 8);
  map_.ReplaceTile(1, 0, 5);
  map_.ReplaceTile(2, 1, 5);  // no such layer
  EXPECT_EQ(map_.UpperSubst[0], 5);
  EXPECT_EQ(map_.UpperSubst[1], 1);

  // Lower chips are numbered from 5000 and upper chips from 10000. Tile 5003 looks up entry 3 and
  // becomes 5009; 5200 would be entry 200, beyond the 144 entries of the table, so it must be
  // passed through without a lookup.
  MapUnit->LowerLayer.SetTile(0, 0, 5003);
  MapUnit->LowerLayer.SetTile(1, 0, 4020);  // an autotile: never substituted
  MapUnit->LowerLayer.SetTile(2, 0, 5200);  // past the chips: passes unchanged
  MapUnit->UpperLayer.SetTile(0, 0, 10000);
  EXPECT_EQ(map_.LowerTileAt(0, 0), 5009);
  EXPECT_EQ(map_.LowerTileAt(1, 0), 4020);
  EXPECT_EQ(map_.LowerTileAt(2, 0), 5200);
  EXPECT_EQ(map_.UpperTileAt(0, 0), 10005);
  // A position outside the map answers -1 instead of reading the layer.
  EXPECT_EQ(map_.LowerTileAt(-1, 0), -1);
}

TEST_F(MapStateTest, PassabilityBySideBitsAndTheLowerTile) {
  constexpr int32_t kOpenShape = 4020;    // terrain autotile, shape 20
  constexpr int32_t kClosedShape = 4000;  // shape 0
  struct Case {
    int32_t lower;
    uint8_t lowerFlags;
    uint8_t upperFlags;
    int32_t bit;
    bool passable;
  };
  // The upper tile's flags are read first. For {0x02, 0x1F, psDown} the upper tile is open on all
  // sides, but its 0x10 hands the decision to the lower tile, whose 0x02 opens only the left, so
  // the step is blocked. With 0x20 on a terrain autotile the shape decides instead of the side
  // bits: shape 20 is open, shape 0 is not.
  const Case cases[] = {
      {kFloor, 0x00, 0x0F, psDown, true},   // upper without 0x10 decides alone
      {kFloor, 0x00, 0x0E, psDown, false},  // upper lacks the side
      {kFloor, 0x00, 0x0E, psLeft, true},
      {kFloor, 0x00, 0x1F, psLeft, false},  // 0x10: the lower tile decides
      {kFloor, 0x02, 0x1F, psLeft, true},
      {kFloor, 0x02, 0x1F, psDown, false},
      {kFloor, 0x02, 0x1F, psNone, true},   // any side of the lower tile
      {kFloor, 0x00, 0x10, psNone, false},  // upper open on no side
      {kFloor, 0x0F, 0x0F, 5, false},       // no such bit
      {kOpenShape, 0x20, 0x1F, psUp, true},
      {kOpenShape, 0x20, 0x1F, psNone, true},
      {kClosedShape, 0x20, 0x1F, psUp, false},
  };
  Enter(1, 10, 7);
  for (const Case& c : cases) {
    MapUnit->LowerLayer.SetTile(2, 2, c.lower);
    MapUnit->UpperLayer.SetTile(2, 2, kNoUpper);
    Tileset().LowerFlags[Chip(c.lower)] = c.lowerFlags;
    // A cell without an upper tile still goes through the flags of upper chip 0, so this entry
    // supplies the upper half of the case.
    Tileset().UpperFlags[0] = c.upperFlags;
    EXPECT_EQ(map_.IsPassable(2, 2, 0, c.bit), c.passable)
        << "lower " << c.lower << " flags " << int{c.lowerFlags} << "/" << int{c.upperFlags}
        << " bit " << c.bit;
  }
}

TEST_F(MapStateTest, TileGraphicEventBlocksWithItsTileUnlessThroughOrSheet) {
  TKivMap& map = AddMap(2, 10, 10);
  game_.AddEvent(map, 4, 4, "Crate");
  Enter(2, 0, 0);
  constexpr int32_t kCrateChip = 5;
  Tileset().UpperFlags[kCrateChip] = 0x00;
  TKivgEventItem& crate = Event(1);
  crate.Layer = 0;
  // With no sprite sheet name, SpriteIndex is a chip of the upper tileset, so the event stands on
  // the map as tile 10005 and blocks by that chip's flags, here none open.
  crate.SpriteIndex = kCrateChip;
  EXPECT_EQ(map_.TileEventAt(4, 4, 0), 10000 + kCrateChip);
  EXPECT_FALSE(map_.IsPassable(4, 4, 0, psLeft));
  // The third argument is the id of the event that is asking. Its own tile is left out, since
  // otherwise it could never step off its cell.
  EXPECT_TRUE(map_.IsPassable(4, 4, crate.Id, psLeft));  // not by its own tile
  EXPECT_EQ(map_.EventIdAt(4, 4), 1);

  crate.Through = 1;
  EXPECT_TRUE(map_.IsPassable(4, 4, 0, psLeft));
  // Each exemption is undone before the next is tried, so that a passable answer has one cause.
  crate.Through = 0;
  crate.SpriteName = "Heroes";
  EXPECT_TRUE(map_.IsPassable(4, 4, 0, psLeft));
  crate.SpriteName.clear();
  crate.Active = 0;  // erased
  EXPECT_TRUE(map_.IsPassable(4, 4, 0, psLeft));
}

TEST_F(MapStateTest, CharactersAreEventsThenPartyThenVehiclesOnThePartysMap) {
  TKivMap& map = AddMap(2, 10, 10);
  game_.AddEvent(map, 1, 1, "A");
  test::TTestVehicle boat(mkBoat), ship(mkShip), airship(mkAirship);
  boat.MapId = 9;
  ship.MapId = 2;
  airship.MapId = 2;
  Enter(2, 0, 0);
  // One event, the party, the ship and the airship; the boat is on map 9 and takes no index.
  ASSERT_EQ(map_.CharacterCount(), 4);
  EXPECT_EQ(map_.CharacterAt(0), &map_.Events.GetAt(0));
  EXPECT_EQ(map_.CharacterAt(1), &party_);
  EXPECT_EQ(map_.CharacterAt(2), &ship);
  EXPECT_EQ(map_.CharacterAt(3), &airship);
  EXPECT_EQ(map_.CharacterAt(4), nullptr);
  // The list is worked out at each call, not kept from the time of entry: moving the boat onto the
  // map shifts the ship and the airship up by one index.
  boat.MapId = 2;
  EXPECT_EQ(map_.CharacterAt(2), &boat);
}

TEST_F(MapStateTest, EncounterAndTilesetOverrides) {
  game_.Node(1).EncounterSteps = 25;
  Enter(1, 10, 7);
  EXPECT_EQ(map_.EncounterRate(), 25);
  map_.SetEncounterRate(0);
  // An override of 0 is a real rate and must not be taken for "not set", which would bring back
  // the map's 25.
  EXPECT_EQ(map_.EncounterRate(), 0);
  EXPECT_EQ(map_.ChipSetId(), 1);
  EXPECT_THROW(map_.SetChipSet(7), Exception);
}

TEST_F(MapStateTest, PanoramaOverrideReplacesTheMapsValues) {
  TKivMap& map = AddMap(2, 20, 15);
  map.PanoramaEnabled = 0;
  map.PanoramaSpeedX = 3;
  Enter(2, 0, 0);
  EXPECT_FALSE(map_.UsesPanorama());
  EXPECT_EQ(map_.GetPanoramaSpeedX(), 3);
  map_.SetPanoramaSpeedX(5);
  EXPECT_EQ(map_.GetPanoramaSpeedX(), 3);  // stored, not in effect without a name
  // The name switches the whole override on, so the speed of 5 stored earlier takes effect only
  // now.
  map_.SetPanoramaName("Sky");
  EXPECT_TRUE(map_.UsesPanorama());
  EXPECT_EQ(map_.GetPanoramaName(), "Sky");
  EXPECT_EQ(map_.GetPanoramaSpeedX(), 5);
}

TEST_F(MapStateTest, MapStateWithASwapAndAPanoramaSavesExactlyAndReloads) {
  Enter(1, 10, 7);
  map_.ReplaceTile(0, 3, 7);
  map_.SetPanoramaLoopX(1);
  map_.SetPanoramaSpeedX(2);
  map_.PanoramaName = "Sky";
  std::vector<uint8_t> lower(kSubstEntries), upper(kSubstEntries);
  for (int32_t i = 0; i < kSubstEntries; ++i) lower[i] = upper[i] = static_cast<uint8_t>(i);
  lower[3] = 7;
  // Fields are written as tag, length, data, in rising tag order, with a closing 0. Values still
  // at their default are left out, which is why only tags 32, 33 and 36 appear for the panorama.
  std::vector<uint8_t> expected = {11, 1, 0};  // the event list, empty (the map has no events)
  // The high bit marks that another byte follows: 0x81 0x10 is 1 x 128 + 16.
  expected.insert(expected.end(), {21, 0x81, 0x10});  // 144 as a varint
  expected.insert(expected.end(), lower.begin(), lower.end());
  expected.insert(expected.end(), {22, 0x81, 0x10});
  expected.insert(expected.end(), upper.begin(), upper.end());
  expected.insert(expected.end(), {32, 3, 'S', 'k', 'y', 33, 1, 1, 36, 1, 2, 0});
  EXPECT_EQ(test::SavedBytes(map_), expected);

  TKivgMap loaded;
  test::LoadBytes(loaded, expected);
  EXPECT_EQ(loaded.LowerSubst[3], 7);
  EXPECT_EQ(loaded.GetPanoramaName(), "Sky");
  EXPECT_EQ(loaded.PanoramaSpeedX, 2);
  EXPECT_EQ(test::SavedBytes(loaded), expected);
}

TEST_F(MapStateTest, SavedEventsAreReadOnlyForTheMapFileTheyWereSavedWith) {
  TKivMap& map = AddMap(2, 10, 10);
  game_.AddEvent(map, 1, 1, "A");
  Enter(2, 0, 0);
  map_.Events.GetAt(0).X = 8;
  const std::vector<uint8_t> saved = test::SavedBytes(map_);

  // Entering again puts the event back at column 1. Without this it would still stand at 8, and a
  // load that skips the events could not be told from one that reads them.
  map_.EnterMap(true);  // party stamp 0, map counter 1 after Write: a changed map file
  ASSERT_NE(MapUnit->SaveCounter, party_.SavedMapStamp());
  test::LoadBytes(map_, saved);
  EXPECT_EQ(map_.Events.GetAt(0).X, 1);

  // Once the party's stamp equals the map's counter, the same bytes do restore the moved event.
  party_.MapStamp = MapUnit->SaveCounter;
  test::LoadBytes(map_, saved);
  EXPECT_EQ(map_.Events.GetAt(0).X, 8);
}

TEST_F(MapStateTest, GeneratedMapIsBuiltAnewOnEntering) {
  TKivMap& map = AddMap(2, 30, 30);  // stored as floor only
  map.GeneratorEnabled = 1;
  map.GeneratorMode = gmRooms;
  map.RoomWidth = 4;
  map.RoomHeight = 3;
  map.GeneratorTiles.fill(static_cast<uint16_t>(kFloor));
  // Entry 0 is the one generator tile that differs from floor. The stored map has no wall, so a
  // wall found after entering must come from the generator.
  map.GeneratorTiles[0] = static_cast<uint16_t>(kWall);
  Enter(2, 15, 15);
  const std::vector<uint16_t>& tiles = MapUnit->LowerLayer.Tiles();
  EXPECT_NE(std::count(tiles.begin(), tiles.end(), kWall), 0);
  EXPECT_NE(map_.LowerTileAt(15, 15), kWall) << "the party arrives on open ground";
}

}  // namespace
}  // namespace tessel
