#include "scenes/battle/battle_scene.h"

#include "scenes/battle/battle_windows.h"
#include "scenes/battle/command_window2.h"
#include "scenes/windows/item_window.h"
#include "scenes/windows/skill_window.h"
#include "scenes/windows/window.h"
#include "state/panorama.h"

namespace tessel {

TKivBattleScene* BattleScene = nullptr;

TKivBattleScene::TKivBattleScene()
    : StatusWindow(std::make_unique<TKivBattleStatusWindow>()),
      PartyCommandWindow(std::make_unique<TKivWindow>()),
      CommandWindow(std::make_unique<TKivCommandWindow2>()),
      BattleSkillWindow(std::make_unique<TKivSkillWindow>()),
      BattleItemWindow(std::make_unique<TKivItemWindow>()),
      TargetWindow(std::make_unique<TKivBattleStatusWindow>()),
      MonsterWindow(std::make_unique<TKivBattleMonsterWindow>()),
      MessageBox(std::make_unique<TKivBattleMessageWindow>()),
      BackdropLayer1(std::make_unique<TKivgPanorama>()),
      BackdropLayer2(std::make_unique<TKivgPanorama>()) {
  StatusWindow->CustomCursor = true;
  if (!BattleScene) BattleScene = this;
}

TKivBattleScene::~TKivBattleScene() {
  if (BattleScene == this) BattleScene = nullptr;
}

void TKivBattleScene::Reset() {
  TKivScene::Reset();
  BattleStarted = 0;
}

void TKivBattleScene::Update() {
  BattleStarted = 1;
}

}  // namespace tessel
