#include "scenes/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "database/database.h"
#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "scenes/transition.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/system.h"
#include "tests/support/watched_backend.h"

namespace tessel {
namespace {

constexpr int64_t kMicrosPerMs = 1000;

using test::TWatchedBackend;

// A scene that draws a fixed picture and notes the brightness of every draw.
class TPictureScene : public TKivScene {
 public:
  TPictureScene() {
    Picture.SetSize(320, 240);
    for (int32_t y = 0; y < 240; ++y)
      for (int32_t x = 0; x < 320; ++x)
        Picture.ScanLine(y)[x] = static_cast<uint16_t>((y * 320 + x) % 65535 + 1);
  }
  void Draw() override {
    MainDraw->Board().CopyFrom(0, 0, {0, 0, 320, 240}, Picture);
    Brightness.push_back(MainDraw->Board().Brightness);
  }
  TVellumBoard Picture;
  std::vector<int32_t> Brightness;
};

class SceneBase : public ::testing::Test {
 protected:
  SceneBase() {
    draw_.SetFrameRate(60);
    draw_.SetMaxLag(20);
    draw_.SetScreenMode(TScreenMode::smWindow);
    draw_.Start();
    draw_.ResetTiming();
  }
  TVellumBoard& Screen() { return draw_.Board(); }
  // Runs `effect` and gives the frames it waited and the boards it presented.
  struct TCost {
    int Waits;
    int Presents;
  };
  TCost Run(const std::function<void()>& effect) {
    const int waits = backend_.Frame(), presents = backend_.HeadlessVideo().Presents();
    effect();
    return {backend_.Frame() - waits, backend_.HeadlessVideo().Presents() - presents};
  }
  // From now on the clock stays about 12 frames behind its schedule: more than half the
  // allowed lag of 20, less than the lag that restarts it. Every frame wait sleeps 1 ms
  // and finds its frame already due; the rest of a 1/60 s frame passes after it.
  void Lag() {
    ClockSleepMicros(200 * kMicrosPerMs);
    backend_.OnFrame = [this] {
      ClockSleepMicros(15667);
      lastFrame_.CopyFrom(0, 0, {0, 0, 320, 240}, Screen());
    };
    lastFrame_.SetSize(320, 240);
  }
  bool ScreenShows(const TVellumBoard& board) {
    return std::equal(Screen().GetBits(), Screen().GetBits() + 320 * 240, board.GetBits());
  }

