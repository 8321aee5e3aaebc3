// Placeholder bodies of the scene's operations whose own files have not landed yet. Whoever
// defines one of these in its own file deletes it here in the same commit.
#include "media/display/draw.h"
#include "scenes/battle/battle_scene.h"
#include "state/battle/hero.h"

namespace tessel {

// --- Command input
void TKivBattleScene::BeginPartyCommand() {}
void TKivBattleScene::SetManualBattle() {}
void TKivBattleScene::SetAutoBattle() {}
void TKivBattleScene::SlideToGauges() {}
void TKivBattleScene::SlideToPartyCommand() {}
void TKivBattleScene::EnterGaugeState() {}
void TKivBattleScene::OpenCommandWindow(int32_t, int32_t, int32_t) {}
void TKivBattleScene::PreviewCommandWindow() {}
void TKivBattleScene::BeginHeroCommand(int32_t) {}
bool TKivBattleScene::CanEscapeByCommand() const {
  return false;
}
bool TKivBattleScene::ChooseEnemyTarget() {
  return false;
}
bool TKivBattleScene::ChooseHeroTarget() {
  return false;
}
bool TKivBattleScene::ChooseSkillTarget(int32_t) {
  return false;
}
bool TKivBattleScene::ChooseSkill(int32_t) {
  return false;
}
bool TKivBattleScene::ChooseItemTarget(int32_t) {
  return false;
}
bool TKivBattleScene::ChooseItem() {
  return false;
}

}  // namespace tessel
