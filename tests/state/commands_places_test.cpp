// The place and character commands through the interpreter: transfers, memorized places,
// vehicle and event placement, tile queries, hiding, flashes and forced routes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "database/messages.h"
#include "platform/exception.h"
#include "state/map/event.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/map/ship.h"
#include "state/script/scripter.h"
#include "tests/state/script_world.h"

namespace tessel::test {
namespace {

using gamekit::TScript;

enum : int32_t {
  kTeleport = 10810,
  kMemorizePlace = 10820,
  kTeleportByVariables = 10830,
  kVehiclePlace = 10850,
  kEventPlace = 10860,
  kSwapEvents = 10870,
  kTerrainAt = 10910,
  kEventAt = 10920,
  kHideParty = 11310,
  kFlashCharacter = 11320,
  kMoveRoute = 11330,
  kWaitForRoutes = 11340,
  kCancelRoutes = 11350,
};

// The field's transfer as the scene does it: pending until performed, then the party moved
// and turned.
class TTeleportScenes : public TScriptScenes {
 public:
  // A request moves nothing. It counts itself and overwrites a destination still pending, so of
  // two requests before a perform the later one wins.
  void RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t direction) override {
    ++Requests;
    Pending = {mapId, x, y, direction};
  }
  void PerformTeleport() override {
    // Both early returns come before the count, so Performs counts transfers that really moved the
    // party. While Leaving is set the destination stays in Pending for a later call.
    if (!Pending || GameParty->Leaving) return;
    ++Performs;
    // The destination is copied out first because reset() destroys the value that Pending holds,
    // and the lines below still need it.
    const TDest dest = *Pending;
    Pending.reset();
    GameParty->SetPosition(dest.Map, dest.X, dest.Y);
    // Commands count facings from 1, the party from 0: 4 becomes 3, which is drLeft. A 0 or
    // anything above 4 leaves the party facing as it did.
    if (dest.Direction >= 1 && dest.Direction <= 4)
      GameParty->Direction = static_cast<uint8_t>(dest.Direction - 1);
  }

  struct TDest {
    int32_t Map, X, Y, Direction;
  };
  std::optional<TDest> Pending;
  int32_t Requests = 0;
  int32_t Performs = 0;
};

// Map 1 with two events: event 1 "Left" at (3, 4) and event 2 "Right" at (6, 7); event 1's
// page runs `parallel` as a parallel script when it is given. Map 2 beside it.
class PlaceCommandsTest : public ::testing::Test {
 protected:
  // `parallel` may be null, and then event 1 keeps a page without a script. A script that is
  // passed must already be built, since its lines are written into the page while the world is
  // being set up, before any member of a derived fixture exists.
  explicit PlaceCommandsTest(const TScript* parallel = nullptr)
      : world_(std::make_unique<TScriptWorld>([parallel](gamekit::TGameFolder& game) {
          game.AddMap(2, "Two", 12, 12);
          TKivEventItem& left = game.AddEvent(game.Map(1), 3, 4, "Left");
          TKivEventPageItem& page = *left.Pages.FindOrAdd(1);
          if (parallel != nullptr) {
            page.Trigger = etParallel;
            parallel->Into(page);
          }
          game.AddEvent(game.Map(1), 6, 7, "Right").Pages.FindOrAdd(1);
        })),
        w(*world_),
        guard_(scenes_) {
    w.World.ActivatePages();
  }

  // Runs `script` on the main interpreter line by line until it ends.
  void RunLines(const TScript& script, int32_t eventId = 0) {
    // The limit of 100 keeps a script that never finishes from hanging the test. `eventId` is the
    // event that ciThisEvent will stand for, with 0 for none.
    w.Run(script, eventId);
    w.ExecuteUntilIdle(100);
  }
  TKivgEventItem& Event(int32_t id) { return GameMap->Events.Get(id); }

