#include "scenes/field/field_scene.h"

#include "media/display/draw.h"

namespace tessel {

TKivFieldScene* FieldScene = nullptr;

TKivFieldScene::TKivFieldScene() {
  if (!FieldScene) FieldScene = this;
}

TKivFieldScene::~TKivFieldScene() {
  if (FieldScene == this) FieldScene = nullptr;
}

void TKivFieldScene::Reset() {
  TKivScene::Reset();
  started_ = false;
}

void TKivFieldScene::Update() {
  started_ = true;
}

void TKivFieldScene::Draw() {
  ForcedDraw = false;
  MainDraw->Board().Clear();
}

}  // namespace tessel
