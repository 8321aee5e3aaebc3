#pragma once

#include <cstdint>
#include <string>

#include "scenes/scene.h"
#include "state/script/result_handle.h"

namespace tessel {

// The side-view battle of the party against one troop (scene code 2).
// Until its own work lands the scene shows black and does nothing.
class TKivBattleScene : public TKivScene {
 public:
  // Becomes BattleScene when there is none.
  TKivBattleScene();
  ~TKivBattleScene() override;
  TKivBattleScene(const TKivBattleScene&) = delete;
  TKivBattleScene& operator=(const TKivBattleScene&) = delete;

  // Clears the boards and the started flag.
  void Reset() override;
  // One frame of the scene, called by the frame loop while the scene code is this scene's.
  void Update();
  // Draws the scene into the screen board.
  void Draw() override;

  // The scene's first update since its last reset has run.
  bool Started() const { return started_; }

  // What the caller (the field, the battle command, the battle test) sets before it
  // writes scene code 2.
  int32_t TroopId = 0;
  std::string BackdropName;
  bool EscapeEnabled = true;
  bool DefeatContinues = false;
  bool FirstStrike = false;
  // Where the result is written (0 victory, 1 escape, 2 defeat); none: not reported.
  TKivgResultHandle ResultRef;
  int32_t BackdropMode = 0;
  int32_t Formation = 0;  // 0 normal, 1 initiative, 2 back attack, 3 surround, 4 pincer
  int32_t TerrainId = 0;
  // The field was dark when the battle started: the return to it shows no transition.
  bool SkipReturnTransition = false;

 private:
  bool started_ = false;
};

// The scene, created by the main form.
extern TKivBattleScene* BattleScene;

}  // namespace tessel