  // The order of these members matters: `w` binds to *world_, so world_ must be built first, and
  // guard_ is declared after scenes_ so that it is destroyed before the scenes it was given.
  std::unique_ptr<TScriptWorld> world_;
  TScriptWorld& w;
  TTeleportScenes scenes_;
  TKivgSceneLinkGuard guard_;
};

// Three lines run one at a time. The first stays on map 1 and turns the party, the second goes to
// map 2 without a facing, and the third asks for "this event" after the frame has lost its event
// number, which must raise the error.
TEST_F(PlaceCommandsTest, TeleportFromTheMainScriptKeepsEventIdsOnlyOnTheSameMap) {
  TScript s;
  s.Teleport(1, 2, 3, 4).Add(kTeleport, {2, 4, 5}).Add(kEventPlace, {ciThisEvent, 0, 1, 1});
  w.Run(s, 1);
  ASSERT_TRUE(w.Scripter.ExecuteCommand());
  EXPECT_EQ(scenes_.Performs, 1) << "the main interpreter transfers at once";
  EXPECT_EQ(GameParty->X, 2);
  EXPECT_EQ(GameParty->Direction, drLeft);
  EXPECT_EQ(w.Scripter.CurrentFrame().EventId, 1) << "same map: the script is still event 1's";

  ASSERT_TRUE(w.Scripter.ExecuteCommand());
  EXPECT_EQ(GameParty->MapId, 2);
  EXPECT_EQ(w.Scripter.CurrentFrame().EventId, 0);
  try {
    w.Scripter.ExecuteCommand();
    // FAIL() leaves the test by returning, not by throwing, so the catch below sees just what the
    // command raised.
    FAIL() << "10005 named no event";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), SEventMissing);
  }
}

TEST_F(PlaceCommandsTest, TeleportLeftPendingStillTakesTheScriptOffItsEvent) {
  // With Leaving set the fake's PerformTeleport returns early. The party is therefore still on map
  // 1 when the frame's event number drops to 0, which shows that the target map decides this and
  // not the party's arrival.
  GameParty->Leaving = 1;  // the field waits for the step off the vehicle
  w.Run(TScript().Teleport(2, 4, 5), 1);
  ASSERT_TRUE(w.Scripter.ExecuteCommand());
  EXPECT_TRUE(scenes_.Pending);
  EXPECT_EQ(GameParty->MapId, 1);
  EXPECT_EQ(w.Scripter.CurrentFrame().EventId, 0);
}

TEST_F(PlaceCommandsTest, TeleportByVariablesAndMemorizePlace) {
  GameSystem->SetVariable(1, 2);
  GameSystem->SetVariable(2, 7);
  GameSystem->SetVariable(3, 8);
  // The transfer reads map, x and y from variables 1 to 3, giving map 2 at (7, 8). The second line
  // writes the party's place to variables 4 to 6, so it sees the new place only if the transfer
  // was performed before it ran.
  RunLines(TScript().Add(kTeleportByVariables, {1, 2, 3}).Add(kMemorizePlace, {4, 5, 6}));
  EXPECT_EQ(GameParty->MapId, 2);
  EXPECT_EQ(GameSystem->GetVariable(4), 2);
  EXPECT_EQ(GameSystem->GetVariable(5), 7);
  EXPECT_EQ(GameSystem->GetVariable(6), 8);
}

// Event 1 runs a transfer, then a probe, as a parallel script.
const TScript kParallelTeleport = [] {
  TScript s;
  s.Teleport(2, 1, 1);
  Probe(s, 1);
  return s;
}();

// The script is a namespace constant and not a member because the base constructor needs it, and
// base classes are built before the members of the derived class.
class ParallelTeleportTest : public PlaceCommandsTest {
 protected:
  ParallelTeleportTest() : PlaceCommandsTest(&kParallelTeleport) {}
};

TEST_F(ParallelTeleportTest, ParallelScriptOnlyLeavesTheTransferPendingAndGoesOn) {
  w.Frame();
  EXPECT_EQ(scenes_.Requests, 1);
  EXPECT_EQ(scenes_.Performs, 0) << "the field performs it in its own update";
  EXPECT_EQ(GameParty->MapId, 1);
  // This has to be an ASSERT, since the next line indexes the first run and must not be reached
  // with an empty list.
  ASSERT_EQ(ProbeRuns().size(), 1u) << "the next line ran in the same frame";
  EXPECT_EQ(ProbeRuns()[0].Frame, w.FrameNumber());
}

// Event 1 places the ship, which the party rides, on map 2, as a parallel script.
const TScript kParallelShipPlace = [] {
  TScript s;
  // The parameters are vehicle kind (1 is the ship), source (0 for plain numbers), map, x, y and
  // facing: map 2 at (3, 3), with facing 0.
  s.Add(kVehiclePlace, {1, 0, 2, 3, 3, 0});
  Probe(s, 1);
  return s;
}();

