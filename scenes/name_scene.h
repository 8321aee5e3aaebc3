#pragma once

#include "scenes/scene.h"

namespace tessel {

// Hero name entry (scene code 4).
// Until its own work lands the scene shows black and does nothing.
class TKivNameScene : public TKivScene {
 public:
  // Becomes NameScene when there is none.
  TKivNameScene();
  ~TKivNameScene() override;
  TKivNameScene(const TKivNameScene&) = delete;
  TKivNameScene& operator=(const TKivNameScene&) = delete;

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
extern TKivNameScene* NameScene;

}  // namespace tessel
