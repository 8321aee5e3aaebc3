/*
 * Runs the entry of a hero's name, from loading the face to storing the result. The request fields
 * must be set after Reset, which clears them, and before the first Update, which opens the windows
 * from them. From then on each Update moves the windows first and then acts on the keys, with the
 * grid cursor deciding what a decision means. The name being built lives in NameView and reaches
 * the hero only on done.
 */
#include "scenes/name_scene.h"

#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "state/battle/hero.h"
#include "state/face_sheet.h"
#include "state/system.h"

namespace tessel {
namespace {

constexpr int32_t kFadeStep = 20;
constexpr TRect kFaceWindow{32, 8, 96, 72};
// The face sits 8 pixels inside its 64 x 64 window, which leaves an equal margin around 48 x 48
// pixels.
constexpr TPoint kFacePlace{40, 16};

// Reports no key at all while there is no input object.
bool Triggered(int32_t input) {
  return MainInput && (MainInput->Trigger & InputBit(input)) != 0;
}

void PresentCleared() {
  MainDraw->Board().Clear();
  MainDraw->Present();
}

}  // namespace

TKivNameScene* NameScene = nullptr;

TKivNameScene::TKivNameScene() {
  if (!NameScene) NameScene = this;
  PrepareFaceSheet(NameFaceSheet);
}

TKivNameScene::~TKivNameScene() {
  if (NameScene == this) NameScene = nullptr;
}

void TKivNameScene::Reset() {
  TKivScene::Reset();
  NameStarted = false;
  FaceWindow.Close();
  NameView.Close();
  NameInput.Close();
  NameFaceSheet.Clear();
  NameHeroId = 0;
  NamePage = 0;
  NameShowCurrent = false;
}

void TKivNameScene::Start() {
  TKivgPlayerItem& hero = GameHeroes->Get(NameHeroId);
  const std::string face = hero.GetFaceName();
  PrepareFaceSheet(NameFaceSheet);
  // A hero without a face name keeps the freshly prepared sheet, and the scene goes on.
  if (!face.empty()) LoadFaceSheet(NameFaceSheet, face, hero.GetFaceIndex());
  PresentCleared();
  // Set before the fade in because Draw only clears the board until then.
  NameStarted = true;
  FaceWindow.Open(kFaceWindow, false);
  NameView.OpenView();
  NameInput.OpenGrid();
  // The command passes its page through unchecked.
  if (NamePage != 1) NamePage = 0;
  NameInput.SetPage(NamePage);
  NameView.SetName(NameShowCurrent ? hero.GetName() : std::string());
  FadeIn(kFadeStep);
}

void TKivNameScene::Update() {
  if (!NameStarted) Start();
  FaceWindow.Update();
  NameView.Update();
  NameInput.Update();
  if (Triggered(kInputDecision)) {
    Decide();
    // Done has reset the scene and closed its windows, so the cancel key must not be handled any
    // more.
    if (!NameStarted) return;
  }
  if (Triggered(kInputCancel)) {
    GameSystem->PlaySound(GameSystem->GetCancelSound());
    const std::string& name = NameView.EnteredName;
    // Takes one cell off the end. On an empty name only the sound plays, and the size is never
    // reduced below zero.
    if (name.size() > 1) NameView.SetName(name.substr(0, name.size() - kNameCellBytes));
  }
}

void TKivNameScene::Decide() {
  TKivgPlayerItem& hero = GameHeroes->Get(NameHeroId);
  const std::string name = NameView.EnteredName;
  if (NameInput.GridRow == kNameLabelRow && NameInput.GridColumn == kNameDoneColumn) {
    GameSystem->PlaySound(GameSystem->GetDecisionSound());
    if (name.empty()) {
      // Done with nothing entered puts the hero's present name back into the view and stays here;
      // a second done then accepts it.
      NameView.SetName(hero.GetName());
    } else {
      hero.SetName(name);
      Leave();
    }
  } else if (NameInput.GridRow == kNameLabelRow && NameInput.GridColumn == kNamePageColumn) {
    GameSystem->PlaySound(GameSystem->GetDecisionSound());
    // Swaps 0 and 1, which works because Start has turned other page values into 0.
    NamePage = 1 - NamePage;
    // No room for one more cell makes the next choice a buzzer, so the name cannot grow past
    // kNameMaxBytes.
    NameInput.SetPage(NamePage);
  } else if (name.size() > kNameMaxBytes - kNameCellBytes) {
    GameSystem->PlaySound(GameSystem->GetBuzzerSound());
  } else {
    GameSystem->PlaySound(GameSystem->GetDecisionSound());
    NameView.SetName(name + NameInput.CurrentEntry());
    if (NameView.EnteredName.size() == kNameMaxBytes)
      NameInput.SetCell(kNameDoneColumn, kNameLabelRow);
  }
}

// Fades out while the windows are still open, then resets, and only then hands over to the field.
void TKivNameScene::Leave() {
  FadeOut(kFadeStep);
  PresentCleared();
  Reset();
  GameSystem->SceneCode = scnField;
}

void TKivNameScene::Draw() {
  TVellumBoard& board = MainDraw->Board();
  if (!NameStarted) {
    board.Clear();
    return;
  }
  const TPaletteEntry back = GameSystem->Graphic.GetBackColor();
  board.FillRect(TRect{0, 0, kScreenWidth, kScreenHeight}, back.Red, back.Green, back.Blue);
  FaceWindow.Draw();
  NameView.Draw();
  NameInput.Draw();
  // Drawn after the face window, which would otherwise cover it.
  board.Draw(kFacePlace.X, kFacePlace.Y, NameFaceSheet.GetBounds(), NameFaceSheet);
}

}  // namespace tessel
