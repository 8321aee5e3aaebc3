#pragma once

#include "scenes/scene.h"

namespace tessel {

// The game over picture, then back to the title (scene code 7).
// Until its own work lands the scene shows black and does nothing.
class TKivGameOverScene : public TKivScene {
 public:
  // Becomes GameOverScene when there is none.
  TKivGameOverScene();
  ~TKivGameOverScene() override;
  TKivGameOverScene(const TKivGameOverScene&) = delete;
  TKivGameOverScene& operator=(const TKivGameOverScene&) = delete;

  // Clears the boards and the started flag.
  void Reset() override;
  // One frame of the scene, called by the frame loop while the scene code is this scene's.
  void Update();
  // Draws the scene into the screen board.
  void Draw() override;

  // The scene's first update since its last reset has run.
  bool Started() const { return started_; }

 private:
  bool started_ = false;
};

// The scene, created by the main form.
extern TKivGameOverScene* GameOverScene;

}  // namespace tessel
