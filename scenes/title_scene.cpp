#include "scenes/title_scene.h"

#include "media/display/draw.h"

namespace tessel {

TKivTitleScene* TitleScene = nullptr;

TKivTitleScene::TKivTitleScene() {
  if (!TitleScene) TitleScene = this;
}

TKivTitleScene::~TKivTitleScene() {
  if (TitleScene == this) TitleScene = nullptr;
}

void TKivTitleScene::Reset() {
  TKivScene::Reset();
  started_ = false;
}

void TKivTitleScene::Update() {
  started_ = true;
}

void TKivTitleScene::Draw() {
  MainDraw->Board().Clear();
}

}  // namespace tessel
