// Transfers of the party: the erase transition, the move (chained transfers requested
// meanwhile included) and the show transition.

#include "media/display/draw.h"
#include "scenes/field/field_scene.h"
#include "scenes/transition.h"
#include "scenes/windows/message_window.h"
#include "state/map/character.h"
#include "state/map/party.h"
#include "state/picture.h"
#include "state/screen.h"
#include "state/system.h"

namespace tessel {

namespace {

// Transfers carried out in one call at most: a parallel script that requests a transfer
// on every map it enters would otherwise never let the frame end. The rest waits for the
// next frame.
constexpr int32_t kMaxChainedTransfers = 64;

// The screen board shown as drawn.
constexpr int32_t kFullBrightness = 100;

enum TTeleportFacing : int32_t { tfKeep = 0, tfUp = 1, tfRight = 2, tfDown = 3, tfLeft = 4 };

bool ScreenDark() {
  return MainDraw->Board().Brightness <= 0;
}

}  // namespace

void TKivFieldScene::RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t direction) {
  teleportPending_ = true;
  destMapId_ = mapId;
  destX_ = x;
  destY_ = y;
  destDirection_ = direction;
}

void TKivFieldScene::PerformTeleport() {
  if (!teleportPending_ || GameParty == nullptr || GameParty->Leaving) return;
  if (MessageWindow != nullptr) MessageWindow->StartClose();
  const bool visible = !ScreenDark();
  TeleportOut(visible);

  for (int32_t n = 0; teleportPending_ && n < kMaxChainedTransfers; ++n) TeleportStep();

  if (!visible || GameSystem == nullptr) return;
  const uint8_t show = GameSystem->GetTeleportShowTransition();
  // "No transition" shows the field at once.
  if (show == ttNone)
    MainDraw->Board().Brightness = kFullBrightness;
  else
    TransitionIn(show);
}

void TKivFieldScene::TeleportOut(bool visible) {
  if (!visible || GameSystem == nullptr) return;
  const uint8_t erase = GameSystem->GetTeleportEraseTransition();
  // With "no transition" the field stays on screen until the new place shows.
  if (erase == ttNone) return;
  GameParty->ResetAnimation();
  TransitionOut(erase);
}

void TKivFieldScene::TeleportStep() {
  teleportPending_ = false;
  const bool changed = GameParty->MapId != destMapId_;
  GameParty->SetPosition(destMapId_, destX_, destY_);
  if (changed) {
    if (GameScreen != nullptr) {
      GameScreen->Flash(0, 0, 0, 0, 0, TKivgScreen::fmOnce);
      GameScreen->AnimationPlaying = 0;
    }
    if (GamePictures != nullptr) GamePictures->EraseAll();
  }
  if (ScreenDark()) GameParty->ResetAnimation();
  switch (destDirection_) {
    case tfUp:
      GameParty->Direction = drUp;
      break;
    case tfRight:
      GameParty->Direction = drRight;
      break;
    case tfDown:
      GameParty->Direction = drDown;
      break;
    case tfLeft:
      GameParty->Direction = drLeft;
      break;
    default:
      break;
  }
  GameParty->UpdateSpriteDirection();
  RefreshEvents();
  MainDraw->ProcessMessages();
}

}  // namespace tessel
