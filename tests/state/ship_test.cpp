/*
 * Tries out the boat, the ship and the airship on one small harbour map: boarding, steering,
 * getting off, passability, flight, drawing and graphic overrides. Harbour fills in the map, the
 * terrain rules and the start positions while a world is being built; a test then typically places
 * the party, presses the decision key and lets frames pass before it looks at the result. Frame
 * counts matter, because coordinates change at once while a step, a climb or a descent ends some
 * frames later.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "state/map/character.h"
#include "tests/state/party_world.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/chip_catalog.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

using namespace gamekit;
using test::TPartyWorld;

// Map 2, a lake ('~', boats and ships) with a deep strait ('=', ships only), a fence over
// the water ('F', nothing passes under it) and a tree top over the water ('T', drawn over
// the characters: vessels pass under it); a wall '#'. The boat starts at (3, 1), the ship
// at (7, 3), the airship on the grass at (1, 4).
void Harbour(TGameFolder& game) {
  game.AddMap(2, "Harbour", 10, 6);
  PaintMap(game.Map(2),
           {
               "...#......",
               "...~~~~=..",
               "...~F~T=..",
               "...~~~~=..",
               "..........",
               "..........",
           },
           {{'.', {LowerTile(lcGrass)}},
            {'#', {LowerTile(lcHouseWall)}},
            {'~', {WaterTile(wkLake)}},
            {'=', {WaterTile(wkDeep)}},
            {'F', {WaterTile(wkLake), UpperTile(ucFenceH)}},
            {'T', {WaterTile(wkLake), UpperTile(ucTallTreeTop)}}});
  // Lake admits both vessels and deep sea only the ship, so column 7 is closed to the boat by
  // terrain. The fence at (4, 2) stands on lake and closes it through its upper tile instead.
  DbGround->Get(dtLake).BoatPass = 1;
  DbGround->Get(dtLake).ShipPass = 1;
  DbGround->Get(dtDeepSea).ShipPass = 1;
  auto& start = game.Tree().StartPosition;
  start.BoatMapId = 2, start.BoatX = 3, start.BoatY = 1;
  start.ShipMapId = 2, start.ShipX = 7, start.ShipY = 3;
  start.AirshipMapId = 2, start.AirshipX = 1, start.AirshipY = 4;
}

// Boards the boat from (2, 1).
void Board(TPartyWorld& world) {
  world.Enter(2, 2, 1);
  world.Party().Direction = world.Party().Facing = drRight;
  world.Press(kInputDecision);
  world.Walk(kDirectionNone, 8);
}

TEST(Vehicle, BoardingTheBoatStepsOnAndTheBoatCarriesTheParty) {
  TPartyWorld world(Harbour);
  world.Enter(2, 2, 1);
  TKivgParty& party = world.Party();
  party.Direction = party.Facing = drRight;
  // Speed 3 differs from the 4 the boat gives, so the later checks can tell the party's own speed,
  // kept in SavedSpeed, from the vessel's. It also makes the boarding step slower, hence the wait
  // of 16 frames.
  party.Speed = 3;
  world.Press(kInputDecision);
  EXPECT_EQ(party.Boarding, 1);
  EXPECT_EQ(party.VehicleKind, vkBoat);
  EXPECT_EQ(party.X, 3);
  // The key press moves X from 2 to 3 at once, but Aboard stays 0 while Boarding is 1; the two
  // swap only when the step has run out.
  EXPECT_EQ(party.Aboard, 0);
  world.Walk(kDirectionNone, 16);
  EXPECT_EQ(party.Boarding, 0);
  EXPECT_EQ(party.Aboard, 1);
  EXPECT_EQ(party.Speed, 4);
  EXPECT_EQ(party.SavedSpeed, 3);
  EXPECT_EQ(party.Through, 0);

  world.Walk(kDirectionRight, 8);
  EXPECT_EQ(party.X, 4);
  EXPECT_EQ(world.Boat().X, 4);
  EXPECT_EQ(world.Boat().Facing, drRight);
}

TEST(Vehicle, TheShipWinsWhenBothVesselsWaitAhead) {
  TPartyWorld world(Harbour);
  world.Ship().SetPosition(2, 3, 1);
  Board(world);
  EXPECT_EQ(world.Party().VehicleKind, vkShip);
  EXPECT_EQ(world.Party().Aboard, 1);
}

TEST(Vehicle, LeaveVehicleGetsOffAtOnceWhereTheVesselIs) {
  TPartyWorld world(Harbour);
  Board(world);
  TKivgParty& party = world.Party();
  // Unlike RideOrLeaveVehicle, this takes no step: X stays 3, over water, and Aboard drops within
  // the call, with no frames run. The boat is left facing left, as after an ordinary landing.
  party.LeaveVehicle();
  EXPECT_EQ(party.Aboard, 0);
  EXPECT_EQ(party.VehicleKind, vkNone);
  EXPECT_EQ(party.Speed, 4);
  EXPECT_EQ(party.X, 3);
  EXPECT_EQ(world.Boat().Facing, drLeft);
  party.LeaveVehicle();  // on foot: nothing
  EXPECT_EQ(party.X, 3);
}

TEST(Vehicle, ThePartyWalksOverTheParkedAirshipAndVesselsIgnoreTheParty) {
  TPartyWorld world(Harbour);
  world.Enter(2, 0, 4);
  world.Walk(kDirectionRight, 8);
  EXPECT_EQ(world.Party().X, 1);  // onto the airship's tile
  EXPECT_FALSE(world.Boat().CollidesWith(world.Party(), true));
  EXPECT_FALSE(world.Party().CollidesWith(world.Airship(), true));
  EXPECT_TRUE(world.Party().CollidesWith(world.Boat(), false));
}

TEST(Vehicle, BoatKeepsToWaterItMayPassAndUnderTilesThatLetItThrough) {
  TPartyWorld world(Harbour);
  world.Enter(2, 0, 5);
  TKivgShip& boat = world.Boat();
  struct Case {
    int32_t X, Y;
    bool Boat, Ship;
  } cases[] = {{5, 1, true, true},    // lake
               {7, 1, false, true},   // deep water: ships only
               {4, 2, false, false},  // under the fence
               {6, 2, true, true},    // under the tree top
               {2, 1, false, false},  // grass
               {10, 1, false, false}, {-1, 1, false, false}};
  // The map is 10 columns wide, so X runs from 0 to 9 and the last two cases try the first column
  // past each side. (4, 2) and (6, 2) are both lake underneath: the upper tile alone makes the
  // difference.
  for (const Case& c : cases) {
    EXPECT_EQ(boat.CanMoveTo(kNoPosition, 0, c.X, c.Y), c.Boat) << c.X << "," << c.Y;
    EXPECT_EQ(world.Ship().CanMoveTo(kNoPosition, 0, c.X, c.Y), c.Ship) << c.X << "," << c.Y;
  }
  // The airship flies over everything inside the map whose terrain lets it.
  EXPECT_TRUE(world.Airship().CanMoveTo(kNoPosition, 0, 4, 2));
  EXPECT_TRUE(world.Airship().CanMoveTo(kNoPosition, 0, 7, 3));
  EXPECT_FALSE(world.Airship().CanMoveTo(kNoPosition, 0, 10, 3));
  // A route's pass-through takes a vessel anywhere inside the map.
  boat.Through = 1;
  EXPECT_TRUE(boat.CanMoveTo(kNoPosition, 0, 4, 2));
  EXPECT_FALSE(boat.CanMoveTo(kNoPosition, 0, 10, 2));
}

TEST(Vehicle, AnEventOfTheBoatsLayerThatStaysBlocksIt) {
  TPartyWorld world([](TGameFolder& game) {
    Harbour(game);
    TKivEventItem& buoy = game.AddEvent(game.Map(2), 5, 3, "Buoy");
    buoy.Pages.ItemAt(0)->Layer = 1;
  });
  world.Enter(2, 0, 5);
  world.ActivatePages();
  EXPECT_FALSE(world.Boat().CanMoveTo(kNoPosition, 0, 5, 3));
  EXPECT_TRUE(world.Airship().CanMoveTo(kNoPosition, 0, 5, 3));
  // Changes the live event, not its page in the game data. Tile and event stay the same, so the
  // earlier refusal is down to the layer alone.
  world.Map().Events.ItemAt(0)->Layer = 0;
  EXPECT_TRUE(world.Boat().CanMoveTo(kNoPosition, 0, 5, 3));
}

TEST(Vehicle, LeavingIsRefusedTowardAClosedTileOrAnEventAndTheKeyThenStartsIt) {
  TPartyWorld world([](TGameFolder& game) {
    Harbour(game);
    TKivEventItem& sign = game.AddEvent(game.Map(2), 2, 3, "Sign");
    TScript().Message("Harbour").Into(*sign.Pages.ItemAt(0));
    sign.Pages.ItemAt(0)->Layer = 1;  // the party's: it stands in the way
  });
  Board(world);
  world.ActivatePages();
  TKivgParty& party = world.Party();
  ASSERT_EQ(party.Aboard, 1);
  // Two steps of 8 frames at speed 4 down column 3, which is lake from row 1 to row 3. The boat
  // ends beside the sign at (2, 3), with grass below it at (3, 4).
  world.Walk(kDirectionDown, 16);  // to (3, 3)
  ASSERT_EQ(party.Y, 3);

  party.Direction = party.Facing = drUp;  // water ahead: closed to walkers
  EXPECT_FALSE(party.RideOrLeaveVehicle());
  party.Direction = party.Facing = drLeft;  // the sign stands there
  world.Press(kInputDecision);
  EXPECT_EQ(party.Aboard, 1);
  EXPECT_EQ(party.X, 3);
  EXPECT_EQ(world.Map().Events.ItemAt(0)->StartRequested, 1);

  party.Direction = party.Facing = drDown;  // grass
  party.StepProgress = 100;                 // mid-step, as the vehicle command may come
  // Open grass lies ahead, so only the nonzero StepProgress can cause this refusal; the same call
  // succeeds once it is back at 0.
  EXPECT_FALSE(party.RideOrLeaveVehicle());
  party.StepProgress = 0;
  EXPECT_TRUE(party.RideOrLeaveVehicle());
  EXPECT_EQ(party.Leaving, 1);
  // Aboard and VehicleKind clear as the step off begins, and Y is already 4 while the boat stays
  // at 3. Leaving marks the step until its 8 frames are over.
  EXPECT_EQ(party.Aboard, 0);
  EXPECT_EQ(party.VehicleKind, vkNone);
  EXPECT_EQ(party.Y, 4);
  EXPECT_EQ(world.Boat().Y, 3);
  EXPECT_EQ(world.Boat().Facing, drLeft);
  world.Walk(kDirectionNone, 8);
  EXPECT_EQ(party.Leaving, 0);
}

TEST(Vehicle, AirshipTakesOffAndLandsIn32FramesEach) {
  TPartyWorld world(Harbour);
  // This is the airship's own tile: it is boarded from on top and not from the tile before it, so
  // Riding is set with no step first.
  world.Enter(2, 1, 4);
  TKivgParty& party = world.Party();
  TKivgShip& airship = world.Airship();
  world.Press(kInputDecision);
  EXPECT_EQ(party.VehicleKind, vkAirship);
  EXPECT_EQ(party.Riding, 1);
  EXPECT_EQ(airship.Riding, 1);
  EXPECT_EQ(party.Speed, 5);
  world.Walk(kDirectionRight, 31);
  // Climb counts down from 256 by 8 a frame: 256 - 31 * 8 = 8, and the 32nd frame brings it to 0.
  // Right is held all along but moves the party only after that.
  EXPECT_EQ(airship.Climb, 8);
  EXPECT_EQ(party.X, 1);  // no steps while it climbs
  world.Walk(kDirectionRight, 2);
  EXPECT_EQ(airship.Climb, 0);
  EXPECT_EQ(party.X, 2);
  world.Walk(kDirectionNone, 8);

  world.Press(kInputDecision);
  // Descend starts at 256 as Climb does. After 31 frames the party is still aboard; the 32nd ends
  // the ride, gives back speed 4 and leaves the airship at X 2, where it came down.
  EXPECT_EQ(airship.Descend, 256);
  world.Walk(kDirectionNone, 31);
  EXPECT_EQ(party.Aboard, 1);
  world.Frame();
  EXPECT_EQ(party.Aboard, 0);
  EXPECT_EQ(party.Riding, 0);
  EXPECT_EQ(party.Facing, drDown);
  EXPECT_EQ(party.Speed, 4);
  EXPECT_EQ(airship.X, 2);
  EXPECT_EQ(airship.Facing, drLeft);
}

TEST(Vehicle, AirshipRefusesToLandAndClimbsAgain) {
  struct Case {
    const char* What;
    std::function<void(TPartyWorld&)> Spoil;
  } cases[] = {
      {"an event page",
       [](TPartyWorld& w) {
         w.Map().Events.ItemAt(0)->X = w.Party().X;
         w.Map().Events.ItemAt(0)->Y = w.Party().Y;
       }},
      {"the ship", [](TPartyWorld& w) { w.Ship().SetPosition(2, w.Party().X, w.Party().Y); }},
      {"no landing terrain", [](TPartyWorld&) { DbGround->Get(dtGrass).AirshipLand = 0; }},
      {"a closed tile",
       [](TPartyWorld& w) {
         MapUnit->LowerLayer.SetTile(w.Party().X, w.Party().Y, LowerTile(lcHouseWall));
       }},
  };
  for (const Case& c : cases) {
    TPartyWorld world([](TGameFolder& game) {
      Harbour(game);
      game.AddEvent(game.Map(2), 9, 5, "Marker");
    });
    world.Enter(2, 1, 4);
    world.ActivatePages();
    world.Press(kInputDecision);
    world.Walk(kDirectionNone, 32);
    // The tile is spoilt only after the 32 frames of climb, so the take-off itself happens over an
    // open tile.
    c.Spoil(world);
    world.Press(kInputDecision);
    world.Walk(kDirectionNone, 32);
    EXPECT_EQ(world.Party().Aboard, 1) << c.What;
    // The landing is judged when the descent ends, not at the key press: after 32 frames down,
    // Climb is back at its starting 256, and 32 more bring it to 0.
    EXPECT_EQ(world.Airship().Climb, 256) << c.What;
    world.Walk(kDirectionNone, 32);
    EXPECT_EQ(world.Airship().Climb, 0) << c.What;
  }
}

// The topmost lit row of the board, -1 when nothing is drawn.
int32_t TopRow(const TVellumBoard& board) {
  // Rows are scanned from the top, so the first nonzero pixel decides. Pixel 0 counts as blank,
  // which is why the board is cleared between draws.
  for (int32_t y = 0; y < board.GetHeight(); ++y)
    for (int32_t x = 0; x < board.GetWidth(); ++x)
      if (board.ScanLine(y)[x] != 0) return y;
  return -1;
}

TEST(Vehicle, FlyingAirshipIsDrawnSixteenPixelsAboveWhereItParks) {
  TPartyWorld world(Harbour);
  world.Enter(2, 1, 4);
  TVellumBoard board;
  board.SetSize(320, 240);
  world.Airship().Draw(board);
  const int32_t parked = TopRow(board);
  // The sprite needs room to rise 16 rows; any nearer the top, the board would cut it off and the
  // differences measured below would be wrong.
  ASSERT_GE(parked, 16);

  world.Press(kInputDecision);
  world.Walk(kDirectionNone, 16);  // half way up
  world.Airship().AnimFrame = 1;   // the same pattern as parked
  board.Clear();
  world.Airship().Draw(board);
  // After 16 of the 32 frames Climb is 256 - 16 * 8 = 128, half its range, so the lift is half of
  // the 16 pixels.
  EXPECT_EQ(TopRow(board), parked - 8);
  world.Walk(kDirectionNone, 16);
  world.Airship().AnimFrame = 1;
  board.Clear();
  world.Airship().Draw(board);
  EXPECT_EQ(TopRow(board), parked - 16);
}

TEST(Vehicle, TheFlyingAirshipShowsItsOwnFlashNotTheLastDrawnVessels) {
  TPartyWorld world(Harbour);
  world.Enter(2, 1, 4);
  world.Press(kInputDecision);
  world.Walk(kDirectionNone, 32);
  TVellumBoard alone, after;
  alone.SetSize(320, 240);
  after.SetSize(320, 240);
  const auto same = [](const TVellumBoard& a, const TVellumBoard& b) {
    return std::equal(a.GetBits(), a.GetBits() + 320 * 240, b.GetBits());
  };
  world.Airship().Draw(alone);
  world.Boat().Flash(31, 31, 31, 32, 10);  // the boat shares the airship's sheet
  // Makes the flashing boat the last user of the shared sheet. Clearing the board then removes the
  // boat's own pixels, so a difference from the picture drawn before the flash could only come
  // from state left in the sheet.
  world.Boat().Draw(after);
  after.Clear();
  world.Airship().Draw(after);
  EXPECT_TRUE(same(alone, after));
  // The counter-check: a flash of the airship's own must change the picture, or the equality above
  // would prove little.
  world.Airship().Flash(31, 0, 0, 32, 10);
  after.Clear();
  world.Airship().Draw(after);
  EXPECT_FALSE(same(alone, after));
}

TEST(Vehicle, ParkedAirshipStandsStillAndAParkedBoatAnimatesEvery16Frames) {
  TPartyWorld world(Harbour);
  world.Enter(2, 0, 5);
  std::vector<int32_t> boat, airship;
  for (int32_t frame = 1; frame <= 48; ++frame) {
    world.Frame();
    // Samples after frames 16, 32 and 48. The boat reads 2, 3, 0, one pattern further each time
    // and wrapping after 3, while the airship stays at 1.
    if (frame % 16 == 0) {
      boat.push_back(world.Boat().AnimFrame);
      airship.push_back(world.Airship().AnimFrame);
    }
  }
  EXPECT_EQ(boat, (std::vector<int32_t>{2, 3, 0}));
  EXPECT_EQ(airship, (std::vector<int32_t>{1, 1, 1}));
}

TEST(Vehicle, AGraphicEqualToTheDatabasesClearsTheOverride) {
  TPartyWorld world(Harbour);
  TKivgShip& ship = world.Ship();
  ship.SetGraphicOverride(art::kVehicles, 4);
  ship.RefreshGraphic();
  EXPECT_EQ(ship.GraphicNameOverride, art::kVehicles);
  EXPECT_EQ(ship.SpriteIndex, 4);
  // Index 1 on this sheet is what the database gives the ship, so the pair matches and both name
  // and index of the override are reset, where index 4 was kept.
  ship.SetGraphicOverride(art::kVehicles, 1);
  EXPECT_EQ(ship.GraphicNameOverride, "");
  EXPECT_EQ(ship.GraphicIndexOverride, 0);
  DbSystem->ShipIndex = 6;  // a later change of the database shows through
  ship.RefreshGraphic();
  EXPECT_EQ(ship.SpriteIndex, 6);
}

TEST(Vehicle, NoSheetNamedRequiresNothing) {
  TPartyWorld world([](TGameFolder&) { DbSystem->BoatSheet.clear(); });
  EXPECT_EQ(world.Boat().SpriteName, "");
  world.Boat().RefreshGraphic();
  EXPECT_EQ(world.Boat().GraphicName(), "");
}

}  // namespace
}  // namespace tessel
