/*
 * Steps the screen effects one Update at a time and compares their counters, or draws them on a
 * board filled with a known value and looks at single pixels. The animation's target and the
 * random draws come from the tests, so expected values are exact. The fixtures build on each
 * other: the bare screen, then a database with a timed animation, then a picture for the animation
 * to draw. Drawing adds to the board, so a test refills it before it looks for pixels that must be
 * missing.
 */
#include "state/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "database/database.h"
#include "database/record_stream.h"
#include "platform/random.h"
#include "tests/media/graphics_fixtures.h"

namespace tessel {
namespace {

// A map character standing in for the animation's target.
class FakeTarget : public TKivgAnimationTarget {
 public:
  // The animation tests compute their pixels from this point, (100, 150).
  int32_t ScreenX() const override { return 100; }
  int32_t ScreenY() const override { return 150; }
  void Flash(int32_t red, int32_t, int32_t, int32_t strength, int32_t) override {
    // Keeps one entry per call, so the length of the list also tells how often the screen called.
    flashes.push_back({red, strength});
  }
  std::vector<std::pair<int32_t, int32_t>> flashes;
};

// Screen effects whose animation target is whatever the test says.
class TestScreen : public TKivgScreen {
 public:
  TKivgAnimationTarget* Target = nullptr;

 protected:
  // Ignores the id, so the 10001 and 7 passed by the tests select nothing. A null Target stands
  // for a character that has gone.
  TKivgAnimationTarget* FindTarget(int32_t) const override { return Target; }
};

class ScreenTest : public testing::Test {
 protected:
  void SetUp() override { test::FillUntouched(board_, 320, 240); }

  // Every particle dead at the top-left corner, so that only those a test sets are drawn.
  void QuietParticles() {
    // Particles are numbered from 1 to kParticleCount. An empty value means life 0 at (0, 0).
    for (int32_t n = 1; n <= TKivgScreen::kParticleCount; ++n) screen_.Particle(n) = {};
  }