class ParallelShipPlaceTest : public PlaceCommandsTest {
 protected:
  ParallelShipPlaceTest() : PlaceCommandsTest(&kParallelShipPlace) {}
};

// Unlike the plain transfer of a parallel script, which stays pending, this one has moved the
// party by the end of the frame. Map 1 is left while a command from its own event 1 is still being
// carried out, and that command must get to its end.
TEST_F(ParallelShipPlaceTest, TransferUnderAParallelCommandFreesNothingItReads) {
  // VehicleKind says which vehicle, Aboard that the party is on it. The tests of ridden vehicles
  // set both.
  GameParty->VehicleKind = vkShip;
  GameParty->Aboard = 1;
  w.Frame();
  EXPECT_EQ(GameParty->MapId, 2);
  EXPECT_EQ(GameShip->MapId, 2) << "the ship is carried along";
  EXPECT_EQ(GameParty->X, 3);
  EXPECT_TRUE(ProbeRuns().empty()) << "map 2 has no event 1: the old script stops";
}

TEST_F(PlaceCommandsTest, VehiclePlace) {
  // The ship, not ridden, takes map, tile and facing; from variables no facing.
  RunLines(TScript().Add(kVehiclePlace, {1, 0, 2, 4, 5, 2}));
  EXPECT_EQ(GameShip->MapId, 2);
  EXPECT_EQ(GameShip->X, 4);
  EXPECT_EQ(GameShip->Y, 5);
  EXPECT_EQ(GameShip->Direction, drRight);
  GameSystem->SetVariable(1, 1);
  GameSystem->SetVariable(2, 9);
  GameSystem->SetVariable(3, 8);
  // With source 1 the next three parameters are variable numbers: variables 1, 2 and 3 hold map 1,
  // x 9 and y 8. The last parameter, 4, would mean drLeft, so a ship still facing drRight shows
  // that it was skipped.
  RunLines(TScript().Add(kVehiclePlace, {1, 1, 1, 2, 3, 4}));
  EXPECT_EQ(GameShip->MapId, 1);
  EXPECT_EQ(GameShip->X, 9);
  EXPECT_EQ(GameShip->Direction, drRight) << "p5 is not read from variables";

  // A kind outside 0..2 does nothing.
  RunLines(TScript().Add(kVehiclePlace, {3, 0, 1, 1, 1}).Add(kVehiclePlace, {-1, 0, 1, 1, 1}));
  // Both lines name x 1, so an x of 9 proves that neither kind, 3 or -1, reached a vehicle.
  EXPECT_EQ(GameShip->X, 9);
}

TEST_F(PlaceCommandsTest, VehiclePlaceOfTheRiddenShipMovesTheParty) {
  GameParty->VehicleKind = vkShip;
  GameParty->Aboard = 1;
  // The ship starts on the party's own tile, so that finding it at x 8 later can only come from
  // being carried there.
  GameShip->SetPosition(1, GameParty->X, GameParty->Y);
  RunLines(TScript().Add(kVehiclePlace, {1, 0, 1, 8, 9, 3}));
  EXPECT_EQ(GameParty->X, 8);
  EXPECT_EQ(GameParty->Y, 9);
  EXPECT_EQ(GameParty->Direction, drDown);
  EXPECT_EQ(GameShip->X, 8) << "the party carries the ship";

  // Map 0 keeps the party on its own map.
  RunLines(TScript().Add(kVehiclePlace, {1, 0, 0, 2, 2}));
  // An x of 2 shows that the line did run, so the map of 1 is a result and not just what was left
  // from before.
  EXPECT_EQ(GameParty->MapId, 1);
  EXPECT_EQ(GameParty->X, 2);
}

