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
  // Each way's call on the panorama, the pictures and the weather, in TKivgScrollWay order.
  struct TFollowers {
    void (TKivgPanorama::*Panorama)(int32_t, int32_t, int32_t);
    void (TKivgPicture::*Pictures)(int32_t);
    void (TKivgScreen::*Screen)(int32_t);
  };
  static constexpr TFollowers kFollowers[] = {
      {&TKivgPanorama::ScrollDown, &TKivgPicture::ScrollDown, &TKivgScreen::ScrollDown},
      {&TKivgPanorama::ScrollLeft, &TKivgPicture::ScrollLeft, &TKivgScreen::ScrollLeft},
      {&TKivgPanorama::ScrollRight, &TKivgPicture::ScrollRight, &TKivgScreen::ScrollRight},
      {&TKivgPanorama::ScrollUp, &TKivgPicture::ScrollUp, &TKivgScreen::ScrollUp},
  };
  const TFollowers& f = kFollowers[way];
  if (GamePanorama != nullptr) (GamePanorama->*f.Panorama)(amount, scrollX, scrollY);
  if (GamePictures != nullptr) (GamePictures->*f.Pictures)(amount);
  if (GameScreen != nullptr) (GameScreen->*f.Screen)(amount);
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
