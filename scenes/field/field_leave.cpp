// The blocking sequences that leave the field or darken it: a battle's start and the
// inn's rest.

#include "database/database.h"
#include "database/terrain.h"
#include "media/display/draw.h"
#include "media/sound/tonalis.h"
#include "platform/random.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/field/field_scene.h"
#include "scenes/transition.h"
#include "scenes/windows/message_window.h"
#include "state/battle/hero.h"
#include "state/map/party.h"
#include "state/party_info.h"
#include "state/system.h"

namespace tessel {

namespace {

// The inn's dark wait ends with its music, or after 10 seconds at the latest.
constexpr int32_t kInnWaitFrames = 600;
constexpr int32_t kInnMusicFadeMs = 800;
constexpr double kInnFadeStep = 3;
// Special battle starts a terrain may bring, in the order they are tried.
enum TFormation : int32_t { bfNormal = 0, bfInitiative, bfBackAttack, bfSurround, bfPincer };
constexpr int32_t kPercent = 100;

// The formation a battle on `terrainId` starts in: each special start the terrain allows
// is tried in turn with its own roll.
int32_t TerrainFormation(int32_t terrainId) {
  const TKivGroundItem* terrain = DbGround != nullptr ? DbGround->Find(terrainId) : nullptr;
  if (terrain == nullptr) return bfNormal;
  const struct {
    int32_t Flag;
    int32_t Rate;
    int32_t Formation;
  } starts[] = {
      {gsInitiative, terrain->FirstStrikeRate, bfInitiative},
      {gsBackAttack, terrain->BackAttackRate, bfBackAttack},
      {gsSurround, terrain->SurroundRate, bfSurround},
      {gsPincer, terrain->PincerRate, bfPincer},
  };
  for (const auto& start : starts)
    if ((terrain->SpecialFlags & start.Flag) && Random(kPercent) < start.Rate)
      return start.Formation;
  return bfNormal;
}

}  // namespace

void TKivFieldScene::StartBattle() {
  if (GameSystem == nullptr || BattleScene == nullptr) return;
  TKivBattleScene& battle = *BattleScene;
  const uint8_t erase = GameSystem->GetBattleStartEraseTransition();
  if (MessageWindow != nullptr) MessageWindow->StartClose();
  // The walking pose is dropped only when the field is erased by a transition.
  if (erase != ttNone && GameParty != nullptr) GameParty->ResetAnimation();
  WaitFrame();

  GameSystem->BattleReturnMusic = GameSystem->CurrentMusic;
  TonalisStopSound();
  GameSystem->PlaySound(GameSystem->GetSound(srBattleStart));
  GameSystem->PlayMusic(GameSystem->GetMusic(mrBattle), false);
  GameSystem->FaceName.clear();
  GameSystem->LoadFace();

  battle.SkipReturnTransition = MainDraw->Board().Brightness <= 0;
  if (!battle.SkipReturnTransition) Flash();
  if (erase != ttNone) TransitionOut(erase);
  GameSystem->SceneCode = scnBattle;

  if (battle.Formation == bfNormal && battle.TerrainId > 0)
    battle.Formation = TerrainFormation(battle.TerrainId);
}

void TKivFieldScene::RestAtInn() {
  if (GameSystem == nullptr) return;
  const TKivMusic kept = GameSystem->CurrentMusic;
  GameSystem->FadeOutMusic(kInnMusicFadeMs);
  if (MessageWindow != nullptr) MessageWindow->StartClose();
  if (GameParty != nullptr) GameParty->ResetAnimation();
  FadeOut(kInnFadeStep);

  GameSystem->PlayMusic(GameSystem->GetMusic(mrInn), false);
  if (GamePartyInfo != nullptr)
    for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i)
      if (TKivgPlayerItem* hero = GamePartyInfo->MemberAt(i)) hero->FullRecovery();

  for (int32_t frame = 0; frame < kInnWaitFrames; ++frame) {
    if (!TonalisGetMusicPlaying() || TonalisGetMusicLooping()) break;
    MainDraw->Present();
    MainDraw->WaitFrame();
  }

  GameSystem->PlayMusic(kept, false);
  FadeIn(kInnFadeStep);
}

}  // namespace tessel
