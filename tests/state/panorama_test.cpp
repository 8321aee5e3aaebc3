/*
 * Checks how a panorama picture is positioned, moved and drawn behind the map. Parameters are set
 * first and LoadImage called after them, because the picture's size decides how far the offsets
 * may travel; then Sync, the Scroll calls or Update move the offsets, and Draw copies one 16 by 16
 * cell of the result to a board. Offsets count 32 units per pixel, while view positions count 16
 * per pixel.
 */
#include "state/panorama.h"

#include <gtest/gtest.h>

#include "tests/media/graphics_fixtures.h"

namespace tessel {
namespace {

using test::BoardIndex;

// Every pixel of a w x h picture its own index (1 .. w x h), so a drawn pixel tells where in
// the picture it came from.
TBitmap NumberedPicture(int32_t w, int32_t h) {
  // The index is a single byte, so the numbers stay distinct only up to 255 pixels. The pixel
  // comparison below uses 10 x 10, which gives 1 to 100.
  return test::MakePicture(w, h, [w](int x, int y) { return static_cast<uint8_t>(1 + x + w * y); });
}

class PanoramaTest : public testing::Test {
 protected:
  // A map panorama (follows the map, the map does not wrap) of the given loop flags.
  void SetUpMap(const std::string& name, int32_t mapWidth, int32_t mapHeight, uint8_t loopX = 0,
                uint8_t loopY = 0) {
    // Drift flags and speeds are all 0, so an offset changes only through Sync, a scroll or a
    // direct set.
    panorama_.SetParams(name, 1, loopX, loopY, 0, 0, 0, 0, 0, 1, 0, 0, mapWidth, mapHeight);
  }

