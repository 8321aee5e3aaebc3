#pragma once

#include <cstdint>

#include "scenes/scene.h"
#include "scenes/windows/debug_windows.h"

namespace tessel {

// The switch and variable editor of test play (scene code 8): a list of id ranges, the ten
// switches or variables of the chosen range, and a value editor for a variable. Leaving
// returns to the battle while enemies are present, else to the field.
class TKivDebugScene : public TKivScene {
 public:
  // Becomes DebugScene when there is none.
  TKivDebugScene();
  ~TKivDebugScene() override;
  TKivDebugScene(const TKivDebugScene&) = delete;
  TKivDebugScene& operator=(const TKivDebugScene&) = delete;

  // Clears the boards and the started flag and closes the lists. The program-wide choices
  // (DebugMode and the rest) are kept.
  void Reset() override;
  // One frame of the scene, called by the frame loop while the scene code is this scene's.
  void Update();
  // Draws the scene into the screen board.
  void Draw() override;

  // The scene's first update since its last reset has run.
  bool Started() const { return DebugStarted; }

  bool DebugStarted = false;
  TKivDebugLeftWindow LeftWindow;
  TKivDebugRightWindow RightWindow;
  TKivDebugValueWindow ValueWindow;

 private:
  void Start();
  // Shows `mode` and `group` in both lists (the group also becomes the mode's choice).
  void ShowGroup(uint8_t mode, int32_t group);
  void UpdateRanges();
  void UpdateEntries();
  void UpdateValue();
  void Leave();
};

// The scene, created by the main form.
extern TKivDebugScene* DebugScene;

// What the debug scene showed last, kept for the whole run (never reset, never saved):
// the mode (TKivDebugMode), the chosen group of ten switches and of ten variables, and the
// entry list's cursor.
extern uint8_t DebugMode;
extern int32_t DebugSwitchGroup;
extern int32_t DebugVariableGroup;
extern int32_t DebugListIndex;

}  // namespace tessel