TEST_F(PlaceCommandsTest, EventPlace) {
  // The parameters are character, source, x, y and facing, with no map among them. Facing 4 is
  // drLeft, counted from 1 as in the transfers.
  RunLines(TScript().Add(kEventPlace, {1, 0, 8, 9, 4}));
  EXPECT_EQ(Event(1).X, 8);
  EXPECT_EQ(Event(1).Y, 9);
  EXPECT_EQ(Event(1).MapId, 0) << "events are placed on map 0";
  EXPECT_EQ(Event(1).Direction, drLeft);

  // From variables p4 is not read.
  GameSystem->SetVariable(1, 2);
  GameSystem->SetVariable(2, 3);
  // The script runs as event 1's, so ciThisEvent finds event 1, and variables 1 and 2 send it to
  // (2, 3). The closing 1 would be another facing than the drLeft it already has, so an unchanged
  // facing shows it was not read.
  RunLines(TScript().Add(kEventPlace, {ciThisEvent, 1, 1, 2, 1}), 1);
  EXPECT_EQ(Event(1).X, 2);
  EXPECT_EQ(Event(1).Y, 3);
  EXPECT_EQ(Event(1).Direction, drLeft);

  // The party keeps its map.
  RunLines(TScript().Add(kEventPlace, {ciParty, 0, 11, 12}));
  EXPECT_EQ(GameParty->MapId, 1);
  EXPECT_EQ(GameParty->X, 11);
}

TEST_F(PlaceCommandsTest, SwapEventsExchangesTilesAndKeepsFacings) {
  Event(2).Direction = drUp;
  RunLines(TScript().Add(kSwapEvents, {1, 2}));
  EXPECT_EQ(Event(1).X, 6);
  EXPECT_EQ(Event(1).Y, 7);
  EXPECT_EQ(Event(2).X, 3);
  EXPECT_EQ(Event(2).Y, 4);
  EXPECT_EQ(Event(2).Direction, drUp);

  // The party's x is saved because the swap overwrites it. After the first swap event 2 stands at
  // (3, 4), so the party must land on x 3 and event 2 on the saved x.
  const int32_t partyX = GameParty->X;
  RunLines(TScript().Add(kSwapEvents, {ciParty, 2}));
  EXPECT_EQ(GameParty->MapId, 1) << "never a transfer to map 0";
  EXPECT_EQ(GameParty->X, 3);
  EXPECT_EQ(Event(2).X, partyX);
}

TEST_F(PlaceCommandsTest, TileQueries) {
  GameSystem->SetVariable(1, 6);
  GameSystem->SetVariable(2, 7);
  // The parameters are source, x, y and the variable for the answer. The second query reads
  // variables 1 and 2, so it looks at (6, 7) and finds event 2.
  RunLines(TScript()
               .Add(kEventAt, {0, 3, 4, 10})
               .Add(kEventAt, {1, 1, 2, 11})
               .Add(kEventAt, {0, 0, 0, 12})
               .Add(kTerrainAt, {0, 3, 4, 13}));
  EXPECT_EQ(GameSystem->GetVariable(10), 1);
  EXPECT_EQ(GameSystem->GetVariable(11), 2);
  EXPECT_EQ(GameSystem->GetVariable(12), 0) << "no event there";
  // The expected terrain is looked up in the chip set, so the test does not depend on the number
  // the fixture gives its grass. The check for more than 0 keeps two zeros from passing as a
  // match.
  const int32_t expected = GameMap->ChipSet->TerrainOfTile(GameMap->LowerTileAt(3, 4));
  EXPECT_GT(expected, 0) << "the fixture's grass has a terrain";
  EXPECT_EQ(GameSystem->GetVariable(13), expected);
}

TEST_F(PlaceCommandsTest, HidePartyAndShowItAgain) {
  // The parameter reads backwards from the command's name: 0 hides the party and 1 shows it.
  RunLines(TScript().Add(kHideParty, {0}));
  EXPECT_TRUE(GameParty->Hidden);
  RunLines(TScript().Add(kHideParty, {1}));
  EXPECT_FALSE(GameParty->Hidden);
}

