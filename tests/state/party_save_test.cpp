/*
 * Checks the bytes that the party and the three vehicles write, and what a load brings back. The
 * byte tests put the expected chunks together from hex text and small helpers, then compare both
 * sides as hex. The reload tests save into a memory stream, rewind it and read it into a cleared
 * party or a new ship. A TPartyWorld stands first in each test, since it loads the database and
 * builds the state that is saved.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/stream.h"
#include "tests/state/party_world.h"
#include "tools/gamekit/art.h"

namespace tessel {
namespace {

using test::TPartyWorld;

std::vector<uint8_t> Saved(TCatalogBaseItem& record) {
  TMemoryStream stream;
  record.SaveToStream(stream);
  return stream.Bytes();
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Chunk 41: the empty move route, as the route record writes itself.
std::vector<uint8_t> EmptyRouteChunk() {
  TKivMoveRoute route;
  const std::vector<uint8_t> body = Saved(route);
  // The length is cast to one byte, so this works only while the empty route stays short enough
  // for a one-byte length.
  return Cat({{0x29, static_cast<uint8_t>(body.size())}, body});
}

std::vector<uint8_t> Text(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(PartySave, ClearedPartyWritesOnlyThePlaceFacingLayerAndSpeedFour) {
  TPartyWorld world;
  world.Party().Clear();
  // Saving stamps both counters into the party; at zero they add no chunk to the expected bytes.
  MapUnit->SaveCounter = 0;
  DbSystem->SaveCount = 0;
  const std::vector<uint8_t> expected =
      Cat({test::Hex("0B 01 00 0C 01 00 0D 01 00 15 01 02 16 01 02 21 01 01 23 01 00 25 01 04"),
           EmptyRouteChunk(),
           {0x00}});
  EXPECT_EQ(test::ToHex(Saved(world.Party())), test::ToHex(expected));
}

TEST(PartySave, VehiclesWriteKindStartAndSpeed) {
  TPartyWorld world([](gamekit::TGameFolder& game) {
    auto& start = game.Tree().StartPosition;
    start.BoatMapId = 1, start.BoatX = 3, start.BoatY = 4;
    start.ShipMapId = 1, start.ShipX = 5, start.ShipY = 6;
  });
  // A chunk is an id, a length and the value: map 1, x 3 and y 4 become 0B 01 01, 0C 01 03 and 0D
  // 01 04.
  const std::vector<uint8_t> place_boat = test::Hex("0B 01 01 0C 01 03 0D 01 04");
  const std::vector<uint8_t> facing_left = test::Hex("15 01 03 16 01 03 21 01 01 23 01 00");
  // The 8 is the length of the sheet name and must change with it.
  const std::vector<uint8_t> sheet = Cat({{0x49, 8}, Text(gamekit::art::kVehicles)});
  EXPECT_EQ(test::ToHex(Saved(world.Boat())),
            test::ToHex(Cat({place_boat, facing_left, test::Hex("25 01 04"), EmptyRouteChunk(),
                             sheet, test::Hex("65 01 01 00")})));
  // Sheet index 1 needs a 4A chunk, while the boat's index 0 has none.
  EXPECT_EQ(
      test::ToHex(Saved(world.Ship())),
      test::ToHex(Cat({test::Hex("0B 01 01 0C 01 05 0D 01 06"), facing_left, test::Hex("25 01 04"),
                       EmptyRouteChunk(), sheet, test::Hex("4A 01 01 65 01 02 00")})));
  // No start position: map 0 at (0, 0), and the airship's speed 5.
  EXPECT_EQ(
      test::ToHex(Saved(world.Airship())),
      test::ToHex(Cat({test::Hex("0B 01 00 0C 01 00 0D 01 00"), facing_left, test::Hex("25 01 05"),
                       EmptyRouteChunk(), sheet, test::Hex("4A 01 02 65 01 03 00")})));
}

TEST(PartySave, SaveStampsTheCountersAndReloadKeepsThePanAndGraphic) {
  TPartyWorld world;
  world.Enter(1, 10, 7);
  TKivgParty& party = world.Party();
  // Two tiles are 512 steps, which the target offset loses; speed 5 gives 64 steps a frame.
  party.PanScreen(1, 2, 5);
  party.ScreenOffsetX = 2000;
  party.SpriteName = "Heroes";
  party.SpriteIndex = 3;
  party.EncounterTotal = 77;
  MapUnit->SaveCounter = 12;
  DbSystem->SaveCount = 34;
  TMemoryStream stream;
  party.SaveToStream(stream);
  EXPECT_EQ(party.MapStamp, 12);
  EXPECT_EQ(party.DatabaseStamp, 34);

  party.Clear();
  stream.SetPosition(0);
  party.LoadFromStream(stream);
  EXPECT_EQ(party.MapId, 1);
  EXPECT_EQ(party.X, 10);
  EXPECT_EQ(party.ScreenOffsetX, 2000);
  EXPECT_EQ(party.TargetOffsetX, TKivgParty::kHomeOffsetX - 512);
  EXPECT_EQ(party.PanSpeed, 64);
  EXPECT_EQ(party.SpriteName, "Heroes");
  EXPECT_EQ(party.SpriteIndex, 3);
  EXPECT_EQ(party.EncounterTotal, 77);
  EXPECT_EQ(party.MapStamp, 12);
  EXPECT_EQ(MapUnit->Id, 1);
}

TEST(PartySave, VehicleReloadsKindOverrideAndGraphic) {
  TPartyWorld world;
  // Index 5 differs from the database's ship index 1, so a reload that fell back to the database
  // would show.
  world.Ship().SetGraphicOverride(gamekit::art::kVehicles, 5);
  world.Ship().Climb = 40;
  TMemoryStream stream;
  world.Ship().SaveToStream(stream);
  TKivgShip copy(vkShip);
  stream.SetPosition(0);
  copy.LoadFromStream(stream);
  EXPECT_EQ(copy.Kind, vkShip);
  EXPECT_EQ(copy.Climb, 40);
  EXPECT_EQ(copy.GraphicNameOverride, gamekit::art::kVehicles);
  EXPECT_EQ(copy.SpriteIndex, 5);
}

}  // namespace
}  // namespace tessel
