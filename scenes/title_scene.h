#pragma once

#include <cstdint>

#include "media/sheet.h"
#include "scenes/scene.h"
#include "scenes/windows/window.h"

namespace tessel {

// The logo and the title screen: new game, continue, quit (scene code 6). The logo plays
// once a run; the title picture with its music and a three-line command window follows.
// Continue is offered only while some save slot is taken.
class TKivTitleScene : public TKivScene {
 public:
  // Command window entries by cursor index.
  enum TTitleCommand : int32_t { tcNewGame = 0, tcContinue = 1, tcQuit = 2 };

  // Becomes TitleScene when there is none.
  TKivTitleScene();
  ~TKivTitleScene() override;
  TKivTitleScene(const TKivTitleScene&) = delete;
  TKivTitleScene& operator=(const TKivTitleScene&) = delete;

  // Clears the boards; TitleStarted false, TitleFirstShow true, the sheet's pixels
  // released and the command window closed.
  void Reset() override;
  // One frame of the scene, called by the frame loop while the scene code is this scene's:
  // the start-up on the first call, then the command window and the player's choice.
  void Update();
  // The system graphic's background colour, the sheet while the logo or the title shows,
  // then the command window. Nothing before the start-up has run.
  void Draw() override;

  // The scene's first update since its last reset has run.
  bool Started() const { return TitleStarted; }

  bool TitleStarted = false;
  // Set by Reset; cleared when the scene is left, so a cancelled load comes back with no
  // fade of the picture, no window animation and the cursor on continue.
  bool TitleFirstShow = true;
  bool ContinueEnabled = false;
  // The logo, then the title picture.
  TVellumSheet TitleSheet;
  TKivWindow TitleCommandWindow;

 private:
  void Start();
  // The built-in logo: fade in, 20 frames, up to 60 more unless decision is held, fade out.
  void RunLogo();
  // Any save slot is taken.
  static bool AnySlotTaken();
  void NewGame();
  void Continue();
  void Quit();
  // Fades out to a black screen and resets the scene for its next showing.
  void Leave();
};

// The scene, created by the main form.
extern TKivTitleScene* TitleScene;

}  // namespace tessel
