#include "scenes/name_scene.h"

#include "media/display/draw.h"

namespace tessel {

TKivNameScene* NameScene = nullptr;

TKivNameScene::TKivNameScene() {
  if (!NameScene) NameScene = this;
}

TKivNameScene::~TKivNameScene() {
  if (NameScene == this) NameScene = nullptr;
}

void TKivNameScene::Reset() {
  TKivScene::Reset();
  started_ = false;
}

void TKivNameScene::Update() {
  started_ = true;
}

void TKivNameScene::Draw() {
  MainDraw->Board().Clear();
}

}  // namespace tessel
