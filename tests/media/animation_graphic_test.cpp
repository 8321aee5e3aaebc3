/*
 * Exercises the drawing of battle animations: SetAnimation loads the picture and fills tables of
 * flashes and shakes for each frame, and the draw calls then put cells on a board. Timings are
 * therefore added before SetAnimation, while cells are read at the time of drawing and can still
 * be changed after it. Timings count frames from 1, but cells, tables and draw calls count from 0,
 * so a timing at frame 3 acts on frame index 2. The pixels of the test picture carry the number of
 * their cell, which lets a test tell from the board what was drawn and where.
 */
#include "media/graphics/animation_graphic.h"

#include <gtest/gtest.h>

#include "tests/media/graphics_fixtures.h"

namespace tessel {
namespace {

using test::BoardIndex;

// Cells of `size` pixels, 5 to a row, 2 rows: cell p is 50 + p with a marker 10 + p at
// (10, 20) inside it and a see-through pixel at its top-left corner.
TBitmap MakeCells(int size) {
  // Cells are numbered along the rows, so the pixel in the second column and second row of cells
  // belongs to cell 1 + 5 * 1 = 6, with marker 16 and body 56. Markers run from 10 to 19 and
  // bodies from 50 to 59, so no index stands for two things. The marker lies off the centre line
  // and so shows a flip.
  return test::MakePicture(5 * size, 2 * size, [size](int x, int y) -> uint8_t {
    const int p = x / size + 5 * (y / size);
    const int lx = x % size, ly = y % size;
    if (lx == 0 && ly == 0) return 0;
    if (lx == 10 && ly == 20) return static_cast<uint8_t>(10 + p);
    return static_cast<uint8_t>(50 + p);
  });
}

// `frame` is an index from 0 and must exist, since the result of ItemAt is used directly. The new
// cell is returned so that a test can set its zoom, tone or visibility.
TKivAnimationCellItem& AddCell(TKivAnimationItem& animation, int32_t frame, int32_t pattern,
                               int32_t x, int32_t y) {
  TKivAnimationCellItem& cell = *animation.Frames.ItemAt(frame)->Cells.Append();
  cell.CellIndex = pattern;
  cell.X = x;
  cell.Y = y;
  return cell;
}

// `frame` counts from 1 here. The colour is the same for each timing, 31, 10 and 0, so tests can
// compare whole table entries and vary only scope, strength and shake.
TKivAnimationTimingItem& AddTiming(TKivAnimationItem& animation, int32_t frame, uint8_t scope,
                                   int32_t power, int32_t shake = 0) {
  TKivAnimationTimingItem& timing = *animation.Timings.Append();
  timing.Frame = frame;
  timing.FlashScope = scope;
  timing.FlashRed = 31;
  timing.FlashGreen = 10;
  timing.FlashBlue = 0;
  timing.FlashStrength = power;
  timing.Shake = shake;
  return timing;
}

class AnimationGraphicTest : public testing::Test {
 protected:
  // Gives each test a loadable picture with cells of 96 pixels and a board in a marker colour, so
  // that a pixel nobody drew can be told from one that was drawn.
  void SetUp() override {
    game_.Put("Battle", "boom", MakeCells(96));
    animation_.PictureName = "boom";
    test::FillUntouched(board_, 320, 240);
  }

