#pragma once

#include <cstdint>

#include "media/sheet.h"
#include "scenes/scene.h"
#include "scenes/windows/name_windows.h"
#include "scenes/windows/window.h"

namespace tessel {

// Hero name entry (scene code 4): the hero's face, the name being built and the character
// grid; done stores the name in the hero and returns to the field. The name entry command
// sets NameHeroId, NamePage and NameShowCurrent before switching to the scene.
class TKivNameScene : public TKivScene {
 public:
  // Becomes NameScene when there is none.
  TKivNameScene();
  ~TKivNameScene() override;
  TKivNameScene(const TKivNameScene&) = delete;
  TKivNameScene& operator=(const TKivNameScene&) = delete;

  // Clears the boards, the started flag and the request; closes the windows.
  void Reset() override;
  // One frame of the scene, called by the frame loop while the scene code is this scene's.
  // The first one loads the hero's face (a missing hero or face set raises) and fades in.
  void Update();
  // Draws the scene into the screen board.
  void Draw() override;

  // The scene's first update since its last reset has run.
  bool Started() const { return NameStarted; }

  bool NameStarted = false;
  TKivWindow FaceWindow;
  TKivNameViewWindow NameView;
  TKivNameInputWindow NameInput;
  TVellumSheet NameFaceSheet;
  int32_t NameHeroId = 0;
  int32_t NamePage = 0;  // anything but 1 opens page 0
  bool NameShowCurrent = false;

 private:
  void Start();
  void Decide();
  void Leave();
};

// The scene, created by the main form.
extern TKivNameScene* NameScene;

}  // namespace tessel
