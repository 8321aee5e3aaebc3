#pragma once

#include "scenes/scene.h"

namespace tessel {

// The field: the map with its characters, events, vehicles, screen effects and pictures,
// run by the interpreter (scene code 0).
// Until its own work lands the scene shows black and does nothing.
class TKivFieldScene : public TKivScene {
 public:
  // Becomes FieldScene when there is none.
  TKivFieldScene();
  ~TKivFieldScene() override;
  TKivFieldScene(const TKivFieldScene&) = delete;
  TKivFieldScene& operator=(const TKivFieldScene&) = delete;

  // Clears the boards and the started flag.
  void Reset() override;
  // One frame of the scene, called by the frame loop while the scene code is this scene's.
  void Update();
  // Draws the scene into the screen board.
  void Draw() override;

  // The scene's first update since its last reset has run.
  bool Started() const { return started_; }

  // The frame loop draws this frame even when it lags; every Draw clears it.
  bool ForcedDraw = false;

 private:
  bool started_ = false;
};

// The scene, created by the main form.
extern TKivFieldScene* FieldScene;

}  // namespace tessel