  test::TestGame game_;
  TKivgPanorama panorama_;
  TVellumBoard board_;
};

TEST_F(PanoramaTest, WidePictureFollowsTheMapScrollProportionally) {
  // 640 pixels on a map of 40 tiles: the map scrolls 320 pixels, the picture as well.
  game_.Put("Panorama", "wide", test::MakePicture(640, 240, [](int, int) { return 1; }));
  SetUpMap("wide", 40, 15);
  panorama_.LoadImage();
  struct Case {
    int32_t viewX;
    int32_t pixels;
  };
  // View position 2560 is 160 pixels, half of the 320 the map can scroll. Half of the picture's
  // own spare 640 - 320 pixels is 160 as well, stored as 5120.
  for (const Case c : {Case{0, 0}, Case{2560, 160}, Case{5120, 320}}) {
    panorama_.Sync(c.viewX, 0);
    EXPECT_EQ(panorama_.PanoramaOffsetX, c.pixels * 32) << c.viewX;
  }
  // The view scrolling there (without looping) gives the same.
  panorama_.Sync(0, 0);
  // The first argument is the distance moved, the others the view position after the move. The
  // offset is put back to 0 beforehand so that the result comes from this call alone.
  panorama_.ScrollRight(2560, 2560, 0);
  EXPECT_EQ(panorama_.PanoramaOffsetX, 160 * 32);
}

TEST_F(PanoramaTest, PictureNoWiderThanTheScreenStaysFixed) {
  game_.Put("Panorama", "narrow", test::MakePicture(200, 100, [](int, int) { return 1; }));
  SetUpMap("narrow", 40, 30);
  panorama_.LoadImage();
  // A picture of 200 x 100 has no spare width or height to travel over, so the offsets stay 0
  // wherever the view is.
  panorama_.Sync(5120, 3000);
  EXPECT_EQ(panorama_.PanoramaOffsetX, 0);
  EXPECT_EQ(panorama_.PanoramaOffsetY, 0);
}

TEST_F(PanoramaTest, LoopingPanoramaMovesAtHalfTheViewSpeedAndWrapsPositive) {
  game_.Put("Panorama", "sky", NumberedPicture(40, 20));
  SetUpMap("sky", 20, 15, 1, 1);
  panorama_.LoadImage();
  panorama_.ScrollRight(256, 256, 0);  // the view moves 16 pixels
  EXPECT_EQ(panorama_.PanoramaOffsetX, 8 * 32);
  // 512 units are 32 pixels of view and 16 of picture: from 8 that leads to -8, which wraps to 40
  // - 8 = 32 pixels.
  panorama_.ScrollLeft(512, 0, 0);
  EXPECT_EQ(panorama_.PanoramaOffsetX, 40 * 32 - 8 * 32);
  panorama_.ScrollUp(256, 0, 0);
  EXPECT_EQ(panorama_.PanoramaOffsetY, 20 * 32 - 8 * 32);
  panorama_.ScrollDown(INT32_MAX, 0, 0);  // far out of range still lands inside
  EXPECT_GE(panorama_.PanoramaOffsetY, 0);
  EXPECT_LT(panorama_.PanoramaOffsetY, 20 * 32);
}

TEST_F(PanoramaTest, DriftIsTheSpeedSquaredInThirtySecondsOfAPixel) {
  game_.Put("Panorama", "sky", NumberedPicture(40, 20));
  // Speeds of -4 and 8 give steps of 16 and 64 units. A positive speed lowers the offset, so Y
  // goes from 0 to -64 and wraps to 576, while X rises to 16.
  panorama_.SetParams("sky", 1, 1, 1, 1, 1, 0, 0, 0, 1, -4, 8, 20, 15);
  panorama_.LoadImage();
  panorama_.Update();
  EXPECT_EQ(panorama_.PanoramaOffsetX, 16);  // half a pixel the other way
  EXPECT_EQ(panorama_.PanoramaOffsetY, 20 * 32 - 64);
  // A drift only on axes that loop.
  panorama_.PanoramaLoopX = 0;
  panorama_.Update();
  EXPECT_EQ(panorama_.PanoramaOffsetX, 16);
}

TEST_F(PanoramaTest, PictureSmallerThanACellTilesWithoutGaps) {
  game_.Put("Panorama", "tiny", NumberedPicture(10, 10));
  SetUpMap("tiny", 20, 15, 1, 1);
  panorama_.LoadImage();
  panorama_.SetOffsetX(7 * 32);
  panorama_.SetOffsetY(3 * 32);
  test::FillUntouched(board_, 64, 64);
  struct Cell {
    int32_t x, y, shiftX, shiftY;
  };
  // A cell is wider than the picture, so a seam falls inside it. The second cell also has a shift:
  // its first pixel reads column (7 + 32 - 5) % 10 = 4 and row (3 + 0 + 2) % 10 = 5, index 55.
  for (const Cell c : {Cell{16, 16, 0, 0}, Cell{32, 0, 5, -2}, Cell{-8, 40, 0, 0}}) {
    panorama_.Draw(board_, c.x, c.y, c.shiftX, c.shiftY);
    for (int32_t j = 0; j < 16; ++j)
      for (int32_t i = 0; i < 16; ++i) {
        // The third cell starts 8 pixels left of the board; only its right half can be read back.
        if (c.x + i < 0) continue;
        const int32_t sx = ((7 + c.x - c.shiftX + i) % 10 + 10) % 10;
        const int32_t sy = ((3 + c.y - c.shiftY + j) % 10 + 10) % 10;
        ASSERT_EQ(BoardIndex(board_, c.x + i, c.y + j), 1 + sx + 10 * sy)
            << "cell " << c.x << "," << c.y << " pixel " << i << "," << j;
      }
  }
}

TEST_F(PanoramaTest, ShownWithoutANameDrawsBlackAndNotShownDrawsNothing) {
  SetUpMap("", 20, 15);
  panorama_.LoadImage();
  // A shown panorama without a name gets a blank picture one cell wide, so Draw still covers the
  // board with index 0.
  EXPECT_EQ(panorama_.PanoramaWidth, 16);
  test::FillUntouched(board_, 32, 32);
  panorama_.Draw(board_, 0, 0, 0, 0);
  EXPECT_EQ(board_.ScanLine(8)[8], 0);

  panorama_.PanoramaShown = 0;
  panorama_.LoadImage();
  EXPECT_EQ(panorama_.PanoramaWidth, 0);
  // This draws into another cell than before, as the first one is already black and would hide the
  // difference.
  panorama_.Draw(board_, 16, 16, 0, 0);
  EXPECT_EQ(board_.ScanLine(20)[20], test::kUntouched);
}

TEST_F(PanoramaTest, MissingPictureRaises) {
  SetUpMap("nowhere", 20, 15);
  // Naming a picture that does not exist is accepted; the error comes only when the image is
  // loaded.
  EXPECT_THROW(panorama_.LoadImage(), EFOpenError);
}

TEST_F(PanoramaTest, RecordIsEmptyAndLoadingItReloadsThePicture) {
  game_.Put("Panorama", "sky", NumberedPicture(40, 20));
  SetUpMap("sky", 20, 15, 1, 1);
  panorama_.LoadImage();
  panorama_.SetOffsetX(100);
  TMemoryStream saved;
  panorama_.SaveToStream(saved);
  EXPECT_EQ(saved.Bytes(), std::vector<uint8_t>{0});

  TKivgPanorama loaded;
  loaded.SetParams("sky", 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 20, 15);
  // Writing left the position at the end, so the stream has to be rewound before it is read.
  saved.SetPosition(0);
  loaded.LoadFromStream(saved);
  // LoadImage was never called on this object, so the width shows that loading the record fetched
  // the picture. The offset of 100 is not part of the record and starts at 0.
  EXPECT_EQ(loaded.PanoramaWidth, 40);
  EXPECT_EQ(loaded.PanoramaOffsetX, 0);
}

TEST_F(PanoramaTest, FrameLayerLoadsFromItsOwnFolderWhetherShownOrNot) {
  game_.Put("Frame", "back", NumberedPicture(30, 30));
  // The second argument, the shown flag, is 0 here and does not keep the frame picture from
  // loading.
  panorama_.SetParams("back", 0, 1, 0, 1, 0, 0, 0, 1, 0, 2, 0, 320, 240);
  panorama_.LoadFrameImage("back");
  EXPECT_EQ(panorama_.PanoramaWidth, 30);
  EXPECT_TRUE(panorama_.Sheet().Transparent);
  // The sheet is one 16 pixel cell wider than the 30 pixel picture.
  EXPECT_EQ(panorama_.Sheet().Width(), 46);
}

}  // namespace
}  // namespace tessel
