#pragma once

#include "scenes/scene.h"

namespace tessel {

// The switch and variable editor of test play (scene code 8).
// Until its own work lands the scene shows black and does nothing.
class TKivDebugScene : public TKivScene {
 public:
  // Becomes DebugScene when there is none.
  TKivDebugScene();
  ~TKivDebugScene() override;
  TKivDebugScene(const TKivDebugScene&) = delete;
  TKivDebugScene& operator=(const TKivDebugScene&) = delete;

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
extern TKivDebugScene* DebugScene;

}  // namespace tessel
