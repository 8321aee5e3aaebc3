#pragma once

#include "scenes/scene.h"

namespace tessel {

// The logo and the title screen: new game, continue, quit (scene code 6).
// Until its own work lands the scene shows black and does nothing.
class TKivTitleScene : public TKivScene {
 public:
  // Becomes TitleScene when there is none.
  TKivTitleScene();
  ~TKivTitleScene() override;
  TKivTitleScene(const TKivTitleScene&) = delete;
  TKivTitleScene& operator=(const TKivTitleScene&) = delete;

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
extern TKivTitleScene* TitleScene;

}  // namespace tessel
