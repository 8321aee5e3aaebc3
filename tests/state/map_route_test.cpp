/*
 * Checks how a character works through a move route. Commands are read at RouteIndex, several
 * instant ones in a single frame, while a step or jump holds back what follows until it is done.
 * ForceMoveRoute takes the packed commands, a frequency, whether to repeat and whether to skip
 * blocked moves; without skipping, the index stays and the move is tried again. A forced route
 * that does not repeat clears RouteForced once it has run out.
 */
#include <gtest/gtest.h>

#include "state/system.h"
#include "tests/state/map_fixture.h"

namespace tessel {
namespace {

using test::kFloor;
using test::kWall;
using test::Route;

class MapRouteTest : public test::MapWorldTest {
 protected:
  MapRouteTest() {
    // The only wall is at (2, 1), directly to the right of the party, so a plain step right is
    // blocked from the start.
    AddMap(2, 6, 3, stNone, {"......", "..#...", "......"});
    Enter(2, 1, 1);
    party_.Speed = 4;
  }
};

TEST_F(MapRouteTest, RepeatingRouteRunsEachCommandOncePerFrameAndStopsAtItsStart) {
  // Instant commands that repeat could go round forever within one frame. Coming back to the index
  // where the frame began ends the cycle, so three commands give a transparency of 3.
  party_.ForceMoveRoute(Route({40, 40, 40}), 8, true, false);
  Frame();
  EXPECT_EQ(party_.Transparency, 3);
  EXPECT_EQ(party_.RouteIndex, 0);
  EXPECT_TRUE(party_.RouteForced);
  EXPECT_TRUE(party_.RouteDone);
  party_.RouteIndex = 1;  // a cycle from the middle ends where it began
  party_.Transparency = 0;
  Frame();
  EXPECT_EQ(party_.Transparency, 3);
  EXPECT_EQ(party_.RouteIndex, 1);
}

TEST_F(MapRouteTest, SwitchCommandsSetSwitchesAndRefreshThePages) {
  TKivgSystem system;
  // Switch 4 goes off and then on within one frame, so its final 1 depends on the commands running
  // in order.
  party_.ForceMoveRoute(PackMoveCommands({{mcSwitchOn, 3}, {mcSwitchOff, 4}, {mcSwitchOn, 4}}), 8,
                        false, false);
  Frame();
  EXPECT_EQ(system.GetSwitch(3), 1);
  EXPECT_EQ(system.GetSwitch(4), 1);
  EXPECT_FALSE(party_.RouteForced);
}

TEST_F(MapRouteTest, BlockedMoveIsRetriedUntilTheWayOpens) {
  party_.ForceMoveRoute(Route({drRight, drUp}), 8, false, false);
  for (int32_t frame = 0; frame < 5; ++frame) Frame();
  EXPECT_EQ(party_.X, 1);
  EXPECT_EQ(party_.RouteIndex, 0);
  EXPECT_EQ(party_.Facing, drRight) << "the blocked step still turns";
  // Opens the way in the loaded map itself; the next try sees it without entering the map again.
  MapUnit->LowerLayer.SetTile(2, 1, kFloor);
  Frame();
  EXPECT_EQ(party_.X, 2);
  EXPECT_EQ(party_.RouteIndex, 1);
}

TEST_F(MapRouteTest, SkippingRoutePassesABlockedMoveAndRestoresTheFacing) {
  party_.Direction = drDown;
  party_.Facing = drDown;
  // The skipped step takes no time, so the wait after it runs in the same frame and the index ends
  // at 2.
  party_.ForceMoveRoute(Route({drRight, 23}), 8, false, true);
  Frame();
  EXPECT_EQ(party_.X, 1);
  EXPECT_EQ(party_.Direction, drDown);
  EXPECT_EQ(party_.Facing, drDown);
  EXPECT_EQ(party_.RouteIndex, 2);
  EXPECT_EQ(party_.WaitLimit, 20) << "the wait: half of no wait, and 20";
}

TEST_F(MapRouteTest, MoveForwardKeepsTheFacing) {
  // Direction and Facing differ so that the two can be told apart: the step follows Direction,
  // from column 1 to 0, and the sprite keeps looking up.
  party_.Direction = drLeft;
  party_.Facing = drUp;
  party_.ForceMoveRoute(Route({11}), 8, false, false);
  Frame();
  EXPECT_EQ(party_.X, 0);
  EXPECT_EQ(party_.Facing, drUp);
}

TEST_F(MapRouteTest, JumpBlockMovesTheTargetByItsCommands) {
  // Right twice (over the wall at 2, 1), then face down: lands on 3, 1 facing right.
  party_.ForceMoveRoute(Route({24, drRight, drRight, 14, 25, 40}), 8, false, false);
  Frame();
  EXPECT_EQ(party_.X, 3);
  EXPECT_EQ(party_.Y, 1);
  EXPECT_TRUE(party_.Jumping);
  // The end marker 25 is at index 4, so the route now points at the 40, which waits for the
  // landing.
  EXPECT_EQ(party_.RouteIndex, 5);
  // The direction of the jump itself decides the facing, not the turn down inside the block.
  EXPECT_EQ(party_.Facing, drRight);
  FramesUntilIdle(party_);
  Frame();
  EXPECT_EQ(party_.Transparency, 1);
  EXPECT_FALSE(party_.RouteForced);
}

TEST_F(MapRouteTest, JumpOntoAWallIsRetriedOrSkipped) {
  party_.X = 0;
  party_.ForceMoveRoute(Route({24, drRight, drRight, 25}), 8, false, false);
  Frame();
  EXPECT_EQ(party_.X, 0);
  // The index is still at the opening 24, so a retry reads the whole block again.
  EXPECT_EQ(party_.RouteIndex, 0);
  EXPECT_TRUE(party_.RouteForced);
  party_.Direction = drUp;
  party_.Facing = drUp;
  party_.ForceMoveRoute(Route({24, drRight, drRight, 25}), 8, false, true);
  Frame();
  EXPECT_EQ(party_.X, 0);
  EXPECT_EQ(party_.Facing, drUp);
  EXPECT_FALSE(party_.RouteForced);
}

TEST_F(MapRouteTest, OpenJumpWaitsOnAPageRouteAndEndsAForcedOne) {
  party_.SetPosition(2, 3, 1);
  TKivMoveRoute route;
  route.SetPacked(Route({24, drRight}));
  int32_t index = 0;
  party_.WaitCounter = 0;
  party_.WaitLimit = 0;
  party_.ProcessMoveRoute(route, index, false);
  // Without the closing 25 a page route does not jump: it stays at the 24 and looks again on the
  // next call.
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(party_.Jumping);
  route.SetPacked(Route({24, drRight, 25}));  // the route is extended
  party_.ProcessMoveRoute(route, index, false);
  EXPECT_EQ(party_.X, 4);
  EXPECT_EQ(index, 3);

  party_.SetPosition(2, 0, 0);
  party_.Jumping = 0;
  party_.ForceMoveRoute(Route({24, drRight}), 8, false, false);
  // In a forced route the end of the commands closes the jump in place of a 25.
  Frame();
  EXPECT_EQ(party_.X, 1);
  FramesUntilIdle(party_);
  EXPECT_FALSE(party_.RouteForced) << "the route ended, so waiting for it ends";
}

TEST_F(MapRouteTest, SettingCommandsStayInTheirRanges) {
  struct Case {
    int32_t code;
    int32_t before;
    int32_t after;
    int32_t TKivgCharacter::*field;
  };
  // Each code changes its field by one and stops at a limit: speed 1 and 6, frequency 1 and 8,
  // transparency 0 and 7. A speed far above 6 is lowered by one, not pulled into the range.
  const Case cases[] = {
      {28, 6, 6, &TKivgCharacter::Speed},
      {28, 2, 3, &TKivgCharacter::Speed},
      {29, 1, 1, &TKivgCharacter::Speed},
      {29, 2147483647, 2147483646, &TKivgCharacter::Speed},
      {30, 8, 8, &TKivgCharacter::Frequency},
      {31, 1, 1, &TKivgCharacter::Frequency},
      {40, 7, 7, &TKivgCharacter::Transparency},
      {41, 0, 0, &TKivgCharacter::Transparency},
      {41, 5, 4, &TKivgCharacter::Transparency},
  };
  for (const Case& c : cases) {
    test::TTestCharacter character;
    character.ForceMoveRoute(Route({c.code}), 8, true, false);  // repeats: never cancelled
    // Set after ForceMoveRoute, which applies its own frequency of 8 and would overwrite a start
    // value given earlier.
    character.*c.field = c.before;
    character.UpdateMovement();
    EXPECT_EQ(character.*c.field, c.after) << "code " << c.code;
  }
}

TEST_F(MapRouteTest, DirectionFixAndThroughCommands) {
  party_.AnimationType = 2;
  party_.ForceMoveRoute(Route({26, 27, 36}), 8, false, false);
  Frame();
  EXPECT_TRUE(party_.DirectionFixed) << "animation type 2 keeps its fix";
  EXPECT_TRUE(party_.Through);
  EXPECT_TRUE(party_.RouteThrough);
  // SetThrough marks Hidden, a separate flag from the RouteThrough that the route command set.
  party_.SetThrough(true);
  EXPECT_TRUE(party_.Hidden);
  EXPECT_TRUE(party_.Through);
}

TEST_F(MapRouteTest, GraphicCommandWithoutANameShowsAnUpperTile) {
  // Given a name first, so that the command has something to clear.
  party_.SpriteName = "Heroes";
  party_.ForceMoveRoute(
      PackMoveCommands({{.Code = mcChangeGraphic, .SheetName = "", .SheetIndex = 7}}), 8, false,
      false);
  Frame();
  EXPECT_EQ(party_.SpriteName, "");
  EXPECT_EQ(party_.SpriteIndex, 7);
}

TEST_F(MapRouteTest, EmptyForcedRouteEndsAtOnceAndGivesTheFrequencyBack) {
  party_.Frequency = 3;
  // The route ends inside this call, without a frame. The frequency of 8 must not remain, and the
  // wait is worked out from the restored 3.
  party_.ForceMoveRoute(Route({}), 8, false, false);
  EXPECT_FALSE(party_.RouteForced);
  EXPECT_EQ(party_.Frequency, 3);
  EXPECT_EQ(party_.WaitLimit, RouteWait(3));
}

TEST_F(MapRouteTest, ForcedRouteOfAnEventOverridesItsOwnMovement) {
  TKivMap& map = game_.Map(2);
  game_.AddEvent(map, 4, 0, "Walker");
  // Entering again writes the map with its new event and builds the map state from it.
  Enter(2, 1, 1);
  TKivgEventItem& walker = Event(1);
  walker.ForceMoveRoute(Route({drDown, drDown}), 8, false, false);
  FramesUntilIdle(walker);
  // Runs one frame between the two steps, because FramesUntilIdle also stops after a frame in
  // which the walker merely stands.
  FramesUntilIdle(walker, 1);
  FramesUntilIdle(walker);
  EXPECT_EQ(walker.Y, 2);
  EXPECT_FALSE(walker.RouteForced);
}

}  // namespace
}  // namespace tessel