  test::TestGame game_;
  TKivAnimationItem animation_{1};
  TKivAnimationGraphic graphic_;
  TVellumBoard board_;
};

TEST_F(AnimationGraphicTest, FlashTablesRunOverSixFramesFromTheFrameBefore) {
  struct Case {
    const char* what;
    uint8_t scope;
    int32_t frame, power;
    std::vector<int32_t> strengths;  // frame indices 0..9 of the flashed table
  };
  // The strengths follow power * (7 - k) / 6 for k from 0 to 5, cut to whole numbers and held at
  // 31. Power 12 gives 14, 12, 10, 8, 6, 4; power 31 would start at 36 and is held at 31. A timing
  // at frame 0 would start at index -1, so its first value is lost and 6 * 6 / 6 = 6 comes first.
  const Case cases[] = {
      {"screen flash of 31 at frame 3", afScreen, 3, 31, {0, 0, 31, 31, 25, 20, 15, 10, 0, 0}},
      {"target flash of 12 at frame 1", afTarget, 1, 12, {14, 12, 10, 8, 6, 4, 0, 0, 0, 0}},
      {"flash at frame 0 loses its first frame", afTarget, 0, 6, {6, 5, 4, 3, 2, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A new animation for each case, so that no timing of an earlier one remains in the list.
    TKivAnimationItem animation(2);
    AddTiming(animation, c.frame, c.scope, c.power);
    graphic_.SetAnimation(&animation, 0, false);
    for (int32_t i = 0; i < 10; ++i) {
      const TAnimationFlashEntry flashed =
          c.scope == afScreen ? graphic_.GetScreenFlash(i) : graphic_.GetTargetFlash(i);
      // The table of the other scope must stay empty, which shows that a flash goes to one table
      // only.
      const TAnimationFlashEntry other =
          c.scope == afScreen ? graphic_.GetTargetFlash(i) : graphic_.GetScreenFlash(i);
      EXPECT_EQ(flashed.Strength, c.strengths[i]) << c.what << ", frame " << i;
      if (c.strengths[i] != 0) {
        EXPECT_EQ(flashed, (TAnimationFlashEntry{31, 10, 0, c.strengths[i]}));
      }
      EXPECT_EQ(other, TAnimationFlashEntry{}) << c.what;
    }
  }
}

TEST_F(AnimationGraphicTest, ShakeFollowsEveryEffectAndLaterEffectsOverwrite) {
  AddTiming(animation_, 2, afNone, 31, 1);
  AddTiming(animation_, 5, afScreen, 31, 2);
  graphic_.SetAnimation(&animation_, 0, false);
  // The first effect covers indices 1 to 6 and the second 4 to 9. Where they meet, at 4 to 6, the
  // later one in the list wins. The first has scope none and still shakes.
  const int32_t shakes[] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 0};
  for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(graphic_.GetShake(i), shakes[i]) << i;
  EXPECT_EQ(graphic_.GetScreenFlash(3).Strength, 0);  // scope none flashes nothing
  EXPECT_EQ(graphic_.GetScreenFlash(4).Strength, 31);
}

TEST_F(AnimationGraphicTest, NoTablesFlagLeavesEveryEntryZero) {
  AddTiming(animation_, 3, afScreen, 31, 2);
  AddTiming(animation_, 4, afTarget, 20, 1);
  graphic_.SetAnimation(&animation_, 0, true);
  // The tables have ten entries more than the animation has frames, so the loop reads to their
  // end.
  for (int32_t i = 0; i < animation_.FrameCount() + 10; ++i) {
    EXPECT_EQ(graphic_.GetScreenFlash(i), TAnimationFlashEntry{});
    EXPECT_EQ(graphic_.GetTargetFlash(i), TAnimationFlashEntry{});
    EXPECT_EQ(graphic_.GetShake(i), 0);
  }
}

TEST_F(AnimationGraphicTest, TableReadsOutsideTheTablesGiveZero) {
  // Frame 29 starts at index 28, and only two of its six values fit into the 30 entries. The
  // second is 31 * 6 / 6 = 31, the value expected in the last entry.
  AddTiming(animation_, 29, afScreen, 31, 2);  // reaches the last entries, frame 29 of 20
  AddTiming(animation_, INT32_MAX, afScreen, INT32_MAX, 1);
  // The extreme values would overflow if one were subtracted from the frame or the strength were
  // multiplied first. They must also leave the valid flash above as it was.
  AddTiming(animation_, INT32_MIN, afTarget, INT32_MIN, 1);
  graphic_.SetAnimation(&animation_, 0, false);
  const int32_t n = animation_.FrameCount() + 10;
  EXPECT_EQ(graphic_.GetScreenFlash(n - 1).Strength, 31);
  for (int32_t i : {-1, n, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(graphic_.GetScreenFlash(i), TAnimationFlashEntry{}) << i;
    EXPECT_EQ(graphic_.GetTargetFlash(i), TAnimationFlashEntry{}) << i;
    EXPECT_EQ(graphic_.GetShake(i), 0) << i;
  }
}

TEST_F(AnimationGraphicTest, TimingLengthIsTheLastEffectsFrameUpToTwenty) {
  struct Case {
    std::vector<int32_t> frames;
    int32_t length;
  };
  // The length comes from the last timing in the list, not from the largest frame: 5 then 3 gives
  // 3. Frame 30 is held at 20, the number of frames.
  const Case cases[] = {{{}, 0}, {{5, 3}, 3}, {{2, 9}, 9}, {{30}, 20}};
  for (const Case& c : cases) {
    TKivAnimationItem animation(3);
    for (int32_t f : c.frames) AddTiming(animation, f, afNone, 0);
    graphic_.SetAnimation(&animation, 0, false);
    EXPECT_EQ(graphic_.GetTimingLength(), c.length);
  }
}

TEST_F(AnimationGraphicTest, CellsAreCentredOnTheirOffset) {
  AddCell(animation_, 0, 1, 20, 5);
  graphic_.SetAnimation(&animation_, 0, false);
  graphic_.DrawFrame(board_, 160, 120, 0, false);
  // Cell 1's top-left lands at (160 + 20 - 48, 120 + 5 - 48).
  EXPECT_EQ(BoardIndex(board_, 132 + 10, 77 + 20), 11);
  EXPECT_EQ(BoardIndex(board_, 132 + 1, 77), 51);
  EXPECT_EQ(board_.ScanLine(77)[132], test::kUntouched);  // index 0 is see-through
  // This column and the row checked last lie just outside the cell, while (95, 95) is its last
  // pixel, so the drawn area is exactly 96 by 96.
  EXPECT_EQ(board_.ScanLine(77)[131], test::kUntouched);
  EXPECT_EQ(BoardIndex(board_, 132 + 95, 77 + 95), 51);
  EXPECT_EQ(board_.ScanLine(77 + 96)[132], test::kUntouched);
}

TEST_F(AnimationGraphicTest, MirroredAnimationFlipsEachCellInPlaceAndItsOffset) {
  AddCell(animation_, 0, 1, 20, 5);
  graphic_.SetAnimation(&animation_, 1, false);
  // The offset is turned round across only: 160 - 20 - 48 = 92 for the left edge, while the top
  // stays at 120 + 5 - 48 = 77.
  graphic_.DrawFrame(board_, 160, 120, 0, false);
  // At x - 20, the marker column 10 of the cell now at column 95 - 10.
  EXPECT_EQ(BoardIndex(board_, 92 + 85, 77 + 20), 11);
  EXPECT_EQ(BoardIndex(board_, 92 + 10, 77 + 20), 51);
  EXPECT_EQ(board_.ScanLine(77)[92 + 95], test::kUntouched);  // the see-through corner moved
  // Every cell of the mirrored sheet holds the same cell, reversed.
  TVellumSheet& normal = graphic_.NormalSheet();
  TVellumSheet& mirrored = graphic_.MirroredSheet();
  // Each cell is flipped within its own square, so a pattern index finds the same cell on both
  // sheets. Flipping whole rows would bring cell 4 to the place of cell 0.
  for (int p = 0; p < 10; ++p) {
    const int left = (p % 5) * 96, top = (p / 5) * 96;
    EXPECT_EQ(mirrored.ScanLine(top + 20)[left + 85], normal.ScanLine(top + 20)[left + 10]) << p;
  }
}

TEST_F(AnimationGraphicTest, LargeCellsComeFromTheSecondFolder) {
  game_.Put("Battle2", "boom", MakeCells(128));
  TKivAnimationItem small(4), large(5);
  small.PictureName = "boom";
  large.PictureName = "boom";
  large.LargeCells = 1;
  graphic_.SetAnimation(&small, 0, false);
  EXPECT_EQ(graphic_.NormalSheet().Width(), 480);
  // Both animations name the same picture, so the first is dropped to make sure that the width
  // below comes from a new load: 5 * 128 = 640 in place of 5 * 96 = 480.
  graphic_.Clear();
  graphic_.SetAnimation(&large, 0, false);
  EXPECT_EQ(graphic_.NormalSheet().Width(), 640);
  // Added after SetAnimation and still drawn. Pattern 6 is in the second row, and a cell of 128
  // pixels centred on (160, 120) starts at (96, 56).
  AddCell(large, 0, 6, 0, 0);
  graphic_.DrawFrame(board_, 160, 120, 0, true);
  EXPECT_EQ(BoardIndex(board_, 96 + 10, 56 + 20), 16);
}

TEST_F(AnimationGraphicTest, SamePictureIsLoadedOnce) {
  TKivAnimationItem next(6), other(7);
  next.PictureName = "boom";
  other.PictureName = "gone";
  graphic_.SetAnimation(&animation_, 0, false);
  // With the file gone, the next call can succeed only if the picture already loaded is kept. The
  // last call asks for another name and fails, so a changed name does go to the disk.
  std::filesystem::remove(game_.Dir().Path() / "Battle" / "boom.png");
  EXPECT_NO_THROW(graphic_.SetAnimation(&next, 0, false));
  EXPECT_EQ(graphic_.NormalSheet().Width(), 480);
  EXPECT_THROW(graphic_.SetAnimation(&other, 0, false), EFOpenError);
}

TEST_F(AnimationGraphicTest, CellOpacityComesFromItsTransparency) {
  // Opacity is (100 - transparency) * 255 / 100 cut to a whole number, so 50 gives 127. Values
  // outside 0 to 100 are held at the ends, and this must come before the subtraction, which
  // INT32_MIN would overflow.
  const std::pair<int32_t, int32_t> cases[] = {{0, 255}, {50, 127},  {100, 0},
                                               {150, 0}, {-20, 255}, {INT32_MIN, 255}};
  TKivAnimationCellItem& cell = AddCell(animation_, 0, 0, 0, 0);
  graphic_.SetAnimation(&animation_, 0, false);
  for (auto [transparency, opacity] : cases) {
    cell.Transparency = transparency;
    graphic_.DrawCell(board_, 160, 120, 0, 0, false, false);
    EXPECT_EQ(graphic_.NormalSheet().Opacity, opacity) << transparency;
  }
}

TEST_F(AnimationGraphicTest, CellsTakeTheirToneTheScreenFlashAndTheTint) {
  TKivAnimationCellItem& cell = AddCell(animation_, 2, 0, 0, 0);
  cell.ToneRed = 150;
  cell.ToneGreen = 80;
  cell.ToneBlue = 100;
  cell.ToneSaturation = 0;
  // Frame 3 of the timing is index 2, the frame that holds the cell, so the flash starts on the
  // frame drawn below.
  AddTiming(animation_, 3, afScreen, 31);
  graphic_.SetAnimation(&animation_, 0, false);
  TVellumSheet& sheet = graphic_.NormalSheet();

  graphic_.DrawFrame(board_, 160, 120, 2, false);
  EXPECT_EQ(sheet.Control.Red, 150);
  EXPECT_EQ(sheet.Control.Green, 80);
  EXPECT_EQ(sheet.Control.Gray, 0);
  // The flash of the screen goes to ScreenControl and the cell's own tint to Control, so the two
  // can act together without one replacing the other.
  EXPECT_EQ(sheet.ScreenControl.FlashStrength, 31);
  EXPECT_EQ(sheet.ScreenControl.FlashGreen, 10);
  EXPECT_EQ(sheet.Control.FlashStrength, 0);

  graphic_.DrawCell(board_, 160, 120, 2, 0, false, false);
  // Drawing a single cell with these flags clears the screen flash that DrawFrame had left on the
  // sheet.
  EXPECT_EQ(sheet.ScreenControl.FlashStrength, 0);

  // Halves go to the even neighbour: 10.5 becomes 10 and 11.5 becomes 12. The pair is needed, as
  // rounding halves up would give 11 and 12.
  const std::pair<double, int32_t> tints[] = {{10.5, 10}, {11.5, 12}, {3.2, 3}};
  for (auto [strength, rounded] : tints) {
    graphic_.DrawFrameTinted(board_, 160, 120, 2, 1, 2, 3, strength, false);
    EXPECT_EQ(sheet.Control.FlashStrength, rounded) << strength;
    EXPECT_EQ(sheet.Control.FlashBlue, 3);
  }
  // The plain draw leaves the tint as it was.
  graphic_.DrawCell(board_, 160, 120, 2, 0, true, false);
  // The 3 is left from the last tint of the loop, 3.2 rounded.
  EXPECT_EQ(sheet.Control.FlashStrength, 3);
}

TEST_F(AnimationGraphicTest, ZoomScalesAroundThePosition) {
  AddCell(animation_, 0, 0, 0, 0).Zoom = 200;
  graphic_.SetAnimation(&animation_, 0, false);
  graphic_.DrawFrame(board_, 160, 120, 0, false);
  // Doubled, the cell is 192 pixels wide and covers 64 to 255 across and 24 to 215 down. Its
  // see-through corner now takes up two by two pixels, so the first solid one is two further in.
  EXPECT_EQ(BoardIndex(board_, 64 + 2, 24 + 2), 50);
  EXPECT_EQ(BoardIndex(board_, 64 + 20, 24 + 40), 10);  // marker (10, 20) doubled
  EXPECT_EQ(board_.ScanLine(24)[63], test::kUntouched);
  EXPECT_EQ(BoardIndex(board_, 255, 215), 50);
  EXPECT_EQ(board_.ScanLine(216)[255], test::kUntouched);
}

TEST_F(AnimationGraphicTest, FramesAndCellsThatDoNotExistDrawNothing) {
  AddCell(animation_, 0, 0, 0, 0).Visible = 0;
  // Index 19 is the last of the 20 frames and gets one cell, so that asking for its cell 1 below
  // meets a frame that exists and a cell that does not.
  AddCell(animation_, 19, 0, 0, 0);
  // Pattern indices off the two-row picture, and offsets and zoom far off the board.
  for (int32_t pattern : {-1, -5, 10, INT32_MAX, INT32_MIN}) AddCell(animation_, 1, pattern, 0, 0);
  // Adding these offsets to the position, or scaling by this zoom, goes beyond 32 bits; the draw
  // has to cope and leave the board alone.
  AddCell(animation_, 1, 0, INT32_MAX, INT32_MIN);
  AddCell(animation_, 1, 0, INT32_MIN, 0).Zoom = INT32_MAX;
  graphic_.SetAnimation(&animation_, 0, false);
  graphic_.DrawFrame(board_, 160, 120, 1, false);
  graphic_.DrawFrame(board_, 160, 120, 1, true);
  graphic_.DrawFrame(board_, 160, 120, 0, false);  // its only cell is hidden
  graphic_.DrawFrame(board_, 160, 120, 20, false);
  graphic_.DrawFrame(board_, 160, 120, -1, false);
  graphic_.DrawCell(board_, 160, 120, 19, 1, true, false);
  graphic_.DrawCell(board_, 160, 120, 21, 0, true, false);
  // A graphic that was never given an animation has no frames to look up and must draw nothing.
  TKivAnimationGraphic unset;
  unset.DrawFrame(board_, 160, 120, 0, false);
  // One scan after all the calls is enough, since a pixel drawn by any of them would still be
  // there.
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(board_.ScanLine(y)[x], test::kUntouched);
  graphic_.DrawCell(board_, 160, 120, 0, 0, true, false);  // hidden cells draw when asked
  // The cell starts at (112, 72), and one pixel further in is past the see-through corner. This
  // also shows that the board can be drawn on, so the scan above had something to find.
  EXPECT_EQ(BoardIndex(board_, 113, 73), 50);
}

TEST_F(AnimationGraphicTest, FrameSoundsPlayEveryEffectOfTheFrameButSilence) {
  // The files need only be there to be found by name, as a recording function plays the sounds.
  game_.PutFile("Sound/hit.wav", "RIFF");
  game_.PutFile("Sound/pow.wav", "RIFF");
  struct Played {
    std::string path;
    int32_t volume, tempo, balance;
  };
  std::vector<Played> played;
  // The player is shared by all graphics and this one refers to local variables, so it must be
  // taken out again before the test returns.
  TKivAnimationGraphic::SetSoundPlayer(
      [&](const std::string& path, int32_t volume, int32_t tempo, int32_t balance) {
        played.push_back({path, volume, tempo, balance});
      });
  auto sound = [&](int32_t frame, const std::string& name, int32_t volume) {
    TKivAnimationTimingItem& timing = AddTiming(animation_, frame, afNone, 0);
    timing.Sound.FileName = name;
    timing.Sound.Volume = volume;
    timing.Sound.Tempo = 120;
    timing.Sound.Balance = 30;
  };
  sound(2, "hit", 80);
  sound(2, "(OFF)", 80);
  sound(2, "pow", 60);
  sound(2, "missing", 70);
  sound(3, "hit", 50);
  graphic_.SetAnimation(&animation_, 0, false);

  graphic_.PlayFrameSounds(1);
  // Of the four sounds at frame 2, "(OFF)" is silence and "missing" has no file. Both are passed
  // over without an error, and the others play in the order of the list.
  ASSERT_EQ(played.size(), 2u);
  EXPECT_NE(played[0].path.find("Sound/hit.wav"), std::string::npos) << played[0].path;
  EXPECT_EQ(played[0].volume, 80);
  EXPECT_EQ(played[0].tempo, 120);
  EXPECT_EQ(played[0].balance, 30);
  EXPECT_NE(played[1].path.find("Sound/pow.wav"), std::string::npos) << played[1].path;
  EXPECT_EQ(played[1].volume, 60);
  played.clear();
  // Index 0 is frame 1, which has no sound; index 2 is frame 3, which has one.
  graphic_.PlayFrameSounds(0);
  EXPECT_TRUE(played.empty());
  graphic_.PlayFrameSounds(2);
  EXPECT_EQ(played.size(), 1u);
  TKivAnimationGraphic::SetSoundPlayer(nullptr);
}

TEST_F(AnimationGraphicTest, ClearForgetsThePicture) {
  graphic_.SetAnimation(&animation_, 1, false);
  graphic_.Clear();
  EXPECT_EQ(graphic_.PictureName(), "");
  EXPECT_EQ(graphic_.Mirror(), 0);
  EXPECT_EQ(graphic_.NormalSheet().Width(), 0);
  EXPECT_EQ(graphic_.MirroredSheet().Width(), 0);
  // The name was forgotten with the sheets. Had it been kept, this call would take the picture for
  // loaded and leave the sheet empty.
  graphic_.SetAnimation(&animation_, 0, false);  // and loads it again afterwards
  EXPECT_EQ(graphic_.NormalSheet().Width(), 480);
}

}  // namespace
}  // namespace tessel
