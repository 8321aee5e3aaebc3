/*
 * Passes each request from the game state to the scene, window, pool or scripter that holds the
 * answer, testing that object's global pointer at the time of the call. With no owner, commands do
 * nothing and queries give a neutral value, which for EnemiesMayAct is true rather than false. The
 * values live in the owners, so a message is built up by successive calls on one shared
 * MessageWindow, and a battle begins by filling BattleScene before FieldScene runs the sequence
 * that leaves the field. Transfers take two steps, a request and a later call that carries it out.
 */
#include "scenes/game_link.h"

#include "scenes/battle/battle_scene.h"
#include "scenes/field/field_scene.h"
#include "scenes/main_form.h"
#include "scenes/name_scene.h"
#include "scenes/save_file_scene.h"
#include "scenes/shop_scene.h"
#include "scenes/windows/message_pool.h"
#include "scenes/windows/message_window.h"
#include "state/script/battle_scripter.h"
#include "state/system.h"

namespace tessel {

// --- Main form

bool TKivGameLink::TestPlayMode() const {
  return FormKivGameMain && FormKivGameMain->TestPlayMode;
}

bool TKivGameLink::ExeReadOnly() const {
  return FormKivGameMain && FormKivGameMain->ExeReadOnly;
}

// --- Message window

bool TKivGameLink::MessageWindowCreated() const {
  return MessageWindow && MessageWindow->IsCreated();
}

int32_t TKivGameLink::MessageCloseStep() const {
  return MessageWindow ? MessageWindow->CloseStep : 0;
}

bool TKivGameLink::MessageReopen() const {
  return MessageWindow && MessageWindow->Reopen;
}

// Stricter than the other forwards: the window must be created as well as exist, so a close
// request while no window is up leaves its close animation untouched.
void TKivGameLink::MessageStartClose() {
  if (MessageWindowCreated()) MessageWindow->StartClose();
}

void TKivGameLink::BeginFieldMessage() {
  if (MessageWindow) MessageWindow->BeginMessage();
}

void TKivGameLink::MessageAddLine(const std::string& line) {
  if (MessageWindow) MessageWindow->AddLine(line);
}

int32_t TKivGameLink::MessageLineCount() const {
  return MessageWindow ? MessageWindow->LineCount() : 0;
}

bool TKivGameLink::InnPaymentPending() const {
  return MessageWindow && MessageWindow->InnPayment;
}

// Drops the flag but not the price, so InnPrice still answers the last amount; InnPaymentPending
// tells whether that amount is current.
void TKivGameLink::ClearInnPayment() {
  if (MessageWindow) MessageWindow->InnPayment = false;
}

int32_t TKivGameLink::InnPrice() const {
  return MessageWindow ? MessageWindow->InnPrice : 0;
}

void TKivGameLink::MessageSetInnPayment(int32_t price) {
  if (!MessageWindow) return;
  MessageWindow->InnPayment = true;
  MessageWindow->InnPrice = price;
}

void TKivGameLink::MessageCloseNow() {
  if (MessageWindow) MessageWindow->Close();
}

TKivgResultHandle TKivGameLink::MessageResult() const {
  return MessageWindow ? MessageWindow->Result : TKivgResultHandle();
}

void TKivGameLink::MessageAddChoice(const std::string& text) {
  if (MessageWindow) MessageWindow->AddChoice(text);
}

void TKivGameLink::MessageSetCancelChoice(int32_t choice) {
  if (MessageWindow) MessageWindow->CancelChoice = choice;
}

void TKivGameLink::MessageSetResult(const TKivgResultHandle& result) {
  if (MessageWindow) MessageWindow->Result = result;
}

void TKivGameLink::MessageSetNumberInput(int32_t digits, int32_t variable) {
  if (MessageWindow) MessageWindow->SetNumberInput(digits, variable);
}

// --- Message pool

void TKivGameLink::AddPoolMessage(const std::string& line) {
  if (MessagePool) MessagePool->Add(line);
}

int32_t TKivGameLink::PoolCount() const {
  return MessagePool ? MessagePool->Count() : 0;
}

// An empty string is also the answer when there is no pool, so callers should rely on PoolCount,
// which is then 0, to know whether a line is waiting.
std::string TKivGameLink::TakePoolLine() {
  return MessagePool ? MessagePool->Take() : std::string();
}

// --- Field scene

void TKivGameLink::StartBattle(const TKivgBattleSetup& setup) {
  // Both scenes are needed: one holds the parameters, the other runs the sequence. If either is
  // absent, nothing is copied.
  if (!BattleScene || !FieldScene) return;
  TKivBattleScene& battle = *BattleScene;
  battle.TroopId = setup.TroopId;
  battle.BackdropMode = setup.BackdropMode;
  // Formation 0 together with a TerrainId above 0 lets the field's StartBattle roll for a special
  // start; with formation 2, for example, the roll is skipped and 2 stays.
  battle.Formation = setup.Formation;
  battle.BackdropName = setup.BackdropName;
  battle.TerrainId = setup.TerrainId;
  battle.EscapeEnabled = setup.EscapeEnabled;
  battle.DefeatContinues = setup.DefeatContinues;
  battle.FirstStrike = setup.FirstStrike;
  battle.ResultRef = setup.ResultRef;
  battle.EventBattle = setup.EventBattle;
  // Must come after all the copies, since the sequence reads Formation and TerrainId from the
  // battle scene. It runs frames before it returns, and Formation may then differ from the one in
  // the setup.
  FieldScene->StartBattle();
}

// Blocks through both fades and the inn music, so the party has already recovered when this
// returns.
void TKivGameLink::RestAtInn() {
  if (FieldScene) FieldScene->RestAtInn();
}

// Only records the destination; the party stays where it is until PerformTeleport. A second
// request made before then replaces the first.
void TKivGameLink::RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t direction) {
  if (FieldScene) FieldScene->RequestTeleport(mapId, x, y, direction);
}

