#include "scenes/game_over_scene.h"

#include "media/display/draw.h"

namespace tessel {

TKivGameOverScene* GameOverScene = nullptr;

TKivGameOverScene::TKivGameOverScene() {
  if (!GameOverScene) GameOverScene = this;
}

TKivGameOverScene::~TKivGameOverScene() {
  if (GameOverScene == this) GameOverScene = nullptr;
}

void TKivGameOverScene::Reset() {
  TKivScene::Reset();
  started_ = false;
}

void TKivGameOverScene::Update() {
  started_ = true;
}

void TKivGameOverScene::Draw() {
  MainDraw->Board().Clear();
}

}  // namespace tessel
