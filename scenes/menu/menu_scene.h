#pragma once

#include "scenes/scene.h"

namespace tessel {

// The main menu with its item, skill, equipment, save, status, row and order screens
// (scene code 1).
// Until its own work lands the scene shows black and does nothing.
class TKivMenuScene : public TKivScene {
 public:
  // Becomes MenuScene when there is none.
  TKivMenuScene();
  ~TKivMenuScene() override;
  TKivMenuScene(const TKivMenuScene&) = delete;
  TKivMenuScene& operator=(const TKivMenuScene&) = delete;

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
extern TKivMenuScene* MenuScene;

}  // namespace tessel