  TWatchedBackend backend_;
  TVellumDraw draw_;
  TPictureScene scene_;
  TVellumBoard lastFrame_;  // the screen as the last frame wait left it, while lagging
};

TEST_F(SceneBase, FadesTakeAFrameAStepAndEndOnTheirTarget) {
  const struct {
    bool in;
    int32_t start;
    double step;
    int waits;
  } cases[] = {
      {true, 0, 3, 34},    {true, 95, 10, 1}, {true, 100, 3, 0},   {true, 0, 20, 5},
      {false, 100, 3, 34}, {false, 0, 3, 0},  {false, 100, 4, 25}, {true, 0, 1, 100},
  };
  for (const auto& c : cases) {
    Screen().Brightness = c.start;
    scene_.Brightness.clear();
    const TCost cost = Run([&] { c.in ? scene_.FadeIn(c.step) : scene_.FadeOut(c.step); });
    EXPECT_EQ(cost.Waits, c.waits) << c.in << " from " << c.start << " by " << c.step;
    EXPECT_EQ(cost.Presents, c.waits + 1) << c.in << " from " << c.start << " by " << c.step;
    EXPECT_EQ(Screen().Brightness, c.in ? 100 : 0);
  }
  // The scene is drawn live at each level.
  Screen().Brightness = 0;
  scene_.Brightness.clear();
  scene_.FadeIn(3);
  ASSERT_EQ(scene_.Brightness.size(), 35u);
  EXPECT_EQ(scene_.Brightness[0], 3);
  EXPECT_EQ(scene_.Brightness[32], 99);
  EXPECT_EQ(scene_.Brightness[33], 100);
}

TEST_F(SceneBase, FlashFallsFromWhiteTwice) {
  const TCost cost = Run([&] { scene_.Flash(); });
  EXPECT_EQ(cost.Waits, 20);
  std::vector<int32_t> expected;
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 0; k < 10; ++k) expected.push_back(200 - 10 * k);
  expected.push_back(100);
  EXPECT_EQ(scene_.Brightness, expected);
  EXPECT_EQ(Screen().Brightness, 100);
}

TEST_F(SceneBase, TransitionCosts) {
  const struct {
    const char* name;
    bool in;
    uint8_t type;
    int32_t brightness;
    int waits;
    int presents;
  } cases[] = {
      {"fade in from black", true, ttFade, 0, 34, 35},
      {"cross-fade from a lit screen", true, ttFade, 100, 41, 41},
      {"fade out", false, ttFade, 100, 34, 35},
      {"blocks", true, ttRandomBlocks, 100, 41, 41},
      {"zoom", false, ttZoom, 100, 41, 41},
      {"raster", true, ttRaster, 100, 41, 41},
      {"instant", true, ttInstant, 100, 0, 1},
      {"none", true, ttNone, 100, 0, 0},
      {"none out", false, ttNone, 100, 0, 0},
      {"unknown type", true, 25, 100, 41, 41},
  };
  for (const auto& c : cases) {
    Screen().Brightness = c.brightness;
    const TCost cost =
        Run([&] { c.in ? scene_.TransitionIn(c.type) : scene_.TransitionOut(c.type); });
    EXPECT_EQ(cost.Waits, c.waits) << c.name;
    EXPECT_EQ(cost.Presents, c.presents) << c.name;
  }
  // An unknown type only waits: the screen keeps the old picture.
  Screen().Clear();
  scene_.TransitionIn(25);
  EXPECT_EQ(std::count(Screen().GetBits(), Screen().GetBits() + 320 * 240, 0), 320 * 240);
}

TEST_F(SceneBase, TransitionInEndsOnTheScene) {
  for (uint8_t type = ttFade; type <= ttInstant; ++type) {
    if (type == ttRaster) continue;  // its last step still waves by a pixel
    scene_.TransitionOut(ttInstant);
    ASSERT_EQ(Screen().Brightness, 0);
    scene_.TransitionIn(type);
    EXPECT_TRUE(ScreenShows(scene_.Picture)) << int(type);
    EXPECT_EQ(Screen().Brightness, 100) << int(type);
    EXPECT_TRUE(ScreenShows(scene_.NewBoard)) << int(type);
  }
}

TEST_F(SceneBase, AddingTypesCompleteUnseenWhileLagging) {
  Lag();
  for (uint8_t type = ttRandomBlocks; type <= ttGrowingBox; ++type) {
    for (bool in : {true, false}) {
      if (in) {
        Screen().Clear();
      } else {
        scene_.Draw();
      }
      const TCost cost = Run([&] { in ? scene_.TransitionIn(type) : scene_.TransitionOut(type); });
      EXPECT_EQ(cost.Waits, 41) << int(type);
      EXPECT_EQ(cost.Presents, 0) << int(type);
      // Erasing ends on black; the scene base then draws the scene at brightness 0.
      const TVellumBoard& expected = in ? scene_.Picture : scene_.NewBoard;
      EXPECT_TRUE(
          std::equal(expected.GetBits(), expected.GetBits() + 320 * 240, lastFrame_.GetBits()))
          << int(type) << " in " << in;
    }
  }
}

TEST_F(SceneBase, OutWithTheInstantTypePresentsBlackAtOnce) {
  scene_.Draw();
  const TCost cost = Run([&] { scene_.TransitionOut(ttInstant); });
  EXPECT_EQ(cost.Waits, 0);
  EXPECT_EQ(cost.Presents, 1);
  EXPECT_EQ(backend_.HeadlessVideo().Pixel(100, 100), 0);
  EXPECT_EQ(Screen().Brightness, 0);
}

TEST_F(SceneBase, ZoomCentresOnThePartyOnTheField) {
  TKivDataBase database;
  TKivgSystem system;
  TKivgMap map;
  GameMap = &map;
  struct TUnset {
    ~TUnset() { GameMap = nullptr; }
  } unset;
  TKivgParty party;
  // Tile (0, 0) of an unscrolled map: the party's feet at (8, 16) on the screen.
  party.X = 0;
  party.Y = 0;
  ASSERT_EQ(party.ScreenX(), 8);
  ASSERT_EQ(party.ScreenY(), 16);

  // The screen as it stands after step 20 (the 21st frame of the transition).
  TVellumBoard atStep20;
  atStep20.SetSize(320, 240);
  auto zoomIn = [&] {
    Screen().Clear();
    const int first = backend_.Frame();
    backend_.OnFrame = [&] {
      if (backend_.Frame() - first == 21) atStep20.CopyFrom(0, 0, {0, 0, 320, 240}, Screen());
    };
    scene_.TransitionIn(ttZoom);
    backend_.OnFrame = nullptr;
  };
  const TVellumBoard& picture = scene_.Picture;

  system.SceneCode = scnField;
  zoomIn();
  // Step 20 stretches the picture's top-left quarter over the whole screen.
  EXPECT_EQ(atStep20.ScanLine(0)[0], picture.ScanLine(0)[0]);
  EXPECT_EQ(atStep20.ScanLine(3)[3], picture.ScanLine(1)[1]);
  EXPECT_EQ(atStep20.ScanLine(239)[319], picture.ScanLine(119)[159]);

  // Any other scene centres on the screen: the quarter at (80, 54), 8 pixels above the
  // middle.
  system.SceneCode = scnTitle;
  zoomIn();
  EXPECT_EQ(atStep20.ScanLine(0)[0], picture.ScanLine(54)[80]);
}

TEST_F(SceneBase, KeysPressedDuringAnEffectAreDropped) {
  TMultiInput input;
  backend_.HoldKeys(backend_.Frame() + 2, backend_.Frame() + 4, {TKey::Enter});
  Screen().Brightness = 0;
  scene_.FadeIn(3);
  input.Update();
  EXPECT_EQ(input.Trigger & InputBit(kInputDecision), 0u);

  // The same key between plain frames is seen.
  backend_.HoldKeys(backend_.Frame() + 2, backend_.Frame() + 4, {TKey::Enter});
  for (int i = 0; i < 6; ++i) draw_.WaitFrame();
  input.Update();
  EXPECT_NE(input.Trigger & InputBit(kInputDecision), 0u);
}

}  // namespace
}  // namespace tessel
