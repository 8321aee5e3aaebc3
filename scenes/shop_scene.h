#pragma once

#include "scenes/scene.h"

namespace tessel {

// A shop: buy, sell and leave (scene code 3).
// Until its own work lands the scene shows black and does nothing.
class TKivShopScene : public TKivScene {
 public:
  // Becomes ShopScene when there is none.
  TKivShopScene();
  ~TKivShopScene() override;
  TKivShopScene(const TKivShopScene&) = delete;
  TKivShopScene& operator=(const TKivShopScene&) = delete;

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
extern TKivShopScene* ShopScene;

}  // namespace tessel
