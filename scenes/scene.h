#pragma once

#include <cstdint>

#include "media/board.h"
#include "platform/geometry.h"

namespace tessel {

// The base of the nine scenes. It owns the two off-screen boards of the screen transitions
// and offers the blocking screen effects a scene runs between its own frames: a frame wait
// that draws the scene, fades of the display brightness, a cross-fade, a white flash,
// mosaic and raster frames, and the transitions that show or erase a scene.
//
// Every effect is a loop of whole frames inside the caller's update. While the frame clock
// lags, a step still costs its frame but is neither drawn nor presented, so an effect
// always takes its full number of frames of game time. No effect reads input; each ends by
// flushing it, so keys pressed during the effect are dropped. A frame wait may raise the
// reset or abort of the display component, which leaves the effect unfinished.
class TKivScene {
 public:
  // Both boards 320 x 240, black.
  TKivScene();
  virtual ~TKivScene() = default;
  TKivScene(const TKivScene&) = delete;
  TKivScene& operator=(const TKivScene&) = delete;

  // Clears both boards to black. Each scene adds clearing its started flag and closing its
  // windows.
  virtual void Reset();
  // Draws the scene into the screen board of MainDraw.
  virtual void Draw() = 0;

  // One frame of a blocking effect: Draw and present unless lagging, then wait.
  void WaitFrame();
  // Raise (lower) the screen brightness to 100 (0) by `step` percent a frame, drawing the
  // scene live; then draw and present once more whether lagging or not, and flush. `step`
  // is above 0.
  void FadeIn(double step);
  void FadeOut(double step);
  // Blends the screen from OldBoard to NewBoard in 41 frames.
  void CrossFade();
  // Fills the screen board with a mosaic of `board` in blocks of `size` pixels, the grid
  // shifted by a random offset.
  void MosaicStep(const TVellumBoard& board, int32_t size);
  // Fills the screen board with `board`, each row shifted sideways by a sine wave of
  // `amplitude`.
  void RasterStep(const TVellumBoard& board, int32_t amplitude);
  // A white flash of the whole screen: brightness 200 falling to 110, twice, ten frames
  // each; then back to 100.
  void Flash();
  // Shows this scene with transition `type` (TKivTransitionType) from what the screen holds.
  void TransitionIn(uint8_t type);
  // Erases this scene to black with transition `type`; the screen board is left holding
  // the scene at brightness 0, not presented.
  void TransitionOut(uint8_t type);
  // Runs transition `type` from OldBoard to NewBoard; `show` tells a scene being shown
  // from one being erased. Type 20 ("none") returns at once; above 20, 41 frames without
  // change. The zoom (16) centres on the party character while the scene code is the
  // field's, elsewhere on the middle of the screen.
  void Transition(bool show, uint8_t type);

  // The old and the new screen of a transition; they keep their pixels between
  // transitions.
  TVellumBoard OldBoard;
  TVellumBoard NewBoard;

 private:
  // The frame clock is behind by half its allowed lag or more: steps skip drawing.
  static bool Lagging();
  static void Present();
  static void Flush();
  // Runs steps 0 to 40 of a type from 1 up, presenting each unless lagging.
  void RunSteps(bool show, uint8_t type);
  // Builds step `step` of a type from 9 to 18 on the screen board.
  void ComposeStep(bool show, uint8_t type, int32_t step);
};

}  // namespace tessel
