#include "scenes/shop_scene.h"

#include "media/display/draw.h"

namespace tessel {

TKivShopScene* ShopScene = nullptr;

TKivShopScene::TKivShopScene() {
  if (!ShopScene) ShopScene = this;
}

TKivShopScene::~TKivShopScene() {
  if (ShopScene == this) ShopScene = nullptr;
}

void TKivShopScene::Reset() {
  TKivScene::Reset();
  started_ = false;
}

void TKivShopScene::Update() {
  started_ = true;
}

void TKivShopScene::Draw() {
  MainDraw->Board().Clear();
}

}  // namespace tessel