TEST_F(PlaceCommandsTest, FlashCharacterWaitsItsDurationAndAtLeastOneFrame) {
  // The last two parameters are the duration in tenths of a second and the wait flag. At six
  // frames a tenth, 3 tenths make 18 frames; a duration of 0 with the flag set still waits 1.
  w.Run(TScript().Add(kFlashCharacter, {2, 31, 10, 0, 20, 3, 1}));
  w.Scripter.ExecuteCommand();
  EXPECT_EQ(Event(2).FlashRed, 31);
  EXPECT_EQ(Event(2).FlashFrames, 18);
  EXPECT_EQ(w.Scripter.FramesToWait, 18);

  w.Scripter.Clear();
  w.Run(TScript().Add(kFlashCharacter, {ciParty, 1, 1, 1, 1, 0, 1}));
  w.Scripter.ExecuteCommand();
  EXPECT_EQ(w.Scripter.FramesToWait, 1);

  w.Scripter.Clear();
  // Six times 0x7FFFFFFF does not fit in 32 bits, so the product has to be held at INT32_MAX and
  // must not wrap to a negative or small count.
  w.Run(TScript().Add(kFlashCharacter, {ciParty, 1, 1, 1, 1, 0x7FFFFFFF, 0}));
  w.Scripter.ExecuteCommand();
  EXPECT_EQ(GameParty->FlashFrames, INT32_MAX) << "the duration saturates";
  EXPECT_EQ(w.Scripter.FramesToWait, 0) << "no wait";
}

TEST_F(PlaceCommandsTest, MoveRouteTakesLowBytesAndHoldsTheFrequency) {
  struct TCase {
    std::vector<int32_t> Params;
    std::vector<uint8_t> Bytes;
    int32_t Frequency;
  };
  // Route bytes start at p4 and keep their low 8 bits: 300 is 256 + 44 and gives 44, 0x101 gives
  // 1, and -244 is -256 + 12 and gives 12. The frequency in p1 is held to 1..8, so 0 becomes 1 and
  // 99 becomes 8.
  const TCase cases[] = {
      {{2, 3, 0, 0, 300, 2}, {44, 2}, 3},
      {{2, 0, 1, 1, 0x101, -244}, {1, 12}, 1},
      {{2, 99, 0, 0, 12}, {12}, 8},
  };
  // The cases share event 2 without a reset, so a new route must fully replace the one before,
  // including the second case's repeating one.
  for (const TCase& c : cases) {
    RunLines(TScript().Add(kMoveRoute, c.Params));
    EXPECT_EQ(Event(2).MoveRoute.Packed, c.Bytes);
    EXPECT_EQ(Event(2).Frequency, c.Frequency);
  }

  // Fewer than 4 parameters: an empty route, so nothing is forced.
  RunLines(TScript().Add(kMoveRoute, {2, 3}));
  EXPECT_TRUE(Event(2).MoveRoute.Packed.empty());
  EXPECT_FALSE(Event(2).RouteForced);
}

TEST_F(PlaceCommandsTest, MoveRouteOfTheRiddenVehicleGoesToTheParty) {
  GameParty->VehicleKind = vkBoat;
  GameParty->Aboard = 1;
  RunLines(TScript().Add(kMoveRoute, {ciBoat, 4, 0, 0, 12}));
  EXPECT_TRUE(GameParty->RouteForced);
  EXPECT_FALSE(GameBoat->RouteForced);
}

TEST_F(PlaceCommandsTest, WaitForRoutesHoldsUntilCancelled) {
  // The 1 in p2 makes the route repeat. Without it the route could end by itself and the wait
  // would have nothing to hold on to.
  w.Run(TScript().Add(kMoveRoute, {2, 4, 1, 0, 12}).Add(kWaitForRoutes).Add(kCancelRoutes));
  ASSERT_TRUE(w.Scripter.ExecuteCommand());
  ASSERT_TRUE(w.Scripter.ExecuteCommand());
  EXPECT_TRUE(w.Scripter.WaitingForRoutes);
  EXPECT_FALSE(w.Scripter.ExecuteCommand()) << "a repeating route never ends by itself";

  // Cancelling by hand ends the event's route behind the script's back. The next call then has two
  // things to do: drop the wait and run the line after it.
  Event(2).CancelMoveRoute();
  EXPECT_TRUE(w.Scripter.ExecuteCommand()) << "the wait ends, the cancel line runs";
  EXPECT_FALSE(w.Scripter.WaitingForRoutes);

  // One event and the party get repeating routes, so the cancel line has to reach both kinds of
  // character.
  Event(1).ForceMoveRoute({12}, 4, true, false);
  GameParty->ForceMoveRoute({12}, 4, true, false);
  RunLines(TScript().Add(kCancelRoutes));
  EXPECT_FALSE(Event(1).RouteForced);
  EXPECT_FALSE(GameParty->RouteForced);
}

}  // namespace
}  // namespace tessel::test