  TestScreen screen_;
  TVellumBoard board_;
};

TEST_F(ScreenTest, ToneReachesItsTargetOnTheLastFrameOrAtOnce) {
  // Red goes from 100 to 0 in 30 frames. The loop checks that it is still above 0 after 29 of
  // them, so the tone may not arrive early.
  screen_.SetTone(0, 0, 0, 100, 30);
  for (int frame = 1; frame < 30; ++frame) {
    screen_.Update();
    ASSERT_GT(screen_.ScreenToneRed, 0) << frame;
  }
  screen_.Update();
  EXPECT_EQ(screen_.ScreenToneRed, 0);
  EXPECT_EQ(screen_.ScreenToneBlue, 0);
  EXPECT_EQ(screen_.GetToneSaturation(), 100);

  // With a duration of 0 the new tone holds at once, without an Update.
  screen_.SetTone(150, 60, 20, 0, 0);
  EXPECT_EQ(screen_.GetToneRed(), 150);
  EXPECT_EQ(screen_.GetToneSaturation(), 0);
}

TEST_F(ScreenTest, FlashFadesLinearlyAndARepeatingOneStartsAgain) {
  screen_.Flash(31, 10, 5, 31, 10, TKivgScreen::fmRepeat);
  for (int round = 0; round < 3; ++round) {
    for (int frame = 1; frame < 10; ++frame) {
      screen_.Update();
      // 31 over 10 frames loses 3.1 a frame: 27.9 after the first, 3.1 after the ninth. The tenth
      // would give 0, but a repeating flash is back at 31 on that frame.
      ASSERT_NEAR(screen_.FlashStrength, 31 - 3.1 * frame, 1e-9) << round << " " << frame;
    }
    screen_.Update();
    ASSERT_EQ(screen_.FlashStrength, 31) << round;
  }
  screen_.StopFlash();
  screen_.Update();
  EXPECT_EQ(screen_.FlashStrength, 0);
  EXPECT_EQ(screen_.FlashMode, TKivgScreen::fmStopped);

  screen_.Flash(31, 0, 0, 20, 0, TKivgScreen::fmOnce);
  EXPECT_EQ(screen_.GetFlashStrength(), 20);  // lasts for the frame it is set in
  screen_.Update();
  EXPECT_EQ(screen_.GetFlashStrength(), 0);
}

TEST_F(ScreenTest, ShakeFollowsTheSineWithinItsStepLimitAndEndsAtZero) {
  screen_.Shake(9, 1, 30, TKivgScreen::smTimed);
  // The sine runs ahead at first, so the offset climbs by the step limit of 3 up to 15; then it
  // follows the curve back down.
  for (const int32_t x : {3, 6, 9, 12, 15, 13, 10, 7}) {
    screen_.Update();
    ASSERT_EQ(screen_.ShakeX, x);
  }
  // Eight updates are done above, and 21 more make 29 of the 30 frames. The last one must bring
  // the offset to exactly 0.
  for (int frame = 9; frame < 30; ++frame) screen_.Update();
  EXPECT_EQ(screen_.ShakeFrames, 1);
  screen_.Update();
  EXPECT_EQ(screen_.ShakeX, 0);

  screen_.Shake(5, 5, 60, TKivgScreen::smTimed);
  int32_t last = 0;
  for (int frame = 0; frame < 60; ++frame) {
    screen_.Update();
    ASSERT_LE(std::abs(screen_.ShakeX - last), 7) << frame;
    ASSERT_LE(std::abs(screen_.ShakeX), 11) << frame;
    last = screen_.ShakeX;
  }
  EXPECT_EQ(screen_.ShakeX, 0);

  screen_.Shake(5, 5, 65535, TKivgScreen::smUntilStopped);
  screen_.Update();
  EXPECT_EQ(screen_.ShakeFrames, 65534);
  screen_.StopShake();
  screen_.Update();
  EXPECT_EQ(screen_.ShakeX, 0);
}

TEST_F(ScreenTest, RainDrawsTwentySixtyOrAHundredStreaks) {
  struct Case {
    int32_t strength;
    int32_t drawn;
  };
  // Strength 9 is past the strongest level and draws as many streaks as 2.
  for (const Case c : {Case{0, 20}, Case{1, 60}, Case{2, 100}, Case{9, 100}}) {
    QuietParticles();
    // The last particle drawn and the one after it, at spots of their own.
    screen_.Particle(c.drawn) = {12, 40, 20};
    // At 100 the last particle is already in use, so there is no next one to set.
    if (c.drawn < 100) screen_.Particle(c.drawn + 1) = {12, 200, 20};
    screen_.SetWeather(TKivgScreen::wtRain, c.strength);
    test::FillUntouched(board_, 320, 240);
    screen_.DrawWeather(board_);
    // The streak's top pixel is 5 columns in; it repeats 160 pixels lower.
    EXPECT_NE(board_.ScanLine(20)[45], test::kUntouched) << c.strength;
    EXPECT_NE(board_.ScanLine(180)[45], test::kUntouched) << c.strength;
    EXPECT_EQ(board_.ScanLine(20)[205], test::kUntouched) << c.strength;
  }
}

TEST_F(ScreenTest, StrongSnowAtFullLifeIsOpaque) {
  QuietParticles();
  screen_.Particle(1) = {30, 50, 50};
  screen_.SetWeather(TKivgScreen::wtSnow, 2);
  screen_.DrawWeather(board_);
  // 270 is above the 255 of full opacity; it must still draw a solid pixel and not wrap round to a
  // faint one.
  EXPECT_EQ(screen_.DropSheet().Opacity, 270);
  EXPECT_EQ(board_.ScanLine(50)[50], 0xFFFF);
}

TEST_F(ScreenTest, WeatherMovesWithTheMapAndWrapsPositive) {
  screen_.ScrollRight(16);
  // The pan counts sixteenths of a pixel and wraps at 5120 across and 2560 down. Going left by 32
  // from 5104 gives 5136, which wraps to 16.
  EXPECT_EQ(screen_.WeatherPanX, 5120 - 16);
  screen_.ScrollLeft(32);
  EXPECT_EQ(screen_.WeatherPanX, 16);
  // 7681 is three full turns and one unit more, so going down from 0 ends one unit below the top
  // of the range.
  screen_.ScrollDown(2560 * 3 + 1);
  EXPECT_EQ(screen_.WeatherPanY, 2559);
  // Added to 2559, this would overflow 32 bits if the sum were formed before wrapping.
  screen_.ScrollUp(INT32_MAX);
  EXPECT_GE(screen_.WeatherPanY, 0);
  EXPECT_LT(screen_.WeatherPanY, 2560);

  // A drop drawn where the view left it: 16 pixels further right after the view moved left.
  QuietParticles();
  screen_.WeatherPanX = 0;
  screen_.WeatherPanY = 0;
  screen_.Particle(1) = {12, 40, 20};
  screen_.SetWeather(TKivgScreen::wtRain, 0);
  // 256 units are 16 pixels, which moves the streak's pixel from column 45 to 61.
  screen_.ScrollLeft(256);
  screen_.DrawWeather(board_);
  EXPECT_NE(board_.ScanLine(20)[61], test::kUntouched);
  EXPECT_EQ(board_.ScanLine(20)[45], test::kUntouched);
}

TEST_F(ScreenTest, RainAndSnowParticlesAreBornAndMoveByTheirRules) {
  QuietParticles();
  screen_.SetWeather(TKivgScreen::wtRain, 0);
  {
    // Particle 1 is born at (30, 40); the other 99 stay dead.
    TScriptedRandom draws({0, 30, 40});
    for (int i = 1; i < 100; ++i) draws.Push(1);
    screen_.Update();
  }
  EXPECT_EQ(screen_.Particle(1).Life, 12);
  EXPECT_EQ(screen_.Particle(2).Life, 0);
  screen_.Particle(2).Life = 0;
  {
    // Particle 1 is alive now and takes no draw, so 99 are enough. It loses one life and moves
    // from (30, 40) to (29, 44).
    TScriptedRandom draws;
    for (int i = 1; i < 100; ++i) draws.Push(1);
    screen_.Update();
  }
  EXPECT_EQ(screen_.Particle(1).Life, 11);
  EXPECT_EQ(screen_.Particle(1).X, 29);
  EXPECT_EQ(screen_.Particle(1).Y, 44);
}

TEST_F(ScreenTest, FogAndSandOpacitiesFollowTheStrength) {
  struct Case {
    int32_t type, strength, a, b;
  };
  // Strength is held to 0 to 2: 7 gives the same opacities as 2, and -3 the same as 0.
  for (const Case c : {Case{3, 0, 32, 64}, Case{3, 2, 96, 160}, Case{4, 1, 64, 80},
                       Case{4, 7, 96, 160}, Case{4, -3, 32, 64}}) {
    screen_.SetWeather(c.type, c.strength);
    EXPECT_EQ(screen_.FogOpacityA, c.a) << c.type << " " << c.strength;
    EXPECT_EQ(screen_.FogOpacityB, c.b) << c.type << " " << c.strength;
  }
  // The fog's counters advance with every draw, not with updates.
  const int32_t before = screen_.Particle(1).X;
  screen_.DrawWeather(board_);
  screen_.DrawWeather(board_);
  EXPECT_EQ(screen_.Particle(1).X, before + 2);
  // The whole screen is covered by the two layers.
  EXPECT_NE(board_.ScanLine(0)[0], test::kUntouched);
  EXPECT_NE(board_.ScanLine(239)[319], test::kUntouched);
}

TEST_F(ScreenTest, OutOfRangeWeatherDrawsNothingAndNeverReadsPastTheParticles) {
  // The first two lie just outside the known types 0 to 4.
  for (const int32_t type : {-1, 5, INT32_MAX}) {
    screen_.SetWeather(type, 2);
    screen_.Update();
    screen_.DrawWeather(board_);
  }
  EXPECT_EQ(board_.ScanLine(100)[100], test::kUntouched);
  for (const int32_t strength : {INT32_MIN, 100, INT32_MAX})
    for (const int32_t type : {1, 2, 4}) {
      // Nothing is compared here; the test is that extreme strengths get through Update and
      // drawing without leaving the particle array.
      screen_.SetWeather(type, strength);
      screen_.Update();
      screen_.DrawWeather(board_);
    }
}

TEST_F(ScreenTest, ClearScattersParticlesAndKeepsTheRepeatValues) {
  screen_.Flash(1, 2, 3, 25, 8, TKivgScreen::fmRepeat);
  {
    // Clear draws life, x and y for each particle in turn, so these three values all go to
    // particle 1.
    TScriptedRandom draws({7, 300, 150});
    screen_.Clear();
  }
  EXPECT_EQ(screen_.Particle(1).Life, 7);
  EXPECT_EQ(screen_.Particle(1).X, 300);
  EXPECT_EQ(screen_.Particle(1).Y, 150);
  // The flash mode goes back to its default, while the strength kept for repeating stays at the 25
  // set above.
  EXPECT_EQ(screen_.FlashMode, TKivgScreen::fmOnce);
  EXPECT_EQ(screen_.RepeatStrength, 25);
  EXPECT_EQ(screen_.ScreenToneGreen, 100);
}

TEST_F(ScreenTest, RecordRoundTripsAndNonFiniteDoublesReset) {
  screen_.SetTone(10, 20, 30, 40, 5);
  screen_.Update();
  screen_.Flash(31, 31, 0, 30, 12, TKivgScreen::fmRepeat);
  screen_.Shake(3, 4, 50, TKivgScreen::smTimed);
  screen_.SetWeather(TKivgScreen::wtSandstorm, 1);
  screen_.WeatherPanX = 1234;
  TMemoryStream saved;
  screen_.SaveToStream(saved);
  TKivgScreen loaded;
  // Saving leaves the position at the end, so the stream is rewound before it is read.
  saved.SetPosition(0);
  loaded.LoadFromStream(saved);
  TMemoryStream again;
  loaded.SaveToStream(again);
  EXPECT_EQ(again.Bytes(), saved.Bytes());
  EXPECT_EQ(loaded.WeatherType, TKivgScreen::wtSandstorm);

  TMemoryStream bad;
  // Both fields are 8-byte doubles. Each is written as id, size and a NaN, and the 0 after the
  // loop ends the record.
  for (const int32_t id : {11, 24}) {
    WriteVarInt(bad, id);
    WriteVarInt(bad, 8);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    bad.WriteBuffer(&nan, 8);
  }
  WriteVarInt(bad, 0);
  bad.SetPosition(0);
  // The record still holds the tone and flash loaded above, so the 100 and 0 below can only come
  // from the reset.
  loaded.LoadFromStream(bad);
  EXPECT_EQ(loaded.ScreenToneRed, 100);
  EXPECT_EQ(loaded.FlashStrength, 0);
}

TEST_F(ScreenTest, HugeSavedShakeAndCountersNeitherOverflowNorCrash) {
  // Values that play wouldn't reach but a saved record can hold. For the updates and draws below,
  // getting through is the test.
  screen_.ShakePower = INT32_MAX;
  screen_.ShakeSpeed = INT32_MAX;
  screen_.ShakeFrames = INT32_MAX;
  screen_.ShakeX = INT32_MIN;
  screen_.Particle(1).X = INT32_MAX;
  screen_.WeatherPanX = INT32_MIN;
  screen_.WeatherPanY = INT32_MAX;
  screen_.Update();
  screen_.SetWeather(TKivgScreen::wtFog, 0);
  screen_.DrawWeather(board_);
  screen_.SetWeather(TKivgScreen::wtRain, 0);
  screen_.DrawWeather(board_);
  // INT32_MIN has no positive counterpart in 32 bits, so the pan can't be worked out by plain
  // negation.
  screen_.ScrollLeft(INT32_MIN);
  EXPECT_GE(screen_.WeatherPanX, 0);
}

class ScreenAnimationTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    TKivAnimationItem& animation = *DbAnimation->Find(1);
    TKivAnimationTimingItem& timing = *animation.Timings.Append();
    // Timings count animation frames from 1, so this one fires on the first frame and the one
    // below on the third.
    timing.Frame = 1;
    timing.FlashScope = afScreen;
    timing.FlashStrength = 31;
    TKivAnimationTimingItem& hit = *animation.Timings.Append();
    hit.Frame = 3;
    hit.FlashScope = afTarget;
    hit.FlashRed = 20;
    hit.FlashStrength = 12;
    screen_.Target = &target_;
  }

