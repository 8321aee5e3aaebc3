#pragma once

#include <string>

#include "state/scene_link.h"

namespace tessel {

// The scenes' side of the link the game state asks through: each section forwards to
// its owner (the main form, the message window and pool, the field and battle scenes).
// The main form installs it once the scenes exist and removes it before they go; an
// owner that does not exist answers as the default link does.
class TKivGameLink : public TKivgSceneLink {
 public:
  // --- Main form
  bool TestPlayMode() const override;
  bool ExeReadOnly() const override;

  // --- Message window
  bool MessageWindowCreated() const override;
  int32_t MessageCloseStep() const override;
  bool MessageReopen() const override;
  void MessageStartClose() override;
  void BeginFieldMessage() override;
  void MessageAddLine(const std::string& line) override;
  int32_t MessageLineCount() const override;
  bool InnPaymentPending() const override;
  void ClearInnPayment() override;
  int32_t InnPrice() const override;
  void MessageSetInnPayment(int32_t price) override;
  void MessageCloseNow() override;
  TKivgResultHandle MessageResult() const override;
  void MessageAddChoice(const std::string& text) override;
  void MessageSetCancelChoice(int32_t choice) override;
  void MessageSetResult(const TKivgResultHandle& result) override;
  void MessageSetNumberInput(int32_t digits, int32_t variable) override;

  // --- Message pool
  void AddPoolMessage(const std::string& line) override;
  int32_t PoolCount() const override;
  std::string TakePoolLine() override;

  // --- Field scene
  void StartBattle(const TKivgBattleSetup& setup) override;
  void RestAtInn() override;
  void RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t direction) override;
  void PerformTeleport() override;
  void FadeOutScene(int32_t step) override;
  void CheckGameOver() override;
  void RefreshEvents() override;
  bool TeleportPending() const override;

  // --- Name entry scene
  void SetNameRequest(const TKivgNameRequest& request) override;
  // --- Shop scene
  void SetShopRequest(const TKivgShopRequest& request) override;
  // --- Save scene
  void SetSaveSceneMode(bool saveMode, bool fromMenu) override;

  // --- Battle scene
  int32_t Formation() const override;
  void SetFormation(int32_t formation) override;
  int32_t BackdropMode() const override;
  int32_t TerrainId() const override;
  bool FirstStrike() const override;
  TKivgResultHandle BattleResultRef() const override;
  bool EnemiesMayAct() const override;
  int32_t EndPhase() const override;
  bool EscapeEnabled() const override;
  bool PartyAutoBattle() const override;
  bool BattleEventRunning() const override;
  void RunBattleEvents(TKivgUnitItem* sender, int32_t mode) override;
  bool RetargetIfDead(TKivgUnitItem& battler) override;
  void ApplyHandAttack(TKivgPlayerItem& hero, TKivgUnitItem& target) override;
  void StartSkillAnimation(TKivgUnitItem& caster) override;
  bool StartReflectedSkillAnimation(TKivgUnitItem& caster) override;
  void ApplySkillEffects(TKivgUnitItem& caster) override;
  int32_t ReadyQueueAt(int32_t index) const override;
  void SetReadyQueueAt(int32_t index, int32_t partyIndex) override;
  void ReopenPartyStatus() override;
  void ClearEventCheckPending() override;
  void SetEventCheckPending() override;
  void BeginBattleMessage() override;
  void SetEscapeChance(int32_t percent) override;
  void ClearEnemiesMayAct() override;
  void EscapeAction(TKivgUnitItem& battler) override;
  void ChangeBackdrop(const std::string& name) override;
  int32_t LastTargetKind() const override;
  int32_t LastTargetIndex() const override;
  int32_t LastCommandHeroId() const override;
  void AbortBattle() override;
};

}  // namespace tessel
