#include "scenes/scene.h"

#include <algorithm>
#include <cmath>

#include "media/board_stretch.h"
#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "platform/random.h"
#include "scenes/transition.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/system.h"

namespace tessel {
namespace {

constexpr TRect kWholeScreen{0, 0, kScreenWidth, kScreenHeight};
constexpr TPoint kScreenCentre{kScreenWidth / 2, kScreenHeight / 2};

// Brightness in percent: the fades' targets and the flash's start.
constexpr int32_t kBrightnessBlack = 0;
constexpr int32_t kBrightnessNormal = 100;
constexpr int32_t kFlashStart = 200;
constexpr int32_t kFlashFall = 10;
constexpr int32_t kFlashFrames = 10;
constexpr int32_t kFlashPasses = 2;

// A transition of type 0 fades by this much a frame when the screen is dark.
constexpr double kTransitionFadeStep = 3;

TVellumBoard& Screen() {
  return MainDraw->Board();
}

void Apply(const std::vector<TTransitionCopy>& copies, const TVellumBoard& oldBoard,
           const TVellumBoard& newBoard) {
  for (const TTransitionCopy& c : copies)
    Screen().CopyFrom(c.X, c.Y, c.Source, c.FromNew ? newBoard : oldBoard);
}

// The zoom opens from, or closes onto, the party while the field is the current scene
// (also when a scene hands over to the field); otherwise the middle of the screen.
TPoint ZoomCentre() {
  if (GameSystem && GameSystem->SceneCode == scnField && GameParty && GameMap)
    return {GameParty->ScreenX(), GameParty->ScreenY()};
  return kScreenCentre;
}

}  // namespace

TKivScene::TKivScene() {
  OldBoard.SetSize(kScreenWidth, kScreenHeight);
  NewBoard.SetSize(kScreenWidth, kScreenHeight);
}

void TKivScene::Reset() {
  OldBoard.Clear();
  NewBoard.Clear();
}

bool TKivScene::Lagging() {
  return MainDraw->FramesBehind() >= MainDraw->GetMaxLag() / 2;
}

void TKivScene::Present() {
  MainDraw->Present();
}

void TKivScene::Flush() {
  if (MainInput) MainInput->Flush();
}

void TKivScene::WaitFrame() {
  if (!Lagging()) {
    Draw();
    Present();
  }
  MainDraw->WaitFrame();
}

void TKivScene::FadeIn(double step) {
  TVellumBoard& screen = Screen();
  double level = screen.Brightness;
  while (screen.Brightness < kBrightnessNormal) {
    level += step;
    screen.Brightness = std::min(static_cast<int32_t>(std::trunc(level)), kBrightnessNormal);
    WaitFrame();
  }
  Draw();
  Present();
  Flush();
}

void TKivScene::FadeOut(double step) {
  TVellumBoard& screen = Screen();
  double level = screen.Brightness;
  while (screen.Brightness > kBrightnessBlack) {
    level -= step;
    screen.Brightness = std::max(static_cast<int32_t>(std::trunc(level)), kBrightnessBlack);
    WaitFrame();
  }
  Draw();
  Present();
  Flush();
}

void TKivScene::CrossFade() {
  for (int32_t i = 0; i < kTransitionSteps; ++i) {
    if (!Lagging()) {
      CrossFadeBoards(Screen(), OldBoard, NewBoard, i);
      Present();
    }
    MainDraw->WaitFrame();
  }
  Flush();
}

void TKivScene::MosaicStep(const TVellumBoard& board, int32_t size) {
  // One random offset for both axes, so the blocks stay square.
  const int32_t offset = Random(size) + size / 2;
  MosaicBoard(Screen(), board, size, offset);
}

void TKivScene::RasterStep(const TVellumBoard& board, int32_t amplitude) {
  RasterBoard(Screen(), board, amplitude);
}

void TKivScene::Flash() {
  TVellumBoard& screen = Screen();
  for (int32_t pass = 0; pass < kFlashPasses; ++pass) {
    for (int32_t k = 0; k < kFlashFrames; ++k) {
      screen.Brightness = kFlashStart - kFlashFall * k;
      WaitFrame();
    }
  }
  screen.Brightness = kBrightnessNormal;
  Draw();
  Present();
  Flush();
}

void TKivScene::TransitionIn(uint8_t type) {
  TVellumBoard& screen = Screen();
  if (type != ttFade) screen.Brightness = kBrightnessNormal;
  OldBoard.CopyFrom(0, 0, kWholeScreen, screen);
  Draw();
  NewBoard.CopyFrom(0, 0, kWholeScreen, screen);
  screen.CopyFrom(0, 0, kWholeScreen, OldBoard);
  Transition(true, type);
  Flush();
}

void TKivScene::TransitionOut(uint8_t type) {
  TVellumBoard& screen = Screen();
  Draw();
  OldBoard.CopyFrom(0, 0, kWholeScreen, screen);
  NewBoard.Clear();
  Transition(false, type);
  screen.Brightness = kBrightnessBlack;
  Draw();
  Flush();
}

void TKivScene::Transition(bool show, uint8_t type) {
  switch (type) {
    case ttInstant:
      Screen().CopyFrom(0, 0, kWholeScreen, NewBoard);
      Present();
      return;
    case ttFade:
      if (!show)
        FadeOut(kTransitionFadeStep);
      else if (Screen().Brightness < kBrightnessNormal)
        FadeIn(kTransitionFadeStep);
      else
        CrossFade();
      return;
    case ttNone:
      // "No transition" costs no time: callers that pass it on must not stall 41 frames.
      return;
    default:
      RunSteps(show, type);
  }
}

void TKivScene::RunSteps(bool show, uint8_t type) {
  const std::vector<int32_t> order = TransitionBlockOrder(type);
  // Types 1 to 8 add to the screen step by step, so they must apply every step even
  // unseen; the later types rebuild the whole screen and may skip the steps they miss.
  const bool cumulative = type >= ttRandomBlocks && type <= ttGrowingBox;
  const bool composed = type >= ttPushUp && type <= ttRaster;
  for (int32_t i = 0; i < kTransitionSteps; ++i) {
    if (cumulative) Apply(TransitionCopies(type, show, i, order), OldBoard, NewBoard);
    if (!Lagging()) {
      if (composed) ComposeStep(show, type, i);
      Present();
    }
    MainDraw->WaitFrame();
  }
}

void TKivScene::ComposeStep(bool show, uint8_t type, int32_t i) {
  switch (type) {
    case ttZoom: {
      StretchBoard(Screen(), kWholeScreen, show ? NewBoard : OldBoard,
                   ZoomSourceRect(show, i, ZoomCentre()));
      break;
    }
    case ttMosaic:
      if (show)
        MosaicStep(NewBoard, kTransitionSteps - i);
      else
        MosaicStep(OldBoard, i + 1);
      break;
    case ttRaster:
      if (show)
        RasterStep(NewBoard, kTransitionSteps - i);
      else
        RasterStep(OldBoard, i + 1);
      break;
    default:
      Apply(TransitionCopies(type, show, i, {}), OldBoard, NewBoard);
  }
}

}  // namespace tessel