  TKivDataBase database_;
  FakeTarget target_;
};

TEST_F(ScreenAnimationTest, AnimationFlashesScreenAndTargetTwoGameFramesAFrame) {
  screen_.ShowBattleAnimation(1, 0, 10001, 0);
  EXPECT_EQ(screen_.AnimationPlaying, 1);
  screen_.Update();  // counter 1: frame 0
  EXPECT_EQ(screen_.GetFlashStrength(), 31);
  screen_.Update();  // counter 2: frame 1
  screen_.Update();  // counter 3: frame 1
  screen_.Update();  // counter 4: frame 2, the target's flash
  // The target is called on every update, even when no flash is due. The fourth call is the first
  // with the timing's red 20, and it gets strength 14 for the stored 12.
  ASSERT_EQ(target_.flashes.size(), 4u);
  EXPECT_EQ(target_.flashes[3], std::make_pair(20, 14));
  // Twenty frames last forty game frames.
  for (int counter = 5; counter < 40; ++counter) screen_.Update();
  EXPECT_EQ(screen_.AnimationPlaying, 1);
  screen_.Update();
  EXPECT_EQ(screen_.AnimationPlaying, 0);
}

TEST_F(ScreenAnimationTest, AnimationStopsOnceItsTargetIsGone) {
  screen_.ShowBattleAnimation(1, 0, 7, 0);
  screen_.Update();
  screen_.Target = nullptr;
  screen_.Update();
  EXPECT_EQ(screen_.AnimationPlaying, 0);
  // Drawing after the stop must not reach for the missing target.
  screen_.DrawBattleAnimation(board_);
  // Until the map characters answer, no id names a character.
  EXPECT_EQ(FindAnimationTarget(10001), nullptr);
}

