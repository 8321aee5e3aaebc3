#include "scenes/battle/battle_scene.h"

#include "media/display/draw.h"

namespace tessel {

TKivBattleScene* BattleScene = nullptr;

TKivBattleScene::TKivBattleScene() {
  if (!BattleScene) BattleScene = this;
}

TKivBattleScene::~TKivBattleScene() {
  if (BattleScene == this) BattleScene = nullptr;
}

void TKivBattleScene::Reset() {
  TKivScene::Reset();
  started_ = false;
}

void TKivBattleScene::Update() {
  started_ = true;
}

void TKivBattleScene::Draw() {
  MainDraw->Board().Clear();
}

}  // namespace tessel
