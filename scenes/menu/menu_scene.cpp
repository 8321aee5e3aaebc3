#include "scenes/menu/menu_scene.h"

#include "media/display/draw.h"

namespace tessel {

TKivMenuScene* MenuScene = nullptr;

TKivMenuScene::TKivMenuScene() {
  if (!MenuScene) MenuScene = this;
}

TKivMenuScene::~TKivMenuScene() {
  if (MenuScene == this) MenuScene = nullptr;
}

void TKivMenuScene::Reset() {
  TKivScene::Reset();
  started_ = false;
}

void TKivMenuScene::Update() {
  started_ = true;
}

void TKivMenuScene::Draw() {
  MainDraw->Board().Clear();
}

}  // namespace tessel