TEST_F(ScreenAnimationTest, MissingAnimationRaisesAndRelinkStopsAVanishedOne) {
  EXPECT_THROW(screen_.ShowBattleAnimation(99, 0, 10001, 0), Exception);
  EXPECT_EQ(screen_.AnimationPlaying, 0);
  // Sets the fields as a loaded record would, with no animation attached yet; relinking has to
  // find it by its id.
  screen_.AnimationPlaying = 1;
  screen_.AnimationId = 1;
  screen_.RelinkAnimation();
  EXPECT_EQ(screen_.AnimationGraphic().Animation(), DbAnimation->Find(1));
  screen_.AnimationId = 42;
  screen_.RelinkAnimation();
  EXPECT_EQ(screen_.AnimationPlaying, 0);
}

class ScreenAnimationDrawTest : public ScreenAnimationTest {
 protected:
  void SetUp() override {
    ScreenAnimationTest::SetUp();
    // The picture is a solid square of index 5, so a single cell covers 48 pixels on each side of
    // its centre.
    game_.Put("Battle", "boom", test::MakePicture(96, 96, [](int, int) { return 5; }));
    TKivAnimationItem& animation = *DbAnimation->FindOrAdd(2);
    animation.PictureName = "boom";
    animation.Frames.ItemAt(0)->Cells.Append();
  }

