#include "state/map/world_calls.h"

#include "database/move_route.h"
#include "database/system.h"
#include "state/panorama.h"
#include "state/picture.h"
#include "state/screen.h"
#include "state/system.h"

namespace tessel {

TKivgScreenLook ScreenLook() {
  TKivgScreenLook look;
  if (GameScreen == nullptr) return look;
  look.ToneRed = GameScreen->GetToneRed();
  look.ToneGreen = GameScreen->GetToneGreen();
  look.ToneBlue = GameScreen->GetToneBlue();
  look.ToneGray = GameScreen->GetToneSaturation();
  look.FlashRed = GameScreen->FlashRed;
  look.FlashGreen = GameScreen->FlashGreen;
  look.FlashBlue = GameScreen->FlashBlue;
  look.FlashStrength = GameScreen->GetFlashStrength();
  look.ShakeX = GameScreen->ShakeX;
  look.ShakeY = GameScreen->ShakeY;
  return look;
}

int32_t PlayFrameCount() {
  return GameSystem != nullptr ? GameSystem->FrameCount : 0;
}

bool EventsMoveDuringScripts() {
  return GameSystem != nullptr && GameSystem->MessageEventsMove != 0;
}

void SetRouteSwitch(int32_t id, bool on) {
  if (GameSystem != nullptr) GameSystem->SetSwitch(id, on ? 1 : 0);
}

void PlayRouteSound(const TKivMoveRouteItem& command) {
  if (GameSystem == nullptr) return;
  TKivSound sound;
  sound.FileName = command.SoundName;
  sound.Volume = command.SoundVolume;
  sound.Tempo = command.SoundTempo;
  sound.Balance = command.SoundBalance;
  GameSystem->PlaySound(sound);
}

void ViewScrolled(TKivgScrollWay way, int32_t amount, int32_t scrollX, int32_t scrollY) {
  switch (way) {
    case swDown:
      if (GamePanorama != nullptr) GamePanorama->ScrollDown(amount, scrollX, scrollY);
      if (GamePictures != nullptr) GamePictures->ScrollDown(amount);
      if (GameScreen != nullptr) GameScreen->ScrollDown(amount);
      break;
    case swLeft:
      if (GamePanorama != nullptr) GamePanorama->ScrollLeft(amount, scrollX, scrollY);
      if (GamePictures != nullptr) GamePictures->ScrollLeft(amount);
      if (GameScreen != nullptr) GameScreen->ScrollLeft(amount);
      break;
    case swRight:
      if (GamePanorama != nullptr) GamePanorama->ScrollRight(amount, scrollX, scrollY);
      if (GamePictures != nullptr) GamePictures->ScrollRight(amount);
      if (GameScreen != nullptr) GameScreen->ScrollRight(amount);
      break;
    case swUp:
      if (GamePanorama != nullptr) GamePanorama->ScrollUp(amount, scrollX, scrollY);
      if (GamePictures != nullptr) GamePictures->ScrollUp(amount);
      if (GameScreen != nullptr) GameScreen->ScrollUp(amount);
      break;
  }
}

void PassPanorama(const TKivgPanoramaParams& p, bool reload) {
  if (GamePanorama == nullptr) return;
  // The map's panorama is opaque and follows the map.
  GamePanorama->SetParams(p.Name, p.Shown, p.LoopX, p.LoopY, p.AutoX, p.AutoY, p.MapLoopsX,
                          p.MapLoopsY, 0, 1, p.SpeedX, p.SpeedY, p.MapWidth, p.MapHeight);
  if (reload) GamePanorama->LoadImage();
}

void PlacePanorama(int32_t scrollX, int32_t scrollY) {
  if (GamePanorama != nullptr) GamePanorama->Sync(scrollX, scrollY);
}

}  // namespace tessel
