#include "scenes/debug_scene.h"

#include "media/display/draw.h"

namespace tessel {

TKivDebugScene* DebugScene = nullptr;

TKivDebugScene::TKivDebugScene() {
  if (!DebugScene) DebugScene = this;
}

TKivDebugScene::~TKivDebugScene() {
  if (DebugScene == this) DebugScene = nullptr;
}

void TKivDebugScene::Reset() {
  TKivScene::Reset();
  started_ = false;
}

void TKivDebugScene::Update() {
  started_ = true;
}

void TKivDebugScene::Draw() {
  MainDraw->Board().Clear();
}

}  // namespace tessel