  bool Drawn(int32_t x, int32_t y) const { return test::BoardIndex(board_, x, y) == 5; }

  test::TestGame game_;
};

TEST_F(ScreenAnimationDrawTest, WholeScreenAnimationCoversTheScrolledView) {
  screen_.ShowBattleAnimation(2, 0, 10001, 1);
  screen_.DrawBattleAnimation(board_);
  // Copies centred 320 pixels apart across and 160 down.
  EXPECT_TRUE(Drawn(20, 20));
  EXPECT_TRUE(Drawn(300, 200));
  EXPECT_FALSE(Drawn(160, 20));
  test::FillUntouched(board_, 320, 240);
  // 160 pixels are half the distance between two copies, so covered and empty columns change
  // places.
  screen_.ScrollLeft(160 * 16);
  screen_.DrawBattleAnimation(board_);
  EXPECT_TRUE(Drawn(160, 20));
  EXPECT_TRUE(Drawn(160, 200));
  EXPECT_FALSE(Drawn(20, 20));
}

TEST_F(ScreenAnimationDrawTest, AnimationOnItsTargetSitsOnTheTargetsFeet) {
  screen_.ShowBattleAnimation(2, 0, 10001, 0);
  screen_.ShakeX = 3;
  screen_.DrawBattleAnimation(board_);
  // Centred on (100 + 3, 150).
  EXPECT_TRUE(Drawn(103 - 48, 150 - 48));
  EXPECT_TRUE(Drawn(103 + 47, 150 + 47));
  EXPECT_FALSE(Drawn(103 - 49, 150));
  // A screen-wide animation plays once in the middle instead.
  DbAnimation->Find(2)->Scope = 1;
  test::FillUntouched(board_, 320, 240);
  screen_.DrawBattleAnimation(board_);
  EXPECT_TRUE(Drawn(160 + 3 + 47, 120));
  EXPECT_FALSE(Drawn(160 + 3 + 48, 120));
}

}  // namespace
}  // namespace tessel
