/*
 * Checks how pictures are drawn, moved, turned, waved, scrolled with the map, saved and loaded.
 * The fixture puts three small images into a test game and fills the board with a marker colour,
 * so a pixel that still holds kUntouched shows that nothing was drawn there. Most tests show a
 * picture, run Update once for each frame and then read its fields, or read the board after Draw.
 * The save tests compare two saves byte by byte or build damaged and odd records by hand.
 */
#include "state/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "database/record_stream.h"
#include "state/screen.h"
#include "tests/media/graphics_fixtures.h"

namespace tessel {
namespace {

using test::BoardIndex;

// A picture of one index everywhere but a see-through border column at x = 0.
TBitmap Plain(int32_t w, int32_t h, uint8_t index) {
  return test::MakePicture(w, h, [index](int x, int) { return x == 0 ? 0 : index; });
}

class PictureTest : public testing::Test {
 protected:
  void SetUp() override {
    game_.Put("Picture", "box", Plain(20, 10, 5));
    game_.Put("Picture", "tall", Plain(20, 100, 7));
    game_.Put("Picture", "other", Plain(20, 10, 9));
    test::FillUntouched(board_, 320, 240);
  }

  // Shows `name` at (x, y) with every other setting neutral.
  static void ShowPlain(TKivgPictureItem& picture, const std::string& name, int32_t x, int32_t y,
                        int32_t effect = 0, int32_t power = 0) {
    // Neutral means not tied to the map, full size, no transparency in either half, no transparent
    // colour and a tone of 100 throughout.
    picture.Show(name, x, y, 0, 100, 0, 0, 0, 100, 100, 100, 100, effect, power);
  }

