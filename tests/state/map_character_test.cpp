#include <gtest/gtest.h>

#include "media/board.h"
#include "platform/random.h"
#include "state/screen.h"
#include "tests/media/graphics_fixtures.h"
#include "tests/state/map_fixture.h"

namespace tessel {
namespace {

using test::kWall;
using test::Route;

class MapCharacterTest : public test::MapWorldTest {
 protected:
  // A 10 x 10 map of floor with walls where the rows say, the party at (x, y).
  void EnterRows(const std::vector<std::string>& rows, int32_t x, int32_t y,
                 uint8_t scrollType = stNone) {
    // Width is the length of the first row and height the number of rows, so rows must hold at
    // least one string; three strings of three characters give a 3 x 3 map.
    AddMap(2, static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), scrollType,
           rows);
    Enter(2, x, y);
  }
};

TEST_F(MapCharacterTest, ClearedCharacterSavesOnlyItsNonDefaultChunks) {
  test::TTestCharacter character;
  const std::vector<uint8_t> route = test::SavedBytes(character.MoveRoute);
  // Saved chunks are id, length and payload, closed by a 0: the leading 11, 1, 0 is chunk 11 with
  // one byte of value 0. The route is nested as chunk 41, and its length is written as one byte
  // here, so this expectation fits only a short route.
  std::vector<uint8_t> expected = {
      11, 1, 0,  12, 1, 0,  13, 1, 0,  21, 1, 2,  22,
      1,  2, 33, 1,  1, 35, 1,  0, 37, 1,  3, 41, static_cast<uint8_t>(route.size())};
  expected.insert(expected.end(), route.begin(), route.end());
  expected.push_back(0);
  EXPECT_EQ(test::SavedBytes(character), expected);

  test::TTestCharacter loaded;
  // Differs from the expected 0, so the check after loading shows that X is overwritten.
  loaded.X = 5;
  test::LoadBytes(loaded, expected);
  EXPECT_EQ(loaded.X, 0);
  EXPECT_EQ(loaded.Speed, 3);
  EXPECT_EQ(test::SavedBytes(loaded), expected);
}

// The pace doubles with each speed level: 256 units at 4 per frame take 64 frames at speed 1, and
// at 32 per frame 8 frames at speed 4. Speeds out of range act as the nearest end, 0 as 1 and 99
// as 6.
TEST_F(MapCharacterTest, StepTakesTheFramesOfItsSpeed) {
  EnterRows({"........"}, 0, 0);
  struct Case {
    int32_t speed;
    int32_t frames;
  };
  for (const Case c :
       {Case{1, 64}, Case{3, 16}, Case{4, 8}, Case{6, 2}, Case{0, 64}, Case{99, 2}}) {
    party_.SetPosition(2, 0, 0);
    party_.Speed = c.speed;
    party_.Move(drRight);
    ASSERT_EQ(party_.X, 1);
    EXPECT_EQ(FramesUntilIdle(party_), c.frames) << "speed " << c.speed;
  }
}

TEST_F(MapCharacterTest, FrequencySetsTheWaitBetweenRouteSteps) {
  EnterRows({"........"}, 0, 0);
  struct Case {
    int32_t frequency;
    int32_t idleFrames;
  };
  for (const Case c : {Case{8, 0}, Case{1, 256}, Case{5, 16}}) {
    party_.SetPosition(2, 0, 0);
    party_.Speed = 4;
    party_.ForceMoveRoute(Route({drRight, drRight}), c.frequency, false, false);
    // The frame that starts the step also advances it, so a routed step at speed 4 takes 8 frames,
    // just like a direct Move.
    EXPECT_EQ(FramesUntilIdle(party_), 8);
    int32_t idle = 0;
    // Counts the frames that leave the party standing. The frame that starts the second step is
    // not counted, which is how frequency 8 comes to 0. The bound stops the loop if the route
    // never goes on.
    while (party_.StepProgress == 0 && idle < 1000) {
      Frame();
      if (party_.StepProgress == 0) ++idle;
    }
    EXPECT_EQ(idle, c.idleFrames) << "frequency " << c.frequency;
    EXPECT_EQ(party_.X, 2);
  }
}

// From the centre, up-right leads to (2, 0) past either (2, 1) or (1, 0). The last case alone
// closes both.
TEST_F(MapCharacterTest, DiagonalStepNeedsOneOpenStraightPath) {
  struct Case {
    std::vector<std::string> rows;
    bool moves;
  };
  const Case cases[] = {
      {{"...", "...", "..."}, true},
      {{".#.", "...", "..."}, true},  // the way through the right is open
      {{"...", "..#", "..."}, true},  // the way through the top is open
      {{".#.", "..#", "..."}, false},
  };
  int32_t id = 2;
  for (const Case& c : cases) {
    AddMap(id, 3, 3, stNone, c.rows);
    Enter(id, 1, 1);
    // Down is no part of up-right, so the turn to up is visible even when the step is refused.
    party_.Facing = drDown;
    party_.Move(drUpRight);
    EXPECT_EQ(party_.X == 2 && party_.Y == 0, c.moves) << "case " << id;
    EXPECT_EQ(party_.Facing, drUp) << "the sprite turns either way";
    ++id;
  }
}

// A facing that is one part of the diagonal stays. Any other flips to its opposite, which is then
// a part: for up-right, down becomes up and left becomes right.
TEST_F(MapCharacterTest, SpriteFacingFollowsDiagonals) {
  Enter(1, 10, 7);
  struct Case {
    uint8_t direction;
    uint8_t facing;
    uint8_t turned;
  };
  const Case cases[] = {
      {drUpRight, drDown, drUp},   {drUpRight, drLeft, drRight},   {drUpRight, drUp, drUp},
      {drDownRight, drUp, drDown}, {drDownRight, drLeft, drRight}, {drDownLeft, drRight, drLeft},
      {drUpLeft, drRight, drLeft}, {drUpLeft, drDown, drUp},       {drRight, drDown, drRight},
      {9, drLeft, drDown},  // a direction outside 0..7 acts as down
  };
  for (const Case& c : cases) {
    party_.Direction = c.direction;
    party_.Facing = c.facing;
    party_.UpdateSpriteDirection();
    // The braces widen uint8_t to int; streamed as it is, it would print as a character.
    EXPECT_EQ(party_.Facing, c.turned) << int{c.direction} << " from " << int{c.facing};
  }
}

TEST_F(MapCharacterTest, EventsCollideAcrossLayersOnlyWithNoOverlap) {
  TKivMap& map = AddMap(2, 5, 1);
  game_.AddEvent(map, 0, 0, "A");
  game_.AddEvent(map, 1, 0, "B");
  Enter(2, 4, 0);
  TKivgEventItem& a = Event(1);
  TKivgEventItem& b = Event(2);
  a.Layer = 0;
  b.Layer = 2;
  EXPECT_TRUE(a.CanMoveTo(0, 0, 1, 0));
  // The flag on the standing event is enough to block the moving one, although the layers still
  // differ.
  b.NoOverlap = 1;
  EXPECT_FALSE(a.CanMoveTo(0, 0, 1, 0));
  EXPECT_FALSE(b.CollidesWith(party_, false)) << "the party is no event";
  // Through lifts the block again while NoOverlap is still set.
  b.Through = 1;
  EXPECT_TRUE(a.CanMoveTo(0, 0, 1, 0));
}

TEST_F(MapCharacterTest, ThroughWalksIntoWallsButNotOffTheMap) {
  EnterRows({".#.", "...", "..."}, 0, 0);
  party_.Through = 1;
  // Column 0 is the edge of a map that does not loop. Through does not lift that limit, and no
  // step is begun.
  party_.Move(drLeft);
  EXPECT_EQ(party_.X, 0);
  EXPECT_EQ(party_.StepProgress, 0);
  party_.Move(drRight);
  EXPECT_EQ(party_.X, 1);
  party_.Through = 0;
  // Repeats the same move without Through, to show that the wall at (1, 0) does stop an ordinary
  // step.
  party_.SetPosition(2, 0, 0);
  party_.Move(drRight);
  EXPECT_EQ(party_.X, 0);
}

TEST_F(MapCharacterTest, ScreenPositionDuringStepsAndJumps) {
  AddMap(2, 40, 30);
  Enter(2, 0, 0);
  ASSERT_EQ(map_.ScrollX, 0);
  party_.X = 5;
  party_.Direction = drRight;
  struct Case {
    int32_t progress;
    int32_t screenX;
    int32_t jumpHeight;
  };
  // At rest, column 5 is centred at 5 * 16 + 8 = 88, and every 16 units still to go hold the
  // sprite one pixel back, so 128 gives 80. A single unit left already costs a whole pixel, 87.
  // The jump peaks at 16 halfway and is 0 at both ends.
  for (const Case c :
       {Case{256, 72, 0}, Case{128, 80, 16}, Case{64, 84, 12}, Case{1, 87, 1}, Case{0, 88, 0}}) {
    party_.StepProgress = c.progress;
    party_.Jumping = 0;
    EXPECT_EQ(party_.ScreenX(), c.screenX) << c.progress;
    party_.Jumping = 1;
    EXPECT_EQ(party_.JumpHeight(), c.jumpHeight) << c.progress;
  }
  party_.Jumping = 0;
  party_.Direction = drUp;
  party_.Y = 3;
  party_.StepProgress = 128;
  // Row 3 has its bottom edge at 16 * 3 + 16; with half of an upward step to go, the sprite is
  // still 8 pixels lower.
  EXPECT_EQ(party_.ScreenY(), 16 * 3 + 16 + 8);
}

TEST_F(MapCharacterTest, JumpLeftAcrossALoopingEdgeLandsInTheLastColumn) {
  AddMap(2, 20, 15, stLoopHorizontal);
  Enter(2, 0, 5);
  party_.Speed = 4;
  party_.Jump(-1, 5);
  EXPECT_EQ(party_.X, 19);
  // The start is kept one map width on, at 0 + 20, so it stays one tile from the landing column 19
  // and the sprite moves 16 pixels instead of crossing the whole map.
  EXPECT_EQ(party_.JumpFromX, 20);
  EXPECT_EQ(party_.Direction, drLeft);
  EXPECT_EQ(party_.ScreenX(), 152);  // where the party stood: screen tile 9
  party_.StepProgress = 128;
  EXPECT_EQ(party_.ScreenX(), 144);  // half a tile to the left
  // Refilled so that the whole jump is timed: 11 frames at speed 4, against 8 for a walked step.
  party_.StepProgress = kTileSteps;
  EXPECT_EQ(FramesUntilIdle(party_), 11);
  EXPECT_EQ(party_.ScreenX(), 136);
  EXPECT_EQ(party_.Jumping, 0);
}

TEST_F(MapCharacterTest, JumpNeedsOnlyTheLandingTile) {
  EnterRows({".#.", "...", "..#"}, 0, 0);
  party_.Jump(2, 0);  // over the wall
  EXPECT_EQ(party_.X, 2);
  // Ends the first jump by hand, so the next one starts from rest at (2, 0).
  party_.StepProgress = 0;
  party_.Jumping = 0;
  party_.Jump(2, 2);  // onto it
  EXPECT_EQ(party_.Y, 0);
  EXPECT_EQ(party_.Facing, drDown) << "the failed jump still turns";
  party_.Jump(2, 0);  // in place
  EXPECT_EQ(party_.StepProgress, kTileSteps);
}

TEST_F(MapCharacterTest, FlashFadesOverItsFrames) {
  Enter(1, 10, 7);
  // Strength 30 over 10 frames fades by 3 a frame: 3 are left after nine frames, and the tenth
  // must reach exactly 0.
  party_.Flash(31, 0, 0, 30, 10);
  for (int32_t frame = 1; frame <= 9; ++frame) Frame();
  EXPECT_GT(party_.FlashLevel, 0);
  EXPECT_NEAR(party_.FlashLevel, 3, 1e-9);
  Frame();
  EXPECT_EQ(party_.FlashLevel, 0);
  // A count of 0 leaves no frames to spread the fade over, so the next update clears the flash.
  party_.Flash(31, 0, 0, 30, 0);
  Frame();
  EXPECT_EQ(party_.FlashLevel, 0);
  party_.Flash(31, 0, 0, 30, -5);  // a saved negative count ends at once too
  Frame();
  EXPECT_EQ(party_.FlashLevel, 0);
}

TEST_F(MapCharacterTest, AnimationWalksStandsAndSpins) {
  Enter(1, 10, 7);
  party_.Speed = 4;  // walking interval 6, standing return 8, spin 8
  party_.AnimFrame = 0;
  // The 0 makes the character animate as walking, the 5 below as standing. UpdateAnimation is
  // called directly because a whole Frame could change the counter.
  party_.WaitCounter = 0;
  for (int32_t i = 0; i < 6; ++i) party_.UpdateAnimation();
  EXPECT_EQ(party_.AnimFrame, 1);
  party_.WaitCounter = 5;  // standing on an odd frame: it stays
  for (int32_t i = 0; i < 50; ++i) party_.UpdateAnimation();
  EXPECT_EQ(party_.AnimFrame, 1);
  party_.AnimationType = 5;
  party_.Facing = drLeft;
  // Starts the spin interval afresh after the fifty standing updates. One interval of 8 turns the
  // sprite a quarter clockwise, from left to up.
  party_.AnimCounter = 0;
  for (int32_t i = 0; i < 8; ++i) party_.UpdateAnimation();
  EXPECT_EQ(party_.Facing, drUp);
  party_.AnimationType = 1;
  party_.AnimationPaused = 1;
  party_.UpdateAnimation();
  EXPECT_EQ(party_.AnimFrame, 1);
}

TEST_F(MapCharacterTest, TurnsAndFacingTowardTheParty) {
  Enter(1, 10, 7);
  struct Case {
    uint8_t from;
    uint8_t left;
    uint8_t right;
    uint8_t around;
  };
  // Straight directions turn by a quarter or a half; the diagonal falls back to down for all three
  // turns.
  const Case cases[] = {{drUp, drLeft, drRight, drDown},
                        {drRight, drUp, drDown, drLeft},
                        {drDown, drRight, drLeft, drUp},
                        {drLeft, drDown, drUp, drRight},
                        {drUpRight, drDown, drDown, drDown}};
  for (const Case& c : cases) {
    party_.Direction = c.from;
    party_.TurnLeft();
    EXPECT_EQ(party_.Direction, c.left);
    party_.Direction = c.from;
    party_.TurnRight();
    EXPECT_EQ(party_.Direction, c.right);
    party_.Direction = c.from;
    party_.TurnAround();
    EXPECT_EQ(party_.Direction, c.around);
  }
  test::TTestCharacter other;
  other.X = 12;
  other.Y = 6;
  other.FaceHero();  // 2 left, 1 down: the wider axis
  EXPECT_EQ(other.Direction, drLeft);
  other.X = 11;
  other.FaceHero();  // a tie goes vertical
  EXPECT_EQ(other.Direction, drDown);
  other.FaceAwayFromHero();
  EXPECT_EQ(other.Direction, drUp);
  // Supplies the random draws while it lives; the 3 comes out as left.
  TScriptedRandom draws({3});
  other.FaceRandom();
  EXPECT_EQ(other.Direction, drLeft);
}

TEST_F(MapCharacterTest, FacingTowardATargetTakesTheShortWayRoundALoop) {
  AddMap(2, 20, 15, stLoopHorizontal);
  Enter(2, 1, 5);
  test::TTestCharacter other;
  // The direct way from 18 to 1 is 17 columns left, over the seam it is 20 - 18 + 1 = 3.
  other.X = 18;
  other.Y = 5;
  other.FaceHero();  // three columns to the right across the seam
  EXPECT_EQ(other.Direction, drRight);
}

TEST_F(MapCharacterTest, SpriteDrawsAtItsScreenPointWithLoopCopies) {
  dir_.Write("CharSet/Probe.png",
             test::PngBytes(test::MakePicture(288, 256, [](int, int) { return 1; })));
  AddMap(2, 10, 15, stLoopHorizontal);
  Enter(2, 9, 7);
  party_.SetGraphic("Probe", 0);
  TVellumBoard board;
  test::FillUntouched(board, 320, 240);
  party_.Draw(board);
  const int32_t x = party_.ScreenX();
  const int32_t y = party_.ScreenY();
  EXPECT_EQ(x, 152);
  EXPECT_EQ(y, 128);
  // The sprite is 24 pixels wide, centred on x, and its lowest row is y - 1. Row y therefore stays
  // untouched, as does x - 13, one pixel beyond the left edge at x - 12.
  EXPECT_NE(board.ScanLine(y - 1)[x], test::kUntouched);
  EXPECT_EQ(board.ScanLine(y)[x], test::kUntouched);
  EXPECT_EQ(board.ScanLine(y - 1)[x - 13], test::kUntouched);
  // A looping map 10 tiles wide shows the sprite again one map width on.
  EXPECT_NE(board.ScanLine(y - 1)[x + 160 - 11], test::kUntouched);
  EXPECT_EQ(board.ScanLine(y - 1)[x + 80], test::kUntouched);

  party_.Active = 0;
  // Refilled because the first Draw left its pixels on the board.
  test::FillUntouched(board, 320, 240);
  party_.Draw(board);
  EXPECT_EQ(board.ScanLine(y - 1)[x], test::kUntouched);
}

TEST_F(MapCharacterTest, SheetTakesTheCharactersFlashAndTheScreensTone) {
  dir_.Write("CharSet/Probe.png",
             test::PngBytes(test::MakePicture(288, 256, [](int, int) { return 1; })));
  Enter(1, 10, 7);
  TKivgScreen screen;
  GameScreen = &screen;
  screen.SetTone(150, 80, 100, 60, 0);
  party_.SetGraphic("Probe", 0);
  party_.Flash(31, 10, 0, 12.5, 4);
  TVellumBoard board;
  board.SetSize(320, 240);
  party_.Draw(board);
  // Draw leaves its settings on the sheet, so they are read there instead of from pixels. No frame
  // has run since Flash, so the strength is still the full 12.5.
  TKivCharSetGraphic& sheets = *map_.GetCharSetGraphic();
  const TVellumSheet& sheet = *sheets.GetSheet(sheets.IndexOf("Probe"));
  EXPECT_EQ(sheet.Control.FlashRed, 31);
  EXPECT_EQ(sheet.Control.FlashGreen, 10);
  EXPECT_EQ(sheet.Control.FlashStrength, 12);  // the nearest, ties to even
  EXPECT_EQ(sheet.ScreenControl.Red, 150);
  EXPECT_EQ(sheet.ScreenControl.Gray, 60);
  // The screen is a local object, so the global must let go of it before the test returns.
  GameScreen = nullptr;
}

TEST_F(MapCharacterTest, TileSpriteDrawsItsUpperChipAboveItsPoint) {
  Enter(1, 10, 7);
  TKivChipSetGraphic& tiles = *map_.GetChipSetGraphic();
  int32_t chip = 1;
  while (chip < kUpperChipCount && tiles.UpperChipClear(chip)) ++chip;
  ASSERT_LT(chip, kUpperChipCount);
  // With an empty sheet name the index picks an upper chip of the tileset. The search above finds
  // one with visible pixels, since a clear chip would leave nothing to count.
  party_.SetGraphic("", chip);
  party_.Transparency = 2;
  TVellumBoard board;
  test::FillUntouched(board, 320, 240);
  party_.Draw(board);
  const int32_t left = party_.ScreenX() - 8;
  const int32_t top = party_.ScreenY() - 16;
  int32_t inside = 0;
  int32_t outside = 0;
  // Scans 4 pixels beyond the 16 x 16 tile on each side, so a spill over an edge counts as
  // outside.
  for (int32_t y = top - 4; y < top + 20; ++y)
    for (int32_t x = left - 4; x < left + 20; ++x) {
      const bool drawn = board.ScanLine(y)[x] != test::kUntouched;
      const bool within = x >= left && x < left + 16 && y >= top && y < top + 16;
      (within ? inside : outside) += drawn ? 1 : 0;
    }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(tiles.Sheet().Opacity, 255) << "the tileset's translucency is put back";
}

TEST_F(MapCharacterTest, TerrainBushAndSameTile) {
  Enter(1, 10, 7);
  // Links the floor chip to terrain 2, whose bush value is 2. The party reads both from the live
  // database, so the map is not entered again.
  Tileset().Terrain[Chip(test::kFloor)] = 2;
  DbGround->Get(2).Bush = 2;
  EXPECT_EQ(party_.TerrainId(), 2);
  EXPECT_EQ(party_.BushDepth(), 2);
  party_.Layer = 2;
  EXPECT_EQ(party_.BushDepth(), 0);
  party_.Layer = 1;
  party_.Jumping = 1;
  EXPECT_EQ(party_.BushDepth(), 0);
  party_.Jumping = 0;

  test::TTestCharacter other;
  other.X = 10;
  other.Y = 7;
  EXPECT_TRUE(party_.SameTileAs(other));
  other.StepProgress = 40;
  EXPECT_FALSE(party_.SameTileAs(other));
  EXPECT_TRUE(party_.IsOnScreen());
  // X is set without scrolling the view, which leaves the party outside it.
  party_.X = 40;
  EXPECT_FALSE(party_.IsOnScreen());
}

}  // namespace
}  // namespace tessel
