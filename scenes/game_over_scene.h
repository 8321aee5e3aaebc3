#pragma once

#include "media/sheet.h"
#include "scenes/scene.h"

namespace tessel {

// The game over picture over black until decision or cancel, then the whole game is reset
// back to the title (scene code 7). Whoever ends the game plays its music and sets the code.
class TKivGameOverScene : public TKivScene {
 public:
  // Becomes GameOverScene when there is none.
  TKivGameOverScene();
  ~TKivGameOverScene() override;
  TKivGameOverScene(const TKivGameOverScene&) = delete;
  TKivGameOverScene& operator=(const TKivGameOverScene&) = delete;

  // Clears the boards and the started flag and releases the picture.
  void Reset() override;
  // One frame of the scene: the start-up (the picture, a 100-frame fade-in) on the first
  // call; a press of decision or cancel after it fades out and requests the game reset.
  void Update();
  // Black, then the picture at the top left. Nothing before the start-up.
  void Draw() override;

  // The scene's first update since its last reset has run.
  bool Started() const { return GameOverStarted; }

  bool GameOverStarted = false;
  TVellumSheet GameOverSheet;

 private:
  void Start();
};

// The scene, created by the main form.
extern TKivGameOverScene* GameOverScene;

}  // namespace tessel
