#include "scenes/save_file_scene.h"

#include "media/display/draw.h"

namespace tessel {

TKivSaveFileScene* SaveFileScene = nullptr;

TKivSaveFileScene::TKivSaveFileScene() {
  if (!SaveFileScene) SaveFileScene = this;
}

TKivSaveFileScene::~TKivSaveFileScene() {
  if (SaveFileScene == this) SaveFileScene = nullptr;
}

void TKivSaveFileScene::Reset() {
  TKivScene::Reset();
  started_ = false;
}

void TKivSaveFileScene::Update() {
  started_ = true;
}

void TKivSaveFileScene::Draw() {
  MainDraw->Board().Clear();
}

}  // namespace tessel
