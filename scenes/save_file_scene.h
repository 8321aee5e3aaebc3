#pragma once

#include "scenes/scene.h"

namespace tessel {

// The save and load screen with its 15 slots (scene code 5).
// Until its own work lands the scene shows black and does nothing.
class TKivSaveFileScene : public TKivScene {
 public:
  // Becomes SaveFileScene when there is none.
  TKivSaveFileScene();
  ~TKivSaveFileScene() override;
  TKivSaveFileScene(const TKivSaveFileScene&) = delete;
  TKivSaveFileScene& operator=(const TKivSaveFileScene&) = delete;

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
extern TKivSaveFileScene* SaveFileScene;

}  // namespace tessel