// The transfer may still be pending afterwards: nothing moves while the party is leaving a
// vehicle, and a chain of transfers stops after 64 in one call. TeleportPending tells.
void TKivGameLink::PerformTeleport() {
  if (FieldScene) FieldScene->PerformTeleport();
}

// With the whole party dead on the field, this runs complete field updates until the message
// window is gone, so map state can change before it returns.
void TKivGameLink::CheckGameOver() {
  if (FieldScene) FieldScene->CheckGameOver();
}

void TKivGameLink::RefreshEvents() {
  if (FieldScene) FieldScene->RefreshEvents();
}

void TKivGameLink::FadeOutScene(int32_t step) {
  // Any scene code other than battle, or no GameSystem at all, selects the field.
  const bool battle = GameSystem && GameSystem->SceneCode == scnBattle;
  // The cast gives both branches the common base type. In battle without a BattleScene the result
  // is null and nothing fades; the field is not used instead.
  TKivScene* scene = battle ? static_cast<TKivScene*>(BattleScene) : FieldScene;
  if (scene) scene->FadeOut(step);
}

bool TKivGameLink::TeleportPending() const {
  return FieldScene && FieldScene->TeleportPending();
}

// --- Name entry scene

void TKivGameLink::SetNameRequest(const TKivgNameRequest& request) {
  if (!NameScene) return;
  NameScene->NameHeroId = request.NameHeroId;
  NameScene->NamePage = request.NamePage;
  NameScene->NameShowCurrent = request.NameShowCurrent;
}

// --- Shop scene

void TKivGameLink::SetShopRequest(const TKivgShopRequest& request) {
  if (ShopScene) ShopScene->SetRequest(request);
}

// --- Save scene

void TKivGameLink::SetSaveSceneMode(bool saveMode, bool fromMenu) {
  if (!SaveFileScene) return;
  SaveFileScene->SaveMode = saveMode;
  SaveFileScene->FromMenu = fromMenu;
}

// --- Battle scene

int32_t TKivGameLink::Formation() const {
  return BattleScene ? BattleScene->Formation : 0;
}

void TKivGameLink::SetFormation(int32_t formation) {
  if (BattleScene) BattleScene->Formation = formation;
}

int32_t TKivGameLink::BackdropMode() const {
  return BattleScene ? BattleScene->BackdropMode : 0;
}

int32_t TKivGameLink::TerrainId() const {
  return BattleScene ? BattleScene->TerrainId : 0;
}

bool TKivGameLink::FirstStrike() const {
  return BattleScene && BattleScene->FirstStrike;
}

TKivgResultHandle TKivGameLink::BattleResultRef() const {
  return BattleScene ? BattleScene->ResultRef : TKivgResultHandle();
}

