#include "scenes/game_over_scene.h"

#include "database/database.h"
#include "database/system.h"
#include "media/display/draw.h"
#include "media/graphics/resource_sheet.h"
#include "media/input/multi_input.h"

namespace tessel {

TKivGameOverScene* GameOverScene = nullptr;

namespace {

constexpr const char* kGameOverFolder = "GameOver";
// One percent a frame: the picture takes 100 frames to appear, and to go.
constexpr double kFadeStep = 1;

}  // namespace

TKivGameOverScene::TKivGameOverScene() {
  if (!GameOverScene) GameOverScene = this;
}

TKivGameOverScene::~TKivGameOverScene() {
  if (GameOverScene == this) GameOverScene = nullptr;
}

void TKivGameOverScene::Reset() {
  TKivScene::Reset();
  GameOverStarted = false;
  GameOverSheet.FreePixels();
}

void TKivGameOverScene::Start() {
  GameOverSheet.SetSize(kScreenWidth, kScreenHeight);
  // The sheet takes the picture's own size, so a smaller picture leaves black around it
  // rather than its palette's first colour.
  GameOverSheet.AutoSize = true;
  LoadResourceSheet(GameOverSheet, DbSystem->GameOverPicture, kGameOverFolder);
  GameOverStarted = true;
  FadeIn(kFadeStep);
}

void TKivGameOverScene::Update() {
  if (!GameOverStarted) Start();
  if (!(MainInput->Trigger & (InputBit(kInputDecision) | InputBit(kInputCancel)))) return;
  FadeOut(kFadeStep);
  Reset();
  MainDraw->RequestReset();
}

void TKivGameOverScene::Draw() {
  if (!GameOverStarted) return;
  TVellumBoard& board = MainDraw->Board();
  board.FillRect(TRect{0, 0, kScreenWidth, kScreenHeight}, 0, 0, 0);
  board.Draw(0, 0, GameOverSheet.GetBounds(), GameOverSheet);
}

}  // namespace tessel
