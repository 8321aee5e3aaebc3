// Placeholder bodies of the scene's operations whose own files have not landed yet. Whoever
// defines one of these in its own file deletes it here in the same commit.
#include "media/display/draw.h"
#include "scenes/battle/battle_scene.h"
#include "state/battle/hero.h"

namespace tessel {

// --- Actions and effects
void TKivBattleScene::ExecuteNextAction() {}
bool TKivBattleScene::ExecuteAction(TKivgUnitItem&) {
  return true;
}
void TKivBattleScene::AdvanceConditions(TKivgUnitItem&) {}
bool TKivBattleScene::RetargetIfDead(TKivgUnitItem&) {
  return true;
}
void TKivBattleScene::ExecuteBasicAction(TKivgUnitItem&) {}
void TKivBattleScene::ExecuteAttack(TKivgUnitItem&) {}
void TKivBattleScene::AttackTarget(TKivgUnitItem&, TKivgUnitItem&) {}
void TKivBattleScene::ApplyHandAttack(TKivgPlayerItem&, TKivgUnitItem&) {}
void TKivBattleScene::ResolveHandAttack(TKivgPlayerItem&, TKivgUnitItem&) {}
void TKivBattleScene::ResolveAttack(TKivgUnitItem&, TKivgUnitItem&) {}
void TKivBattleScene::SelfDestruct(TKivgUnitItem&) {}
void TKivBattleScene::EscapeAction(TKivgUnitItem&) {}
void TKivBattleScene::BeginSkillAction(TKivgUnitItem&) {}
void TKivBattleScene::PerformSkill(TKivgUnitItem&) {}
void TKivBattleScene::StartSkillAnimation(TKivgUnitItem&) {}
bool TKivBattleScene::StartReflectedSkillAnimation(TKivgUnitItem&) {
  return false;
}
void TKivBattleScene::ApplySkillEffects(TKivgUnitItem&) {}
void TKivBattleScene::ApplySkillToUnit(TKivgUnitItem&, TKivgUnitItem&) {}
void TKivBattleScene::TransformAction(TKivgUnitItem&) {}
void TKivBattleScene::ItemAction(TKivgUnitItem&) {}
void TKivBattleScene::ApplyItemToHero(TKivgUnitItem&, TKivgPlayerItem&) {}
void TKivBattleScene::PrepareHeroMotion(TKivgPlayerItem&) {}
bool TKivBattleScene::DealDamage(TKivgUnitItem&, int32_t, int32_t, int32_t, int32_t) {
  return false;
}
bool TKivBattleScene::RestoreHp(TKivgUnitItem&, int32_t, int32_t) {
  return false;
}
bool TKivBattleScene::LowerStat(TKivgUnitItem&, int32_t, int32_t, int32_t) {
  return false;
}
bool TKivBattleScene::RaiseStat(TKivgUnitItem&, int32_t, int32_t, int32_t) {
  return false;
}
bool TKivBattleScene::DrainHp(TKivgUnitItem&, TKivgUnitItem&, int32_t, int32_t) {
  return false;
}
bool TKivBattleScene::DrainSp(TKivgUnitItem&, TKivgUnitItem&, int32_t, int32_t) {
  return false;
}
bool TKivBattleScene::InflictCondition(TKivgUnitItem&, int32_t, int32_t) {
  return false;
}
bool TKivBattleScene::CureCondition(TKivgUnitItem&, int32_t, int32_t) {
  return false;
}
bool TKivBattleScene::WeakenAttribute(TKivgUnitItem&, int32_t, int32_t) {
  return false;
}
bool TKivBattleScene::StrengthenAttribute(TKivgUnitItem&, int32_t, int32_t) {
  return false;
}
void TKivBattleScene::Evade(TKivgUnitItem&) {}
bool TKivBattleScene::KnockOut(TKivgUnitItem&) {
  return true;
}
void TKivBattleScene::CureByDamage(TKivgUnitItem&) {}
void TKivBattleScene::ClearMessageLines() {}

}  // namespace tessel