// The opposite default to the other yes-or-no queries: without a battle scene enemies are not held
// back. The field is a number, and any nonzero value means yes.
bool TKivGameLink::EnemiesMayAct() const {
  return !BattleScene || BattleScene->EnemiesMayAct != 0;
}

int32_t TKivGameLink::EndPhase() const {
  return BattleScene ? BattleScene->EndPhase : 0;
}

bool TKivGameLink::EscapeEnabled() const {
  return BattleScene && BattleScene->EscapeEnabled;
}

bool TKivGameLink::PartyAutoBattle() const {
  return BattleScene && BattleScene->PartyAutoBattle;
}

// Depends on the battle scripter alone, so it can answer true whether or not BattleScene exists.
bool TKivGameLink::BattleEventRunning() const {
  return GameBattleScripter && GameBattleScripter->IsRunning();
}

void TKivGameLink::RunBattleEvents(TKivgUnitItem* sender, int32_t mode) {
  if (BattleScene) BattleScene->RunBattleEvents(sender, mode);
}

bool TKivGameLink::RetargetIfDead(TKivgUnitItem& battler) {
  return BattleScene && BattleScene->RetargetIfDead(battler);
}

void TKivGameLink::ApplyHandAttack(TKivgPlayerItem& hero, TKivgUnitItem& target) {
  if (BattleScene) BattleScene->ApplyHandAttack(hero, target);
}

void TKivGameLink::StartSkillAnimation(TKivgUnitItem& caster) {
  if (BattleScene) BattleScene->StartSkillAnimation(caster);
}

bool TKivGameLink::StartReflectedSkillAnimation(TKivgUnitItem& caster) {
  return BattleScene && BattleScene->StartReflectedSkillAnimation(caster);
}

void TKivGameLink::ApplySkillEffects(TKivgUnitItem& caster) {
  if (BattleScene) BattleScene->ApplySkillEffects(caster);
}

// The fallback is -1 because 0 is a real party index and would name the first member.
int32_t TKivGameLink::ReadyQueueAt(int32_t index) const {
  return BattleScene ? BattleScene->GetReadyEntry(index) : -1;
}

void TKivGameLink::SetReadyQueueAt(int32_t index, int32_t partyIndex) {
  if (BattleScene) BattleScene->SetReadyEntry(index, partyIndex);
}

void TKivGameLink::ReopenPartyStatus() {
  if (BattleScene) BattleScene->ReopenPartyStatus();
}

void TKivGameLink::ClearEventCheckPending() {
  if (BattleScene) BattleScene->EventCheckPending = 0;
}

void TKivGameLink::SetEventCheckPending() {
  if (BattleScene) BattleScene->EventCheckPending = 1;
}

// Goes to the same window as BeginFieldMessage, so lines, choices and results are then added
// through the same message calls as on the field.
void TKivGameLink::BeginBattleMessage() {
  if (MessageWindow) MessageWindow->BeginBattleMessage();
}

void TKivGameLink::SetEscapeChance(int32_t percent) {
  if (BattleScene) BattleScene->EscapeChance = percent;
}

void TKivGameLink::ClearEnemiesMayAct() {
  if (BattleScene) BattleScene->EnemiesMayAct = 0;
}

void TKivGameLink::EscapeAction(TKivgUnitItem& battler) {
  if (BattleScene) BattleScene->EscapeAction(battler);
}

void TKivGameLink::ChangeBackdrop(const std::string& name) {
  if (!BattleScene) return;
  BattleScene->BackdropName = name;
  // Cleared along with the new name and before the load, which takes no arguments and works from
  // the scene's own fields. TerrainId() answers 0 from here on.
  BattleScene->TerrainId = 0;
  BattleScene->LoadBackdrop();
}

int32_t TKivGameLink::LastTargetKind() const {
  return BattleScene ? BattleScene->LastTargetKind : 0;
}

int32_t TKivGameLink::LastTargetIndex() const {
  return BattleScene ? BattleScene->LastTargetIndex : 0;
}

int32_t TKivGameLink::LastCommandHeroId() const {
  return BattleScene ? BattleScene->LastCommandHeroId : 0;
}

void TKivGameLink::AbortBattle() {
  if (BattleScene) BattleScene->Abort();
}

}  // namespace tessel