  test::TestGame game_;
  TKivgPicture pictures_;
  TVellumBoard board_;
};

TEST_F(PictureTest, ShownPictureIsCentredOnItsPosition) {
  TKivgPictureItem& picture = pictures_.Get(1);
  ShowPlain(picture, "box", 160, 120);
  picture.Draw(board_);
  // The 20 x 10 box covers x 150 to 169 and y 115 to 124. Column 150 holds index 0, so the look
  // for index 5 begins at 151.
  EXPECT_EQ(BoardIndex(board_, 151, 115), 5);
  EXPECT_EQ(BoardIndex(board_, 169, 124), 5);
  EXPECT_EQ(board_.ScanLine(114)[160], test::kUntouched);
  EXPECT_EQ(board_.ScanLine(125)[160], test::kUntouched);
  EXPECT_EQ(board_.ScanLine(120)[170], test::kUntouched);
}

TEST_F(PictureTest, OpacityIsTheRoundedShareOfTheTransparency) {
  struct Case {
    int32_t transparency;
    int32_t opacity;
  };
  TKivgPictureItem& picture = pictures_.Get(2);
  // Transparency 30 gives 255 * 70 / 100 = 178.5, which must come out as 178. Values above 100 are
  // held at opacity 0.
  for (const Case c : {Case{0, 255}, Case{30, 178}, Case{100, 0}, Case{150, 0}}) {
    picture.Show("box", 50, 50, 0, 100, c.transparency, 0, 0, 100, 100, 100, 100, 0, 0);
    picture.Draw(board_);
    EXPECT_EQ(picture.TopSheet().Opacity, c.opacity) << c.transparency;
  }
}

TEST_F(PictureTest, MoveReachesItsTargetOnItsLastFrameInEqualSteps) {
  TKivgPictureItem& picture = pictures_.Get(1);
  ShowPlain(picture, "box", 0, 0);
  // Over 60 frames this is 2 pixels across and 1 down each frame. The loop allows for rounding in
  // the doubles, but the last update must land exactly on the target.
  picture.MoveTo(120, 60, 200, 40, 40, 0, 50, 150, 100, 0, 0, 60);
  for (int frame = 1; frame <= 59; ++frame) {
    picture.Update();
    ASSERT_NEAR(picture.PictureX, 2.0 * frame, 1e-9) << frame;
    ASSERT_NEAR(picture.PictureY, 1.0 * frame, 1e-9) << frame;
  }
  picture.Update();
  EXPECT_EQ(picture.PictureX, 120);
  EXPECT_EQ(picture.PictureY, 60);
  EXPECT_EQ(picture.Magnify, 200);
  EXPECT_EQ(picture.TopTransparency, 40);
  EXPECT_EQ(picture.ToneGreen, 50);
  EXPECT_EQ(picture.MoveFrames, 0);
}

TEST_F(PictureTest, MoveOfNoFramesOrANegativeCountJumpsAtTheNextUpdate) {
  TKivgPictureItem& picture = pictures_.Get(1);
  // With no frames to share the way between, a single update must bring every value to its target.
  for (const int32_t frames : {0, -5}) {
    ShowPlain(picture, "box", 0, 0);
    picture.MoveTo(33, 44, 50, 10, 20, 0, 0, 0, 0, 0, 0, frames);
    picture.Update();
    EXPECT_EQ(picture.PictureX, 33) << frames;
    EXPECT_EQ(picture.BottomTransparency, 20) << frames;
    EXPECT_EQ(picture.ToneSaturation, 0) << frames;
  }
}

TEST_F(PictureTest, StoppedRotationFinishesItsTurnAndStandsUpright) {
  TKivgPictureItem& picture = pictures_.Get(1);
  ShowPlain(picture, "box", 100, 100, TKivgPictureItem::kRotation, 8);
  // Power 8 turns the picture by 8 a frame, so five frames give 40.
  for (int i = 0; i < 5; ++i) picture.Update();
  EXPECT_EQ(picture.RotationAngle, 40);
  picture.MoveTo(100, 100, 100, 0, 0, 100, 100, 100, 100, TKivgPictureItem::kNoEffect, 0, 20);
  // The effect is gone at once, and only the angle left over keeps the picture turning.
  EXPECT_EQ(picture.Effect, TKivgPictureItem::kNoEffect);
  // 32 frames a turn: it keeps turning past the move's 20 frames until the turn is whole.
  for (int i = 1; i <= 26; ++i) {
    picture.Update();
    ASSERT_EQ(picture.RotationAngle, 40 + 8 * i) << i;
  }
  // After 26 frames the angle is 40 + 208 = 248; this one would make 256, a whole turn, and so
  // sets it to 0.
  picture.Update();
  EXPECT_EQ(picture.RotationAngle, 0);
  // Longer than a full turn, to show that the rotation does not begin again.
  for (int i = 0; i < 40; ++i) picture.Update();
  EXPECT_EQ(picture.RotationAngle, 0);
  // The power the rotation had stays with the picture.
  EXPECT_EQ(picture.EffectPower, 8);
}

TEST_F(PictureTest, WaveDiesDownOverAMoveToNoEffect) {
  TKivgPictureItem& picture = pictures_.Get(1);
  ShowPlain(picture, "box", 100, 100, TKivgPictureItem::kWave, 10);
  picture.Update();
  EXPECT_EQ(picture.WavePhase, 8);
  picture.MoveTo(100, 100, 100, 0, 0, 100, 100, 100, 100, TKivgPictureItem::kNoEffect, 0, 10);
  // Unlike a rotation, the wave stays as the effect while the move takes its power from 10 down to
  // 0.
  EXPECT_EQ(picture.Effect, TKivgPictureItem::kWave);
  for (int i = 0; i < 10; ++i) picture.Update();
  EXPECT_EQ(picture.EffectPower, 0);
  picture.Draw(board_);
  EXPECT_EQ(BoardIndex(board_, 105, 100), 5);
}

TEST_F(PictureTest, HalvesTakeTheirOwnOpacityOnlyWithTheTransparentColour) {
  TKivgPictureItem& picture = pictures_.Get(1);
  const uint16_t solid = test::Rgb565(test::ProbeColor(7));
  for (const int32_t halves : {1, 0}) {
    // Cleared each round, or the first round's pixels would pass for the second's.
    test::FillUntouched(board_, 320, 240);
    // Rows 0-49 opaque, rows 50-99 half transparent (when the halves are apart).
    picture.Show("tall", 160, 120, 0, 100, 0, 50, halves, 100, 100, 100, 100, 0, 0);
    picture.Draw(board_);
    // The 100 rows start at y 70, so 119 is the last row of the upper half and 120 the first of
    // the lower. With the halves not apart, the lower one ignores its 50 and is solid too.
    EXPECT_EQ(board_.ScanLine(70 + 49)[160], solid) << halves;
    const uint16_t lower = board_.ScanLine(70 + 50)[160];
    if (halves) {
      EXPECT_NE(lower, solid);
      EXPECT_NE(lower, test::kUntouched);
      EXPECT_EQ(board_.ScanLine(70 + 99)[160], lower);
    } else {
      EXPECT_EQ(lower, solid);
      // Without the transparent colour index 0 is drawn too.
      EXPECT_NE(board_.ScanLine(120)[150], test::kUntouched);
    }
  }
}

TEST_F(PictureTest, LaterPictureCoversEarlierOne) {
  // Number 50 is shown first, so the result depends on the picture's number and not on the order
  // of showing.
  ShowPlain(pictures_.Get(50), "other", 100, 100);
  ShowPlain(pictures_.Get(1), "box", 100, 100);
  pictures_.DrawAll(board_);
  EXPECT_EQ(BoardIndex(board_, 100, 100), 9);
}

TEST_F(PictureTest, ScreenShakeAndFlashReachThePicture) {
  TKivgScreen screen;
  GameScreen = &screen;
  screen.ShakeX = 7;
  screen.Flash(31, 0, 0, 16, 10, TKivgScreen::fmOnce);
  TKivgPictureItem& picture = pictures_.Get(1);
  ShowPlain(picture, "box", 160, 120);
  picture.Draw(board_);
  // The global must not keep pointing at a screen that ends with this test.
  GameScreen = nullptr;
  EXPECT_EQ(picture.TopSheet().Control.FlashStrength, 16);
  // The shake of 7 moves the box from x 150-169 to x 157-176.
  EXPECT_EQ(board_.ScanLine(120)[149 + 7], test::kUntouched);
  EXPECT_NE(board_.ScanLine(120)[150 + 7], test::kUntouched);
  EXPECT_NE(board_.ScanLine(120)[169 + 7], test::kUntouched);
  EXPECT_EQ(board_.ScanLine(120)[170 + 7], test::kUntouched);
}

TEST_F(PictureTest, MapAnchoredPictureKeepsItsPlaceWhileTheViewScrolls) {
  TKivgPictureItem& anchored = pictures_.Get(1);
  anchored.Show("box", 100, 100, 1, 100, 0, 0, 0, 100, 100, 100, 100, 0, 0);
  anchored.MoveTo(140, 100, 100, 0, 0, 100, 100, 100, 100, 0, 0, 4);
  TKivgPictureItem& fixed = pictures_.Get(2);
  ShowPlain(fixed, "box", 100, 100);
  pictures_.ScrollDown(256);   // the view goes 16 pixels down, the map's picture up
  pictures_.ScrollRight(512);  // and 32 to the right
  // Sixteen steps make a pixel, so 512 steps move the picture from 100 to 68. The target moves
  // with it, from 140 to 108, or the running move would pull the picture back.
  EXPECT_EQ(anchored.PictureX, 68);
  EXPECT_EQ(anchored.PictureY, 84);
  EXPECT_EQ(anchored.TargetX, 108);
  EXPECT_EQ(fixed.PictureX, 100);
  pictures_.ScrollUp(256);
  pictures_.ScrollLeft(512);
  EXPECT_EQ(anchored.PictureX, 100);
  EXPECT_EQ(anchored.PictureY, 100);
  // A new move of an anchored picture keeps what the old one had left to go.
  anchored.MoveTo(0, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0, 1);
  // After scrolling back, the picture is at 100 with its target at 140, so 40 are left to go and
  // the new target 0 becomes 40.
  EXPECT_EQ(anchored.TargetX, 40);
}

TEST_F(PictureTest, EraseEmptiesOnlyTheImage) {
  TKivgPictureItem& picture = pictures_.Get(3);
  ShowPlain(picture, "box", 100, 100);
  pictures_.EraseAll();
  EXPECT_TRUE(picture.PictureName.empty());
  // Erasing keeps the position, so the empty name alone stops the drawing.
  EXPECT_EQ(picture.PictureX, 100);
  picture.Draw(board_);
  EXPECT_EQ(board_.ScanLine(100)[100], test::kUntouched);
}

TEST_F(PictureTest, OnlyPicturesOneToFiftyExist) {
  EXPECT_EQ(pictures_.Count(), 50);
  EXPECT_THROW(pictures_.Get(0), EAssertionFailed);
  EXPECT_THROW(pictures_.Get(51), EAssertionFailed);
}

TEST_F(PictureTest, MissingPictureFileRaises) {
  EXPECT_THROW(ShowPlain(pictures_.Get(1), "nowhere", 0, 0), EFOpenError);
  pictures_.Get(1).Draw(board_);  // and leaves nothing to draw
}

TEST_F(PictureTest, SavedPicturesComeBackWithTheirImages) {
  TKivgPictureItem& picture = pictures_.Get(4);
  picture.Show("box", 10, 20, 1, 150, 30, 60, 1, 90, 80, 70, 60, 2, 5);
  picture.MoveTo(50, 60, 100, 0, 0, 100, 100, 100, 100, 2, 3, 30);
  // One update puts the picture partway through its move, so the save holds unfinished values.
  picture.Update();
  TMemoryStream saved;
  pictures_.SaveToStream(saved);

  TKivgPicture loaded;
  saved.SetPosition(0);
  loaded.LoadFromStream(saved);
  TMemoryStream again;
  loaded.SaveToStream(again);
  // Saving the loaded set again compares every written field without naming each one.
  EXPECT_EQ(again.Bytes(), saved.Bytes());
  EXPECT_EQ(loaded.Get(4).BottomSheet().Height(), 10);
  EXPECT_EQ(loaded.Get(4).TopSheet().ScanLine(9)[5], 0);  // the lower half is the bottom's
}

TEST_F(PictureTest, SaveRecordsOutsideTheFiftyAreSkippedAndNonFiniteDoublesReset) {
  // Three records: id 60 (skipped), id 2 with PictureX NaN and Magnify infinite, id 0.
  auto doubleChunk = [](TMemoryStream& s, int32_t id, double value) {
    WriteVarInt(s, id);
    WriteVarInt(s, 8);
    s.WriteBuffer(&value, 8);
  };
  TMemoryStream stream;
  WriteVarInt(stream, 3);
  WriteVarInt(stream, 60);
  // The skipped record still has a chunk that must be read past, or the next record would start in
  // the wrong place.
  doubleChunk(stream, 4, 70);
  WriteVarInt(stream, 0);
  WriteVarInt(stream, 2);
  doubleChunk(stream, 4, std::numeric_limits<double>::quiet_NaN());
  doubleChunk(stream, 7, std::numeric_limits<double>::infinity());
  doubleChunk(stream, 5, 33);
  WriteVarInt(stream, 0);
  WriteVarInt(stream, 0);
  WriteVarInt(stream, 0);
  stream.SetPosition(0);
  pictures_.LoadFromStream(stream);
  EXPECT_EQ(pictures_.Count(), 50);
  // A value that is not finite falls back to its default, 0 for the position and 100 for the size,
  // while the 33 beside them is kept.
  EXPECT_EQ(pictures_.Get(2).PictureX, 0);
  EXPECT_EQ(pictures_.Get(2).Magnify, 100);
  EXPECT_EQ(pictures_.Get(2).PictureY, 33);
}

TEST_F(PictureTest, DamagedSaveLeavesNoPictures) {
  TMemoryStream stream;
  WriteVarInt(stream, 2);
  WriteVarInt(stream, 1);
  WriteVarInt(stream, 1);
  WriteVarInt(stream, 40);  // a name longer than what is left
  stream.SetPosition(0);
  EXPECT_THROW(pictures_.LoadFromStream(stream), EReadError);
  // The failed load leaves the set empty rather than half filled, and EnsurePictures makes the
  // fifty again.
  EXPECT_EQ(pictures_.Count(), 0);
  pictures_.EnsurePictures();
  EXPECT_EQ(pictures_.Count(), 50);
}

TEST_F(PictureTest, HugeSavedValuesDrawWithoutOverflow) {
  TKivgPictureItem& picture = pictures_.Get(1);
  ShowPlain(picture, "box", 0, 0, TKivgPictureItem::kRotation, 1);
  // The fields are set directly to extreme values. Nothing is compared afterwards; the test passes
  // if updating and drawing get through them.
  picture.PictureX = 1e300;
  picture.RotationAngle = -1e200;
  picture.EffectPower = 1e30;
  picture.MoveFrames = INT32_MAX;
  picture.Update();
  picture.Draw(board_);
  // With the effect off, the update goes through the finishing of a turn with a huge angle.
  picture.Effect = TKivgPictureItem::kNoEffect;
  picture.Update();
  picture.Effect = TKivgPictureItem::kWave;
  // A wave adds to its phase on each update, so this starts at the largest value an int32_t holds.
  picture.WavePhase = INT32_MAX;
  picture.Update();
  picture.Draw(board_);
}

}  // namespace
}  // namespace tessel
